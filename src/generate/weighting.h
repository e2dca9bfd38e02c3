#pragma once

// Drawing names as often as people bear them. The census gives each built-in
// name the percent of people (of its list: men, women, everyone) who bear
// it; a list holds about 90% of its people, so what the figures leave of 100%
// is spread evenly over the list's names, which keeps every name drawable and
// every figure its own share: Smith comes out in 1.006% of the rows.

#include <QHash>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

// A share of people, in percent, for each item of a pane, in its order.
using PaneShares = std::vector<double>;

// The share of each item of a pane: its figure, by the name as the list
// stores it (a name without one counts 0), plus an even part of what the
// pane's figures leave of 100%. The shares add up to 100 unless the
// figures already do.
PaneShares paneShares(const QStringList& pane, const QHash<QString, double>& figures);
// The same for figures already in the pane's order, one an item.
PaneShares paneShares(std::vector<double> figures);

// Both genders: for each item of the merged pane, half its share among men
// and half its share among women; a name in one list only has one half.
PaneShares combinedShares(const QStringList& pane, const QStringList& men,
                          const PaneShares& menShares, const QStringList& women,
                          const PaneShares& womenShares);

// The alias method (Vose): any finite distribution drawn in constant time
// from one 64-bit random number, after one pass to build the table. The high
// half of the number picks a column and the low half decides between the
// column and its alias, so every draw costs one multiplication, one memory
// read and one comparison, and the same number always gives the same index.
//
// A column is one 32-bit word: its alias in the low bits, as many as the
// largest index needs, and the top bits of its threshold above. Those
// decide unless they equal the number's own top bits, once in 2^15 draws
// for 88,799 names; the whole threshold, kept apart, decides then. The
// words a draw reads are half what a threshold and an alias side by side
// would be, and more of them stay in the cache.
class AliasTable {
public:
    AliasTable() = default;
    // Weights of 0 or more, not all 0.
    explicit AliasTable(std::span<const double> weights);

    std::uint32_t draw(std::uint64_t bits) const
    {
        return finish({columnOf(bits), std::uint32_t(bits)});
    }

    // A draw in two steps, for tables larger than the cache: start() picks
    // the column and starts reading it, finish() decides rows later, once
    // the read is done, as draw() would from the same number; the reads of
    // the rows between them overlap instead of waiting one after another.
    struct Started {
        std::uint32_t column;
        std::uint32_t low; // the low half of the number
    };
    Started start(std::uint64_t bits) const
    {
        const std::uint32_t column = columnOf(bits);
        __builtin_prefetch(m_words.data() + column);
        return {column, std::uint32_t(bits)};
    }
    std::uint32_t finish(Started draw) const
    {
        // The column is below the size: no check of the index.
        const std::uint32_t word = m_words.data()[draw.column];
        // The top bits of each, with the alias's bits set in both.
        const std::uint32_t top = draw.low | m_aliasMask;
        const std::uint32_t threshold = word | m_aliasMask;
        if (top == threshold) [[unlikely]]
            return draw.low < m_thresholds.data()[draw.column] ? draw.column : word & m_aliasMask;
        // Without a branch: the choice is a coin toss, which no branch
        // predictor guesses.
        const std::uint32_t keep = 0u - std::uint32_t(top < threshold);
        return (draw.column & keep) | (word & m_aliasMask & ~keep);
    }

    std::size_t size() const { return m_words.size(); }

private:
    std::uint32_t columnOf(std::uint64_t bits) const
    {
        return std::uint32_t(((bits >> 32) * m_words.size()) >> 32);
    }

    std::vector<std::uint32_t> m_words;
    std::vector<std::uint32_t> m_thresholds; // each column's own share of 2^32
    std::uint32_t m_aliasMask = 0;
};
