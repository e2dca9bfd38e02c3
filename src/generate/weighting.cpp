#include "generate/weighting.h"

#include "base/failure.h"
#include "generate/generation.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

PeopleShares printedFigures(const QHash<QString, double>& figures)
{
    PeopleShares printed;
    for (auto it = figures.begin(); it != figures.end(); ++it)
        printed.insert(tidyName(it.key()), it.value());
    return printed;
}

PeopleShares peopleShares(const QStringList& pane, const PeopleShares& figures)
{
    PeopleShares shares;
    double covered = 0;
    for (const QString& name : pane) {
        const QString tidied = tidyName(name);
        if (!shares.contains(tidied)) {
            const double figure = figures.value(tidied, 0.0);
            shares.insert(tidied, figure);
            covered += figure;
        }
    }
    // The same part for every name: the order of the hash does not matter.
    const double rest = shares.isEmpty() ? 0 : std::max(0.0, 100.0 - covered) / shares.size();
    for (double& share : shares)
        share += rest;
    return shares;
}

PeopleShares combinedShares(const PeopleShares& men, const PeopleShares& women)
{
    PeopleShares shares;
    for (auto it = men.begin(); it != men.end(); ++it)
        shares[it.key()] += it.value() / 2;
    for (auto it = women.begin(); it != women.end(); ++it)
        shares[it.key()] += it.value() / 2;
    return shares;
}

AliasTable::AliasTable(std::span<const double> weights)
    : m_columns(weights.size())
{
    double total = 0;
    for (const double weight : weights)
        total += weight;
    if (weights.empty() || !(total > 0) || !std::isfinite(total))
        throw Failure(u"No name of the list has a share of people to draw it by."_s);

    // Each column's weight in units of the mean: a column holds exactly 1.
    // Columns below 1 are filled up from one above, in a fixed order, so a
    // table is the same on every machine for the same weights.
    const auto n = double(weights.size());
    std::vector<double> scaled(weights.size());
    std::vector<std::uint32_t> small;
    std::vector<std::uint32_t> large;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        scaled[i] = weights[i] * n / total;
        (scaled[i] < 1.0 ? small : large).push_back(std::uint32_t(i));
    }
    constexpr double Scale = 4294967296.0; // 2^32
    const auto threshold = [](double share) {
        return share >= 1.0 ? 0xFFFFFFFFu : std::uint32_t(share * Scale);
    };
    while (!small.empty() && !large.empty()) {
        const std::uint32_t lesser = small.back();
        small.pop_back();
        const std::uint32_t greater = large.back();
        m_columns[lesser] = {threshold(scaled[lesser]), greater};
        scaled[greater] = (scaled[greater] + scaled[lesser]) - 1.0;
        if (scaled[greater] < 1.0) {
            large.pop_back();
            small.push_back(greater);
        }
    }
    // What is left holds 1 up to rounding: the column keeps every draw.
    for (const std::uint32_t column : large)
        m_columns[column] = {0xFFFFFFFFu, column};
    for (const std::uint32_t column : small)
        m_columns[column] = {0xFFFFFFFFu, column};
}
