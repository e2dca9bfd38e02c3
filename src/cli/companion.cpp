/*
 * Runs the quillane-cli command line. Companion::run reads the options before the command (--help,
 * --version, --database) and hands the rest to a Command, whose run picks a handler by name. Each
 * handler first calls parse, which adds --database and --help, refuses repeated options and wrong
 * argument counts, shows the command's help and settles the database path. kind, choice and
 * typedNames read the parser only after that. Command-line slips are thrown as UsageProblem and
 * other failures as other exceptions. Only Companion::run catches them, turning each into
 * complaint lines on the error stream and an exit status.
 */
#include "cli/companion.h"

#include "cli/censusweights.h"

#include "base/clock.h"
#include "base/failure.h"
#include "base/programfiles.h"
#include "base/safefile.h"
#include "base/utf8.h"
#include "generate/generation.h"
#include "generate/namerun.h"
#include "generate/randomsource.h"
#include "names/database.h"
#include "names/listoperations.h"
#include "names/namelists.h"
#include "results/namestream.h"
#include "results/resultsfile.h"
#include "results/resultsmodel.h"
#include "results/spreadsheet.h"
#include "results/textfile.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <utility>
#include <variant>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Starts every complaint line and every help hint. It is also given to QCommandLineParser as the
// first argument, which the parser takes as the program's name and skips.
const QString Program = u"quillane-cli"_s;

// More threads than this buy nothing on any machine of today.
constexpr int MaxThreads = 1024;

// A command line that cannot be run as written; command names the
// subcommand whose help explains it, if any.
struct UsageProblem {
    // The complaint itself, without the hint to the help that Companion::run appends.
    QString message;
    // Empty for slips made before a command is known; the hint then points to the general help.
    QString command;
};

// Being noreturn, a call to it can end a function that returns a value, as in kind and
// Command::run, with no return after it.
[[noreturn]] void usage(const QString& message, const QString& command = {})
{
    throw UsageProblem{message, command};
}

// An option that takes a value is a slip when given twice, and so, for one
// rule, is any other: none of them is quietly overridden.
[[noreturn]] void givenTwice(const QString& option, const QString& command = {})
{
    // Words the complaint for a repeated option. The command name only changes which help the hint
    // points to.
    usage(u"%1 is given more than once."_s.arg(option), command);
}

// Written out as it stands when --help comes with no command after it.
const char GeneralHelp[] = R"(Usage: quillane-cli [--database FILE] COMMAND [OPTIONS]

Random personal names from Quillane's names database, for scripts, builds
and test data. The commands work on the same lists as the program's window.

Commands:
  generate   make random full names
  names      print the first or the last names of a list
  add        add names to a list
  delete     delete names from the built-in list
  clear      empty the first or the last names of your own list
  import     add the names of text files, one per line, to a list

Options:
  --database FILE  the names database (default: names.mdb beside the
                   program, or your own copy of it in
                   $XDG_DATA_HOME/quillane, ~/.local/share/quillane, where
                   the program's folder cannot be written or its file
                   belongs to the package; the first change makes the
                   copy, and until then the shipped list is read)
  -h, --help       show this help
  --version        show the version and the names database in use

Run 'quillane-cli COMMAND --help' for the options of a command.
)";

