#include "names/censusfigures.h"

#include "base/failure.h"
#include "names/database.h"

#include <QDir>

#include <sqlite3.h>

#include <bit>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The order of the names columns (collate nocase): code points, with only
// the ASCII letters compared without regard to case. a is UTF-16, b UTF-8.
int compareNocase(const QString& a, const unsigned char* b, int bytes)
{
    const auto fold = [](char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; };
    qsizetype i = 0;
    int j = 0;
    while (i < a.size() && j < bytes) {
        char32_t left = a.at(i).unicode();
        if (QChar::isHighSurrogate(left) && i + 1 < a.size()) {
            left = QChar::surrogateToUcs4(a.at(i), a.at(i + 1));
            ++i;
        }
        ++i;
        // UTF-8 as the database stores it, one code point.
        char32_t right = b[j++];
        if (right >= 0xC0) {
            const int more = right >= 0xF0 ? 3 : right >= 0xE0 ? 2 : 1;
            right &= 0x3F >> more;
            for (int k = 0; k < more && j < bytes; ++k)
                right = (right << 6) | (b[j++] & 0x3F);
        }
        if (fold(left) != fold(right))
            return fold(left) < fold(right) ? -1 : 1;
    }
    return i < a.size() ? 1 : j < bytes ? -1 : 0;
}

} // namespace

CensusFigures readCensusFigures(const QString& path, const QStringList& lastPane)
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
    // Whether the statement gave a row: false at its end.
    const auto next = [&](const auto& stmt) {
        const int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw engineFailure();
        return rc == SQLITE_ROW;
    };

    const auto present = prepare(
        "select count(*) from sqlite_master where type = 'table' and name = 'census_frequency'");
    next(present); // one row, always
    if (sqlite3_column_int(present.get(), 0) == 0)
        throw Failure(
            u"%1 holds no census frequencies: it was made before they came with the "
            u"built-in lists. Draw by frequency from a names database of this release."_s.arg(
                QDir::toNativeSeparators(path)));

    CensusFigures figures;
    // Both in the order of the names column: one walk pairs them, as the
    // database would join them, without a look-up for each of the pane's
    // 88,799 names. Names that compare alike have one figure.
    figures.lastPane.assign(std::size_t(lastPane.size()), 0.0);
    const auto last = prepare("select name, percent from census_frequency where list = 'last' "
                              "order by name");
    bool row = next(last);
    for (qsizetype item = 0; item < lastPane.size() && row;) {
        const int order = compareNocase(lastPane.at(item), sqlite3_column_text(last.get(), 0),
                                        sqlite3_column_bytes(last.get(), 0));
        if (order > 0) {
            row = next(last);
            continue;
        }
        if (order == 0)
            figures.lastPane[std::size_t(item)] = sqlite3_column_double(last.get(), 1);
        ++item;
    }

    const auto rows =
        prepare("select list, name, percent from census_frequency where list <> 'last'");
    while (next(rows)) {
        const auto text = [&](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(rows.get(), column)),
                sqlite3_column_bytes(rows.get(), column));
        };
        const QString list = text(0);
        if (list == u"male" || list == u"female")
            (list == u"male" ? figures.male : figures.female)
                .insert(text(1), sqlite3_column_double(rows.get(), 2));
    }
    return figures;
}

std::optional<std::vector<double>> preparedShares(Connection& connection, const Sql::Query& query,
                                                  qsizetype items)
{
    // The blob is the build machine's doubles as they lie in memory; a
    // machine that lays them out otherwise works them out itself.
    if constexpr (std::endian::native != std::endian::little)
        return std::nullopt;
    sqlite3_stmt* raw = nullptr;
    // A database made before the shares were stored has no such table.
    if (sqlite3_prepare_v2(connection.handle(), Sql::PreparedShares, -1, &raw, nullptr)
        != SQLITE_OK)
        return std::nullopt;
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    sqlite3_bind_text(raw, 1, query.text, -1, SQLITE_STATIC);
    if (sqlite3_step(raw) != SQLITE_ROW || sqlite3_column_int64(raw, 1) != items)
        return std::nullopt;
    const void* bytes = sqlite3_column_blob(raw, 0);
    const auto size = std::size_t(sqlite3_column_bytes(raw, 0));
    if (size != std::size_t(items) * sizeof(double) || (items > 0 && !bytes))
        return std::nullopt;
    std::vector<double> shares(static_cast<std::size_t>(items));
    if (size > 0)
        std::memcpy(shares.data(), bytes, size);
    return shares;
}
