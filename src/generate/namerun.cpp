#include "generate/namerun.h"

#include "base/failure.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <utility>

using namespace Qt::StringLiterals;

RowRange shardRows(std::int64_t count, int shard, int shards, std::int64_t unit)
{
    // Whole units, the last one perhaps short, shared out as evenly as the
    // units allow: floor(units * i / shards), worked out so that nothing
    // overflows however near count is to 2^63.
    const std::int64_t units = count / unit + (count % unit != 0 ? 1 : 0);
    const auto boundary = [&](std::int64_t i) {
        const std::int64_t unitsBefore = units / shards * i + units % shards * i / shards;
        return unitsBefore >= units ? count : unitsBefore * unit;
    };
    return {boundary(shard - 1), boundary(shard)};
}

namespace {

std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

} // namespace

PairPermutation::PairPermutation(std::uint64_t size, RandomSource keys)
    : m_size(size)
{
    // The fewest bits that hold every number below size: the domain is less
    // than twice the range, so an index is enciphered less than twice on
    // average.
    const int bits = std::max(2, int(std::bit_width(size > 0 ? size - 1 : 0)));
    m_leftBits = bits / 2;
    m_rightBits = bits - m_leftBits;
    for (std::uint64_t& key : m_keys)
        key = keys.nextBits();
}

std::uint64_t PairPermutation::encipher(std::uint64_t value) const
{
    // An unbalanced network when the bits are odd: the halves trade places
    // and widths each round, and each round is a permutation of the bits.
    int leftBits = m_leftBits;
    int rightBits = m_rightBits;
    std::uint64_t left = value >> rightBits;
    std::uint64_t right = value & ((std::uint64_t(1) << rightBits) - 1);
    for (const std::uint64_t key : m_keys) {
        const std::uint64_t next = left ^ (mix(right + key) & ((std::uint64_t(1) << leftBits) - 1));
        left = right;
        right = next;
        std::swap(leftBits, rightBits);
    }
    return (left << rightBits) | right;
}

std::uint64_t PairPermutation::at(std::uint64_t index) const
{
    // The walk ends: the cycle of the permutation through index holds index.
    std::uint64_t value = encipher(index);
    while (value >= m_size)
        value = encipher(value);
    return value;
}

namespace {

// Every item of a pane tidied, in pane order: what independent draws index.
NameTable tidiedPane(const NameTable& pane)
{
    return pane.changed(tidyName);
}

// The different names of a pane as printed, each once, in the order they
// first come: names that tidy alike are one name.
QStringList distinctNames(const NameTable& pane)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString& name : pane.toList()) {
        QString tidied = tidyName(name);
        if (!seen.contains(tidied)) {
            seen.insert(tidied);
            names.append(std::move(tidied));
        }
    }
    return names;
}

} // namespace

NameRun::NameRun(const NameTable& firstPane, const NameTable& lastPane, const RandomSource& start,
                 const RunOptions& options, const RunWeights* weights)
    : m_options(options)
    , m_rows(shardRows(options.count, options.shard, options.shards, options.shardUnit))
    , m_firstPane(firstPane)
    , m_lastPane(lastPane)
    , m_firstNames(options.unique ? NameTable(distinctNames(firstPane)) : tidiedPane(firstPane))
    , m_lastNames(options.unique ? NameTable(distinctNames(lastPane)) : tidiedPane(lastPane))
    , m_start(start)
    , m_permutation(std::uint64_t(m_firstNames.size()) * std::uint64_t(m_lastNames.size()), start)
    , m_weighted(weights != nullptr && !options.unique)
{
    if (m_weighted) {
        m_firstTable = AliasTable(weights->first);
        m_lastTable = AliasTable(weights->last);
    }
    if (options.unique && std::uint64_t(options.count) > m_permutation.size())
        throw Failure(u"These lists make %1 different names: ask for at most %1, not %2."_s
                          .arg(m_permutation.size())
                          .arg(options.count));
}

bool NameRun::namesHold(QChar c) const
{
    // The distinct names are some of the panes' items, tidied.
    return m_firstPane.anyHolds(c) || m_lastPane.anyHolds(c);
}

void NameRun::pairs(std::int64_t firstRow, std::span<NamePair> out) const
{
    const auto lastCount = std::uint64_t(m_lastNames.size());
    if (m_options.unique) {
        std::uint64_t row = std::uint64_t(firstRow);
        for (NamePair& pair : out) {
            const std::uint64_t number = m_permutation.at(row++);
            pair = {std::uint32_t(number / lastCount), std::uint32_t(number % lastCount)};
        }
        return;
    }
    RandomSource random = m_start;
    random.jump(2 * std::uint64_t(firstRow));
    if (m_weighted) {
        // Each row's draws are started Ahead rows before they are finished,
        // its numbers drawn then, in the order of the rows: the last-name
        // table is larger than the cache, and the first names' is pushed
        // out of the nearest one by the names' bytes.
        constexpr std::size_t Ahead = 16; // a power of two
        AliasTable::Started lasts[Ahead];
        AliasTable::Started firsts[Ahead];
        const std::size_t rows = out.size();
        for (std::size_t row = 0; row < std::min(Ahead, rows); ++row) {
            lasts[row] = m_lastTable.start(random.nextBits());
            firsts[row] = m_firstTable.start(random.nextBits());
        }
        NamePair* const pair = out.data();
        std::size_t row = 0;
        for (; row + Ahead < rows; ++row) {
            const std::size_t at = row % Ahead;
            pair[row] = {m_firstTable.finish(firsts[at]), m_lastTable.finish(lasts[at])};
            lasts[at] = m_lastTable.start(random.nextBits());
            firsts[at] = m_firstTable.start(random.nextBits());
        }
        for (; row < rows; ++row) {
            const std::size_t at = row % Ahead;
            pair[row] = {m_firstTable.finish(firsts[at]), m_lastTable.finish(lasts[at])};
        }
        return;
    }
    const int firstCount = int(m_firstNames.size());
    for (NamePair& pair : out)
        pair = drawPositions(random, firstCount, int(lastCount));
}