// Keyed by command name. parse looks up m_name with at(), which throws std::out_of_range for a
// missing key, so every command that calls parse needs an entry here.
const std::map<QString, const char*> CommandHelp = {
    {u"generate"_s, R"(Usage: quillane-cli generate -n COUNT [OPTIONS]

Makes COUNT random full names as the window's "Start Generating" does: for
each, a last name and a first name drawn from the chosen list, with spaces
removed and regular capitals. The names stream out as they are made, so any
count takes the same memory.

Options:
  -n, --count COUNT    how many names, 0 or more, in your number format
  --list builtin|user  draw from the built-in list (default) or your own
  --gender both|male|female
                       the built-in first names to draw from (default: both)
  --seed N             start the random source at N, a whole number from 0
                       to 18446744073709551615: the same seed gives the same
                       names (default: the time of day)
  --unique             no two names alike (first and last name as printed);
                       refused when the list makes fewer than COUNT
  --weighted           draw the names as often as people bear them, by the
                       1990 US census frequencies that come with the
                       built-in list (Smith in about 1.006% of the names);
                       not for your own list, which has none, and not with
                       --unique, whose names are drawn evenly: both are
                       refused
  --shard I/N          make only part I of N of the run: with the same seed,
                       parts 1 to N one after another are the whole run
  --threads N          make the names on N threads (default: every core);
                       the names do not depend on it
  --format FORMAT      text   "First Last" and CR LF per name: the window's
                              text file, byte for byte
                       lines  "First Last" and LF per name
                       csv    comma-separated, with the header line
                              first_name,last_name
                       tsv    tab-separated, with the header line
                              first_name<TAB>last_name
                       jsonl  {"first_name":...,"last_name":...} per line
                       sql    INSERT statements of up to 1000 names each,
                              loading the same rows into SQLite, PostgreSQL,
                              MySQL and MariaDB
                       xlsx2  a workbook, first and last names in columns A, B
                       xlsx1  a workbook, full names in column A
                       (a workbook holds at most 1048576 names)
                       Without it: lines on standard output; with -o, the
                       format a FILE ending in .csv, .tsv, .jsonl, .sql or
                       .xlsx (xlsx2) names, else text.
  --table NAME         the table the sql format inserts into (default: people)
  --create-table       sql: first CREATE TABLE IF NOT EXISTS with the
                       columns, in part 1 of a --shard run only: load part 1
                       first, then the others in any order
  --columns LIST       the columns of csv, tsv, jsonl, sql and xlsx2, in the
                       order given, separated by commas (default:
                       first_name,last_name): id (the row's number in the
                       whole run, from 1, the same in every part),
                       first_name, last_name, full_name, gender (male,
                       female, or both, as the built-in lists have the first
                       name; unknown for your own list)
  --raw-fields         csv, tsv: a field starting with =, +, -, @, a tab or a
                       CR as it stands; without it such a field starts with
                       a ', so that a spreadsheet program keeps it as text
  -o, --output FILE    write to FILE instead of standard output ('-'); an
                       existing FILE is replaced only once the new one is
                       complete. On a terminal a line on standard error
                       shows the progress (names, rate, time left)
  --quiet              no progress line
  --database FILE      the names database

The same options and --seed make the same bytes in every release: output
changes only with a new option you add or a new edition of the built-in
lists, and never silently.
)"},
    {u"names"_s, R"(Usage: quillane-cli names first|last [OPTIONS]

Prints the first or the last names of a list, one per line, as the window's
panes show them.

Options:
  --list builtin|user  the built-in list (default) or your own
  --gender both|male|female
                       the built-in first names (default: both)
  --database FILE      the names database
)"},
    {u"add"_s, R"(Usage: quillane-cli add first|last NAME... [OPTIONS]

Adds names to a list as the window's "Add" buttons do: apostrophes are
removed and a name keeps its spaces. First names added to the built-in list
join its female names. All the names are added, or none.

Options:
  --list builtin|user  the built-in list (default) or your own
  --database FILE      the names database
)"},
    {u"delete"_s, R"(Usage: quillane-cli delete first|last NAME... [OPTIONS]

Deletes names from the built-in list as the window's "Delete" buttons do.
A first name leaves the male names, the female names or both, as --gender
says. Capitals do not matter. A name that is not in the list is an error,
and then nothing is deleted. Your own list is emptied as a whole with
'quillane-cli clear'.

Options:
  --gender both|male|female
                       which built-in first names to delete from
                       (default: both)
  --database FILE      the names database
)"},
    {u"clear"_s, R"(Usage: quillane-cli clear first|last [OPTIONS]

Deletes every first name or every last name of your own list, as the
window's "Clear" buttons do.

Options:
  --database FILE      the names database
)"},
    {u"import"_s, R"(Usage: quillane-cli import first|last FILE... [OPTIONS]

Adds the names of text files to a list as the window's "Load ... From File"
buttons do: one name per line, in UTF-8 (or UTF-16 or UTF-32 with a
byte-order mark; a file that is not valid UTF-8 throughout is read as
Windows-1252), apostrophes removed, empty lines skipped. A name longer than
255 characters or with a control character is refused, and so is a file
that is not text (a NUL anywhere, for one); then, or on any other failure,
nothing of any file is imported.

Options:
  --list builtin|user  the built-in list (default) or your own
  --database FILE      the names database
)"},
};

// An output format of generate: a streamed one, or a workbook's layout.
using Format = std::variant<RowFormat, OutputChoice>;

// The words --format accepts, matched with their exact capitals. The two workbook words map to an
// OutputChoice rather than a RowFormat, which sends them down the workbook path in readGenerate
// and generate.
const std::map<QString, Format> Formats = {
    {u"text"_s, RowFormat::Text},
    {u"lines"_s, RowFormat::Lines},
    {u"csv"_s, RowFormat::Csv},
    {u"tsv"_s, RowFormat::Tsv},
    {u"jsonl"_s, RowFormat::JsonLines},
    {u"sql"_s, RowFormat::Sql},
    {u"xlsx2"_s, OutputChoice::SpreadsheetTwoCells},
    {u"xlsx1"_s, OutputChoice::SpreadsheetOneCell},
};

// The format a file's name chooses, by its ending in any capitals.
Format formatOfFile(const QString& path)
{
    // Checked in order, and the first ending that matches wins. Only .xlsx is known, and it gives
    // the two-column layout, so xlsx1 must be asked for with --format.
    const std::pair<QString, Format> endings[] = {
        {u".csv"_s, RowFormat::Csv},
        {u".tsv"_s, RowFormat::Tsv},
        {u".jsonl"_s, RowFormat::JsonLines},
        {u".sql"_s, RowFormat::Sql},
        {u".xlsx"_s, OutputChoice::SpreadsheetTwoCells},
    };
    for (const auto& [ending, format] : endings) {
        if (path.endsWith(ending, Qt::CaseInsensitive))
            return format;
    }
    // Any other name, or none, falls back to text with CR LF line ends. For example, names.json
    // gives text and Out.CSV gives csv.
    return RowFormat::Text;
}

