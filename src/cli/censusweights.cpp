#include "cli/censusweights.h"

#include "generate/weighting.h"
#include "names/censusfigures.h"
#include "names/database.h"
#include "names/namelists.h"

#include <optional>
#include <utility>

RunWeights censusWeights(const QString& database, const ListChoice& choice,
                         const NameTable& firstPane, const NameTable& lastPane)
{
    if (const Sql::Query* firstQuery = firstPaneQuery(choice)) {
        // Two reads of a blob each, instead of pairing 88,799 last names with
        // their figures: most of what drawing by frequency costs before its
        // first row. Only the panes' sizes are needed, so no name is made.
        Connection connection(database);
        std::optional<PaneShares> last =
            preparedShares(connection, Sql::BuiltInLastNames, lastPane.size());
        std::optional<PaneShares> first =
            last ? preparedShares(connection, *firstQuery, firstPane.size()) : std::nullopt;
        if (first)
            return {std::move(*first), std::move(*last)};
    }
    return computedCensusWeights(database, choice, firstPane.toList(), lastPane.toList());
}

RunWeights computedCensusWeights(const QString& database, const ListChoice& choice,
                                 const QStringList& firstPane, const QStringList& lastPane)
{
    CensusFigures figures = readCensusFigures(database, lastPane);
    RunWeights weights;
    weights.last = paneShares(std::move(figures.lastPane));
    if (!choice.both) {
        weights.first = paneShares(firstPane, choice.male ? figures.male : figures.female);
        return weights;
    }
    // Each gender's shares over its own list, as its pane would show it.
    Connection connection(database);
    const QStringList men = connection.queryNames(Sql::BuiltInFirstNamesMale);
    const QStringList women = connection.queryNames(Sql::BuiltInFirstNamesFemale);
    weights.first = combinedShares(firstPane, men, paneShares(men, figures.male), women,
                                   paneShares(women, figures.female));
    return weights;
}
