/*
 * Carries out the main window's list buttons: adding one name, deleting or clearing names, and
 * importing text files of names, each into the first-name or last-name list. Each public handler
 * passes its list kind and its own trap location to addName, deleteNames or importFiles. These
 * open a Connection to the database path as it is at that moment, run the list operation under
 * numbered Trap steps, close the connection, and refresh the panes under the busy pointer. The
 * list choice is read through the supplied function when each action starts, so it follows the
 * window's current options.
 */
#include "app/listeditor.h"

#include "base/dialogs.h"
#include "base/failure.h"
#include "base/pointer.h"
#include "base/programfiles.h"
#include "base/trap.h"
#include "names/database.h"
#include "names/listoperations.h"
#include "names/namelists.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString OpenTitle = u"Load List(s) - Hold Ctrl to select multiple list files"_s;
const QString OpenFilter = u"Text Files (*.txt);;All Files (*)"_s;

// When a step needs the connection while it is still empty, for example after a failed open, it
// fails with this message instead of reaching an absent object.
Connection& opened(std::optional<Connection>& connection)
{
    if (!connection)
        throw Failure(u"The names database is not open."_s);
    return *connection;
}

// The step of the delete button's handler that runs a built-in delete.
int deleteLine(const char* sql)
{
    // The statements are compared by address, so only these exact constants match. Any other
    // statement reports as step 40.
    if (sql == Sql::DeleteBuiltInMaleFirstName)
        return 20;
    if (sql == Sql::DeleteBuiltInFemaleFirstName)
        return 30;
    return 40;
}

// The step of FileToListview that reports a problem of the import.
int importLine(ImportStep step)
{
    // FindFile and OpenDatabase share step 10. The final 0 is returned only for a value the switch
    // does not name.
    switch (step) {
    case ImportStep::FindFile:
    case ImportStep::OpenDatabase:
        return 10;
    case ImportStep::OpenFile:
        return 20;
    case ImportStep::Begin:
        return 30;
    case ImportStep::Read:
        return 40;
    case ImportStep::Store:
        return 50;
    case ImportStep::MoreRefused:
        return 60;
    case ImportStep::RebuildIndexes:
        return 70;
    case ImportStep::Commit:
        return 80;
    }
    return 0;
}

} // namespace

// The fixed path is wrapped in a function that returns it on every call, and the constructor
// delegates to the other one.
ListEditor::ListEditor(Dialogs& dialogs, QString databasePath, NameLists& lists,
                       PointerOwner& window, std::function<ListChoice()> choice)
    : ListEditor(
        dialogs, [path = std::move(databasePath)] { return path; }, lists, window,
        std::move(choice))
{
}

// databasePath is called each time a connection is opened, so every action uses the database file
// that is current when it runs.
ListEditor::ListEditor(Dialogs& dialogs, std::function<QString()> databasePath, NameLists& lists,
                       PointerOwner& window, std::function<ListChoice()> choice)
    : m_dialogs(dialogs)
    , m_databasePath(std::move(databasePath))
    , m_lists(lists)
    , m_window(window)
    , m_choice(std::move(choice))
{
}

void ListEditor::PushButton2_Click()
{
    addName(ListKind::FirstNames, u"in Tessmark.Form1.PushButton2_Click "_s,
            u"Input first name: "_s);
}

void ListEditor::PushButton5_Click()
{
    addName(ListKind::LastNames, u"in Tessmark.Form1.PushButton5_Click "_s, u"Input last name: "_s);
}

void ListEditor::PushButton4_Click(int selectedRow)
{
    deleteNames(ListKind::FirstNames, selectedRow, u"in Tessmark.Form1.PushButton4_Click "_s,
                ClosingLine::Short);
}

void ListEditor::PushButton3_Click(int selectedRow)
{
    deleteNames(ListKind::LastNames, selectedRow, u"in Tessmark.Form1.PushButton3_Click "_s,
                ClosingLine::Long);
}

void ListEditor::PushButton6_Click()
{
    importFiles(ListKind::FirstNames, u"in Tessmark.Form1.PushButton6_Click "_s);
}

void ListEditor::PushButton7_Click()
{
    importFiles(ListKind::LastNames, u"in Tessmark.Form1.PushButton7_Click "_s);
}