// The progress of a run written to a file, on one line of the terminal,
// written over in place a few times a second: names so far, rate and time
// left. The line goes once the run ends, however it ends.
class ProgressLine {
public:
    // m_report holds a callback that captures this. A copy would still call show on the original
    // object, which is why copying is deleted below.
    ProgressLine(std::FILE* terminal, std::int64_t rows)
        : m_terminal(terminal)
        , m_rows(rows)
        , m_report([this](std::int64_t written) { show(written); })
    {
    }

    // The line is erased only if show drew it. A run that ends before its first report leaves the
    // terminal as it was.
    ~ProgressLine()
    {
        if (m_shown) {
            // A carriage return, then the ANSI sequence that erases the whole line, so the cursor
            // is left at the start of an empty line.
            std::fputs("\r\x1b[2K", m_terminal);
            std::fflush(m_terminal);
        }
    }

    // Deleting the copy operations also keeps the compiler from declaring move operations, so the
    // captured this cannot end up in a second object.
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

private:
    using Clock = std::chrono::steady_clock;

    // A redraw happens at most once per 100 ms. The first report is always drawn, and so is any
    // report with written at or past m_rows, so the line ends on the full count however fast the
    // reports come.
    void show(std::int64_t written)
    {
        const Clock::time_point now = Clock::now();
        if (m_shown && written < m_rows && now - m_shownAt < std::chrono::milliseconds(100))
            return;
        m_shown = true;
        m_shownAt = now;
        // Counted from construction, so the rate covers only the time since the progress line was
        // made.
        const double seconds = std::chrono::duration<double>(now - m_start).count();
        // With no time elapsed the rate is 0, and then so is the time left, which avoids dividing
        // by zero.
        const double rate = seconds > 0 ? double(written) / seconds : 0;
        // Rounded to whole seconds. For example, 300000 of 1000000 names written after 2 s gives
        // 150000 names/s, so 700000 / 150000 = 4.67 s, plus 0.5 is 5.17, which truncates to 5,
        // shown as 0:05.
        const auto left = std::int64_t(rate > 0 ? double(m_rows - written) / rate + 0.5 : 0);
        // The trailing \x1b[K erases whatever a longer earlier line left to the right. The seconds
        // are padded to two digits, so 65 s shows as 1:05.
        const QString line = u"\r%1 of %2 names, %3 names/s, %4:%5 left\x1b[K"_s.arg(written)
                                 .arg(m_rows)
                                 .arg(std::int64_t(rate))
                                 .arg(left / 60)
                                 .arg(left % 60, 2, 10, QChar(u'0'));
        std::fputs(qUtf8Printable(line), m_terminal);
        std::fflush(m_terminal);
    }

    std::FILE* m_terminal;
    std::int64_t m_rows;
    Clock::time_point m_start = Clock::now();
    // Holds no meaning until m_shown is set.
    Clock::time_point m_shownAt;
    bool m_shown = false;
    StreamProgress m_report;
};

// What the generate command was asked to do.
struct GenerateRequest {
    ListChoice list;
    // Empty when --seed is not given. The source is then seeded from the seconds since midnight.
    std::optional<std::uint64_t> seed;
    RunOptions run;
    // Lines when neither --format nor an output file name says otherwise.
    Format format = RowFormat::Lines;
    RowOptions rows;
    int threads = 0; // every core
    QString output;  // empty: standard output
    bool weighted = false;
    bool quiet = false;
};

// One subcommand of one invocation, made fresh for each run. m_parser is empty until parse, so
// parse must come first in every handler.
class Command {
public:
    // An empty database means the program's default, chosen only once the
    // command line asks for a command to run.
    Command(QString name, const QStringList& arguments, QString database, QString programFolder,
            std::FILE* out, std::FILE* err)
        : m_name(std::move(name))
        , m_arguments(arguments)
        , m_database(std::move(database))
        , m_programFolder(std::move(programFolder))
        , m_out(out)
        , m_err(err)
    {
    }

