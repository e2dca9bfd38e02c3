#pragma once

// The census frequency of the built-in names: for each name of the male,
// the female and the last names, the percent of the people of that list who
// bear it (the table census_frequency, filled when the database is built).
// Read only for drawing by frequency, so no other run pays for it.

#include <QHash>
#include <QString>

struct CensusFigures {
    // By the name as the table holds it.
    QHash<QString, double> male;
    QHash<QString, double> female;
    QHash<QString, double> last;
};

// Every figure of the database at path. Throws Failure when the database
// cannot be read or was made before it held the figures.
CensusFigures readCensusFigures(const QString& path);