void ListEditor::addName(ListKind kind, const QString& location, const QString& prompt)
{
    Trap trap(m_dialogs, location, ClosingLine::Long);
    // The choice is read once, so the add and the refresh that follows both use the same choice.
    const ListChoice choice = m_choice();
    // Opening holds no lock on the file, so the connection may wait open
    // while the user types.
    std::optional<Connection> connection;
    trap(10, [&] { connection.emplace(m_databasePath()); });
    QString reply;
    trap(20, [&] { reply = m_dialogs.inputBox(prompt, ApplicationTitle); });
    trap(30, [&] {
        // The reply goes in as a one-name list. BlankNames::Skip tells the add to leave out a
        // blank reply, such as an empty box.
        addNames([&]() -> Connection& { return opened(connection); }, kind, choice, {reply},
                 BlankNames::Skip);
    });
    trap(40, [&] { connection.reset(); });
    trap(50, [&] { refreshLists(choice); });
}

void ListEditor::deleteNames(ListKind kind, int selectedRow, const QString& location,
                             ClosingLine closing)
{
    Trap trap(m_dialogs, location, closing);
    const PaneModel& pane = kind == ListKind::FirstNames ? m_lists.firstPane() : m_lists.lastPane();
    // With an empty pane, the handler returns before opening the database or refreshing.
    if (pane.count() == 0)
        return;
    const ListChoice choice = m_choice();
    std::optional<Connection> connection;
    trap(10, [&] { connection.emplace(m_databasePath()); });
    // When the choice is neither built-in nor user, only the close and the refresh run.
    if (choice.builtIn) {
        // Null when nothing is selected: each delete that would have run fails.
        const QString name = selectedRow >= 0 && selectedRow < pane.count()
                                 ? pane.storedName(selectedRow)
                                 : QString();
        ::deleteNames([&]() -> Connection& { return opened(connection); }, kind, choice, {name},
                      AbsentNames::Ignore,
                      [&](const char* sql, const std::function<void()>& work) {
                          // Each delete statement runs as its own trap step numbered by
                          // deleteLine. For example, deleting a built-in female first name reports
                          // as step 30.
                          return trap(deleteLine(sql), work);
                      });
    } else if (choice.user) {
        // "Clear": the whole list goes, whatever is selected.
        trap(50, [&] { clearList(opened(connection), kind); });
    }
    trap(60, [&] { connection.reset(); });
    trap(70, [&] { refreshLists(choice); });
}

void ListEditor::importFiles(ListKind kind, const QString& location)
{
    Trap trap(m_dialogs, location, ClosingLine::Long);
    QStringList paths;
    // A cancelled dialog gives an empty list, and the handler returns without refreshing.
    trap(10, [&] { paths = m_dialogs.openFileNames(OpenTitle, OpenFilter); });
    if (paths.isEmpty())
        return;
    {
        // The busy pointer lasts only for the imports. The refresh sets its own.
        BusyPointer busy(m_window);
        // Each file reports its own failures and never throws.
        trap(20, [&] {
            for (const QString& path : std::as_const(paths))
                FileToListview(path, kind);
        });
    }
    trap(30, [&] { refreshLists(m_choice()); });
}

void ListEditor::FileToListview(const QString& path, ListKind kind)
{
    Trap trap(m_dialogs, u"in Tessmark.Main.FileToListview "_s, ClosingLine::Long);
    // A connection of its own for each file.
    std::optional<Connection> connection;
    // The connection is opened only when the import asks for it. Each call to emplace replaces any
    // connection already held.
    importNameFile([&]() -> Connection& { return connection.emplace(m_databasePath()); }, path,
                   kind, m_choice(),
                   [&](const ImportProblem& problem) {
                       // A file that cannot be found is refused with its description. Every other
                       // problem becomes a Failure thrown inside the trap step chosen by
                       // importLine; for example, a Commit problem reports as step 80.
                       if (problem.step == ImportStep::FindFile) {
                           refuse(m_dialogs, problem.description);
                           return;
                       }
                       trap(importLine(problem.step), [&] { throw Failure(problem.description); });
                   });
}

void ListEditor::refreshLists(const ListChoice& choice)
{
    // The busy pointer stays up for the whole rebuild of the panes and is cleared when the method
    // returns.
    BusyPointer busy(m_window);
    m_lists.RefreshLists(choice);
}
