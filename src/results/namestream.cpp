#include "results/namestream.h"

#include "base/failure.h"
#include "results/resultrows.h"
#include "results/resultsfile.h"
#include "results/spreadsheet.h"

#include <QSet>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

std::int64_t rowsKeptTogether(RowFormat format)
{
    return format == RowFormat::Sql ? SqlBatchRows : 1;
}

QString separatedField(const QString& name, QChar separator)
{
    const bool plain = std::none_of(name.cbegin(), name.cend(), [separator](QChar c) {
        return c == separator || c == u'"' || c == u'\r' || c == u'\n';
    });
    return plain ? name : u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString sqlIdentifier(const QString& name)
{
    // The words that cannot stand as a table's name in the common dialects.
    static const QSet<QString> keywords = {
        u"add"_s,     u"all"_s,    u"alter"_s,    u"and"_s,    u"as"_s,      u"between"_s,
        u"by"_s,      u"case"_s,   u"check"_s,    u"column"_s, u"create"_s,  u"cross"_s,
        u"default"_s, u"delete"_s, u"distinct"_s, u"drop"_s,   u"else"_s,    u"exists"_s,
        u"from"_s,    u"full"_s,   u"grant"_s,    u"group"_s,  u"having"_s,  u"in"_s,
        u"index"_s,   u"inner"_s,  u"insert"_s,   u"into"_s,   u"is"_s,      u"join"_s,
        u"key"_s,     u"left"_s,   u"like"_s,     u"limit"_s,  u"not"_s,     u"null"_s,
        u"on"_s,      u"or"_s,     u"order"_s,    u"outer"_s,  u"primary"_s, u"references"_s,
        u"right"_s,   u"select"_s, u"set"_s,      u"table"_s,  u"then"_s,    u"to"_s,
        u"union"_s,   u"unique"_s, u"update"_s,   u"user"_s,   u"using"_s,   u"values"_s,
        u"when"_s,    u"where"_s,  u"with"_s,
    };
    const bool plain =
        !name.isEmpty() && !name.front().isDigit()
        && std::all_of(
            name.cbegin(), name.cend(),
            [](QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_'); })
        && !keywords.contains(name.toLower());
    return plain ? name : u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

QString columnName(Column column)
{
    // In the order of Column.
    static const QString names[] = {u"id"_s, u"first_name"_s, u"last_name"_s, u"full_name"_s,
                                    u"gender"_s};
    return names[std::size_t(column)];
}

std::optional<Columns> columnsNamed(const QString& list)
{
    constexpr Column every[] = {Column::Id, Column::FirstName, Column::LastName, Column::FullName,
                                Column::Gender};
    Columns columns;
    for (const QString& name : list.split(u',')) {
        const auto* found = std::ranges::find(every, name, columnName);
        if (found == std::end(every) || std::ranges::find(columns, *found) != columns.end())
            return std::nullopt;
        columns.push_back(*found);
    }
    return columns;
}

QString genderName(Gender gender)
{
    // In the order of Gender.
    static const QString names[] = {u"unknown"_s, u"male"_s, u"female"_s, u"both"_s};
    return names[std::size_t(gender)];
}

std::vector<Gender> firstNameGenders(const QStringList& firstNames, const QStringList& male,
                                     const QStringList& female)
{
    const auto tidied = [](const QStringList& list) {
        QSet<QString> names;
        for (const QString& name : list)
            names.insert(tidyName(name));
        return names;
    };
    const QSet<QString> men = tidied(male);
    const QSet<QString> women = tidied(female);
    std::vector<Gender> genders;
    genders.reserve(std::size_t(firstNames.size()));
    for (const QString& name : firstNames) {
        const int bits = (men.contains(name) ? 1 : 0) | (women.contains(name) ? 2 : 0);
        genders.push_back(Gender(bits));
    }
    return genders;
}

namespace {

QString asItIs(const QString& name)
{
    return name;
}

QString csvField(const QString& name)
{
    return separatedField(name, u',');
}

QString tsvField(const QString& name)
{
    return separatedField(name, u'\t');
}

// A JSON string: quotes and backslashes escaped, and every control
// character, which JSON does not allow in a string as it stands.
QString jsonString(const QString& name)
{
    QString text = u"\""_s;
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'"':
            text += u"\\\""_s;
            break;
        case u'\\':
            text += u"\\\\"_s;
            break;
        case u'\n':
            text += u"\\n"_s;
            break;
        case u'\r':
            text += u"\\r"_s;
            break;
        case u'\t':
            text += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                text += u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QChar(u'0'));
            else
                text += c;
        }
    }
    return text + u'"';
}

// An SQL string literal: in single quotes, its quotes doubled. A backslash
// is an ordinary character in standard SQL's strings; MySQL and MariaDB
// read it so only in the mode that Statements sets around the rows.
QString sqlString(const QString& name)
{
    return u'\'' + QString(name).replace(u"'"_s, u"''"_s) + u'\'';
}

// A spreadsheet program takes a cell starting with one of these for a
// formula (a tab or a CR is dropped before one).
bool looksLikeFormula(const QString& name)
{
    return !name.isEmpty() && QStringView(u"=+-@\t\r").contains(name.front());
}

// How a format lays out a row: what comes before its first column, between
// two columns and after its last, and a field's text from a name.
struct Layout {
    QByteArray start;
    QByteArray separator;
    QByteArray end;
    bool header; // a line of the columns' names first
    bool keyed;  // each value after its column's name, as a JSON object's key
    QString (*field)(const QString& name);
    bool utf8; // else the system's 8-bit encoding, as the results window's file
    bool textOnly = false;

    // A name's field, made to stay text where asked.
    QString text(const QString& name) const
    {
        // Only a changed name is copied: the others are handed on as they
        // are, without one more reference to count.
        if (textOnly && looksLikeFormula(name))
            return field(u'\'' + name);
        return field(name);
    }
    // What goes before column i of columns in a row.
    QByteArray before(const Columns& columns, std::size_t i) const
    {
        const QByteArray piece = i == 0 ? start : separator;
        return keyed ? piece + '"' + columnName(columns[i]).toLatin1() + "\":" : piece;
    }
    QByteArray headerLine(const Columns& columns) const
    {
        if (!header)
            return {};
        QStringList names;
        for (const Column column : columns)
            names.append(columnName(column));
        return names.join(QString::fromLatin1(separator)).toLatin1() + end;
    }
};

Layout layoutOf(RowFormat format, bool textOnly = false)
{
    Layout layout = [format]() -> Layout {
        switch (format) {
        case RowFormat::Text:
            return {{}, " ", "\r\n", false, false, asItIs, false};
        case RowFormat::Lines:
            return {{}, " ", "\n", false, false, asItIs, false};
        case RowFormat::Csv:
            return {{}, ",", "\r\n", true, false, csvField, false};
        case RowFormat::Tsv:
            return {{}, "\t", "\n", true, false, tsvField, true};
        case RowFormat::JsonLines:
            return {"{", ",", "}\n", false, true, jsonString, true};
        case RowFormat::Sql:
            return {"(", ", ", ")", false, false, sqlString, true};
        }
        return {};
    }();
    layout.textOnly = textOnly && (format == RowFormat::Csv || format == RowFormat::Tsv);
    return layout;
}

char* copyBytes(char* out, QByteArrayView bytes)
{
    // An empty piece (no header, nothing before a name) may have no data
    // pointer at all, which memcpy must not be handed.
    if (!bytes.isEmpty())
        std::memcpy(out, bytes.data(), std::size_t(bytes.size()));
    return out + bytes.size();
}

QStringEncoder encoderFor(const Layout& layout)
{
    return QStringEncoder(layout.utf8 ? QStringEncoder::Utf8 : QStringEncoder::System,
                          QStringEncoder::Flag::Stateless);
}

// The field's bytes in the encoder's encoding. Plain ASCII, which nearly
// every name is, is the same bytes in each encoding the formats write: it
// is copied without the encoder's set-up, which costs more than the copy.
char* encodeField(QStringEncoder& encoder, char* out, const QString& field)
{
    if (std::any_of(field.cbegin(), field.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
        return encoder.appendToBuffer(out, field);
    return std::transform(field.cbegin(), field.cend(), out,
                          [](QChar c) { return char(c.unicode()); });
}

// A table of names encoded once, one after another in one buffer, each
// with the text that goes before and after it in a row.
class EncodedNames {
public:
    EncodedNames(const NameTable& names, const Layout& layout, QByteArrayView before,
                 QByteArrayView after)
    {
        QStringEncoder encoder = encoderFor(layout);
        m_starts.reserve(std::size_t(names.size()) + 1);
        m_starts.push_back(0);
        qsizetype used = 0;
        for (qsizetype i = 0; i < names.size(); ++i) {
            // Encoded straight into place, the buffer doubling when it is
            // full: growing it by each name's size would copy the whole
            // table once per name.
            const QString field = layout.text(names.at(i));
            const qsizetype most =
                before.size() + encoder.requiredSpace(field.size()) + after.size();
            if (used + most > m_bytes.size())
                m_bytes.resize(std::max(m_bytes.size() * 2, used + most));
            char* const start = m_bytes.data() + used;
            const char* const end =
                copyBytes(encodeField(encoder, copyBytes(start, before), field), after);
            m_longest = std::max(m_longest, qsizetype(end - start));
            used = end - m_bytes.constData();
            m_starts.push_back(std::uint32_t(used));
        }
        // A short entry is copied as a whole block of Short bytes.
        m_bytes.truncate(used);
        m_bytes.append(Short, '\0');
    }
    qsizetype longest() const { return m_longest; }

    // Copies entry index to out; returns the end of the copy. Up to Short
    // bytes past that end may be overwritten.
    char* put(std::uint32_t index, char* out) const
    {
        const char* from = m_bytes.constData() + m_starts[index];
        const auto size = std::size_t(m_starts[index + 1] - m_starts[index]);
        // One fixed-size copy is a couple of moves; most names are short.
        if (size <= Short)
            std::memcpy(out, from, Short);
        else
            std::memcpy(out, from, size);
        return out + size;
    }

    static constexpr std::size_t Short = 32;

private:
    QByteArray m_bytes;
    // Four bytes an entry: the table is read at random, and the smaller it
    // is, the more of it stays in the cache.
    std::vector<std::uint32_t> m_starts;
    qsizetype m_longest = 0;
};

// What SQL puts around its rows: an INSERT before every SqlBatchRows-th
// row, and after each row the comma or the semicolon that ends the
// statement. Other formats put nothing.
//
// MySQL and MariaDB read a backslash in a string as an escape unless the
// session's mode says otherwise: a name ending in one would end the
// literal there, and what follows would run as SQL. When the names hold a
// backslash, each statement is therefore put between two of MySQL's
// executable comments that set that mode and restore the mode as it was;
// every other engine reads them as comments and empty statements. Each
// statement stands alone, so every shard loads by itself.
class Statements {
public:
    Statements(RowFormat format, const RowOptions& options, std::int64_t count, bool backslashes)
        : m_sql(format == RowFormat::Sql)
        , m_count(count)
    {
        if (!m_sql)
            return;
        QStringList names;
        for (const Column column : options.columns)
            names.append(columnName(column));
        const QByteArray table = sqlIdentifier(options.table).toUtf8();
        const QByteArray columns = names.join(u", "_s).toUtf8();
        m_insert = "INSERT INTO " + table + " (" + columns + ") VALUES\n";
        m_end = ";\n";
        if (backslashes) {
            m_insert.prepend("/*!40101 SET @quillane_sql_mode = @@sql_mode, sql_mode = "
                             "CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES') */;\n");
            m_end += "/*!40101 SET sql_mode = @quillane_sql_mode */;\n";
        }
        if (options.createTable) {
            QStringList definitions;
            for (const Column column : options.columns)
                definitions.append(columnName(column)
                                   + (column == Column::Id ? u" BIGINT"_s : u" TEXT"_s));
            m_create = "CREATE TABLE IF NOT EXISTS " + table + " ("
                       + definitions.join(u", "_s).toUtf8() + ");\n";
        }
    }
    bool any() const { return m_sql; }
    // What the first shard begins with.
    const QByteArray& create() const { return m_create; }
    // The most bytes around a row.
    qsizetype most() const { return m_insert.size() + m_end.size(); }
    char* open(std::int64_t row, char* to) const
    {
        return m_sql && row % SqlBatchRows == 0 ? copyBytes(to, m_insert) : to;
    }
    char* close(std::int64_t row, char* to) const
    {
        if (!m_sql)
            return to;
        return copyBytes(to, row % SqlBatchRows == SqlBatchRows - 1 || row == m_count - 1
                                 ? QByteArrayView(m_end)
                                 : QByteArrayView(",\n"));
    }

private:
    bool m_sql;
    QByteArray m_insert;
    QByteArray m_end;
    QByteArray m_create;
    std::int64_t m_count;
};

// The rows of a format over two tables of names: the one place a format's
// rows are laid out, for the streamed run and the results window alike.
class FormattedRows : public RowFormatter {
public:
    // count is the number of rows in all: SQL ends its last statement there.
    // backslashes: whether any name of the run holds one (see Statements).
    FormattedRows(const NameTable& firstNames, const NameTable& lastNames, std::int64_t count,
                  RowFormat format, const RowOptions& options, bool backslashes)
        : m_layout(layoutOf(format, options.textOnlyFields))
        , m_columns(options.columns)
        , m_names(m_columns == NameColumns)
        , m_firsts(firstNames, m_layout, m_names ? m_layout.before(m_columns, 0) : QByteArray(),
                   m_names ? m_layout.before(m_columns, 1) : QByteArray())
        , m_lasts(lastNames, m_layout, {}, m_names ? m_layout.end : QByteArray())
        , m_statements(format, options, count, backslashes)
    {
        if (m_names)
            return;
        // Other columns: each value after its own piece, the full name
        // made row by row.
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            m_before.push_back(m_layout.before(m_columns, i));
            m_fixed += m_before.back().size();
        }
        m_fixed += m_layout.end.size() + m_statements.most() + 20; // the digits of an id
        if (std::ranges::find(m_columns, Column::FullName) != m_columns.end()) {
            m_firstNames = firstNames;
            m_lastNames = lastNames;
        }
        QStringEncoder encoder = encoderFor(m_layout);
        for (const Gender gender : {Gender::Unknown, Gender::Male, Gender::Female, Gender::Both})
            m_genderFields.push_back(encoder.encode(m_layout.text(genderName(gender))));
        m_genders = options.genders;
        m_genders.resize(std::size_t(firstNames.size()), Gender::Unknown);
    }

    const Layout& layout() const { return m_layout; }
    const Columns& columns() const { return m_columns; }
    const Statements& statements() const { return m_statements; }

    void appendRows(std::int64_t firstRow, std::span<const NamePair> pairs,
                    QByteArray& out) const override
    {
        if (!m_names) {
            appendColumns(firstRow, pairs, out);
            return;
        }
        // Room for the longest row each time, written straight into place.
        const qsizetype most = m_firsts.longest() + m_lasts.longest() + m_statements.most();
        const qsizetype start = out.size();
        out.resize(start + most * qsizetype(pairs.size()) + qsizetype(EncodedNames::Short));
        char* to = out.data() + start;
        // Without statements, the loop the most rows run stays the plainest.
        if (!m_statements.any()) {
            for (const NamePair& pair : pairs)
                to = m_lasts.put(pair.last, m_firsts.put(pair.first, to));
        } else {
            std::int64_t row = firstRow;
            for (const NamePair& pair : pairs) {
                to = m_statements.open(row, to);
                to = m_lasts.put(pair.last, m_firsts.put(pair.first, to));
                to = m_statements.close(row, to);
                ++row;
            }
        }
        out.truncate(to - out.constData());
    }

private:
    void appendColumns(std::int64_t firstRow, std::span<const NamePair> pairs,
                       QByteArray& out) const
    {
        QStringEncoder encoder = encoderFor(m_layout);
        const qsizetype most = m_fixed + m_firsts.longest() + m_lasts.longest() + 8;
        qsizetype used = out.size();
        std::int64_t row = firstRow;
        for (const NamePair& pair : pairs) {
            const QString full =
                m_firstNames.isEmpty()
                    ? QString()
                    : m_layout.text(m_firstNames.at(pair.first) + u' ' + m_lastNames.at(pair.last));
            const qsizetype room =
                used + most + encoder.requiredSpace(full.size()) + qsizetype(EncodedNames::Short);
            if (room > out.size())
                out.resize(std::max(out.size() * 2, room));
            char* to = m_statements.open(row, out.data() + used);
            for (std::size_t i = 0; i < m_columns.size(); ++i) {
                to = copyBytes(to, m_before[i]);
                switch (m_columns[i]) {
                case Column::Id:
                    to = std::to_chars(to, to + 20, row + 1).ptr;
                    break;
                case Column::FirstName:
                    to = m_firsts.put(pair.first, to);
                    break;
                case Column::LastName:
                    to = m_lasts.put(pair.last, to);
                    break;
                case Column::FullName:
                    to = encoder.appendToBuffer(to, full);
                    break;
                case Column::Gender:
                    to = copyBytes(to, m_genderFields[std::size_t(m_genders[pair.first])]);
                    break;
                }
            }
            to = m_statements.close(row++, copyBytes(to, m_layout.end));
            used = to - out.constData();
        }
        out.truncate(used);
    }

    Layout m_layout;
    Columns m_columns;
    bool m_names; // the two name columns, the most common rows, written the fastest way
    EncodedNames m_firsts;
    EncodedNames m_lasts;
    Statements m_statements;
    // For other columns.
    std::vector<QByteArray> m_before;
    qsizetype m_fixed = 0;
    NameTable m_firstNames;
    NameTable m_lastNames;
    std::vector<QByteArray> m_genderFields;
    std::vector<Gender> m_genders;
};

// The rows of a run as saving reads them, made a block at a time as they
// are read in order.
class RunRows : public ResultRows {
public:
    explicit RunRows(const NameRun& run)
        : m_run(run)
    {
    }
    int rowCount() const override { return int(m_run.count()); }
    QString firstName(int row) const override { return m_run.firstNames().at(pairAt(row).first); }
    QString lastName(int row) const override { return m_run.lastNames().at(pairAt(row).last); }

    const NamePair& pairAt(int row) const
    {
        if (row < m_start || row >= m_start + int(m_pairs.size())) {
            m_start = row - row % Block;
            m_pairs.resize(std::size_t(std::min<std::int64_t>(Block, m_run.count() - m_start)));
            m_run.pairs(m_start, m_pairs);
        }
        return m_pairs[std::size_t(row - m_start)];
    }

private:
    static constexpr int Block = 1 << 14;
    const NameRun& m_run;
    mutable int m_start = 0;
    mutable std::vector<NamePair> m_pairs;
};

// A short run's rows over tables of only the names they use, drawn first:
// a few rows need not tidy and encode every name of the panes, nearly all
// of which they never print. The bytes are those of the whole tables.
class DrawnRows : public RowFormatter {
public:
    // Short: fewer rows than an eighth of the names.
    static bool suits(const NameRun& run)
    {
        return run.rows().size() < (run.firstNames().size() + run.lastNames().size()) / 8;
    }

    DrawnRows(const NameRun& run, RowFormat format, const RowOptions& options, bool backslashes)
        : m_begin(run.rows().begin)
        , m_pairs(std::size_t(run.rows().size()))
    {
        run.pairs(m_begin, m_pairs);
        std::vector<std::uint32_t> firsts;
        std::vector<std::uint32_t> lasts;
        for (const NamePair& pair : m_pairs) {
            firsts.push_back(pair.first);
            lasts.push_back(pair.last);
        }
        const auto used = [](std::vector<std::uint32_t>& indices, const NameTable& table) {
            std::ranges::sort(indices);
            indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
            QStringList names;
            names.reserve(qsizetype(indices.size()));
            for (const std::uint32_t index : indices)
                names.append(table.at(index));
            return names;
        };
        const QStringList firstNames = used(firsts, run.firstNames());
        const QStringList lastNames = used(lasts, run.lastNames());
        const auto position = [](const std::vector<std::uint32_t>& indices, std::uint32_t index) {
            return std::uint32_t(std::ranges::lower_bound(indices, index) - indices.begin());
        };
        for (NamePair& pair : m_pairs)
            pair = {position(firsts, pair.first), position(lasts, pair.last)};
        RowOptions usedOptions = options;
        if (!options.genders.empty()) {
            usedOptions.genders.clear();
            for (const std::uint32_t index : firsts)
                usedOptions.genders.push_back(
                    index < options.genders.size() ? options.genders[index] : Gender::Unknown);
        }
        m_formatter.emplace(firstNames, lastNames, run.count(), format, usedOptions, backslashes);
    }

    const FormattedRows& formatter() const { return *m_formatter; }

    void appendRows(std::int64_t firstRow, std::span<const NamePair> pairs,
                    QByteArray& out) const override
    {
        m_formatter->appendRows(
            firstRow, std::span(m_pairs).subspan(std::size_t(firstRow - m_begin), pairs.size()),
            out);
    }

private:
    std::int64_t m_begin;
    std::vector<NamePair> m_pairs; // of the shard's rows, into the used names
    std::optional<FormattedRows> m_formatter;
};

// What the first shard begins with: the header line, or the table.
QByteArray firstShardStart(const FormattedRows& formatter)
{
    return formatter.layout().headerLine(formatter.columns()) + formatter.statements().create();
}

} // namespace

void writeRows(const NameRun& run, RowFormat format, const RowOptions& options, int threads,
               const ByteSink& sink)
{
    // Only SQL has a use for it, and over a user's big list it is a scan of
    // every name.
    const bool backslashes = format == RowFormat::Sql && run.namesHold(u'\\');
    const auto stream = [&](const FormattedRows& formatter, const RowFormatter& rows) {
        const QByteArray start = firstShardStart(formatter);
        if (run.isFirstShard() && !start.isEmpty())
            sink(start);
        streamRows(run, rows, threads, sink);
    };
    if (DrawnRows::suits(run)) {
        const DrawnRows drawn(run, format, options, backslashes);
        stream(drawn.formatter(), drawn);
        return;
    }
    const FormattedRows formatter(run.firstNames(), run.lastNames(), run.count(), format, options,
                                  backslashes);
    stream(formatter, formatter);
}

QByteArray formatRows(const ResultRows& rows, RowFormat format, const RowOptions& options)
{
    const auto formatted = [&](const IndexedNames& indexed) {
        // A block at a time: a block has room for its longest row written
        // once per row, so a long name costs little.
        constexpr std::size_t Block = 1 << 14;
        const std::span<const NamePair> pairs(indexed.rows);
        const bool backslashes = format == RowFormat::Sql
                                 && (NameTable(indexed.firstNames).anyHolds(u'\\')
                                     || NameTable(indexed.lastNames).anyHolds(u'\\'));
        const FormattedRows formatter(indexed.firstNames, indexed.lastNames,
                                      std::int64_t(pairs.size()), format, options, backslashes);
        QByteArray out = firstShardStart(formatter);
        for (std::size_t start = 0; start < pairs.size(); start += Block)
            formatter.appendRows(std::int64_t(start),
                                 pairs.subspan(start, std::min(Block, pairs.size() - start)), out);
        return out;
    };
    if (const std::optional<IndexedNames> indexed = rows.indexedNames())
        return formatted(*indexed);

    const int count = rows.rowCount();
    if (options.columns != NameColumns) {
        // Other columns over tables of their own, a row's names at its index.
        QStringList firstNames;
        QStringList lastNames;
        std::vector<NamePair> pairs;
        for (int row = 0; row < count; ++row) {
            firstNames.append(rows.firstName(row));
            lastNames.append(rows.lastName(row));
            pairs.push_back({std::uint32_t(row), std::uint32_t(row)});
        }
        return formatted({firstNames, lastNames, pairs});
    }

    // Other rows name by name, in the same layout, straight into the end of
    // the buffer, which grows by doubling.
    const Layout layout = layoutOf(format, options.textOnlyFields);
    QStringEncoder encoder = encoderFor(layout);
    bool backslashes = false;
    for (int row = 0; format == RowFormat::Sql && row < count && !backslashes; ++row)
        backslashes = rows.firstName(row).contains(u'\\') || rows.lastName(row).contains(u'\\');
    const Statements statements(format, options, count, backslashes);
    const QByteArray before = layout.before(NameColumns, 0);
    const QByteArray between = layout.before(NameColumns, 1);
    const qsizetype fixed = before.size() + between.size() + layout.end.size() + statements.most();
    QByteArray out = layout.headerLine(NameColumns) + statements.create();
    out.reserve(out.size() + qsizetype(count) * 18);
    qsizetype used = out.size();
    for (int row = 0; row < count; ++row) {
        const QString first = layout.text(rows.firstName(row));
        const QString last = layout.text(rows.lastName(row));
        const qsizetype most = used + fixed + encoder.requiredSpace(first.size() + last.size());
        if (most > out.size())
            out.resize(std::max(out.size() * 2, most));
        char* to = statements.open(row, out.data() + used);
        to = encoder.appendToBuffer(copyBytes(to, before), first);
        to = encoder.appendToBuffer(copyBytes(to, between), last);
        to = statements.close(row, copyBytes(to, layout.end));
        used = to - out.constData();
    }
    out.truncate(used);
    return out;
}

QString workbookRefusal(std::int64_t count)
{
    if (count <= SheetRows)
        return {};
    return u"A worksheet holds at most %1 rows: ask for fewer names, or for csv."_s.arg(SheetRows);
}

void writeWorkbook(const NameRun& run, OutputChoice layout, const RowOptions& options,
                   const QString& path, const QString& namesDatabase)
{
    const QString refusal = workbookRefusal(run.count());
    if (!refusal.isEmpty())
        throw Failure(refusal);
    const RunRows rows(run);
    if (options.columns == NameColumns || layout != OutputChoice::SpreadsheetTwoCells) {
        saveWorkbook(rows, layout, path, namesDatabase);
        return;
    }
    // Other columns, one a cell from column A on, the id a number.
    WorkbookFile book(openResultsFile(path, namesDatabase));
    for (int row = 0; row < rows.rowCount(); ++row) {
        const NamePair& pair = rows.pairAt(row);
        for (std::size_t i = 0; i < options.columns.size(); ++i) {
            SpreadsheetCell cell = book.sheet().cells(row + 1, int(i) + 1);
            switch (options.columns[i]) {
            case Column::Id:
                cell = double(row + 1);
                break;
            case Column::FirstName:
                cell = run.firstNames().at(pair.first);
                break;
            case Column::LastName:
                cell = run.lastNames().at(pair.last);
                break;
            case Column::FullName:
                cell = run.firstNames().at(pair.first) + u' ' + run.lastNames().at(pair.last);
                break;
            case Column::Gender:
                cell = genderName(pair.first < options.genders.size() ? options.genders[pair.first]
                                                                      : Gender::Unknown);
                break;
            }
        }
    }
    book.save();
}
