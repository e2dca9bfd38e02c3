#pragma once

#include "generate/namerun.h"
#include "names/listchoice.h"

#include <QString>
#include <QStringList>

// The shares of people a run drawn by census frequency gives the names of
// the built-in panes: the last names' and those of the gender's first names,
// both genders' combined for "both". Throws Failure when the database has no
// figures.
RunWeights censusWeights(const QString& database, const ListChoice& choice,
                         const QStringList& firstPane, const QStringList& lastPane);