    // Each handler returns Companion::Done or throws. An unknown name is a slip with no command,
    // so its hint points to the general help.
    int run()
    {
        if (m_name == u"generate")
            return generate();
        if (m_name == u"names")
            return names();
        if (m_name == u"add")
            return add();
        if (m_name == u"delete")
            return remove();
        if (m_name == u"clear")
            return clear();
        if (m_name == u"import")
            return import();
        usage(u"'%1' is not a command."_s.arg(m_name));
    }

private:
    // The options every command takes, then the command's own. False when
    // the command's help was asked for: it is shown, and the command ends.
    // Help is shown for a command line still being typed, with too few
    // arguments, but not for one that could not run as written.
    bool parse(QList<QCommandLineOption> options, int leastPositional, int mostPositional)
    {
        // Every command takes --database and --help. --database may also come before the command,
        // which Companion::run has already put into m_database; the check further down relies on
        // that.
        options += {{u"database"_s, {}, u"FILE"_s}, {{u"h"_s, u"help"_s}, {}}};
        m_parser.addOptions(options);
        // A single-dash word is read as compacted letters. In this mode a letter that takes a
        // value takes the rest of the word, so -n5 means a count of 5, and -count is not --count.
        m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
        // The parser takes its first element as the program's name, hence Program in front of the
        // command's own arguments.
        if (!m_parser.parse(QStringList{Program} + m_arguments)) {
            const QStringList unknown = m_parser.unknownOptionNames();
            // No unknown option means some other slip, such as a value missing after -n, so the
            // parser's own text is used.
            if (unknown.isEmpty())
                usage(m_parser.errorText(), m_name);
            // Written as typed: one letter after '-', a word after '--'.
            usage(u"Unknown option '%1%2'."_s.arg(unknown.first().size() == 1 ? u"-" : u"--",
                                                  unknown.first()),
                  m_name);
        }
        // optionNames has an entry for each time an option was given, under the name it was given
        // by. So counting the names that belong to one option catches both -n 5 -n 6 and -n 5
        // --count 6.
        const QStringList found = m_parser.optionNames();
        for (const QCommandLineOption& option : options) {
            if (std::ranges::count_if(
                    found, [&](const QString& name) { return option.names().contains(name); })
                > 1)
                givenTwice(u"--"_s + option.names().last(), m_name);
        }
        const QStringList positional = m_parser.positionalArguments();
        // -1 means no upper bound (add, delete, import). The first extra argument is quoted: with
        // a bound of 1, names first x complains about 'x'.
        if (mostPositional >= 0 && positional.size() > mostPositional)
            usage(u"Unexpected argument '%1'."_s.arg(positional.at(mostPositional)), m_name);
        if (m_parser.isSet(u"help"_s)) {
            write(QByteArray(CommandHelp.at(m_name)));
            return false;
        }
        // Checked after help, so add first --help still shows the help although no name follows.
        if (positional.size() < leastPositional)
            usage(u"Too few arguments."_s, m_name);
        if (m_parser.isSet(u"database"_s)) {
            // Already set means --database was also given before the command.
            if (!m_database.isEmpty())
                givenTwice(u"--database"_s, m_name);
            m_database = m_parser.value(u"database"_s);
            // An empty value is refused rather than taken as the default database.
            if (m_database.isEmpty())
                usage(u"--database needs a file name."_s, m_name);
        }
        // Only a change makes the user's own copy: reading works from the
        // shipped list too, with no home to write to.
        const bool changes = m_name != u"generate" && m_name != u"names";
        const NamesDatabaseFile file(m_programFolder, m_database);
        // From here on m_database is the resolved path, and each Connection and NameLists the
        // handler makes uses it.
        m_database = changes ? file.forWriting() : file.forReading();
        return true;
    }

    // The names after the list's word. One that is not UTF-8 would be stored
    // with U+FFFD for what the user meant: it is refused, its bytes shown.
    QStringList typedNames() const
    {
        // mid(1) drops the 'first' or 'last' word that kind reads.
        const QStringList typed = m_parser.positionalArguments().mid(1);
        for (const QString& name : typed) {
            if (name.isValidUtf16())
                continue;
            QString shown;
            for (const QChar c : name)
                shown += c.isLowSurrogate() ? u"\\x%1"_s.arg(c.unicode() & 0xFF, 2, 16, QChar(u'0'))
                                            : QString(c);
            // A Failure, not a usage slip, so the exit status is Failed. It is thrown before any
            // Connection is made.
            throw Failure(u"The name \"%1\" is not UTF-8 text: nothing was changed."_s.arg(shown));
        }
        return typed;
    }

    ListKind kind() const
    {
        // Empty when there is no positional argument, which the complaint then quotes as ''.
        const QString word = m_parser.positionalArguments().value(0);
        if (word == u"first")
            return ListKind::FirstNames;
        if (word == u"last")
            return ListKind::LastNames;
        usage(u"Say 'first' or 'last', not '%1'."_s.arg(word), m_name);
    }

    // The --list (and --gender) options as the window's option buttons
    // would be set.
    ListChoice choice(bool takesGender) const
    {
        ListChoice choice;
        // The option's default makes this "builtin" when --list is absent. Any other word,
        // including "User" or "Builtin", is refused.
        const QString list = m_parser.value(u"list"_s);
        if (list == u"user") {
            choice.builtIn = false;
            choice.user = true;
        } else if (list != u"builtin") {
            usage(u"--list is 'builtin' or 'user', not '%1'."_s.arg(list), m_name);
        }
        // add and import pass false, since their parse never registered --gender. Without
        // --gender, the gender fields stay as ListChoice starts them.
        if (takesGender && m_parser.isSet(u"gender"_s)) {
            if (choice.user)
                usage(u"--gender chooses among the built-in first names; your own list has "
                      u"no genders."_s,
                      m_name);
            const QString gender = m_parser.value(u"gender"_s);
            // The word is matched exactly, so at most one of the three flags is set, and none for
            // an unknown word, which is then refused.
            choice.both = gender == u"both";
            choice.male = gender == u"male";
            choice.female = gender == u"female";
            if (!choice.both && !choice.male && !choice.female)
                usage(u"--gender is 'both', 'male' or 'female', not '%1'."_s.arg(gender), m_name);
        }
        return choice;
    }

    // The third and fourth arguments are the value's name and its default, which value() returns
    // when the option is absent.
    static QCommandLineOption listOption() { return {u"list"_s, {}, u"LIST"_s, u"builtin"_s}; }
    static QCommandLineOption genderOption() { return {u"gender"_s, {}, u"GENDER"_s, u"both"_s}; }

    // Work over a connection of its own, in one transaction: all of it is
    // stored, or after any failure none of it.
    void inOneTransaction(const std::function<void(Connection&)>& work) const
    {
        Connection connection(m_database);
        Connection::Transaction transaction(connection);
        work(connection);
        // Reached only when work returns normally; a throw from work leaves it out.
        transaction.commit();
    }

