// Builds the shipped names database from the schema and the three built-in
// lists. Writes to a temporary file first and renames it into place, so a
// failed build never leaves a half-filled database behind.
//
// usage: makedb OUTPUT SCHEMA MALE_FIRST FEMALE_FIRST LAST
//               [MALE_FREQ FEMALE_FREQ LAST_FREQ]
//
// A frequency file holds lines of PERCENT COUNT (and # comments): the next
// COUNT names of its list, in order, each with the census's PERCENT. The runs
// must cover the list exactly, name for name.

#include "cli/censusweights.h"
#include "names/namelists.h"
#include "names/statements.h"

#include <sqlite3.h>

#include <bit>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool check(sqlite3* db, int rc, const char* what)
{
    if (rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    std::cerr << "makedb: " << what << ": " << sqlite3_errmsg(db) << '\n';
    return false;
}

bool fill(sqlite3* db, const char* insert, const char* listPath)
{
    std::ifstream in(listPath);
    if (!in) {
        std::cerr << "makedb: cannot read " << listPath << '\n';
        return false;
    }
    sqlite3_stmt* stmt = nullptr;
    if (!check(db, sqlite3_prepare_v2(db, insert, -1, &stmt, nullptr), insert))
        return false;
    bool ok = true;
    std::string line;
    while (ok && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        sqlite3_bind_text(stmt, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
        ok = check(db, sqlite3_step(stmt), insert);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    return ok;
}

// The rows of a pane query, each followed by a line feed, as the program
// reads them from prepared_panes. False when the result is none that a
// prepared row may stand for: a value that is not text or holds a control
// character (the line feed among them), or two names alike but for their
// capitals, whose order and choice depend on how the engine runs the query.
bool paneRows(sqlite3* db, const Sql::Query& query, std::string& names, int& count)
{
    sqlite3_stmt* stmt = nullptr;
    if (!check(db, sqlite3_prepare_v2(db, query.text, -1, &stmt, nullptr), query.text))
        return false;
    int column = 0;
    while (column < sqlite3_column_count(stmt)
           && sqlite3_stricmp(sqlite3_column_name(stmt, column), query.column) != 0)
        ++column;
    bool fits = column < sqlite3_column_count(stmt);
    std::string previous;
    int rc = SQLITE_DONE;
    for (count = 0; fits && (rc = sqlite3_step(stmt)) == SQLITE_ROW; ++count) {
        fits = sqlite3_column_type(stmt, column) == SQLITE_TEXT;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        const std::string name(text ? text : "", std::size_t(sqlite3_column_bytes(stmt, column)));
        for (const char c : name)
            fits = fits && static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
        fits = fits
               && (count == 0 || name == previous
                   || sqlite3_stricmp(name.c_str(), previous.c_str()) != 0);
        names += name;
        names += '\n';
        previous = name;
    }
    sqlite3_finalize(stmt);
    return fits && rc == SQLITE_DONE;
}

// Triggers that empty the table emptied after every insert, update and
// delete on table, so that what was made from table is never read stale.
bool emptyOnEveryChange(sqlite3* db, const char* table, const char* suffix, const char* emptied)
{
    for (const char* change : {"insert", "update", "delete"}) {
        const std::string trigger = std::string("create trigger ") + table + "_" + change + "_"
                                    + suffix + " after " + change + " on " + table
                                    + " begin delete from " + emptied + "; end";
        if (!check(db, sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr),
                   trigger.c_str()))
            return false;
    }
    return true;
}

// The built-in panes ready to be read in one row each, and the triggers that
// empty them on every change of a built-in table, by this program or any
// other: a start then reads one row instead of sorting the lists.
bool preparePanes(sqlite3* db)
{
    if (!check(db, sqlite3_exec(db, Sql::CreatePreparedPanes, nullptr, nullptr, nullptr),
               "prepared panes"))
        return false;
    for (const char* table : Sql::BuiltInTables) {
        if (!emptyOnEveryChange(db, table, "unprepares", "prepared_panes"))
            return false;
    }
    for (const Sql::Query* query : Sql::PreparedQueries) {
        std::string names;
        int count = 0;
        if (!paneRows(db, *query, names, count))
            continue; // the program runs this query itself
        sqlite3_stmt* stmt = nullptr;
        if (!check(db, sqlite3_prepare_v2(db, Sql::InsertPreparedPane, -1, &stmt, nullptr),
                   Sql::InsertPreparedPane))
            return false;
        sqlite3_bind_text(stmt, 1, query->text, -1, SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 2, names.data(), int(names.size()), SQLITE_STATIC);
        sqlite3_bind_int(stmt, 3, count);
        const bool ok = check(db, sqlite3_step(stmt), Sql::InsertPreparedPane);
        sqlite3_finalize(stmt);
        if (!ok)
            return false;
    }
    return true;
}

// The names of a list file, in order, as fill() reads them.
bool readNames(const char* listPath, std::vector<std::string>& names)
{
    std::ifstream in(listPath);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names.push_back(line);
    }
    return bool(in.eof());
}

bool fillFigures(sqlite3* db, const char* list, const char* listPath, const char* freqPath)
{
    std::vector<std::string> names;
    std::ifstream in(freqPath);
    if (!readNames(listPath, names) || !in) {
        std::cerr << "makedb: cannot read " << freqPath << " for " << listPath << '\n';
        return false;
    }
    const char* insert = "insert into census_frequency (list, name, percent) values (?, ?, ?)";
    sqlite3_stmt* stmt = nullptr;
    if (!check(db, sqlite3_prepare_v2(db, insert, -1, &stmt, nullptr), insert))
        return false;
    bool ok = true;
    std::size_t next = 0;
    std::string line;
    while (ok && std::getline(in, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        std::istringstream fields(line);
        double percent = 0;
        std::size_t count = 0;
        if (!(fields >> percent >> count) || percent < 0 || count > names.size() - next) {
            std::cerr << "makedb: " << freqPath << ": bad line or more names than " << listPath
                      << " holds: " << line << '\n';
            ok = false;
        }
        for (; ok && count > 0; --count, ++next) {
            sqlite3_bind_text(stmt, 1, list, -1, SQLITE_STATIC);
            sqlite3_bind_text(stmt, 2, names[next].data(), static_cast<int>(names[next].size()),
                              SQLITE_STATIC);
            sqlite3_bind_double(stmt, 3, percent);
            ok = check(db, sqlite3_step(stmt), insert);
            sqlite3_reset(stmt);
        }
    }
    sqlite3_finalize(stmt);
    if (ok && next != names.size()) {
        std::cerr << "makedb: " << freqPath << " covers " << next << " of the " << names.size()
                  << " names of " << listPath << '\n';
        ok = false;
    }
    return ok;
}

// Whether the build prepared the pane of the query.
bool panePrepared(sqlite3* db, const Sql::Query& query)
{
    sqlite3_stmt* stmt = nullptr;
    const char* sql = "select 1 from prepared_panes where statement = ?";
    if (!check(db, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), sql))
        return false;
    sqlite3_bind_text(stmt, 1, query.text, -1, SQLITE_STATIC);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    return found;
}

// The census shares of each prepared pane, worked out by the very code a
// run falls back on, over the panes as the program reads them from the
// committed file; and the triggers that empty them when the figures or the
// prepared panes change. A run drawn by frequency then reads a blob a pane.
bool prepareShares(sqlite3* db, const std::string& path)
{
    struct Pane {
        const Sql::Query* query;
        std::vector<double> shares;
    };
    // Stored as little-endian doubles, the only ones a run reads.
    if constexpr (std::endian::native != std::endian::little)
        return true;
    std::vector<Pane> panes;
    try {
        const QString file = QString::fromStdString(path);
        for (const ListChoice& choice : {ListChoice{}, ListChoice{.both = false, .male = true},
                                         ListChoice{.both = false, .female = true}}) {
            NameLists lists(file);
            lists.RefreshLists(choice);
            RunWeights weights = computedCensusWeights(file, choice, lists.firstPane().names(),
                                                       lists.lastPane().names());
            if (panes.empty())
                panes.push_back({&Sql::BuiltInLastNames, std::move(weights.last)});
            panes.push_back({firstPaneQuery(choice), std::move(weights.first)});
        }
    } catch (const std::exception& failure) {
        std::cerr << "makedb: census shares: " << failure.what() << '\n';
        return false;
    }
    if (!check(db, sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), "begin")
        || !check(db, sqlite3_exec(db, Sql::CreatePreparedShares, nullptr, nullptr, nullptr),
                  "prepared shares"))
        return false;
    for (const char* table : Sql::SharesTables) {
        if (!emptyOnEveryChange(db, table, "unshares", "prepared_shares"))
            return false;
    }
    for (const Pane& pane : panes) {
        // A pane the program queries itself may come in another order.
        if (!panePrepared(db, *pane.query))
            continue;
        sqlite3_stmt* stmt = nullptr;
        if (!check(db, sqlite3_prepare_v2(db, Sql::InsertPreparedShares, -1, &stmt, nullptr),
                   Sql::InsertPreparedShares))
            return false;
        sqlite3_bind_text(stmt, 1, pane.query->text, -1, SQLITE_STATIC);
        sqlite3_bind_blob(stmt, 2, pane.shares.data(), int(pane.shares.size() * sizeof(double)),
                          SQLITE_STATIC);
        sqlite3_bind_int64(stmt, 3, sqlite3_int64(pane.shares.size()));
        const bool ok = check(db, sqlite3_step(stmt), Sql::InsertPreparedShares);
        sqlite3_finalize(stmt);
        if (!ok)
            return false;
    }
    return check(db, sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), "commit");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6 && argc != 9) {
        std::cerr << "usage: makedb OUTPUT SCHEMA MALE_FIRST FEMALE_FIRST LAST"
                     " [MALE_FREQ FEMALE_FREQ LAST_FREQ]\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::string temporary = output + ".part";
    std::remove(temporary.c_str());

    std::ifstream schemaFile(argv[2]);
    std::stringstream schema;
    schema << schemaFile.rdbuf();

    sqlite3* db = nullptr;
    if (sqlite3_open(temporary.c_str(), &db) != SQLITE_OK) {
        std::cerr << "makedb: cannot create " << temporary << '\n';
        return 1;
    }
    bool ok =
        check(db, sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), "begin")
        && check(db, sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr), "schema")
        && fill(db, "insert into system_mfirstname (Mfirst) values (?)", argv[3])
        && fill(db, "insert into system_ffirstname (Ffirst) values (?)", argv[4])
        && fill(db, "insert into system_lastname ([Last]) values (?)", argv[5])
        && (argc == 6
            || (fillFigures(db, "male", argv[3], argv[6])
                && fillFigures(db, "female", argv[4], argv[7])
                && fillFigures(db, "last", argv[5], argv[8])))
        // Last: made from the lists as they are shipped.
        && preparePanes(db)
        && check(db, sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), "commit")
        // The shares are read from the panes as committed.
        && (argc == 6 || prepareShares(db, temporary));
    sqlite3_close(db);
    if (!ok || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
