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
class AliasTable {
public:
    AliasTable() = default;
    // Weights of 0 or more, not all 0.
    explicit AliasTable(std::span<const double> weights);

    std::uint32_t draw(std::uint64_t bits) const
    {
        const auto column = std::uint32_t(((bits >> 32) * m_columns.size()) >> 32);
        const Column& entry = m_columns[column];
        // Without a branch: the choice is a coin toss, which no branch
        // predictor guesses.
        const std::uint32_t keep = 0u - std::uint32_t(std::uint32_t(bits) < entry.threshold);
        return (column & keep) | (entry.alias & ~keep);
    }

    // Starts the read of the column that draw(bits) reads: a run asks for
    // a batch of them before it draws, so that the reads of a table larger
    // than the cache overlap instead of waiting one after another.
    void prefetch(std::uint64_t bits) const
    {
        __builtin_prefetch(&m_columns[std::uint32_t(((bits >> 32) * m_columns.size()) >> 32)]);
    }

    std::size_t size() const { return m_columns.size(); }

private:
    struct Column {
        std::uint32_t threshold; // the column's own share of 2^32
        std::uint32_t alias;
    };
    std::vector<Column> m_columns;
};
