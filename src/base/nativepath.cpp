/*
 * Each byte that is not UTF-8 is held as a lone surrogate equal to 0xDC00 plus the byte, so
 * nativePath restores exactly the bytes that pathFromNative was given.
 */
#include "base/nativepath.h"

#include "base/utf8.h"

namespace {

constexpr char16_t FirstByte = 0xDC80, LastByte = 0xDCFF;

} // namespace

QString pathFromNative(QByteArrayView bytes)
{
    return fromUtf8KeepingBytes(bytes);
}

int heldByte(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    // A low surrogate that follows a high one is half of a real pair.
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
            // The run before a held byte is encoded as UTF-8 in one piece; U+DCE9 becomes byte
            // 0xE9.
            bytes += QStringView(path).sliced(start, i - start).toUtf8();
            bytes += char(byte);
            start = i + 1;
        }
    }
    return bytes + QStringView(path).sliced(start).toUtf8();
}
