#pragma once

// Every SQL statement the program runs. Names travel as bound parameters
// (the ? of a statement), never as part of the text.
namespace Sql {

// A query and the column whose value the panes show.
struct Query {
    const char* text;
    const char* column;
};

// User list.
inline constexpr Query UserFirstNames{"select * from user_firstname order by firstname",
                                      "firstname"};
inline constexpr Query UserLastNames{"select * from user_lastname order by lastname", "lastname"};

// Built-in list.
inline constexpr Query BuiltInLastNames{"select * from system_lastname order by Last", "Last"};
inline constexpr Query BuiltInFirstNamesBoth{
    "select distinct mfirst as firstname from system_mfirstname union "
    "select distinct ffirst as firstname from system_ffirstname order by firstname",
    "firstname"};
inline constexpr Query BuiltInFirstNamesMale{
    "select distinct mfirst from system_mfirstname order by mfirst", "mfirst"};
inline constexpr Query BuiltInFirstNamesFemale{
    "select distinct ffirst from system_ffirstname order by ffirst", "ffirst"};

// Reads the tables' definitions and no row: a database that cannot be read
// fails on it as on any query.
inline constexpr char ReadDefinitions[] = "select 1 from sqlite_master where 0";
// Reads through a mapping of up to 256 MiB of the file.
inline constexpr char MapForReading[] = "pragma mmap_size = 268435456";

// The built-in panes as the build made them (tools/makedb.cpp), one row for
// each query above: its rows in order, each followed by a line feed. Every
// change of a built-in table empties prepared_panes (its triggers), and a
// row counts only while the tables, their indexes and those triggers are
// defined as when it was made; otherwise the query runs.
#define QUILLANE_BUILT_IN_DEFINITIONS                                                              \
    "(select group_concat(sql, char(10)) from (select sql from sqlite_master where tbl_name in "   \
    "('system_mfirstname', 'system_ffirstname', 'system_lastname') and sql is not null "           \
    "order by type, name))"
// The row is found here, its names read straight from it (sqlite3_blob);
// their length is read without them.
inline constexpr char PreparedPane[] =
    "select rowid, count, length(names) from prepared_panes where statement = ? and "
    "definitions = " QUILLANE_BUILT_IN_DEFINITIONS;
// The long value last: a column after it is read only by following the
// chain of its overflow pages, some 170 of them for the last names.
inline constexpr char CreatePreparedPanes[] =
    "create table prepared_panes (statement text primary key, count integer not null, "
    "definitions text not null, names blob not null)";
inline constexpr char InsertPreparedPane[] =
    "insert into prepared_panes (statement, names, count, definitions) values (?, ?, "
    "?, " QUILLANE_BUILT_IN_DEFINITIONS ")";
#undef QUILLANE_BUILT_IN_DEFINITIONS
// The census shares of the prepared panes' items (cli/censusweights.h), a
// blob of little-endian doubles in each pane's order, one row for each
// prepared pane: a run drawn by frequency reads them instead of pairing
// every name with its figure. Its rows count only while the definitions of
// the built-in tables, of census_frequency and of prepared_panes (their
// indexes and triggers among them) are as when they were made; the
// triggers of census_frequency and of prepared_panes empty the table on
// every change of either, and so on every change of a built-in table too.
#define QUILLANE_SHARES_DEFINITIONS                                                                \
    "(select group_concat(sql, char(10)) from (select sql from sqlite_master where tbl_name in "   \
    "('system_mfirstname', 'system_ffirstname', 'system_lastname', 'census_frequency', "           \
    "'prepared_panes') and sql is not null order by type, name))"
inline constexpr char PreparedShares[] =
    "select shares, count from prepared_shares where "
    "statement = ? and definitions = " QUILLANE_SHARES_DEFINITIONS;
inline constexpr char CreatePreparedShares[] =
    "create table prepared_shares (statement text primary key, count integer not null, "
    "definitions text not null, shares blob not null)";
inline constexpr char InsertPreparedShares[] =
    "insert into prepared_shares (statement, shares, count, definitions) values (?, ?, "
    "?, " QUILLANE_SHARES_DEFINITIONS ")";
#undef QUILLANE_SHARES_DEFINITIONS
inline constexpr const char* SharesTables[] = {"census_frequency", "prepared_panes"};

inline constexpr const Query* PreparedQueries[] = {
    &BuiltInLastNames, &BuiltInFirstNamesBoth, &BuiltInFirstNamesMale, &BuiltInFirstNamesFemale};
inline constexpr const char* BuiltInTables[] = {"system_mfirstname", "system_ffirstname",
                                                "system_lastname"};

// Inserts. A first name added to the built-in list always joins the female
// table, whatever gender is chosen.
inline constexpr char InsertBuiltInFirstName[] =
    "insert into system_ffirstname (Ffirst) values (?)";
inline constexpr char InsertUserFirstName[] = "insert into user_firstname (firstname) values (?)";
inline constexpr char InsertBuiltInLastName[] = "insert into system_lastname ([Last]) values (?)";
inline constexpr char InsertUserLastName[] = "insert into user_lastname (lastname) values (?)";

// Deletes.
inline constexpr char DeleteBuiltInMaleFirstName[] =
    "delete from system_mfirstname where Mfirst = ?";
inline constexpr char DeleteBuiltInFemaleFirstName[] =
    "delete from system_ffirstname where Ffirst = ?";
inline constexpr char ClearUserFirstNames[] = "delete from user_firstname";
inline constexpr char DeleteBuiltInLastName[] = "delete from system_lastname where Last = ?";
inline constexpr char ClearUserLastNames[] = "delete from user_lastname";

} // namespace Sql
