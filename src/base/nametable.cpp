#include "base/nametable.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t Ones = 0x0101010101010101ULL;
constexpr std::uint64_t Highs = 0x8080808080808080ULL;
constexpr std::uint64_t Lows = 0x7F7F7F7F7F7F7F7FULL;

// The high bit of each byte of word that is at least n (below 0x80), the
// byte's own high bit aside: no carry crosses a byte.
constexpr std::uint64_t atLeast(std::uint64_t word, unsigned n)
{
    return ((word & Lows) + (0x80 - n) * Ones) & Highs;
}

// The high bit of each byte of word that is zero.
constexpr std::uint64_t zeros(std::uint64_t word)
{
    return ~(((word & Lows) + Lows) | word) & Highs;
}

// The starts of the lines of text, after the first, as the line feeds end
// them, into starts (count of them); false when a byte is not printable
// ASCII nor a line feed, or the feeds are not count. Eight bytes at a time:
// the built-in panes are some 700 kB, read on every start.
bool lineStarts(const QByteArray& text, std::uint32_t* starts, std::int64_t count)
{
    const char* const bytes = text.constData();
    const auto size = std::size_t(text.size());
    std::uint64_t bad = 0;
    std::int64_t found = 0;
    const auto scan = [&](std::uint64_t word, std::size_t at) {
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap64(word);
        std::uint64_t feeds = zeros(word ^ (Ones * '\n'));
        const std::uint64_t printable = atLeast(word, 0x20) & ~atLeast(word, 0x7F) & ~word;
        bad |= ~(printable | feeds) & Highs;
        for (; feeds != 0 && found < count; feeds &= feeds - 1)
            starts[found++] = std::uint32_t(at + std::size_t(std::countr_zero(feeds)) / 8 + 1);
        bad |= feeds; // more feeds than lines
    };
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen at a time where every x86-64 processor can.
    const __m128i feed = _mm_set1_epi8('\n');
    const __m128i belowPrintable = _mm_set1_epi8(0x1F);
    const __m128i pastPrintable = _mm_set1_epi8(0x7F);
    for (; at + 16 <= size; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const __m128i feeds = _mm_cmpeq_epi8(chunk, feed);
        // Signed bytes: those from 0x80 are below 0x1F too.
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(chunk, belowPrintable),
                                                _mm_cmplt_epi8(chunk, pastPrintable));
        bad |= ~unsigned(_mm_movemask_epi8(_mm_or_si128(printable, feeds))) & 0xFFFFu;
        auto found16 = unsigned(_mm_movemask_epi8(feeds));
        for (; found16 != 0 && found < count; found16 &= found16 - 1)
            starts[found++] = std::uint32_t(at + std::size_t(std::countr_zero(found16)) + 1);
        bad |= found16;
    }
#endif
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes + at, 8);
        scan(word, at);
    }
    if (at < size) {
        // The last few bytes, padded with spaces, which are printable.
        std::uint64_t word = 0x2020202020202020ULL;
        std::memcpy(&word, bytes + at, size - at);
        scan(word, at);
    }
    return bad == 0 && found == count;
}

} // namespace

NameTable::NameTable(QStringList names)
    : m_list(std::move(names))
{
}

std::optional<NameTable> NameTable::fromAsciiLines(QByteArray text, std::int64_t count)
{
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() || count < 0
        || count > text.size())
        return std::nullopt;
    auto lines = std::make_shared<Lines>();
    lines->starts.resize(std::size_t(count) + 1);
    lines->starts[0] = 0;
    // The last line ends in a feed too: the lines' starts end at the end.
    if (!lineStarts(text, lines->starts.data() + 1, count)
        || (count > 0 && lines->starts.back() != text.size()) || (count == 0 && !text.isEmpty()))
        return std::nullopt;
    lines->text = std::move(text);
    NameTable table;
    table.m_lines = std::move(lines);
    return table;
}

qsizetype NameTable::size() const
{
    return m_lines ? qsizetype(m_lines->starts.size()) - 1 : m_list.size();
}

QString NameTable::at(qsizetype index) const
{
    if (!m_lines)
        return m_list.at(index);
    const std::uint32_t start = m_lines->starts[std::size_t(index)];
    const std::uint32_t end = m_lines->starts[std::size_t(index) + 1] - 1; // before the feed
    const QString name = QString::fromLatin1(m_lines->text.constData() + start, end - start);
    return m_change ? m_change(name) : name;
}

QStringList NameTable::toList() const
{
    if (!m_lines)
        return m_list;
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names.append(at(i));
    return names;
}

NameTable NameTable::changed(Change change) const
{
    if (m_lines && !m_change) {
        NameTable table = *this;
        table.m_change = change;
        return table;
    }
    // Copied only once a name changes.
    const QStringList names = toList();
    QStringList changedNames = names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = change(names.at(i));
        if (name.constData() != names.at(i).constData())
            changedNames[i] = std::move(name);
    }
    return NameTable(std::move(changedNames));
}

bool NameTable::anyHolds(QChar c) const
{
    if (m_lines && !m_change) // printable ASCII: nothing else can be there
        return c.unicode() < 0x80 && m_lines->text.contains(char(c.unicode()));
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i).contains(c))
            return true;
    }
    return false;
}
