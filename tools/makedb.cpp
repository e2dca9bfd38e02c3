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
#include <sqlite3.h>

#include <cstdio>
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
        && check(db, sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), "commit");
    sqlite3_close(db);
    if (!ok || std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
