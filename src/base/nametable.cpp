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

// Each group of 8 (or 16) bytes of text in turn, from its offset: word
// takes a little-endian word of 8, chunk (where SSE2 is) 16 bytes.
template <typename Word, typename Chunk>
void eachGroup(const QByteArray& text, Word word, [[maybe_unused]] Chunk chunk)
{
    const char* const bytes = text.constData();
    const auto size = std::size_t(text.size());
    std::size_t at = 0;
#if defined(__SSE2__)
    // Sixteen at a time where every x86-64 processor can.
    for (; at + 16 <= size; at += 16)
        chunk(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)), at);
#endif
    const auto take = [&](std::uint64_t value) {
        if constexpr (std::endian::native == std::endian::big)
            value = __builtin_bswap64(value);
        word(value, at);
    };
    for (; at + 8 <= size; at += 8) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes + at, 8);
        take(value);
    }
    if (at < size) {
        // The last few bytes, padded with spaces, which are printable.
        std::uint64_t value = 0x2020202020202020ULL;
        std::memcpy(&value, bytes + at, size - at);
        take(value);
    }
}

std::uint64_t feedsOf(std::uint64_t word)
{
    return zeros(word ^ (Ones * '\n'));
}

#if defined(__SSE2__)
unsigned feedsOf(__m128i chunk)
{
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, _mm_set1_epi8('\n'))));
}
#endif

// A few bits at most, most often none: cheaper one by one than a call of
// the library's count, which processors without their own instruction get.
template <typename Bits>
int bitsSet(Bits bits)
{
    int set = 0;
    for (; bits != 0; bits &= bits - 1)
        ++set;
    return set;
}

// Whether every byte of text is printable ASCII or a line feed, and how
// many feeds there are: the built-in panes are some 700 kB, read on every
// start, so many bytes at a time.
bool printableLines(const QByteArray& text, std::int64_t& feeds)
{
    std::uint64_t bad = 0;
    std::int64_t found = 0;
    eachGroup(
        text,
        [&](std::uint64_t word, std::size_t) {
            const std::uint64_t lineFeeds = feedsOf(word);
            const std::uint64_t printable = atLeast(word, 0x20) & ~atLeast(word, 0x7F) & ~word;
            bad |= ~(printable | lineFeeds) & Highs;
            found += bitsSet(lineFeeds);
        }
#if defined(__SSE2__)
        ,
        [&](__m128i chunk, std::size_t) {
            // Signed bytes: those from 0x80 are below 0x1F too.
            const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8(0x1F)),
                                                    _mm_cmplt_epi8(chunk, _mm_set1_epi8(0x7F)));
            const unsigned lineFeeds = feedsOf(chunk);
            bad |= ~(unsigned(_mm_movemask_epi8(printable)) | lineFeeds) & 0xFFFFu;
            found += bitsSet(lineFeeds);
        }
#else
        ,
        nullptr
#endif
    );
    feeds = found;
    return bad == 0;
}

// The start of each line of text after the first, after its line feed.
void splitLines(const QByteArray& text, std::vector<std::uint32_t>& starts)
{
    eachGroup(
        text,
        [&](std::uint64_t word, std::size_t at) {
            for (std::uint64_t feeds = feedsOf(word); feeds != 0; feeds &= feeds - 1)
                starts.push_back(std::uint32_t(at + std::size_t(std::countr_zero(feeds)) / 8 + 1));
        }
#if defined(__SSE2__)
        ,
        [&](__m128i chunk, std::size_t at) {
            for (unsigned feeds = feedsOf(chunk); feeds != 0; feeds &= feeds - 1)
                starts.push_back(std::uint32_t(at + std::size_t(std::countr_zero(feeds)) + 1));
        }
#else
        ,
        nullptr
#endif
    );
}

} // namespace

NameTable::NameTable(QStringList names)
    : m_list(std::move(names))
{
}

std::optional<NameTable> NameTable::fromAsciiLines(QByteArray text, std::int64_t count)
{
    std::int64_t feeds = 0;
    // The last line ends in a feed too.
    if (text.size() >= std::numeric_limits<std::uint32_t>::max() || !printableLines(text, feeds)
        || feeds != count || (!text.isEmpty() && !text.endsWith('\n')))
        return std::nullopt;
    auto lines = std::make_shared<Lines>();
    lines->text = std::move(text);
    lines->count = count;
    NameTable table;
    table.m_lines = std::move(lines);
    return table;
}

const std::vector<std::uint32_t>& NameTable::Lines::lineStarts() const
{
    // Found at the first read: a run that reads no name never needs them.
    std::call_once(split, [this] {
        starts.reserve(std::size_t(count) + 1);
        starts.push_back(0);
        splitLines(text, starts);
    });
    return starts;
}

qsizetype NameTable::size() const
{
    return m_lines ? m_lines->count : m_list.size();
}

QString NameTable::at(qsizetype index) const
{
    if (!m_lines)
        return m_list.at(index);
    const std::vector<std::uint32_t>& starts = m_lines->lineStarts();
    const std::uint32_t start = starts[std::size_t(index)];
    const std::uint32_t end = starts[std::size_t(index) + 1] - 1; // before the feed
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