    // Both panes for the choice, filled as the window fills them.
    void fillPanes(NameLists& lists, const ListChoice& choice) const { lists.RefreshLists(choice); }

    // Bytes to standard output, flushed to the end when asked.
    void write(QByteArrayView bytes, bool flush = true) const
    {
        // A short fwrite counts as failure, and so does a failed fflush. Empty bytes skip fwrite,
        // so write({}, true) only flushes, as generate uses it.
        if ((!bytes.isEmpty()
             && std::fwrite(bytes.data(), 1, std::size_t(bytes.size()), m_out)
                    != std::size_t(bytes.size()))
            || (flush && std::fflush(m_out) != 0))
            throw Failure(
                u"standard output: %1"_s.arg(QString::fromLocal8Bit(std::strerror(errno))));
    }

    GenerateRequest readGenerate();
    std::vector<Gender> builtInGenders(const QStringList& firstNames) const;
    int generate();
    int names();
    int add();
    int remove();
    int clear();
    int import();

    QString m_name;
    QStringList m_arguments;
    // Empty, or set from the options before the command, until parse resolves it.
    QString m_database;
    QString m_programFolder;
    std::FILE* m_out;
    // Used only for generate's progress line. Neither stream is owned or closed here.
    std::FILE* m_err;
    QCommandLineParser m_parser;
};

// The checks run in this order, and the first slip found is the one reported. Options only known
// once the format is settled come last.
GenerateRequest Command::readGenerate()
{
    GenerateRequest request;
    const auto value = [this](const QString& option) { return m_parser.value(option); };

    // The count is read as the window reads its count box, without its bound.
    if (!m_parser.isSet(u"count"_s))
        usage(u"How many? Give -n COUNT."_s, m_name);
    // Parsed with the system locale, which is how the help's "in your number format" holds.
    const CountText count(value(u"count"_s), QLocale::system());
    if (!count.isNumber())
        usage(GenerationMessages::NotANumber, m_name);
    // Negative counts are refused before wholeCount is asked. wholeCount is empty past the largest
    // std::int64_t, whose value the complaint quotes.
    if (count.value() < 0)
        usage(u"-n takes a count of 0 or more, not '%1'."_s.arg(value(u"count"_s)), m_name);
    const std::optional<std::int64_t> whole = count.wholeCount();
    if (!whole)
        usage(u"-n takes at most %1 names, not '%2'."_s.arg(
                  QString::number(std::numeric_limits<std::int64_t>::max()), value(u"count"_s)),
              m_name);
    request.run.count = *whole;
    request.run.unique = m_parser.isSet(u"unique"_s);
    request.list = choice(true);
    request.weighted = m_parser.isSet(u"weighted"_s);
    request.quiet = m_parser.isSet(u"quiet"_s);
    // Both --weighted refusals are checked after choice, so a bad --list or --gender is reported
    // before them.
    if (request.weighted && request.list.user)
        usage(u"--weighted draws by the census frequencies of the built-in list; your own list "
              u"has none."_s,
              m_name);
    if (request.weighted && request.run.unique)
        usage(u"--weighted and --unique do not go together: distinct names are drawn evenly."_s,
              m_name);

    if (m_parser.isSet(u"seed"_s)) {
        bool ok = false;
        const QString text = value(u"seed"_s);
        // The conversion is base 10 and fails past 18446744073709551615, so one more than that
        // gets the same complaint.
        const qulonglong seed = text.toULongLong(&ok);
        // The conversion refuses a minus sign but takes a plus.
        if (!ok || text.startsWith(u'+'))
            usage(u"--seed takes a whole number from 0 to 18446744073709551615, not '%1'."_s.arg(
                      text),
                  m_name);
        request.seed = seed;
    }

    if (m_parser.isSet(u"shard"_s)) {
        // At most nine digits on each side, so both always fit in an int. Leading zeros pass: 01/3
        // is part 1 of 3.
        static const QRegularExpression form(u"^([0-9]{1,9})/([0-9]{1,9})$"_s);
        const QRegularExpressionMatch match = form.match(value(u"shard"_s));
        // Without a match both are 0, which the check below refuses. It also refuses 3/2 and 0/4.
        const int shard = match.hasMatch() ? match.captured(1).toInt() : 0;
        const int shards = match.hasMatch() ? match.captured(2).toInt() : 0;
        if (shard < 1 || shard > shards)
            usage(u"--shard takes I/N, part I of N, with 1 <= I <= N, not '%1'."_s.arg(
                      value(u"shard"_s)),
                  m_name);
        request.run.shard = shard;
        request.run.shards = shards;
    }

    if (m_parser.isSet(u"threads"_s)) {
        bool ok = false;
        // toInt fails on anything but a whole number, so 0, 2.5 and 2000 are all refused.
        request.threads = value(u"threads"_s).toInt(&ok);
        if (!ok || request.threads < 1 || request.threads > MaxThreads)
            usage(u"--threads takes a whole number from 1 to %1, not '%2'."_s.arg(
                      QString::number(MaxThreads), value(u"threads"_s)),
                  m_name);
    }

    // value() is empty when -o is absent, and isSet tells that case apart from an explicit empty
    // name.
    request.output = value(u"output"_s);
    if (m_parser.isSet(u"output"_s) && request.output.isEmpty())
        usage(u"-o needs a file name, or '-' for standard output."_s, m_name);
    // '-' means standard output, the same as giving no -o.
    if (request.output == u"-")
        request.output.clear();
    // An explicit --format wins over the file's ending. Standard output with no --format keeps the
    // default, lines.
    if (m_parser.isSet(u"format"_s)) {
        const auto found = Formats.find(value(u"format"_s));
        if (found == Formats.end())
            usage(u"--format is text, lines, csv, tsv, jsonl, sql, xlsx2 or xlsx1, not '%1'."_s.arg(
                      value(u"format"_s)),
                  m_name);
        request.format = found->second;
    } else if (!request.output.isEmpty()) {
        request.format = formatOfFile(request.output);
    }

    // Each option of the row formats is refused for the other formats.
    const auto forFormats = [&](const QString& option, std::initializer_list<Format> formats,
                                const QString& refusal) {
        if (m_parser.isSet(option) && std::ranges::find(formats, request.format) == formats.end())
            usage(refusal, m_name);
        return m_parser.isSet(option);
    };
    forFormats(u"table"_s, {RowFormat::Sql}, u"--table names the table of the sql format."_s);
    request.rows.createTable =
        forFormats(u"create-table"_s, {RowFormat::Sql}, u"--create-table is for the sql format."_s);
    // Text-only fields are on unless --raw-fields is given, which only csv and tsv accept.
    request.rows.textOnlyFields = !forFormats(u"raw-fields"_s, {RowFormat::Csv, RowFormat::Tsv},
                                              u"--raw-fields is for csv and tsv."_s);
    if (forFormats(u"columns"_s,
                   {RowFormat::Csv, RowFormat::Tsv, RowFormat::JsonLines, RowFormat::Sql,
                    OutputChoice::SpreadsheetTwoCells},
                   u"--columns is for csv, tsv, jsonl, sql and xlsx2."_s)) {
        const std::optional<Columns> columns = columnsNamed(value(u"columns"_s));
        if (!columns)
            usage(u"--columns takes a comma-separated list of id, first_name, last_name, "
                  u"full_name and gender, each once, not '%1'."_s.arg(value(u"columns"_s)),
                  m_name);
        request.rows.columns = *columns;
    }
    if (m_parser.isSet(u"table"_s)) {
        request.rows.table = value(u"table"_s);
        if (request.rows.table.isEmpty())
            usage(u"--table needs a name."_s, m_name);
    }
    // Streamed formats get the rows a shard must keep together. Workbooks are checked for a file,
    // a single shard and a count a workbook can hold.
    if (const auto* rows = std::get_if<RowFormat>(&request.format)) {
        request.run.shardUnit = rowsKeptTogether(*rows);
    } else {
        if (request.output.isEmpty())
            usage(u"A workbook is written to a file: give -o FILE."_s, m_name);
        if (request.run.shards > 1)
            usage(u"A workbook is one file: it cannot be made in shards."_s, m_name);
        const QString refusal = workbookRefusal(request.run.count);
        if (!refusal.isEmpty())
            usage(refusal, m_name);
    }
    return request;
}

