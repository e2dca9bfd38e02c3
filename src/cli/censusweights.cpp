#include "cli/censusweights.h"

#include "generate/weighting.h"
#include "names/censusfigures.h"
#include "names/database.h"

RunWeights censusWeights(const QString& database, const ListChoice& choice,
                         const QStringList& firstPane, const QStringList& lastPane)
{
    const CensusFigures figures = readCensusFigures(database);
    RunWeights weights;
    weights.last = peopleShares(lastPane, printedFigures(figures.last));
    if (!choice.both) {
        weights.first =
            peopleShares(firstPane, printedFigures(choice.male ? figures.male : figures.female));
        return weights;
    }
    // Each gender's shares over its own list, as its pane would show it.
    Connection connection(database);
    weights.first = combinedShares(peopleShares(connection.queryNames(Sql::BuiltInFirstNamesMale),
                                                printedFigures(figures.male)),
                                   peopleShares(connection.queryNames(Sql::BuiltInFirstNamesFemale),
                                                printedFigures(figures.female)));
    return weights;
}
