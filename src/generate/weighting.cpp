/*
 * Cleans census percentages into shares that add up to 100, and builds the table that draws
 * indexes in proportion to weights. The two paneShares overloads zero unusable figures and spread
 * what the figures leave of 100 evenly over the items. combinedShares puts half of each man's and
 * each woman's share onto a merged pane. The AliasTable constructor pairs each under-full column
 * with an over-full one, then packs each column's alias and the top bits of its threshold into one
 * word.
 */
#include "generate/weighting.h"

#include "base/failure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

PaneShares paneShares(std::vector<double> figures)
{
    // A figure that is no share of people (below 0, not a number, edited
    // into the table by hand) counts 0.
    double covered = 0;
    for (double& figure : figures) {
        // The negated test also catches NaN, since every comparison with NaN is false; a figure
        // above 100 counts 0 too.
        if (!(figure >= 0 && figure <= 100))
            figure = 0;
        covered += figure;
    }
    // Example: {50, 30} cover 80, so each item gains 10, giving {60, 40}. Figures that already
    // cover 100 or more get nothing added, and an empty list gives an empty result.
    const double rest =
        figures.empty() ? 0 : std::max(0.0, 100.0 - covered) / double(figures.size());
    for (double& share : figures)
        share += rest;
    return figures;
}

PaneShares paneShares(const QStringList& pane, const QHash<QString, double>& figures)
{
    std::vector<double> inOrder;
    inOrder.reserve(std::size_t(pane.size()));
    for (const QString& name : pane)
        inOrder.push_back(figures.value(name, 0.0));
    return paneShares(std::move(inOrder));
}

PaneShares combinedShares(const QStringList& pane, const QStringList& men,
                          const PaneShares& menShares, const QStringList& women,
                          const PaneShares& womenShares)
{
    QHash<QString, double> halves;
    halves.reserve(men.size() + women.size());
    for (qsizetype i = 0; i < men.size(); ++i)
        halves[men.at(i)] += menShares[std::size_t(i)] / 2;
    for (qsizetype i = 0; i < women.size(); ++i)
        halves[women.at(i)] += womenShares[std::size_t(i)] / 2;
    PaneShares shares;
    shares.reserve(std::size_t(pane.size()));
    for (const QString& name : pane)
        shares.push_back(halves.value(name, 0.0));
    return shares;
}

AliasTable::AliasTable(std::span<const double> weights)
    : m_thresholds(weights.size())
{
    double total = 0;
    for (const double weight : weights)
        total += weight;
    if (weights.empty() || !(total > 0) || !std::isfinite(total))
        throw Failure(u"No name of the list has a share of people to draw it by."_s);
    if (weights.size() > std::size_t(1) << 31)
        throw Failure(u"A list of more than 2^31 names cannot be drawn by shares."_s);
    std::vector<std::uint32_t> aliases(weights.size());

    // Each column's weight in units of the mean: a column holds exactly 1.
    // Columns below 1 are filled up from one above, in a fixed order, so a
    // table is the same on every machine for the same weights.
    const auto n = double(weights.size());
    std::vector<double> scaled(weights.size());
    std::vector<std::uint32_t> small;
    std::vector<std::uint32_t> large;
    small.reserve(weights.size());
    large.reserve(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // The scaled weights add up to n, so a full column holds 1. Example: weights {1, 3} give
        // {0.5, 1.5}.
        scaled[i] = weights[i] * n / total;
        (scaled[i] < 1.0 ? small : large).push_back(std::uint32_t(i));
    }
    constexpr double Scale = 4294967296.0; // 2^32
    const auto threshold = [](double share) {
        // The share of 2^32 is truncated, so 0.5 becomes 2^31.
        return share >= 1.0 ? 0xFFFFFFFFu : std::uint32_t(share * Scale);
    };
    while (!small.empty() && !large.empty()) {
        const std::uint32_t lesser = small.back();
        small.pop_back();
        const std::uint32_t greater = large.back();
        m_thresholds[lesser] = threshold(scaled[lesser]);
        aliases[lesser] = greater;
        // The greater column gives up 1 - scaled[lesser] to fill the lesser one. In the example,
        // 1.5 + 0.5 - 1 = 1.0 stays in large and later keeps every draw.
        scaled[greater] = (scaled[greater] + scaled[lesser]) - 1.0;
        if (scaled[greater] < 1.0) {
            large.pop_back();
            small.push_back(greater);
        }
    }
    // What is left holds 1 up to rounding: the column keeps every draw.
    for (const auto* rest : {&large, &small}) {
        for (const std::uint32_t column : *rest) {
            m_thresholds[column] = 0xFFFFFFFFu;
            aliases[column] = column;
        }
    }

    // The mask covers the bits that the largest index needs: 88,799 names give a largest index of
    // 88,798, which needs 17 bits, so the mask is 0x1FFFF. A single name gives mask 0.
    m_aliasMask = std::uint32_t((std::uint64_t(1) << std::bit_width(weights.size() - 1)) - 1);
    m_words.resize(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
        m_words[i] = (m_thresholds[i] & ~m_aliasMask) | aliases[i];
}
