#include "names/namelists.h"

#include "names/database.h"
#include "names/liststore.h"

#include <sqlite3.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// A pane's text is some hundreds of kilobytes of fresh memory, which would
// cost a page fault for every 4 kB as it is filled, on a virtual machine
// tens of microseconds each: one call maps them all at once.
void prefault(QByteArray& text)
{
#if defined(MADV_POPULATE_WRITE)
    constexpr std::uintptr_t Page = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t from = (start + Page - 1) & ~(Page - 1);
    const std::uintptr_t to = (start + std::uintptr_t(text.size())) & ~(Page - 1);
    // A kernel that does not know the advice refuses it, and the pages are
    // then mapped one by one as they are written.
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(text);
#endif
}

// One name of a prepared pane, none if it holds a control character.
// Printable ASCII, which the shipped lists are, is widened as it stands.
std::optional<QString> storedName(const char* begin, const char* end)
{
    if (std::all_of(begin, end, [](char c) { return c >= 0x20 && c < 0x7F; })) {
        QString name(end - begin, Qt::Uninitialized);
        std::transform(begin, end, name.data(), [](char c) { return QLatin1Char(c); });
        return name;
    }
    QString name = QString::fromUtf8(begin, end - begin);
    if (std::any_of(name.cbegin(), name.cend(), isControlCharacter))
        return std::nullopt;
    return name;
}

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The row of prepared_panes that the build made for the query, if the
// database holds one that is still the query's result (statements.h says
// when): its rowid, its count and the bytes of its names, on the row.
std::optional<Statement> preparedRow(Connection& connection, const Sql::Query& query)
{
    sqlite3_stmt* raw = nullptr;
    // An older or a foreign file has no prepared panes: the query will say
    // what is wrong with it, if anything.
    if (sqlite3_prepare_v2(connection.handle(), Sql::PreparedPane, -1, &raw, nullptr) != SQLITE_OK)
        return std::nullopt;
    Statement stmt(raw, sqlite3_finalize);
    sqlite3_bind_text(raw, 1, query.text, -1, SQLITE_STATIC);
    if (sqlite3_step(raw) != SQLITE_ROW)
        return std::nullopt;
    return stmt;
}

// The built-in pane that the build prepared for the query, with names that
// a list stores. None sends the caller to the query itself.
std::optional<NameTable> preparedPane(Connection& connection, const Sql::Query& query)
{
    const std::optional<Statement> stmt = preparedRow(connection, query);
    if (!stmt)
        return std::nullopt;
    sqlite3_stmt* const raw = stmt->get();
    const sqlite3_int64 count = sqlite3_column_int64(raw, 1);
    // Read into place, without the engine's copy of the whole value first;
    // the statement's read keeps the row as it was found.
    sqlite3_blob* rawBlob = nullptr;
    const int opened = sqlite3_blob_open(connection.handle(), "main", "prepared_panes", "names",
                                         sqlite3_column_int64(raw, 0), 0, &rawBlob);
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> blob(rawBlob, sqlite3_blob_close);
    if (opened != SQLITE_OK)
        return std::nullopt;
    QByteArray text(sqlite3_blob_bytes(rawBlob), Qt::Uninitialized);
    prefault(text);
    if (!text.isEmpty()
        && sqlite3_blob_read(rawBlob, text.data(), int(text.size()), 0) != SQLITE_OK)
        return std::nullopt;
    const char* bytes = text.constData();
    const char* const end = bytes + text.size();
    // Printable ASCII, as the shipped lists are, stays one text that the
    // pane reads name by name.
    if (std::optional<NameTable> lines = NameTable::fromAsciiLines(text, count))
        return lines;
    QStringList names;
    names.reserve(qsizetype(std::clamp<sqlite3_int64>(count, 0, end - bytes)));
    while (bytes != end) {
        const auto* const lineEnd =
            static_cast<const char*>(std::memchr(bytes, '\n', std::size_t(end - bytes)));
        if (!lineEnd)
            return std::nullopt;
        std::optional<QString> name = storedName(bytes, lineEnd);
        if (!name)
            return std::nullopt;
        names.append(*std::move(name));
        bytes = lineEnd + 1;
    }
    if (names.size() != count)
        return std::nullopt;
    return names;
}

