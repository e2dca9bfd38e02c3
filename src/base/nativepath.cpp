#include "base/nativepath.h"

namespace {

constexpr char16_t FirstByte = 0xDC80, LastByte = 0xDCFF;

// The length of the valid UTF-8 sequence at the start of bytes, 0 if none.
int sequenceAt(QByteArrayView bytes, char32_t& code)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    int length = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms, encoded surrogates and what lies past Unicode are not UTF-8.
    if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

QString pathFromNative(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    while (!bytes.isEmpty()) {
        char32_t code = 0;
        const int length = sequenceAt(bytes, code);
        if (length == 0) {
            text.append(QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[0]))));
            bytes = bytes.sliced(1);
            continue;
        }
        text.append(QChar::fromUcs4(code));
        bytes = bytes.sliced(length);
    }
    return text;
}

int heldByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    if (c < FirstByte || c > LastByte || (i > 0 && text[i - 1].isHighSurrogate()))
        return -1;
    return c - 0xDC00;
}

QByteArray nativePath(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (const int byte = heldByte(path, i); byte >= 0) {
            bytes += QStringView(path).sliced(start, i - start).toUtf8();
            bytes += char(byte);
            start = i + 1;
        }
    }
    return bytes + QStringView(path).sliced(start).toUtf8();
}

bool holdsInvalidBytes(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (heldByte(text, i) >= 0)
            return true;
    }
    return false;
}