// The gender of each first name by the built-in lists, read as the
// window's "Male Only" and "Female Only" fill the first-name pane.
std::vector<Gender> Command::builtInGenders(const QStringList& firstNames) const
{
    // A NameLists of its own, filled twice. Clearing both lets the male flag, and then the female
    // one, choose what the first-name pane holds.
    NameLists lists(m_database);
    ListChoice choice;
    choice.both = false;
    choice.male = true;
    lists.RefreshLists(choice);
    // Copied before the second RefreshLists refills the pane with the female names.
    const QStringList male = lists.firstPane().names();
    choice.male = false;
    choice.female = true;
    lists.RefreshLists(choice);
    return firstNameGenders(firstNames, male, lists.firstPane().names());
}

int Command::generate()
{
    // No positional arguments at all: everything generate needs comes from options.
    if (!parse({{{u"n"_s, u"count"_s}, {}, u"COUNT"_s},
                listOption(),
                genderOption(),
                {u"seed"_s, {}, u"N"_s},
                {u"unique"_s, {}},
                {u"weighted"_s, {}},
                {u"quiet"_s, {}},
                {u"shard"_s, {}, u"I/N"_s},
                {u"threads"_s, {}, u"N"_s},
                {u"format"_s, {}, u"FORMAT"_s},
                {u"table"_s, {}, u"NAME"_s},
                {u"create-table"_s, {}},
                {u"columns"_s, {}, u"LIST"_s},
                {u"raw-fields"_s, {}},
                {{u"o"_s, u"output"_s}, {}, u"FILE"_s}},
               0, 0))
        return Companion::Done;
    const GenerateRequest request = readGenerate();

    NameLists lists(m_database);
    NameTable firstPane, lastPane; // none drawn: left empty
    NameLists::Sizes sizes;
    // With nothing drawn and no weights, only the panes' sizes are read, and firstPane and
    // lastPane stay empty.
    if (request.run.count == 0 && !request.weighted) {
        // Nothing is drawn and no frequency is read: the panes need not be
        // read to be refused when one is empty.
        sizes = lists.paneSizes(request.list);
    } else {
        fillPanes(lists, request.list);
        firstPane = lists.firstPane().table();
        lastPane = lists.lastPane().table();
        sizes = {firstPane.size(), lastPane.size()};
    }
    // Checked even for -n 0, so a run on a list with an empty pane is refused whatever the count.
    const QString refusal = emptyPaneRefusal(sizes.first, sizes.last);
    if (!refusal.isEmpty())
        throw Failure(refusal);
    RandomSource random;
    if (request.seed)
        random.seed(*request.seed);
    else
        random.seedFromTimeOfDay(SystemClock().secondsSinceMidnight());
    // censusWeights throws Failure when the database has no figures. weights is declared before
    // run, so it is destroyed after the run that holds a pointer to it.
    const std::optional<RunWeights> weights =
        request.weighted
            ? std::optional(censusWeights(m_database, request.list, firstPane, lastPane))
            : std::nullopt;
    const NameRun run(firstPane, lastPane, random, request.run, weights ? &*weights : nullptr);
    RowOptions rows = request.rows;
    // Genders are worked out only when the gender column is asked for on the built-in list. Your
    // own list leaves rows.genders empty.
    if (request.list.builtIn
        && std::ranges::find(rows.columns, Column::Gender) != rows.columns.end())
        rows.genders = builtInGenders(run.firstNames().toList());

    // The names database is never written over; here a slip of the
    // command line, so a usage error.
    try {
        if (const auto* layout = std::get_if<OutputChoice>(&request.format)) {
            // m_database is passed so the writer can refuse to write over the names database,
            // which the catch below turns into a usage slip.
            writeWorkbook(run, *layout, rows, request.output, m_database);
            return Companion::Done;
        }
        const RowFormat format = std::get<RowFormat>(request.format);
        if (request.output.isEmpty()) {
            // Chunks go out without a flush each, and a single flush follows the last one. A run
            // to standard output never gets a progress line.
            writeRows(run, format, rows, request.threads,
                      [this](QByteArrayView bytes) { write(bytes, false); });
            write({}, true);
            return Companion::Done;
        }
        // Only commit, after all rows are written, is meant to replace an existing file. A throw
        // before it skips the commit.
        const std::unique_ptr<SafeFile> file = openResultsFile(request.output, m_database);
        std::optional<ProgressLine> progress;
        // Shown only when the error stream is a terminal and --quiet is absent, so logs and pipes
        // get no escape codes. The total is the run's row count.
        if (!request.quiet && isatty(fileno(m_err)))
            progress.emplace(m_err, run.rows().size());
        writeRows(run, format, rows, request.threads,
                  [&file](QByteArrayView bytes) { file->write(bytes); });
        file->commit();
    } catch (const NamesDatabaseRefusal&) {
        // Only NamesDatabaseRefusal is caught here; any other exception reaches Companion::run and
        // gives Failed.
        usage(u"-o %1 would replace the names database."_s.arg(request.output), m_name);
    }
    return Companion::Done;
}