// Fills the pane with the query's names. Older releases and other programs
// may have stored names with control characters, which no list stores
// today: such a name is shown written out, as its reports write it, so
// that it stays one name on one line in every output, and the pane keeps
// the stored text for a delete.
void showQueried(PaneModel& pane, Connection& connection, const Sql::Query& query)
{
    QStringList names = connection.queryNames(query);
    PaneModel::StoredNames stored;
    for (qsizetype row = 0; row < names.size(); ++row) {
        QString& name = names[row];
        if (std::any_of(name.cbegin(), name.cend(), isControlCharacter)) {
            stored.insert(int(row), name);
            name = visibleName(name);
        }
    }
    pane.setNames(std::move(names), std::move(stored));
}

void showBuiltIn(PaneModel& pane, Connection& connection, const Sql::Query& query)
{
    if (std::optional<NameTable> names = preparedPane(connection, query))
        pane.setNames(*std::move(names));
    else
        showQueried(pane, connection, query);
}

// The size of the pane showBuiltIn would make. A prepared row's count
// is taken as it stands only when it agrees with its names on whether
// there are any: then the pane is empty exactly when showBuiltIn would
// make it empty, which is all a run of no rows asks.
qsizetype builtInPaneSize(Connection& connection, const Sql::Query& query)
{
    if (const std::optional<Statement> stmt = preparedRow(connection, query)) {
        const sqlite3_int64 count = sqlite3_column_int64(stmt->get(), 1);
        const sqlite3_int64 bytes = sqlite3_column_int64(stmt->get(), 2);
        if (count >= 0 && (count == 0) == (bytes == 0))
            return qsizetype(count);
    }
    return connection.queryNames(query).size();
}

// A database that cannot be read fails here as the panes' queries would,
// after the same wait for another program's lock.
void beginBuiltInReads(Connection& connection)
{
    connection.execute(Sql::ReadDefinitions);
}

} // namespace

const Sql::Query* firstPaneQuery(const ListChoice& choice)
{
    return choice.both     ? &Sql::BuiltInFirstNamesBoth
           : choice.male   ? &Sql::BuiltInFirstNamesMale
           : choice.female ? &Sql::BuiltInFirstNamesFemale
                           : nullptr;
}

NameLists::NameLists(QString databasePath)
    : m_databasePath(std::move(databasePath))
{
}

void NameLists::RefreshLists(const ListChoice& choice)
{
    Connection connection(m_databasePath);
    if (choice.user) {
        showQueried(m_firstPane, connection, Sql::UserFirstNames);
        showQueried(m_lastPane, connection, Sql::UserLastNames);
    } else if (choice.builtIn) {
        beginBuiltInReads(connection);
        // The prepared panes are long values: read through a mapping of the
        // file, without a system call for each of their pages. Only a speed:
        // where the engine cannot map, it reads as before.
        sqlite3_exec(connection.handle(), Sql::MapForReading, nullptr, nullptr, nullptr);
        showBuiltIn(m_lastPane, connection, Sql::BuiltInLastNames);
        if (const Sql::Query* first = firstPaneQuery(choice))
            showBuiltIn(m_firstPane, connection, *first);
    }
}

NameLists::Sizes NameLists::paneSizes(const ListChoice& choice) const
{
    Sizes sizes{m_firstPane.count(), m_lastPane.count()};
    Connection connection(m_databasePath);
    if (choice.user) {
        sizes.first = connection.queryNames(Sql::UserFirstNames).size();
        sizes.last = connection.queryNames(Sql::UserLastNames).size();
    } else if (choice.builtIn) {
        beginBuiltInReads(connection);
        sizes.last = builtInPaneSize(connection, Sql::BuiltInLastNames);
        if (const Sql::Query* first = firstPaneQuery(choice))
            sizes.first = builtInPaneSize(connection, *first);
    }
    return sizes;
}
