#include "cli/censusweights.h"

#include "generate/weighting.h"
#include "names/censusfigures.h"
#include "names/database.h"

#include <utility>

RunWeights censusWeights(const QString& database, const ListChoice& choice,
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