int Command::names()
{
    // Exactly one positional argument, 'first' or 'last'.
    if (!parse({listOption(), genderOption()}, 1, 1))
        return Companion::Done;
    const ListKind which = kind();
    const ListChoice list = choice(true);
    NameLists lists(m_database);
    fillPanes(lists, list);
    const PaneModel& pane = which == ListKind::FirstNames ? lists.firstPane() : lists.lastPane();
    // The whole list is gathered, one UTF-8 name and LF each, then written and flushed in one
    // call.
    QByteArray bytes;
    for (const QString& name : pane.names()) {
        bytes += name.toUtf8();
        bytes += '\n';
    }
    write(bytes);
    return Companion::Done;
}

int Command::add()
{
    // At least the list's word and one name, with no upper bound. add registers no --gender, so
    // choice(false).
    if (!parse({listOption()}, 2, -1))
        return Companion::Done;
    const ListKind which = kind();
    const ListChoice list = choice(false);
    const QStringList typed = typedNames();
    std::optional<Connection> connection;
    // The database is opened only if addNames calls this factory, and the Connection lives in the
    // optional until add returns.
    addNames([&]() -> Connection& { return connection.emplace(m_database); }, which, list, typed,
             BlankNames::Refuse);
    return Companion::Done;
}

int Command::remove()
{
    if (!parse({listOption(), genderOption()}, 2, -1))
        return Companion::Done;
    const ListKind which = kind();
    const ListChoice list = choice(true);
    // Refused before typedNames, so a bad name is not reported for a command that cannot run
    // anyway.
    if (list.user)
        usage(u"Your own list is emptied as a whole: use 'quillane-cli clear'."_s, m_name);
    const QStringList typed = typedNames();
    std::optional<Connection> connection;
    deleteNames([&]() -> Connection& { return connection.emplace(m_database); }, which, list, typed,
                AbsentNames::Refuse);
    return Companion::Done;
}

int Command::clear()
{
    // clear takes no options of its own and exactly the list's word. clearList is given only that
    // word.
    if (!parse({}, 1, 1))
        return Companion::Done;
    const ListKind which = kind();
    Connection connection(m_database);
    clearList(connection, which);
    return Companion::Done;
}

