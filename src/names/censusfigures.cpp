#include "names/censusfigures.h"

#include "base/failure.h"
#include "names/database.h"

#include <QDir>

#include <sqlite3.h>

#include <memory>

using namespace Qt::StringLiterals;

CensusFigures readCensusFigures(const QString& path)
{
    Connection connection(path);
    sqlite3* db = connection.handle();
    const auto engineFailure = [&] {
        return Failure(
            u"%1: %2"_s.arg(QDir::toNativeSeparators(path), QString::fromUtf8(sqlite3_errmsg(db))));
    };
    const auto prepare = [&](const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            throw engineFailure();
        return std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>(stmt, sqlite3_finalize);
    };

    const auto present = prepare(
        "select count(*) from sqlite_master where type = 'table' and name = 'census_frequency'");
    if (sqlite3_step(present.get()) != SQLITE_ROW)
        throw engineFailure();
    if (sqlite3_column_int(present.get(), 0) == 0)
        throw Failure(
            u"%1 holds no census frequencies: it was made before they came with the "
            u"built-in lists. Draw by frequency from a names database of this release."_s.arg(
                QDir::toNativeSeparators(path)));

    CensusFigures figures;
    const auto rows = prepare("select list, name, percent from census_frequency");
    int rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        const auto text = [&](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), column)),
                sqlite3_column_bytes(rows.get(), column));
        };
        const QString list = text(0);
        QHash<QString, double>* into = list == u"male"     ? &figures.male
                                       : list == u"female" ? &figures.female
                                       : list == u"last"   ? &figures.last
                                                           : nullptr;
        if (into)
            into->insert(text(1), sqlite3_column_double(rows.get(), 2));
    }
    if (rc != SQLITE_DONE)
        throw engineFailure();
    return figures;
}
