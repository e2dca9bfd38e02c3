/*
 * Checks and converts bytes meant as UTF-8. validUtf8Length walks forward and stops at the first
 * byte that does not begin a complete valid character. fromUtf8KeepingBytes calls it repeatedly:
 * it decodes each valid run, turns the one offending byte into a lone surrogate, and resumes just
 * after it.
 */
#include "base/utf8.h"

#include <cstring>

qsizetype validUtf8Length(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype at = 0;
    while (at < size) {
        // Eight characters of ASCII at a time: most names are.
        if (size - at >= 8) {
            quint64 word = 0;
            std::memcpy(&word, p + at, 8);
            // The mask keeps the top bit of each byte, so zero means all eight are ASCII.
            if ((word & 0x8080808080808080u) == 0) {
                at += 8;
                continue;
            }
        }
        const unsigned char lead = p[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // The length the lead byte announces, and the range of the byte after
        // it that makes neither an overlong form, nor a surrogate, nor a
        // code point past U+10FFFF.
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // After 0xE0, bytes 80..9F would be overlong. After 0xED, A0..BF would give surrogates
            // D800..DFFF.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return at;
        }
        // The length is checked before p[at + 1] is read, so a character cut off by the end
        // returns its start.
        if (size - at < length || p[at + 1] < low || p[at + 1] > high)
            return at;
        for (int next = 2; next < length; ++next) {
            if ((p[at + next] & 0xC0) != 0x80)
                return at;
        }
        at += length;
    }
    return size;
}

qsizetype cutUtf8Tail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        const int needed = byte >= 0xC2 && byte <= 0xDF   ? 2
                           : byte >= 0xE0 && byte <= 0xEF ? 3
                           : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                          : 0;
        // For an ending E2 82, back 2 finds 0xE2 needing 3, so 2 is returned. A complete E2 82 AC
        // gives 0.
        return needed > back ? back : 0;
    }
    return 0;
}

QString fromUtf8KeepingBytes(QByteArrayView bytes)
{
    QString text;
    for (;;) {
        const qsizetype valid = validUtf8Length(bytes);
        text += QString::fromUtf8(bytes.first(valid));
        if (valid == bytes.size())
            return text;
        // Offending bytes are always 0x80 or above, since ASCII is always valid, so this yields
        // U+DC80..U+DCFF.
        text += QChar(char16_t(0xDC00 + static_cast<unsigned char>(bytes[valid])));
        bytes = bytes.sliced(valid + 1);
    }
}
