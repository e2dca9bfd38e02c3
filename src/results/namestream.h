#pragma once

// The writers of a streamed run: every row format a loading program reads,
// written block by block as the rows are made, and the workbook, written
// row by row. Memory stays the same whatever the count. The results
// window's text files are laid out by the same rows (formatRows).

#include "generate/rowstream.h"
#include "results/outputchoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class ResultRows;

enum class RowFormat {
    Text,      // "First Last" CR LF: the results window's text file
    Lines,     // "First Last" LF
    Csv,       // header first_name,last_name; CR LF; a field quoted when it must be
    Tsv,       // the same with tabs, LF
    JsonLines, // {"first_name":...,"last_name":...} LF
    Sql,       // INSERT statements of up to SqlBatchRows rows each
};

inline constexpr std::int64_t SqlBatchRows = 1000;

// Rows of a format that stay together in one shard: a statement's rows.
std::int64_t rowsKeptTogether(RowFormat format);

// A field of separated values as a reader takes it back: quoted, with its
// quotes doubled, when it holds the separator, a quote or a line end.
QString separatedField(const QString& name, QChar separator);

// A table name as SQL reads it: as it stands when it is a plain identifier
// that is no keyword, otherwise in double quotes with its quotes doubled.
QString sqlIdentifier(const QString& name);

// The columns a row of a row format can hold.
enum class Column {
    Id,        // the row's number in the whole run, from 1
    FirstName, // the first name
    LastName,  // the last name
    FullName,  // "First Last"
    Gender,    // the first name's gender in the built-in lists
};
using Columns = std::vector<Column>;
// The columns of every row format unless others are asked for.
inline const Columns NameColumns{Column::FirstName, Column::LastName};

// A column's name, as headers, keys and SQL write it; and the columns a
// comma-separated list of such names asks for (none for a list that holds
// an unknown name, a name twice or no name).
QString columnName(Column column);
std::optional<Columns> columnsNamed(const QString& list);

// What the built-in lists say of a first name: in the male list, the
// female list or both; unknown for a name of neither (a user's list).
enum class Gender : std::uint8_t { Unknown, Male, Female, Both };
QString genderName(Gender gender);

// The gender of each of firstNames, found by the name as printed (tidied)
// among the tidied names of the built-in male and female lists.
std::vector<Gender> firstNameGenders(const QStringList& firstNames, const QStringList& male,
                                     const QStringList& female);

// How a run's rows are written besides their format.
struct RowOptions {
    QString table = QStringLiteral("people"); // the table of SQL inserts
    Columns columns = NameColumns;
    // csv and tsv: a field that a spreadsheet program would take for a
    // formula (one starting with =, +, -, @, a tab or a CR) starts with a '
    // as well, so that it stays text.
    bool textOnlyFields = false;
    // sql: CREATE TABLE IF NOT EXISTS for the columns, with the first shard.
    bool createTable = false;
    // The gender of each of the run's first names; empty: all unknown.
    std::vector<Gender> genders;
};

// Writes the run's shard in the format to sink: the header line (or the
// table) with the first shard only, then every row.
void writeRows(const NameRun& run, RowFormat format, const RowOptions& options, int threads,
               const ByteSink& sink);

// The results list's rows in a format, the header line first, in one
// buffer: the same bytes as a run of the same rows streamed by writeRows
// with options of the same table and the two name columns.
QByteArray formatRows(const ResultRows& rows, RowFormat format, const RowOptions& options = {});

// The rows a worksheet holds. A run of more cannot be a workbook: the
// refusal says so; empty when count fits.
inline constexpr std::int64_t SheetRows = 1048576;
QString workbookRefusal(std::int64_t count);

// Writes the whole run as a workbook at path, in the layout of the results
// window's spreadsheet choices, as saving writes every workbook (never over
// the names database); throws Failure (the refusal above too). The two
// cells' layout takes the options' columns, one a cell.
void writeWorkbook(const NameRun& run, OutputChoice layout, const RowOptions& options,
                   const QString& path, const QString& namesDatabase);
