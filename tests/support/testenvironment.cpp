/*
 * Gives each test a private program folder and settings store, and gives tests direct SQLite
 * access to the names database. TestEnvironment points QSettings at one process-wide temporary
 * folder before its Settings is built. It then optionally copies the shipped database into its own
 * temporary folder. The free helpers each open a fresh connection through Db, which ends the run
 * on any open or SQL failure; fillTables creates the schema when the file is missing and then
 * inserts each table's group of names.
 */
#include "support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

QTemporaryDir& settingsFolder()
{
    // Static, so one folder lasts for the whole process and every TestEnvironment shares it.
    static QTemporaryDir folder;
    return folder;
}

struct Db {
    explicit Db(const QString& path)
    {
        if (sqlite3_open(QFile::encodeName(path).constData(), &handle) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~Db() { sqlite3_close(handle); }
    void exec(const QByteArray& sql)
    {
        char* error = nullptr;
        if (sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", sql.constData(), error);
    }
    sqlite3* handle = nullptr;
};

} // namespace

void useTemporarySettings()
{
    useSettingsFolder(settingsFolder().path());
}

void useSettingsFolder(const QString& folder)
{
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
    // Removing the ini file makes each use start from an empty store, even when the folder is
    // reused.
    QFile::remove(QDir(folder).filePath(u"Varnholt.ini"_s));
}

// The comma expression in the settings initializer runs useTemporarySettings before Settings is
// constructed, so the new Settings never reads the user's own store.
TestEnvironment::TestEnvironment(bool shippedDatabase)
    : settings((useTemporarySettings(), std::make_unique<Settings>()))
    , environment{dialogs, *settings, shell, clock, random, m_folder.path()}
{
    settings->reportWriteFailuresTo(&dialogs);
    if (shippedDatabase && !QFile::copy(QString::fromUtf8(QUILLANE_SHIPPED_DB), databasePath()))
        qFatal("cannot copy the shipped database");
    // Gives the owner read and write access so the program under test can change its copy.
    QFile(databasePath()).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

QString TestEnvironment::databasePath() const
{
    return filePath(u"names.mdb"_s);
}

QString TestEnvironment::filePath(const QString& name) const
{
    return QDir(m_folder.path()).filePath(name);
}

void createEmptyDatabase(const QString& path)
{
    QFile schema(QString::fromUtf8(QUILLANE_SCHEMA));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("cannot read the schema");
    Db(path).exec(schema.readAll());
}

void fillTables(const QString& path, const QString& names)
{
    if (!QFile::exists(path))
        createEmptyDatabase(path);
    const QStringList groups = names.split(u'|');
    // A single group (no "|") fills every table; otherwise table t takes group t, and a missing
    // group gives an empty string, hence no rows. Example: "Ann|Bea" puts Ann in
    // system_mfirstname, Bea in system_ffirstname, nothing elsewhere.
    for (qsizetype t = 0; t < DatabaseTables.size(); ++t)
        insertRows(path, DatabaseTables[t], DatabaseColumns[t],
                   groups.value(groups.size() == 1 ? 0 : t).split(u' ', Qt::SkipEmptyParts));
}

QList<QStringList> allTables(const QString& databasePath)
{
    QList<QStringList> tables;
    for (qsizetype t = 0; t < DatabaseTables.size(); ++t)
        tables.append(tableColumn(databasePath, DatabaseTables[t], DatabaseColumns[t]));
    return tables;
}

QStringList tableColumn(const QString& databasePath, const QString& table, const QString& column)
{
    Db db(databasePath);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray sql =
        QString(u"select "_s + column + u" from "_s + table + u" order by rowid"_s).toUtf8();
    if (sqlite3_prepare_v2(db.handle, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db.handle));
    QStringList values;
    // Rows come back in rowid order, which matches insertion order for these tables.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        values.append(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    return values;
}

void insertRows(const QString& databasePath, const QString& table, const QString& column,
                const QStringList& values)
{
    Db db(databasePath);
    // All inserts share one transaction, so a long list costs a single commit.
    db.exec("begin");
    const QByteArray sql =
        QString(u"insert into "_s + table + u" ("_s + column + u") values (?)"_s).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle, sql.constData(), -1, &stmt, nullptr);
    for (const QString& value : values) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is destroyed at the end of each
        // iteration.
        sqlite3_bind_text(stmt, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        sqlite3_step(stmt);
        // Resetting lets the same prepared statement run again with the next value.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    db.exec("commit");
}

void runAsAnotherProgram(const QString& databasePath, const QByteArray& sql)
{
    // The temporary Db closes its connection at the end of this statement.
    Db(databasePath).exec(sql);
}
