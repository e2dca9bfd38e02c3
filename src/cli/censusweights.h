#pragma once

#include "generate/namerun.h"
#include "names/listchoice.h"
#include "names/statements.h"

#include <QString>
#include <QStringList>

// The shares of people a run drawn by census frequency gives the names of
// the built-in panes: the last names' and those of the gender's first names,
// both genders' combined for "both". Throws Failure when the database has no
// figures. The shares the build stored are read when they still hold for
// the database as it is now; otherwise computedCensusWeights works them out.
RunWeights censusWeights(const QString& database, const ListChoice& choice,
                         const NameTable& firstPane, const NameTable& lastPane);

// The same shares, always worked out from the figures and the lists: what
// the build stores, and what a run uses when no stored shares hold.
RunWeights computedCensusWeights(const QString& database, const ListChoice& choice,
                                 const QStringList& firstPane, const QStringList& lastPane);
