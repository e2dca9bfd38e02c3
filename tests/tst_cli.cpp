// The command-line companion as a script sees it: the real executable run
// as a child process over a copy of the shipped database, its exit status,
// its standard output and error, the files it writes, and what a failed run
// leaves behind.
#include "app/form2.h"
#include "names/database.h"
#include "support/cli.h"
#include "support/program.h"
#include "support/workbook.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <sys/mount.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString Cli = QStringLiteral(QUILLANE_CLI);

// Rows as another program read them back: one JSON array [first, last] a
// line.
QList<QStringList> readBack(const QByteArray& printed)
{
    QList<QStringList> rows;
    for (const QByteArray& line : printed.trimmed().split('\n'))
        rows.append(QJsonDocument::fromJson(line).toVariant().toStringList());
    return rows;
}

// A command line split at spaces.
QStringList words(const char* line)
{
    return QString::fromUtf8(line).split(u' ');
}

// A row of commandLines, tagged with its command line unless a tag is given.
void row(const char* tag, const char* line, int status, const char* said)
{
    QTest::newRow(tag) << words(line) << status << QString::fromUtf8(said);
}

void row(const char* line, int status, const char* said)
{
    row(line, line, status, said);
}

QStringList lines(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT

    std::unique_ptr<TestEnvironment> env;
    QString db; // the copy of the shipped database every run works on
    QString output() const { return env->filePath(u"out.txt"_s); }

    // Runs quillane-cli on the test's database, unless the arguments name
    // one, and as a shell would take them: a first LC_ALL=LOCALE is the
    // user's number format (else C), a last >FILE receives standard output.
    CliRun run(QStringList arguments)
    {
        const QString locale =
            arguments.value(0).startsWith(u"LC_ALL=") ? arguments.takeFirst().mid(7) : u"C.UTF-8"_s;
        const QString output = arguments.value(arguments.size() - 1).startsWith(u'>')
                                   ? arguments.takeLast().mid(1)
                                   : QString();
        if (!arguments.isEmpty() && arguments.filter(u"--database"_s).isEmpty())
            arguments.insert(1, u"--database=%1"_s.arg(db));
        return runCli(arguments, locale, output);
    }

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<TestEnvironment>();
        db = env->databasePath();
    }

    // Every rule of the command line, one row each: a failure is one line on
    // standard error (ending in the way to the help for a usage error) and
    // nothing written; a success writes nothing there. Either way the
    // database and an existing output file are untouched. The rows tagged
    // "locked" run while another connection holds the database.
    void commandLines_data()
    {
        QTest::addColumn<QStringList>("arguments"); // %1 the test's folder
        QTest::addColumn<int>("status");
        // A failure: the start of its line after "quillane-cli: ". A success:
        // a pattern for all it wrote, to standard output and to a new file.
        QTest::addColumn<QString>("said");
        QTest::newRow("no command") << QStringList{} << 2 << u"Give a command."_s;
        row("make", 2, "'make' is not a command.");
        row("generate -n 3 --fast", 2, "Unknown option '--fast'.");
        row("generate -n 3 -x", 2, "Unknown option '-x'.");
        row("--fast names last", 2, "Unknown option '--fast'.");
        row("generate -n 3 --format", 2, "Missing value after '--format'.");
        row("--database", 2, "Missing value after '--database'.");
        row("generate -n 3 --unique=yes", 2, "Unexpected value after '--unique'.");
        row("generate -n 3 stray", 2, "Unexpected argument 'stray'.");
        row("names first last extra", 2, "Unexpected argument 'last'.");
        row("generate --help extra", 2, "Unexpected argument 'extra'.");
        row("--version extra", 2, "Unexpected argument 'extra'.");
        row("add first", 2, "Too few arguments.");
        row("names First", 2, "Say 'first' or 'last', not 'First'.");
        row("generate -n 3 --count=4", 2, "--count is given more than once.");
        row("generate -n 3 --unique --unique", 2, "--unique is given more than once.");
        row("--database=%1/names.mdb generate -n 3 --database %1/names.mdb", 2,
            "--database is given more than once.");
        row("--database=%1/names.mdb --database %1/names.mdb names last", 2,
            "--database is given more than once.");
        row("-h --help", 2, "--help is given more than once.");
        row("--version --version", 2, "--version is given more than once.");
        row("--database= names last", 2, "--database needs a file name.");
        row("names last --database=", 2, "--database needs a file name.");
        row("generate -n 3 -o=", 2, "-o needs a file name, or '-' for standard output.");
        row("generate", 2, "How many? Give -n COUNT.");
        row("generate -n ten", 2, "How many does not appear to be a number.");
        row("generate -n -1e308", 2, "-n takes a count of 0 or more, not '-1e308'.");
        row("generate -n 1e19", 2, "-n takes at most 9223372036854775807 names, not '1e19'.");
        row("generate --count 1048577 -o %1/out.xlsx", 2, "A worksheet holds at most 1048576 rows");
        row("generate -n 3 --shard 1/2 -o %1/out.xlsx", 2,
            "A workbook is one file: it cannot be made in shards.");
        row("generate -n 3 --shard 3/2", 2,
            "--shard takes I/N, part I of N, with 1 <= I <= N, not '3/2'.");
        row("generate -n 3 --threads 0", 2,
            "--threads takes a whole number from 1 to 1024, not '0'.");
        row("names last --list mine", 2, "--list is 'builtin' or 'user', not 'mine'.");
        row("names first --gender all", 2, "--gender is 'both', 'male' or 'female', not 'all'.");
        row("generate -n 3 --seed -1", 2, "--seed takes a whole number from 0");
        row("generate -n 3 --seed +1", 2, "--seed takes a whole number from 0");
        row("generate -n 3 --shard half", 2, "--shard takes I/N");
        row("generate -n 3 --shard 0/2", 2, "--shard takes I/N");
        row("generate -n 3 --threads 1025", 2,
            "--threads takes a whole number from 1 to 1024, not '1025'.");
        row("generate -n 3 --threads two", 2,
            "--threads takes a whole number from 1 to 1024, not 'two'.");
        row("generate -n 3 --format pdf", 2,
            "--format is text, lines, csv, tsv, jsonl, sql, xlsx2 or xlsx1, not 'pdf'.");
        row("generate -n 3 --format sql --table=", 2, "--table needs a name.");
        row("generate -n 3 -o %1/out.xlsx --table t", 2,
            "--table names the table of the sql format.");
        row("generate -n 3 --table t --format csv", 2,
            "--table names the table of the sql format.");
        row("generate -n 3 --format xlsx1", 2, "A workbook is written to a file: give -o FILE.");
        row("generate -n 3 --format csv --columns id,nick", 2,
            "--columns takes a comma-separated list of id, first_name, last_name, full_name and "
            "gender, each once, not 'id,nick'.");
        row("generate -n 3 --format sql --columns id,gender,id", 2, "--columns takes a comma-");
        row("generate -n 3 --format csv --columns=", 2, "--columns takes a comma-");
        row("generate -n 3 --columns id", 2, "--columns is for csv, tsv, jsonl, sql and xlsx2.");
        row("generate -n 3 --columns id -o %1/o.xlsx --format xlsx1", 2, "--columns is for csv,");
        row("generate -n 3 --raw-fields --format jsonl", 2, "--raw-fields is for csv and tsv.");
        row("generate -n 3 --create-table -o %1/o.csv", 2, "--create-table is for the sql format.");
        row("names first --list user --gender male", 2,
            "--gender chooses among the built-in first names; your own list has no genders.");
        row("delete first Ann --list user", 2,
            "Your own list is emptied as a whole: use 'quillane-cli clear'.");
        row("generate -n 3 -o %1/./names.mdb", 2,
            "-o %1/./names.mdb would replace the names database.");
        // Each says what is at the name instead of a names database.
        row("--database=%1/none.mdb names last", 1,
            "The names database %1/none.mdb cannot be opened: it does not exist.");
        row("--database=%1 names last", 1,
            "The names database %1 cannot be opened: it is a folder, not a file.");
        row("--database=%1/fifo generate -n 1", 1,
            "The names database %1/fifo cannot be opened: it is a named pipe (FIFO), not a file.");
        row("--database=%1/loop names last", 1,
            "The names database %1/loop cannot be opened: Too many levels of symbolic links.");
        row("--database=%1/dangling add first Ann", 1,
            "The names database %1/dangling cannot be opened: it is a link to %1/none.mdb, which "
            "does not exist.");
        row("--database=%1/fifo --version", 0,
            "^quillane-cli \\S+\\nnames database: %1/fifo \\(it is a named pipe \\(FIFO\\), not "
            "a file\\)\\n\\z");
        row("names last --database %1/good.txt", 1,
            "The file %1/good.txt is not a Quillane names database.");
        row("locked, reading", "generate -n 3", 1, "%1/names.mdb: database is locked");
        row("locked, adding", "add first Zed", 1, "%1/names.mdb: database is locked");
        row("generate -n 3 --list user -o %1/out.txt", 1, "You must add a first name");
        row("generate -n 3 --weighted --list user", 2,
            "--weighted draws by the census frequencies of the built-in list; your own list has "
            "none.");
        row("generate -n 3 --unique --weighted", 2,
            "--weighted and --unique do not go together: distinct names are drawn evenly.");
        row("older database", "generate -n 3 --weighted", 1,
            "%1/names.mdb holds no census frequencies: it was made before they came");
        row("older database, uniform", "generate -n 2 --quiet", 0, "^(\\S+ \\S+\\n){2}\\z");
        row("generate -n 3 --format xlsx2 -o %1", 1,
            "The file %1 could not be saved: Is a directory");
        QTest::newRow("blank name") << QStringList{u"add"_s, u"first"_s, u"Ann"_s, u"  "_s} << 1
                                    << u"The name \"  \" is blank: nothing was added."_s;
        row("control character", "add last Lee Evil\nInjected", 1,
            "The name \"Evil\\nInjected\" holds a control character and was not stored.");
        row("import last %1/good.txt %1/names.mdb", 1,
            "The file %1/names.mdb is not text: line 1 holds a NUL character. Nothing of it was "
            "stored.");
        row("add last Lee $'M\\xfcller'", 1,
            "The name \"M\\xfcller\" is not UTF-8 text: nothing was changed.");
        row("delete last SMITH Quillonne", 1,
            "\"Quillonne\" is not in the list: nothing was deleted.");
        row("import first %1/none.txt", 1, "File not found: %1/none.txt");
        QTest::newRow("a rejected name in the second file")
            << QStringList{u"import"_s, u"last"_s, u"%1/good.txt"_s, u"%1/bad.txt"_s} << 1
            << u"%1/bad.txt: The name \"%2...\" is longer than 255 characters and was not stored. "
               u"Nothing was imported."_s.arg(u"%1"_s, QString(40, u'x'));
        row("names last >/dev/full", 1, "standard output: No space left on device");
        row("generate -n 3000000 --threads 4 >/dev/full", 1,
            "standard output: No space left on device");
        row("generate -n 0", 0, "^\\z");
        // Nothing drawn, and every refusal as when something is.
        row("generate -n 0 --list user", 1, "You must add a first name");
        row("locked, reading for nothing", "generate -n 0", 1, "%1/names.mdb: database is locked");
        row("generate -n 0 --database %1/good.txt", 1,
            "The file %1/good.txt is not a Quillane names database.");
        row("older database, nothing drawn", "generate -n 0 --weighted", 1,
            "%1/names.mdb holds no census frequencies");
        row("generate -n 0 --format sql --create-table", 0,
            "^CREATE TABLE IF NOT EXISTS people \\(first_name TEXT, last_name TEXT\\);\\n\\z");
        row("LC_ALL=de_DE.UTF-8 generate -n 2,5", 0, "^(\\S+ \\S+\\n){2}\\z");
        // Beyond the window's bound, rounded: 1001 statements, the last of one.
        row("generate -n 1000000.6 --format sql", 0, "VALUES\\n\\([^\\n]*\\);\\n\\z");
        row("generate -n 2 -o -", 0, "^(\\S+ \\S+\\n){2}\\z");
        row("generate -n 2 -o=%1/o.CSV", 0, "^first_name,last_name\\r\\n(\\S+,\\S+\\r\\n){2}\\z");
        row("generate -n 2 --output=%1/o.Tsv", 0,
            "^first_name\\tlast_name\\n(\\S+\\t\\S+\\n){2}\\z");
        row("generate -n 2 -o %1/o.JSONL", 0,
            "^(\\{\"first_name\":\"\\S+\",\"last_name\":\"\\S+\"\\}\\n){2}\\z");
        row("generate -n 2 -o%1/o.Sql", 0,
            "^INSERT INTO people \\(first_name, last_name\\) VALUES\\n");
        row("generate -n 2 -o %1/o.XLSX", 0, "^PK\\x03\\x04");
        row("generate -n 2 -o %1/o.xlsx --columns gender,id", 0, "^PK\\x03\\x04");
        row("generate -n 2 -o %1/o.csv --raw-fields --columns id,full_name,gender", 0,
            "^id,full_name,gender\\r\\n(\\d,\\S+ \\S+,(male|female|both)\\r\\n){2}\\z");
        row("generate -n 3 --format jsonl --columns id --shard 2/2", 0,
            "^\\{\"id\":2\\}\\n\\{\"id\":3\\}\\n\\z");
        row("generate -n 1 --format sql --table t --columns gender,id --create-table", 0,
            "^CREATE TABLE IF NOT EXISTS t \\(gender TEXT, id BIGINT\\);\\n"
            "INSERT INTO t \\(gender, id\\) VALUES\\n\\('(male|female|both)', 1\\);\\n\\z");
        row("generate -n 2 -o %1/o.lst", 0, "^(\\S+ \\S+\\r\\n){2}\\z");
        row("--help", 0, "^Usage: quillane-cli \\[--database FILE\\] COMMAND");
        row("--version", 0, "^quillane-cli \\d+\\.\\d+\\.\\d+\\nnames database: %1/");
        row("--help generate", 0, "^Usage: quillane-cli generate ");
        row("add first -h", 0, "^Usage: quillane-cli add ");
        for (const QByteArray command : {"generate", "names", "add", "delete", "clear", "import"})
            row(QByteArray(command + " --help").constData(), 0,
                QByteArray("^Usage: quillane-cli " + command + ' ').constData());
    }

    void commandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        const QString folder = env->folder();
        writeBytes(env->filePath(u"good.txt"_s), "Quill\nStone\n");
        writeBytes(env->filePath(u"bad.txt"_s), "Reed\n" + QByteArray(256, 'x') + "\n");
        writeBytes(output(), "keep me\r\n");
        QVERIFY(::mkfifo(QFile::encodeName(env->filePath(u"fifo"_s)).constData(), 0600) == 0);
        QVERIFY(QFile::link(env->filePath(u"loop"_s), env->filePath(u"loop"_s)));
        QVERIFY(QFile::link(env->filePath(u"none.mdb"_s), env->filePath(u"dangling"_s)));
        if (QByteArray(QTest::currentDataTag()).startsWith("older"))
            Connection(db).execute("drop table census_frequency");
        const QByteArray before = fileBytes(db);
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        std::optional<Connection> lock;
        if (QByteArray(QTest::currentDataTag()).startsWith("locked")) {
            lock.emplace(db);
            lock->execute("begin exclusive");
        }
        const CliRun result = run(arguments.replaceInStrings(u"%1"_s, folder));
        lock.reset();
        QByteArray wrote = result.out;
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
            if (!files.contains(name))
                wrote += fileBytes(env->filePath(name));
        }
        QCOMPARE(result.status, status);
        if (status == 0) {
            QCOMPARE(result.err, QByteArray());
            const QRegularExpression pattern(
                said.replace(u"%1"_s, QRegularExpression::escape(folder)));
            QVERIFY2(pattern.match(QString::fromLatin1(wrote)).hasMatch(),
                     wrote.left(300).constData());
        } else {
            QVERIFY2(wrote.isEmpty(), wrote.constData());
            QVERIFY2(result.complaint().startsWith(said.replace(u"%1"_s, folder)),
                     result.err.constData());
            QCOMPARE(result.complaint().contains(u" Try 'quillane-cli "_s), status == 2);
        }
        QCOMPARE(fileBytes(db), before);
        QCOMPARE(fileBytes(output()), QByteArray("keep me\r\n"));
    }

    // A program folder whose names.mdb belongs to a package (for root too):
    // reading needs no home and makes no copy; the first change makes it;
    // what stands in the way is named, with its reason, and --version says
    // the same. The shipped list never changes.
    void ownCopy_data()
    {
        // At the copy's name: none, dangling; blocked (home), full (disk), empty (environment).
        QTest::addColumn<QString>("first");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // Standard error, or a pattern for standard output; %1 the folder, %2 the copy.
        QTest::addColumn<QString>("said");
        const QString link = u"it is a link to %1/gone.mdb, which does not exist"_s;
        const auto row = [](const char* first, const char* line, int status, const QString& said) {
            QTest::addRow("%s: %s", first, line)
                << QString::fromUtf8(first) << words(line) << status << said;
        };
        row("none", "names last", 0, u"^\\S+\n"_s);
        row("empty", "generate -n 2", 0, u"^\\S+ \\S+\n"_s);
        row("blocked", "names first", 0, u"^\\S+\n"_s);
        row("none", "--version", 0,
            u"\nnames database: %2 \\(your own copy of %1/prog/names.mdb, made by the first change; until then the shipped list is read\\)\n\\z"_s);
        row("none", "add first Ann --list user", 0, u"^\\z"_s);
        row("blocked", "add first Ann", 1,
            u"Your own names list %1/blocked/data/quillane/names.mdb cannot be made: the folder %1/blocked/data/quillane cannot be made"_s);
        row("dangling", "add first Ann", 1, u"Your own names list %2 cannot be made: "_s + link);
        row("dangling", "--version", 0,
            u"\nnames database: %2 \\(your own copy of %1/prog/names.mdb; "_s + link
                + u"\\)\n\\z"_s);
        row("full", "clear last", 1,
            u"Your own names list %2 cannot be made: No space left on device"_s);
    }

    void ownCopy()
    {
        QFETCH(QString, first);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, said);
        const QString folder = env->folder(), program = folder + u"/prog"_s;
        const QString data = folder + u"/data/quillane"_s, shipped = program + u"/names.mdb"_s;
        QVERIFY(QDir().mkpath(data) && QDir().mkpath(program) && QFile::copy(db, shipped));
        QVERIFY(QFile::copy(Cli, program + u"/quillane-cli"_s));
        writeBytes(program + u"/packaged"_s, program.toUtf8() + "\n");
        writeBytes(folder + u"/blocked"_s, "in the way");
        QVERIFY(first != u"dangling"_s
                || QFile::link(folder + u"/gone.mdb"_s, data + u"/names.mdb"_s));
        const QByteArray point = QFile::encodeName(data);
        const bool mounted =
            first == u"full"_s && ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=1m") == 0;
        const auto unmount = qScopeGuard([&] {
            if (mounted)
                ::umount2(point.constData(), MNT_DETACH);
        });
        if (first == u"full"_s && !mounted)
            QSKIP("No small file system can be mounted here.");
        const QByteArray before = fileBytes(shipped);

        QProcessEnvironment environment;
        if (first != u"empty"_s)
            environment.insert(u"XDG_DATA_HOME"_s,
                               folder + (first == u"blocked"_s ? u"/blocked/data"_s : u"/data"_s));
        const CliRun ran = runCli(arguments, environment, {}, program + u"/quillane-cli"_s);
        QCOMPARE(ran.status, status);
        const auto quote = [status](const QString& text) {
            return status ? text : QRegularExpression::escape(text);
        };
        said.replace(u"%2"_s, quote(data + u"/names.mdb"_s)).replace(u"%1"_s, quote(folder));
        QCOMPARE(status ? ran.complaint() : QString::fromUtf8(ran.err), status ? said : QString());
        QVERIFY2(status || QRegularExpression(said).match(QString::fromUtf8(ran.out)).hasMatch(),
                 ran.out.constData());
        // Made by a change only, never half made, and the shipped list as it was.
        QCOMPARE(QDir(data).entryList(QDir::Files | QDir::Hidden | QDir::System).size(),
                 int(first == u"dangling"_s || (arguments.startsWith(u"add"_s) && !status)));
        QCOMPARE(fileBytes(shipped), before);
    }

    // A file name need not be UTF-8: both programs take the file named,
    // not one named with U+FFFD in its place.
    void aDatabaseNamedInBytesThatAreNotUtf8_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("quillane-cli") << Cli;
        QTest::newRow("quillane") << QStringLiteral(QUILLANE_PROGRAM_DIR "/quillane");
    }

    void aDatabaseNamedInBytesThatAreNotUtf8()
    {
        QFETCH(QString, program);
        const QByteArray name = QFile::encodeName(env->folder()) + "/caf\xe9.mdb";
        QCOMPARE(::link(QFile::encodeName(db).constData(), name.constData()), 0);
        const auto remove = qScopeGuard([&] { ::unlink(name.constData()); });
        const CliRun ran =
            runCli({u"--database"_s, u"$'%1/caf\\xe9.mdb'"_s.arg(env->folder()), u"--version"_s},
                   QProcessEnvironment::systemEnvironment(), {}, program);
        QCOMPARE(ran.status, 0);
        QVERIFY2(ran.out.endsWith("/caf\\xe9.mdb\n"),
                 ran.out.constData()); // not "(it does not exist)"
    }

    // The window's results for seed 42, saved by its "Start Saving Results"
    // as a text file, are the companion's text output byte for byte, and
    // its workbook holds the same rows. (The other formats of one seed are
    // pinned by their hashes.)
    void generatesTheWindowsNames_data()
    {
        QTest::addColumn<QString>("option"); // the window's gender option
        QTest::addColumn<QStringList>("choice");
        QTest::newRow("Both") << u"Option1"_s << QStringList{};
        QTest::newRow("Male Only") << u"Option2"_s << QStringList{u"--gender"_s, u"male"_s};
        QTest::newRow("Female Only") << u"Option3"_s << QStringList{u"--gender"_s, u"female"_s};
    }

    void generatesTheWindowsNames()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, choice);
        const QString saved = env->filePath(u"window.txt"_s);
        {
            const auto form = loadedForm1(env->environment);
            control<QRadioButton>(*form, option)->click();
            env->random.seed(42);
            control<QLineEdit>(*form, u"Text1"_s)->setText(u"2000"_s);
            control<QPushButton>(*form, u"PushButton1"_s)->click();
            control<QRadioButton>(*form->resultsWindow(), u"Option4"_s)->click();
            env->dialogs.answerSave(saved);
            control<QPushButton>(*form->resultsWindow(), u"PushButton2"_s)->click();
            QVERIFY(env->dialogs.messages().isEmpty());
        }
        const QByteArray window = fileBytes(saved);
        const QStringList rows = QString::fromUtf8(window).split(u"\r\n"_s, Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2000);

        const QStringList generate = words("generate -n 2000 --seed 42") + choice;
        QCOMPARE(run(generate + words("--format text")).out, window);

        SKIP_WITHOUT_WORKBOOK_READER();
        const QString book = env->filePath(u"names.xlsx"_s);
        QCOMPARE(run(generate + QStringList{u"--format"_s, u"xlsx1"_s, u"-o"_s, book}).status, 0);
        QStringList cells;
        for (qsizetype row = 0; row < rows.size(); ++row)
            cells.append(u"A%1 %2"_s.arg(row + 1).arg(rows.at(row)));
        QCOMPARE(readWorkbook(book), cells.join(u','));
    }

    // The window and quillane-cli on one database: a run in the window draws
    // from the lists as they are when it starts, whatever the other program
    // did since the panes were filled; while nothing changed, a name taken
    // out of a pane by hand stays out.
    void theWindowSeesWhatTheCommandLineDid_data()
    {
        QTest::addColumn<QStringList>("command"); // empty: none
        QTest::addColumn<QStringList>("lasts");   // the last names drawn, and the pane's
        QTest::newRow("nothing") << QStringList{} << QStringList{u"Lee"_s};
        QTest::newRow("add") << words("add last Quill --list user")
                             << QStringList{u"Lee"_s, u"Moss"_s, u"Quill"_s};
        QTest::newRow("clear") << words("clear last") << QStringList{};
    }

    void theWindowSeesWhatTheCommandLineDid()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, lasts);
        insertRows(db, u"user_firstname"_s, u"firstname"_s, {u"Ann"_s});
        insertRows(db, u"user_lastname"_s, u"lastname"_s, {u"Lee"_s, u"Moss"_s});
        const auto form = loadedForm1(env->environment, true);
        control<QRadioButton>(*form, u"Option8"_s)->click();
        form->lists().lastPane().removeName(1);
        if (!command.isEmpty())
            QCOMPARE(run(command).status, 0);
        control<QLineEdit>(*form, u"Text1"_s)->setText(u"200"_s);
        control<QPushButton>(*form, u"PushButton1"_s)->click();
        QCOMPARE(env->dialogs.messages(),
                 lasts.isEmpty() ? QStringList{u"You must add a last name"_s} : QStringList{});
        QStringList drawn;
        if (form->resultsWindow())
            drawn = shownColumn(*form->resultsWindow(), u"ListView1"_s, 1);
        drawn.removeDuplicates();
        drawn.sort();
        QCOMPARE(drawn, lasts);
        QCOMPARE(form->lists().lastPane().names(), lasts);
    }

    // The list commands change the lists as the window's buttons do, and
    // "names" prints a list as the window's pane shows it.
    void editsTheListsAsTheButtonsDo()
    {
        const QStringList user = words("--list user");
        QCOMPARE(run(words("add first o'Neil") << u" Ann Lee "_s << user).status, 0);
        QCOMPARE(run(QStringList{u"add"_s, u"last"_s, u"Quill, \"Jr\""_s} + user).status, 0);
        QCOMPARE(lines(run(words("names first --list user")).out),
                 (QStringList{u" Ann Lee "_s, u"oNeil"_s}));

        const QStringList files{env->filePath(u"a.txt"_s), env->filePath(u"b.txt"_s)};
        writeBytes(files[0], "Reed\r\nMoss\n\nFenwick");
        writeBytes(files[1], "\xEF\xBB\xBFHollin\n");
        QCOMPARE(run(words("import last") + files + user).status, 0);
        QCOMPARE(
            tableColumn(db, u"user_lastname"_s, u"lastname"_s),
            (QStringList{u"Quill, \"Jr\""_s, u"Reed"_s, u"Moss"_s, u"Fenwick"_s, u"Hollin"_s}));

        // A built-in first name leaves the tables its gender says.
        insertRows(db, u"system_mfirstname"_s, u"Mfirst"_s, {u"Quillon"_s, u"Tamsin"_s});
        insertRows(db, u"system_ffirstname"_s, u"Ffirst"_s, {u"Quillon"_s, u"Tamsin"_s});
        QCOMPARE(run(words("delete first quillon --gender male")).status, 0);
        QCOMPARE(run(words("delete first Tamsin")).status, 0);
        QCOMPARE(run(words("add first Quillane")).status, 0);
        const QList<QStringList> tables = allTables(db); // male, female first
        const QRegularExpression ours(u"^(Quill|Tamsin)"_s);
        QCOMPARE(tables[0].filter(ours), QStringList{});
        QCOMPARE(tables[1].filter(ours), (QStringList{u"Quillon"_s, u"Quillane"_s}));
    }

    // Replacing an output file keeps its permissions, for a text and a
    // workbook alike, and leaves no temporary file behind.
    void replacesAnOutputFileWhole_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("text") << u"out.txt"_s;
        QTest::newRow("workbook") << u"out.xlsx"_s;
    }

    void replacesAnOutputFileWhole()
    {
        QFETCH(QString, name);
        const QString path = env->filePath(name);
        writeBytes(path, "old");
        const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
        QVERIFY(QFile::setPermissions(path, permissions));
        QCOMPARE(run({u"generate"_s, u"-n"_s, u"10"_s, u"-o"_s, path}).status, 0);
        QVERIFY(fileBytes(path) != "old");
        QCOMPARE(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 permissions);
        QCOMPARE(QDir(env->folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // File names are bytes: two that differ in a byte that is not UTF-8
    // are two files, for -o, --database and import alike, and a message
    // shows such a byte escaped. (A shell gives the bytes, which QProcess
    // cannot, and removes the files, which QTemporaryDir cannot.)
    void keepsTheBytesOfFileNames()
    {
        QProcess shell;
        shell.setWorkingDirectory(env->folder());
        shell.start(u"/bin/sh"_s,
                    {u"-c"_s, uR"sh(q=$0 d=$(printf 'db\351.mdb') n=$(printf 'n\374.txt')
            cp "$1" "$d" && printf 'Xylquist\n' >"$n" && "$q" --database "$d" import last "$n" &&
            "$q" --database "$d" generate -n 2 -o "$(printf 'caf\351.csv')" &&
            "$q" --database "$d" generate -n 3 -o "$(printf 'caf\350.csv')" &&
            wc -l <"$(printf 'caf\351.csv')" && wc -l <"$(printf 'caf\350.csv')" &&
            "$q" --database "$d" names last | grep -x Xylquist
            "$q" --database "$d" import last "$(printf 'x\374.txt')"
            rm -f "$d" "$n" caf?.csv)sh"_s,
                     Cli, db});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.readAllStandardOutput(), QByteArray("3\n4\nXylquist\n"));
        QCOMPARE(shell.readAllStandardError(),
                 QByteArray("quillane-cli: File not found: x\\xfc.txt\n"));
    }

    // No two names alike, counted as printed: a list of three first names
    // and two last names, once their duplicates and the names that tidy
    // alike are gone, makes all six pairs and no seventh.
    void uniqueNamesAtTheEdge()
    {
        insertRows(db, u"user_firstname"_s, u"firstname"_s,
                   {u"ann"_s, u"Bob"_s, u"mary ann"_s, u"Maryann"_s, u"ANN"_s});
        insertRows(db, u"user_lastname"_s, u"lastname"_s, {u"Lee"_s, u"lee"_s, u"Moss"_s});
        QStringList names = lines(run(words("generate --unique --list user -n 6")).out);
        names.sort();
        QCOMPARE(names, (QStringList{u"Ann Lee"_s, u"Ann Moss"_s, u"Bob Lee"_s, u"Bob Moss"_s,
                                     u"Maryann Lee"_s, u"Maryann Moss"_s}));

        const CliRun tooMany = run(words("generate --unique --list user -n 7"));
        QVERIFY(tooMany.status == 1 && tooMany.out.isEmpty());
        QCOMPARE(tooMany.complaint(),
                 u"These lists make 6 different names: ask for at most 6, not 7."_s);
    }

    // The bytes of a seed never change from release to release: each
    // command line's output, hashed, is what the first release to have
    // that option made. Only a new option or a new edition of the built-in
    // lists may make other bytes, and then under a new option, never by
    // surprise. The user rows draw from the same small list of one's own.
    void sameBytesEveryRelease_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("sha256");
        const auto golden = [](const char* options, const char* sha256) {
            QTest::newRow(options) << words(options) << QByteArray(sha256);
        };
        // clang-format off
        golden("-n 1000 --seed 1", "3aeaed9dad6a7ec795b2dbc7bf882da996a99605433988b1e40b12cb58a3a1cf");
        golden("-n 1000 --seed 1 --format text", "bad5aebbbdf36c24d61f8347fcaac2af2fc594e411cdb5d5c910893b2f96f700");
        golden("-n 1000 --seed 2 --format csv", "d6b6ac525742f50ec0279fd63ec65810ddb51e6db3e6ec01e4720e5df0bb7a1e");
        golden("-n 1000 --seed 3 --format tsv", "16b5f9cf0fff87c48a4d43416f4ca3f8acf6f4f1101e2d79c7fc58cf599e43c3");
        golden("-n 1000 --seed 4 --format jsonl", "dec32c44b355a1e5287c4a0376ce5f51d2764e1cfe909971418d2652e026741e");
        golden("-n 2500 --seed 5 --format sql", "a6a93e5d5ea99c1ce925be3a797b04fec85baafa11b831b2d53ef30dc8ad2e29");
        golden("-n 2500 --seed 5 --format sql --table staff", "5db74ab31f7ef3d45fe4b4a6ef40822e7635d9082732a751096f35c1996a1cfc");
        golden("-n 1000 --seed 6 --gender male", "0a57021b810ea4940979f28b7f7cdc7812aee570db8925d504869d3cf2497762");
        golden("-n 1000 --seed 7 --gender female --format csv", "6b24587658932131d352d0ca455dfdfc01d6cf68d218270b080f6a9fd5ef1c5c");
        golden("-n 1000 --seed 8 --gender both --format jsonl", "c5337252972d53880017e481204447d25afbcbc6c9f35ae08078ad0439c6a3b8");
        golden("-n 12 --seed 9 --list user", "7550355538c443e2433cf64b9f506c88a08568917624b6f23f4302e0b8e7202b");
        golden("-n 12 --seed 9 --list user --unique --format csv", "515db3accfcfd443e5c79b21ec010f3018a4768dd2f37742e36ccf88422b740a");
        golden("-n 1000 --seed 10 --unique", "24eee5f92eae1e5a75ede63c0abd1e886b4e852c54328a996ff04bef28bab4c2");
        golden("-n 1000 --seed 10 --unique --gender female --format tsv", "097d9f7784f02efd376e8e0fa95a3652c8fb58aa8b9c6177afcbef7b7e08b295");
        golden("-n 1000 --seed 11 --shard 2/3", "abc491c8d551dbe0773cfd2ffc713d03750f5ce8092ac490848f094ab3de9df0");
        golden("-n 2500 --seed 12 --format sql --unique --shard 2/3", "b409311ea4668a56b748935dcc3bbd23b1de58dbecb0da1ebc0ea292379879a6");
        golden("-n 100001 --seed 13 --format tsv --threads 2", "9ec2e62f723c5faa797384488ba21ad1082634d1b7feccde5dcf1176cac6b797");
        golden("-n 0 --seed 14 --format csv", "7143ce8605ec909316fdcdb2be7f4a65e7e87f66444a78b0ebfed51c6a124667");
        golden("-n 1 --seed 18446744073709551615", "903be45ac20ebb7f91b45fb342550098371af9838c3631b23f24bce5cb903da1");
        golden("-n 1000 --seed 3 --weighted", "01976a97bd5caed3004003a905864eac5307c128e0b43ae179419a9ec77e4731");
        golden("-n 1000 --seed 4 --weighted --gender male --format csv", "49edadc7f71952ef73eca85f7d681aead159f762576a51b73d41ade69a922403");
        golden("-n 2500 --seed 5 --weighted --gender female --format sql", "43beec3d56adcb6c9c1c9f17f3e7a697a8c339cbdcc3919425d519ce6bf41065");
        golden("-n 1000 --seed 6 --weighted --format jsonl --shard 2/3", "fc5a2354748bf695ed10aaa0ce08f30ba84ee25220e34f5356019bc3ae536ffe");
        golden("-n 100001 --seed 7 --weighted --format tsv --threads 2", "c01462c6ad7b9ce31b7e049f9e5935c3872adbaa540618c6e0a84980a60ae0ec");
        golden("-n 1000 --seed 15 --format csv --columns id,first_name,last_name,full_name,gender", "18fc2662f282e5a0c9b7f9e66e9ed79cdea0ba1cdf71c11e32a642a2777a8eb7");
        golden("-n 1000 --seed 16 --format jsonl --columns full_name,id --list user", "4016b9e2507639b9fa76ccb7212927cdf7b69fec8b2d749128d8b032239c0ea2");
        golden("-n 2500 --seed 17 --format sql --columns gender,full_name --create-table", "4d143e4cd647f7befb1b23040bd9bdc2d792033927bef2d259da08f2a7b80af5");
        golden("-n 100001 --seed 18 --format tsv --columns full_name,gender --threads 2", "eb4bfb858240c86fd557cd16269ca53150978eab8b436f527e1e30937c1fa43f");
        golden("-n 12 --seed 19 --format csv --columns full_name,last_name --list user --unique", "1ea85cac9fa65def36df67860f30e68576688bddeae7772cae9c7fd251794935");
        golden("-n 1000 --seed 20 --format jsonl --columns id,full_name,gender --weighted --gender female", "f1ac21343356344ec80cfd2ae40f2fe575975f6d0be217a1e7673d72840a7a8c");
        // clang-format on
    }

    void sameBytesEveryRelease()
    {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, sha256);
        insertRows(db, u"user_firstname"_s, u"firstname"_s,
                   {u"ann"_s, u"o\"hara"_s, u"zo\u00eb"_s, u"bob"_s});
        insertRows(db, u"user_lastname"_s, u"lastname"_s, {u"smith"_s, u"x,y"_s, u"m\u00fcller"_s});
        const CliRun made = run(QStringList{u"generate"_s} + options);
        QCOMPARE(made.status, 0);
        QCOMPARE(QCryptographicHash::hash(made.out, QCryptographicHash::Sha256).toHex(), sha256);
    }

    // With one seed, shards 1 to N one after another are the whole run, for
    // counts that N does not divide, with and without --unique; and the
    // thread count changes no byte.
    void shardsMakeTheWholeRun_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("lines") << words("-n 10");
        QTest::newRow("sql, unique") << words("-n 2500 --format sql --unique");
        QTest::newRow("jsonl, unique, several blocks") << words("-n 70001 --format jsonl --unique");
        QTest::newRow("sql, columns, table")
            << words("-n 2500 --format sql --columns id,gender,full_name --create-table");
        QTest::newRow("sql, weighted") << words("-n 2500 --format sql --weighted");
    }

    void shardsMakeTheWholeRun()
    {
        QFETCH(QStringList, options);
        const QStringList generate = words("generate --seed 5") + options;
        const CliRun whole = run(generate + words("--threads 1"));
        QCOMPARE(whole.status, 0);
        QCOMPARE(run(generate + words("--threads 4")).out, whole.out);
        for (const int shards : {1, 2, 3, 7}) {
            QByteArray joined;
            for (int shard = 1; shard <= shards; ++shard) {
                const CliRun part =
                    run(generate + QStringList{u"--shard"_s, u"%1/%2"_s.arg(shard).arg(shards)});
                QCOMPARE(part.status, 0);
                joined += part.out;
            }
            QVERIFY2(joined == whole.out, qPrintable(u"%1 shards"_s.arg(shards)));
        }
    }

    // A run to a file on a terminal shows on standard error how far it is,
    // up to the last name; with --quiet, or on a pipe as in every other
    // test, nothing.
    void showsProgressOnATerminal_data()
    {
        QTest::addColumn<QString>("quiet");
        QTest::newRow("terminal") << QString();
        QTest::newRow("--quiet") << u"--quiet"_s;
    }

    void showsProgressOnATerminal()
    {
        QFETCH(QString, quiet);
        if (QStandardPaths::findExecutable(u"script"_s).isEmpty())
            QSKIP("script (util-linux) is not installed");
        const QString command =
            u"'%1' --database='%2' generate -n 1000000 -o '%3' %4"_s.arg(Cli, db, output(), quiet);
        QProcess terminal; // script runs the command on a terminal of its own
        terminal.setStandardInputFile(QProcess::nullDevice());
        terminal.start(u"script"_s, {u"-qec"_s, command, u"/dev/null"_s});
        QVERIFY(terminal.waitForFinished(60000));
        const QByteArray shown = terminal.readAllStandardOutput();
        QCOMPARE(lines(fileBytes(output())).size(), 1000000);
        QCOMPARE(shown.contains("\r1000000 of 1000000 names, "), quiet.isEmpty());
        QVERIFY2(quiet.isEmpty() || shown.isEmpty(), shown.constData());
    }

    // Each format loads in a program that reads it: Python's csv and json,
    // SQLite. Quotes, backslashes, commas, tabs and letters
    // beyond ASCII come back as the lines format prints them. The file's
    // ending chooses the format, in any capitals.
    void formatsLoadInOtherPrograms_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reader"); // Python printing the rows of the file argv[1]
        const QString csv =
            u"import csv, json, sys\n"
            u"rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), "
            u"delimiter='\\t' if sys.argv[1].endswith('TSV') else ','))\n"
            u"assert rows[0] == ['first_name', 'last_name'], rows[0]\n"
            u"for row in rows[1:]: print(json.dumps(row))\n"_s;
        QTest::newRow("csv") << u"names.csv"_s << csv;
        QTest::newRow("tsv") << u"names.TSV"_s << csv;
        QTest::newRow("jsonl")
            << u"names.jsonl"_s
            << u"import json, sys\n"
               u"for line in open(sys.argv[1], encoding='utf-8'):\n"
               u"    row = json.loads(line)\n"
               u"    assert list(row) == ['first_name', 'last_name'], row\n"
               u"    print(json.dumps([row['first_name'], row['last_name']]))\n"_s;
        QTest::newRow("sql")
            << u"names.Sql"_s
            << u"import json, sqlite3, sys\n"
               u"db = sqlite3.connect(':memory:')\n"
               u"db.execute('create table \"test people\" (first_name text, last_name text)')\n"
               u"db.executescript(open(sys.argv[1], encoding='utf-8').read())\n"
               u"for row in db.execute('select * from \"test people\" order by rowid'):\n"
               u"    print(json.dumps(row))\n"_s;
    }

    void formatsLoadInOtherPrograms()
    {
        QFETCH(QString, file);
        QFETCH(QString, reader);
        if (QStandardPaths::findExecutable(u"python3"_s).isEmpty())
            QSKIP("python3 is not installed");
        insertRows(db, u"user_firstname"_s, u"firstname"_s,
                   {u"o\"hara"_s, u"back\\slash"_s, u"comma,jr"_s, u"tab\there"_s, u"zo\u00eb"_s,
                    u"d'arcy"_s, u"\u00c5SA"_s, u"=cmd|x"_s});
        insertRows(
            db, u"user_lastname"_s, u"lastname"_s,
            {u"m\u00fcller"_s, u"semi;colon"_s, u"x\"y,z"_s, u"a\tb"_s, u"ends\\"_s, u"@sum"_s});
        const QStringList generate = words("generate -n 35 --unique --list user --seed 11");
        QList<QStringList> expected;
        // A spreadsheet program's formula stays text in csv and tsv.
        const QString formula = file.contains(u"sv"_s, Qt::CaseInsensitive) ? u"'"_s : QString();
        for (QString line : lines(run(generate).out)) {
            line.replace(QRegularExpression(u"(^| )([=@])"_s), u"\\1"_s + formula + u"\\2"_s);
            expected.append({line.section(u' ', 0, 0), line.section(u' ', 1)});
        }
        QCOMPARE(expected.size(), 35);

        const QString path = env->filePath(file);
        QStringList options{u"-o"_s, path};
        if (file.endsWith(u".Sql"_s))
            options << u"--table"_s << u"test people"_s;
        QCOMPARE(run(generate + options).status, 0);
        QProcess process;
        process.start(u"python3"_s, {u"-c"_s, reader, path});
        QVERIFY(process.waitForFinished(60000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QCOMPARE(readBack(process.readAllStandardOutput()), expected);
    }

    // The gender column agrees with the built-in lists, "both" for a name
    // in both; a name of one's own list has none.
    void genderAgreesWithTheLists()
    {
        Connection(db).execute("delete from system_mfirstname");
        Connection(db).execute("delete from system_ffirstname");
        insertRows(db, u"system_mfirstname"_s, u"Mfirst"_s, {u"James"_s, u"alex"_s});
        insertRows(db, u"system_ffirstname"_s, u"Ffirst"_s, {u"Mary"_s, u"ALEX"_s});
        QStringList rows = lines(
            run(words("generate -n 300 --seed 1 --format csv --columns first_name,gender")).out);
        rows.removeDuplicates();
        rows.sort();
        QCOMPARE(rows, (QStringList{u"Alex,both\r"_s, u"James,male\r"_s, u"Mary,female\r"_s,
                                    u"first_name,gender\r"_s}));
        insertRows(db, u"user_firstname"_s, u"firstname"_s, {u"James"_s});
        insertRows(db, u"user_lastname"_s, u"lastname"_s, {u"Lee"_s});
        QCOMPARE(
            run(words("generate -n 1 --list user --format csv --columns full_name,gender")).out,
            "full_name,gender\r\nJames Lee,unknown\r\n");
    }

    // The README's line that pipes SQL into sqlite3 loads as written.
    void theReadmesSqlLineLoads()
    {
        if (QStandardPaths::findExecutable(u"sqlite3"_s).isEmpty())
            QSKIP("sqlite3 is not installed");
        const QString readme = QString::fromUtf8(fileBytes(QStringLiteral(QUILLANE_README)));
        QString line = readme.section(u"| sqlite3 test.db"_s, 0, 0).section(u'\n', -1).trimmed()
                       + u" | sqlite3 test.db"_s;
        QVERIFY2(line.startsWith(u"quillane-cli generate"_s), qPrintable(line));
        // The built program, working on the test's database, in place of its name.
        line.replace(0, 12, u"'%1' --database='%2'"_s.arg(Cli, db));
        QProcess shell;
        shell.setWorkingDirectory(env->folder());
        shell.start(u"sh"_s,
                    {u"-ec"_s, line + u"; sqlite3 test.db 'select count(*) from staff'"_s});
        QVERIFY(shell.waitForFinished(120000));
        QCOMPARE(shell.readAllStandardError(), QByteArray());
        QCOMPARE(shell.readAllStandardOutput(), "250000\n");
    }
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