int Command::import()
{
    if (!parse({listOption()}, 2, -1))
        return Companion::Done;
    const ListKind which = kind();
    const ListChoice list = choice(false);
    // Every positional argument after 'first' or 'last' is a file, read in the order given.
    const QStringList paths = m_parser.positionalArguments().mid(1);

    // The files stand or fall together: one transaction holds them all, and
    // the first file that cannot be read, or any refused name, ends it.
    inOneTransaction([&](Connection& connection) {
        // Refused names are gathered across all files so that each one is reported. A file or
        // database problem ends the import at once.
        QStringList reports;
        for (const QString& path : paths) {
            importNameFile([&]() -> Connection& { return connection; }, path, which, list,
                           [&](const ImportProblem& problem) {
                               switch (problem.culprit) {
                               case ImportCulprit::Name:
                                   reports.append(u"%1: %2"_s.arg(path, problem.description));
                                   return;
                               case ImportCulprit::File:
                                   // The other reports name the file themselves.
                                   if (problem.step == ImportStep::FindFile)
                                       throw Failure(u"%1: %2"_s.arg(problem.description, path));
                                   throw Failure(problem.description);
                               case ImportCulprit::Database:
                                   throw Failure(problem.description);
                               }
                           });
        }
        // Thrown after the last file, so it ends the transaction uncommitted. Each report stays on
        // its own line, and complain prefixes each with the program's name.
        if (!reports.isEmpty())
            throw Failure(reports.join(u"\n"_s) + u" Nothing was imported."_s);
    });
    return Companion::Done;
}

} // namespace

namespace Companion {

// Every element is converted alike, argv[0] included, which run skips.
QStringList arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int at = 0; at < argc; ++at)
        arguments += fromUtf8KeepingBytes(argv[at]);
    return arguments;
}

// Returns Done, UsageError or Failed. Output and complaints go only to out and err.
int run(const QStringList& arguments, const QString& programFolder, std::FILE* out, std::FILE* err)
{
    // Every line of a complaint names the program, as a script's log
    // shows it among other programs' lines. A complaint may quote a file or
    // an argument, whose control characters a terminal would obey.
    const auto complain = [err](const QString& message) {
        // Split so that every line, not just the first, gets the program's name, and each line's
        // control characters are escaped on their own.
        for (const QString& line : message.split(u'\n'))
            std::fputs(qUtf8Printable(Program + u": "_s + escapeControlCharacters(line) + u'\n'),
                       err);
    };
    try {
        // The options before the command, in any order, then the command and
        // its own.
        std::optional<QString> database;
        bool help = false;
        bool version = false;
        // Starts at 1, past the program's name.
        qsizetype at = 1;
        // The first argument that does not start with '-' is the command. Everything after it
        // belongs to the command, even options such as --database.
        for (; at < arguments.size() && arguments.at(at).startsWith(u'-'); ++at) {
            const QString& option = arguments.at(at);
            if (option == u"-h" || option == u"--help") {
                // std::exchange returns the previous value, so a second -h or --help, in either
                // spelling, is caught.
                if (std::exchange(help, true))
                    givenTwice(u"--help"_s);
            } else if (option == u"--version") {
                if (std::exchange(version, true))
                    givenTwice(option);
            } else if (option == u"--database" || option.startsWith(u"--database=")) {
                if (database)
                    givenTwice(u"--database"_s);
                // The spaced form takes the next argument as the file, even if it starts with '-'.
                // If nothing follows, the value is missing.
                if (option == u"--database" && ++at == arguments.size())
                    usage(u"Missing value after '--database'."_s);
                // section(u'=', 1) keeps everything after the first '=', so --database=a=b.mdb
                // names a=b.mdb.
                database = option == u"--database" ? arguments.at(at) : option.section(u'=', 1);
                // Never the default database in place of one a script
                // failed to name.
                if (database->isEmpty())
                    usage(u"--database needs a file name."_s);
            } else {
                usage(u"Unknown option '%1'."_s.arg(option));
            }
        }
        const QStringList command = arguments.mid(at);
        // --version wins over --help and accepts no command after it.
        if (version) {
            if (!command.isEmpty())
                usage(u"Unexpected argument '%1'."_s.arg(command.first()));
            // Describes the database a command would use, without opening it.
            const QString where =
                NamesDatabaseFile(programFolder, database.value_or(QString())).describe();
            std::fputs(qUtf8Printable(Program + u' ' + QStringLiteral(QUILLANE_VERSION) + u'\n'
                                      + where + u'\n'),
                       out);
            return Done;
        }
        // --help followed by a command falls through, so the command shows its own help.
        if (help && command.isEmpty()) {
            std::fputs(GeneralHelp, out);
            return Done;
        }
        if (command.isEmpty())
            usage(u"Give a command."_s);
        // --help before a command asks for that command's help.
        return Command(command.first(),
                       command.mid(1) + (help ? QStringList{u"--help"_s} : QStringList{}),
                       database.value_or(QString()), programFolder, out, err)
            .run();
    } catch (const UsageProblem& problem) {
        // One line, the way to the help included.
        complain(u"%1 Try '%2 %3--help'."_s.arg(
            problem.message, Program,
            problem.command.isEmpty() ? QString() : problem.command + u' '));
        return UsageError;
    } catch (...) {
        complain(describeCurrentException());
        return Failed;
    }
}

} // namespace Companion
