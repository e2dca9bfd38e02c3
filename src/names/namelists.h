#pragma once

#include "names/listchoice.h"
#include "names/panemodel.h"
#include "names/statements.h"

#include <QString>

// The two list panes of the main window and their filling from the names
// database. The panes are the working set of generation; the database is
// only read here. A window shows the hourglass while they fill.
class NameLists {
public:
    explicit NameLists(QString databasePath);

    PaneModel& firstPane() { return m_firstPane; }
    PaneModel& lastPane() { return m_lastPane; }
    const QString& databasePath() const { return m_databasePath; }
    // The file the next RefreshLists reads.
    void setDatabasePath(QString path) { m_databasePath = std::move(path); }

    // Rebuilds both panes from the database for the chosen source and gender.
    // A pane is replaced only once its query has succeeded, so a failing query
    // leaves that pane as it was; a group with no option selected leaves its
    // panes as they are. Throws Failure.
    void RefreshLists(const ListChoice& choice);

    // How many names each pane would hold after RefreshLists(choice), read
    // as it reads them and failing where it fails, but without the names of
    // the panes the build prepared: a run of no rows needs only to know
    // that neither pane is empty. The panes are not changed.
    struct Sizes {
        qsizetype first = 0;
        qsizetype last = 0;
    };
    Sizes paneSizes(const ListChoice& choice) const;

private:
    QString m_databasePath;
    PaneModel m_firstPane;
    PaneModel m_lastPane;
};

// The built-in query that fills the first-name pane for the chosen gender;
// none when no gender is chosen.
const Sql::Query* firstPaneQuery(const ListChoice& choice);
