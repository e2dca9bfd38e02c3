#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// Names by position, without a string held for each. Either a list of
// strings as it stands, or the lines of one text of printable ASCII, as the
// build prepares the built-in panes: some 94,000 names, of which a short
// run reads a handful, so a line becomes a string only when it is read.
// Copies share the names; reading is safe from several threads at once.
class NameTable {
public:
    NameTable() = default;
    // Any list of names is a table, as it stands.
    NameTable(QStringList names); // NOLINT(google-explicit-constructor)

    // The lines of text, each ended by a line feed, when there are count
    // of them and every other byte is printable ASCII; else none.
    static std::optional<NameTable> fromAsciiLines(QByteArray text, std::int64_t count);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    QString at(qsizetype index) const;
    // Every name, in order.
    QStringList toList() const;

    // The same names, each passed through change: a list's at once, the
    // lines' each time one is read (at once too when they were changed
    // already). A name the change gives back unchanged keeps its text.
    using Change = QString (*)(const QString& name);
    NameTable changed(Change change) const;

    // Whether any name holds c.
    bool anyHolds(QChar c) const;

private:
    struct Lines {
        QByteArray text;
        qsizetype count = 0;
        // One more than the lines: the end.
        const std::vector<std::uint32_t>& lineStarts() const;

    private:
        mutable std::once_flag split;
        mutable std::vector<std::uint32_t> starts;
    };

    QStringList m_list;
    std::shared_ptr<const Lines> m_lines;
    Change m_change = nullptr;
};
