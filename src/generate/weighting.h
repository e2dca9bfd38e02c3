#pragma once

// Drawing names as often as people bear them. The census gives each built-in
// name the percent of people (of its list: men, women, everyone) who bear
// it; a list holds about 90% of its people, so what the figures leave of 100%
// is spread evenly over the list's names, which keeps every name drawable and
// every figure its own share: Smith comes out in 1.006% of the rows.

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

// A name's share of people, in percent, by the name as it is printed (tidied).
using PeopleShares = QHash<QString, double>;

// Figures by a list's stored names, keyed by the names as printed instead.
PeopleShares printedFigures(const QHash<QString, double>& figures);

// The share of each different name of a pane (tidied): its figure, missing
// figures counting 0, plus an even part of what the pane's figures leave of
// 100%. The shares of a pane add up to 100 unless its figures already do.
PeopleShares peopleShares(const QStringList& pane, const PeopleShares& figures);

// Both genders: a name's share among men and women alike, half of each list,
// a name in both lists with both halves.
PeopleShares combinedShares(const PeopleShares& men, const PeopleShares& women);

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
        return std::uint32_t(bits) < entry.threshold ? column : entry.alias;
    }

    std::size_t size() const { return m_columns.size(); }

private:
    struct Column {
        std::uint32_t threshold; // the column's own share of 2^32
        std::uint32_t alias;
    };
    std::vector<Column> m_columns;
};
