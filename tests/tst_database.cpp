// The names database: what each query shows in the panes, what the inserts
// and deletes do, and how engine failures reach the caller.
#include "base/failure.h"
#include "names/censusfigures.h"
#include "names/database.h"
#include "names/namelists.h"
#include "support/program.h" // asNobody

#include <QFile>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Writes over every page but the first, which holds the tables'
// definitions, as a failing disk would.
void damagePages(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(4096)
            && file.write(QByteArray(file.size() - 4096, '\xFF')));
}

} // namespace

class TestDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    const QString m_path = m_dir.filePath(u"names.mdb"_s);

private Q_SLOTS:
    // Small tables with mixed case, duplicates and a name with an apostrophe.
    void init()
    {
        QFile::remove(m_path);
        createEmptyDatabase(m_path);
        Connection db(m_path);
        db.execute("insert into system_mfirstname values ('Terry'),('adam'),('Zack'),('Terry')");
        db.execute("insert into system_ffirstname values ('Terry'),('Mary'),('beth'),('O''Hara')");
        db.execute("insert into system_lastname values ('smith'),('Jones'),('ADAMS'),('Jones')");
        db.execute("insert into user_firstname values ('cleo'),('Bo'),('Bo'),('AL')");
        db.execute("insert into user_lastname values ('Yu'),('de Vries')");
    }

    // Both panes start as "kept": a group with no option selected leaves its
    // panes as they are, and so does a failure, which carries the engine's
    // message. A missing database is never created.
    void panesShowEachQuery_data()
    {
        QTest::addColumn<ListChoice>("choice");
        QTest::addColumn<QString>("firstNames");
        QTest::addColumn<QString>("lastNames");
        QTest::addColumn<QString>("failure");

        // Each as it differs from the first start's choice: the built-in list, both genders.
        const ListChoice both{}, male{.both = false, .male = true};
        const ListChoice female{.both = false, .female = true};
        const ListChoice user{.builtIn = false, .user = true}, noGender{.both = false};
        const ListChoice noSource{.builtIn = false};
        const QString last = u"ADAMS,Jones,Jones,smith"_s, kept = u"kept"_s;
        const auto row = [](const char* tag, ListChoice c, QString f, QString l, QString e = {}) {
            QTest::newRow(tag) << c << f << l << e; // choice, the two panes, the failure
        };
        row("both: union, each once", both, u"adam,beth,Mary,O'Hara,Terry,Zack"_s, last);
        row("male: each once", male, u"adam,Terry,Zack"_s, last);
        row("female", female, u"beth,Mary,O'Hara,Terry"_s, last);
        row("user: duplicates twice", user, u"AL,Bo,Bo,cleo"_s, u"de Vries,Yu"_s);
        row("no gender selected", noGender, kept, last);
        row("no source selected", noSource, kept, kept);
        // A failure names the file; one that is not ours says so.
        const QString notOurs = u"The file %1 is not a Quillane names database."_s.arg(m_path);
        row("missing", both, kept, kept,
            u"The names database %1 cannot be opened: it does not exist."_s.arg(m_path));
        row("corrupt", both, kept, kept, notOurs);
        row("foreign", user, kept, kept, notOurs);
        row("foreign columns", user, kept, kept, notOurs);
        row("damaged rows", user, kept, kept, m_path + u": database disk image is malformed"_s);
        row("unreadable", both, kept, kept, m_path + u": unable to open database file"_s);
        // Another program writing for a moment is waited for.
        row("busy", user, u"AL,Bo,Bo,cleo"_s, u"de Vries,Yu"_s);
        // Stored by an older release or another program: shown written out.
        row("control characters", user, u"AL,Bo,Bo,cleo"_s,
            u"Ann\\tLee,Bo\\nX,de Vries,Nul\\u0000Byte,Yu,Zed\\u2028X"_s);
    }

    void panesShowEachQuery()
    {
        QFETCH(ListChoice, choice);
        // The rows named "missing" and "corrupt" start from such a database.
        const QByteArrayView database(QTest::currentDataTag());
        QFile db(m_path);
        if (database == "missing")
            QVERIFY(db.remove());
        if (database == "corrupt") // written over the database
            QVERIFY(db.open(QIODevice::WriteOnly) && db.write(QByteArray(999, 'x')) && db.flush());
        if (database == "unreadable")
            QVERIFY(QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner
                                                            | QFile::ExeOwner | QFile::ExeOther)
                    && db.setPermissions(QFile::WriteOwner));
        if (database == "damaged rows")
            damagePages(m_path);
        // Another program's database, or the lists' tables as another program made them.
        if (database.startsWith("foreign")) {
            QVERIFY(db.remove());
            runAsAnotherProgram(m_path, database == "foreign"
                                            ? "create table t (x)"
                                            : "create table user_firstname (name)");
        }
        if (database == "control characters") {
            for (const QString& name : {u"Ann\tLee"_s, u"Bo\nX"_s,
                                        QStringView(u"Nul\0Byte", 8).toString(), u"Zed\u2028X"_s})
                Connection(m_path).execute(Sql::InsertUserLastName, name);
        }
        std::optional<Connection> writer;
        std::thread release;
        if (database == "busy") {
            writer.emplace(m_path);
            writer->execute("begin exclusive");
            release = std::thread([&] {
                QThread::msleep(300);
                writer->execute("commit");
            });
        }
        NameLists lists(m_path);
        lists.firstPane().setNames({u"kept"_s});
        lists.lastPane().setNames({u"kept"_s});
        NameLists::Sizes sizes;
        const auto refresh = [&] {
            const QString failed = failureOf([&] { lists.RefreshLists(choice); });
            // What a run of no rows asks instead: the same failure, or the panes' sizes.
            const QString sized = failureOf([&] { sizes = lists.paneSizes(choice); });
            return failed == sized ? failed : failed + u" / sizes: "_s + sized;
        };
        // As a user whom the file's mode refuses: root reads it whatever the mode.
        const QString failure =
            database == "unreadable" && ::geteuid() == 0 ? asNobody(refresh) : refresh();
        if (release.joinable())
            release.join();
        QTEST(failure, "failure");
        QTEST(lists.firstPane().names().join(u','), "firstNames");
        QTEST(lists.lastPane().names().join(u','), "lastNames");
        if (failure.isEmpty())
            QCOMPARE(QList<qsizetype>({sizes.first, sizes.last}),
                     QList<qsizetype>({lists.firstPane().count(), lists.lastPane().count()}));
        QCOMPARE(QFile::exists(m_path), database != "missing");
    }

    // A statement changes the table it names, and no other.
    void statementsChangeTheirTable_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<QString>("name"); // bound to the statement's ?, if it has one
        QTest::addColumn<QString>("rows");
        const auto row = [](const char* tag, const char* sql, QString name, QString rows) {
            QTest::newRow(tag) << QByteArray(sql) << name << rows;
        };
        row("female table", Sql::InsertBuiltInFirstName, u"Ann"_s, u"Terry,Mary,beth,O'Hara,Ann"_s);
        row("spaces kept", Sql::InsertUserFirstName, u" Ann "_s, u"cleo,Bo,Bo,AL, Ann "_s);
        row("last name", Sql::InsertBuiltInLastName, u"Lee"_s, u"smith,Jones,ADAMS,Jones,Lee"_s);
        const QString quote = u"x'); delete from user_lastname; --"_s;
        row("a quote is data", Sql::InsertUserLastName, quote, u"Yu,de Vries,"_s + quote);
        row("every Terry, case-blind", Sql::DeleteBuiltInMaleFirstName, u"TERRY"_s, u"adam,Zack"_s);
        row("apostrophe", Sql::DeleteBuiltInFemaleFirstName, u"O'Hara"_s, u"Terry,Mary,beth"_s);
        row("every Jones", Sql::DeleteBuiltInLastName, u"jones"_s, u"smith,ADAMS"_s);
        row("clear user first names", Sql::ClearUserFirstNames, QString(), QString());
        row("clear user last names", Sql::ClearUserLastNames, QString(), QString());
    }

    void statementsChangeTheirTable()
    {
        QFETCH(QByteArray, sql);
        QFETCH(QString, name);
        QFETCH(QString, rows);
        // The table a statement names: "insert into T ...", "delete from T ...".
        const QString table = QString::fromLatin1(sql).section(u' ', 2, 2);
        QList<QStringList> expected = allTables(m_path);
        expected[DatabaseTables.indexOf(table)] = rows.split(u',', Qt::SkipEmptyParts);
        Connection c(m_path);
        name.isNull() ? c.execute(sql.constData()) : c.execute(sql.constData(), name);
        QCOMPARE(allTables(m_path), expected);
    }

    // Only commit() keeps a transaction's work: a failure that unwinds through
    // it, whether a statement's or the caller's, leaves every table as it was.
    void aTransactionKeepsOnlyWhatIsCommitted_data()
    {
        QTest::addColumn<QString>("end"); // how the transaction ends after two inserts
        QTest::addColumn<QString>("rows");
        QTest::newRow("commit") << u"commit"_s << u"Yu,de Vries,Ann,Bo"_s;
        QTest::newRow("rollback") << u"rollback"_s << u"Yu,de Vries"_s;
        QTest::newRow("the caller fails") << u"throw"_s << u"Yu,de Vries"_s;
        QTest::newRow("a statement fails") << u"refused"_s << u"Yu,de Vries"_s;
    }

    void aTransactionKeepsOnlyWhatIsCommitted()
    {
        QFETCH(QString, end);
        Connection db(m_path);
        db.execute("create trigger refuse before insert on user_lastname when new.lastname = "
                   "'Bad' begin select raise(abort, 'no'); end");
        failureOf([&] {
            Connection::Transaction transaction(db);
            db.execute(Sql::InsertUserLastName, u"Ann"_s);
            db.execute(Sql::InsertUserLastName, u"Bo"_s);
            if (end == u"commit")
                transaction.commit();
            else if (end == u"rollback")
                transaction.rollback();
            else if (end == u"throw")
                throw Failure(u"the caller's"_s);
            else
                db.execute(Sql::InsertUserLastName, u"Bad"_s);
        });
        QVERIFY(!db.inTransaction());
        QTEST(tableColumn(m_path, u"user_lastname"_s, u"*"_s).join(u','), "rows");
    }

    // The built-in panes that the build prepared are read while they are
    // what the queries give, and never once anything changed the lists:
    // this program, another one, the tables' definitions, or the prepared
    // rows themselves. Each change but the first follows a planted list,
    // "Fäke", that only a stale prepared row would show.
    void preparedPanesAreNeverStale_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<bool>("prepared"); // the planted list stands
        QTest::addColumn<QString>("planted");
        const QByteArray fake = "update prepared_panes set names = 'Fake' || char(10), count = 1;";
        const auto row = [&](const char* tag, const char* change, bool prepared = false) {
            QTest::newRow(tag) << fake + change << prepared << u"Fake"_s;
        };
        const auto planted = [](const char* tag, const char* names, int count, bool prepared,
                                const QString& shown = {}) {
            QTest::newRow(tag) << "update prepared_panes set names = " + QByteArray(names)
                                      + ", count = " + QByteArray::number(count)
                               << prepared << shown;
        };
        row("lists as shipped", "", true);
        row("a change undone", "begin; delete from system_lastname; rollback", true);
        row("added", "insert into system_lastname values ('Aaberg')");
        row("deleted", "delete from system_mfirstname where Mfirst = 'James'");
        row("changed", "update system_ffirstname set Ffirst = 'Zz' where rowid = 1");
        row("emptied", "delete from system_lastname");
        row("triggers dropped", "drop trigger system_lastname_insert_unprepares");
        row("a table made again", "drop table system_ffirstname; create table system_ffirstname "
                                  "(Ffirst text collate nocase); insert into system_ffirstname "
                                  "values ('Ann')");
        row("an index dropped", "drop index system_lastname_Last");
        row("a column renamed", "alter table system_lastname rename column Last to Surname");
        planted("a control character", "'A' || char(27) || char(10)", 1, false);
        planted("a delete character", "'A' || char(127) || char(10)", 1, false);
        planted("names cut short", "'Fake' || char(10) || 'Fa'", 2, false);
        planted("more names than counted", "'Fake' || char(10) || 'More' || char(10)", 1, false);
        planted("fewer names than counted", "'Fake' || char(10)", 2, false);
        planted("long names", "'Fakeandmorefakeandmore' || char(10) || 'Second' || char(10)", 2,
                true, u"Fakeandmorefakeandmore,Second"_s);
        planted("a name past ASCII", "'Zo\xc3\xab' || char(10)", 1, true, u"Zo\u00eb"_s);
        planted("no names", "''", 0, true);
        planted("names, counted none", "'Fake' || char(10)", 0, false);
        planted("counted below none", "'Fake' || char(10)", -1, false);
    }

    void preparedPanesAreNeverStale()
    {
        QFETCH(QByteArray, change);
        QFETCH(bool, prepared);
        QFETCH(QString, planted);
        QVERIFY(QFile::remove(m_path) && QFile::copy(QStringLiteral(QUILLANE_SHIPPED_DB), m_path));
        QFile(m_path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        runAsAnotherProgram(m_path, change);
        const std::pair<ListChoice, const Sql::Query*> genders[] = {
            {{}, &Sql::BuiltInFirstNamesBoth},
            {{.both = false, .male = true}, &Sql::BuiltInFirstNamesMale},
            {{.both = false, .female = true}, &Sql::BuiltInFirstNamesFemale}};
        for (const auto& gender : genders) {
            // The panes as shown, and as the queries give them; or the failure.
            QString shown, queried = prepared ? planted + u'|' + planted : QString();
            const QString failed = failureOf([&] {
                NameLists lists(m_path);
                lists.RefreshLists(gender.first);
                shown = lists.firstPane().names().join(u',') + u'|'
                        + lists.lastPane().names().join(u',');
            });
            const QString refused = failureOf([&] {
                Connection db(m_path);
                if (!prepared)
                    queried = db.queryNames(*gender.second).join(u',') + u'|'
                              + db.queryNames(Sql::BuiltInLastNames).join(u',');
            });
            QCOMPARE(shown + failed, queried + refused);
            // A run of no rows asks only the sizes: the same failure, the
            // same empty panes, and where the prepared names are whole,
            // their counts.
            NameLists::Sizes sizes;
            QCOMPARE(failureOf([&] { sizes = NameLists(m_path).paneSizes(gender.first); }), failed);
            const auto size = [](const QString& names) {
                return names.isEmpty() ? 0 : names.count(u',') + 1;
            };
            const qsizetype first = size(shown.section(u'|', 0, 0)),
                            last = size(shown.section(u'|', 1));
            if (prepared || !planted.isEmpty())
                QCOMPARE(QList<qsizetype>({sizes.first, sizes.last}), QList({first, last}));
            else
                QCOMPARE(QList<bool>({sizes.first == 0, sizes.last == 0}),
                         QList<bool>({first == 0, last == 0}));
        }
    }

    // Each item of the last-name pane gets the figure of the name that the
    // names column holds alike: capitals count only among the ASCII letters.
    void censusFigures_data()
    {
        QTest::addColumn<QByteArray>("census"); // what is done to the table first
        QTest::addColumn<QString>("figures");   // the pane's, Ann's and Bo's digits; or the failure
        QTest::newRow("past ASCII") << QByteArray(
            "insert into census_frequency values ('last', 'adams', 1), ('last', "
            "'de Vries', 2), ('last', 'Müller', 3), ('last', 'Zoë€', 4), ('last', "
            "'\U0001F600x', 5), ('male', 'Ann', 6), ('female', 'Bo', 7), ('x', 'Bo', 8)")
                                    << u"0,1,0,0,2,0,3,4,0,5,0,67"_s;
        QTest::newRow("renamed") << QByteArray("alter table census_frequency rename percent to x")
                                 << m_path + u": no such column: percent"_s;
        QTest::newRow("damaged") << QByteArray()
                                 << m_path + u": database disk image is malformed"_s;
    }

    void censusFigures()
    {
        QFETCH(QByteArray, census);
        QVERIFY(!sqlite3_exec(Connection(m_path).handle(), census.constData(), nullptr, nullptr,
                              nullptr));
        if (QByteArrayView(QTest::currentDataTag()) == "damaged")
            damagePages(m_path);
        QString figures;
        const QString failure = failureOf([&] {
            const CensusFigures read = readCensusFigures(
                m_path, {u"Ad"_s, u"ADAMS"_s, u"Adamson"_s, u"Bo"_s, u"de Vries"_s, u"MÜLLER"_s,
                         u"Müller"_s, u"Zoë€"_s, u"Zz"_s, u"\U0001F600x"_s, u"\U0001F600y"_s});
            for (const double figure : read.lastPane)
                figures += QString::number(figure) + u',';
            figures += QString::number(read.male[u"Ann"_s] * 10 + read.female[u"Bo"_s]);
        });
        QTEST(QString(figures + failure), "figures");
    }

    void shippedDatabaseHoldsTheBuiltInLists()
    {
        QList<qsizetype> counts;
        for (const QString& table : DatabaseTables)
            counts.append(tableColumn(QStringLiteral(QUILLANE_SHIPPED_DB), table, u"*"_s).size());
        QCOMPARE(counts, (QList<qsizetype>{1219, 4275, 88799, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
