#pragma once

// The census frequency of the built-in names: for each name of the male,
// the female and the last names, the percent of the people of that list who
// bear it (the table census_frequency, filled when the database is built).
// Read only for drawing by frequency, so no other run pays for it.

#include "names/statements.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Connection;

struct CensusFigures {
    // By the first name as the table holds it.
    QHash<QString, double> male;
    QHash<QString, double> female;
    // For each item of the built-in last-name pane, in its order (0 for a
    // name without a figure).
    std::vector<double> lastPane;
};

// Every figure of the database at path, the last names' for the items of
// lastPane, the built-in last-name pane as the database sorts it. Throws
// Failure when the database cannot be read or was made before it held the
// figures.
CensusFigures readCensusFigures(const QString& path, const QStringList& lastPane);

// The shares of the items of the built-in pane of query that the build
// stored (statements.h says when they still count), if there are items of
// them; none sends the caller to the figures themselves.
std::optional<std::vector<double>> preparedShares(Connection& connection, const Sql::Query& query,
                                                  qsizetype items);
