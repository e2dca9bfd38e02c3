#include "base/nametable.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Whether every byte is printable ASCII or a line feed, and how many line
// feeds there are. Written without an early way out, so that the compiler
// makes it a loop over many bytes at a time: the built-in panes are some
// 700 kB, read on every start.
bool printableLines(const char* bytes, qsizetype size, std::int64_t& lineFeeds)
{
    unsigned char bad = 0;
    std::int64_t feeds = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const bool feed = c == '\n';
        feeds += feed ? 1 : 0;
        bad |=
            static_cast<unsigned char>(static_cast<unsigned char>(c - 0x20) > 0x7E - 0x20 && !feed);
    }
    lineFeeds = feeds;
    return bad == 0;
}

} // namespace

NameTable::NameTable(QStringList names)
    : m_list(std::move(names))
{
}

std::optional<NameTable> NameTable::fromAsciiLines(QByteArray text, std::int64_t count)
{
    std::int64_t feeds = 0;
    if (text.size() >= std::numeric_limits<std::uint32_t>::max()
        || !printableLines(text.constData(), text.size(), feeds) || feeds != count
        || (!text.isEmpty() && !text.endsWith('\n')))
        return std::nullopt;
    auto lines = std::make_shared<Lines>();
    lines->starts.reserve(std::size_t(count) + 1);
    lines->starts.push_back(0);
    const char* const begin = text.constData();
    const char* const end = begin + text.size();
    for (const char* at = begin; at != end;) {
        at = static_cast<const char*>(std::memchr(at, '\n', std::size_t(end - at))) + 1;
        lines->starts.push_back(std::uint32_t(at - begin));
    }
    lines->text = std::move(text);
    NameTable table;
    table.m_lines = std::move(lines);
    return table;
}

qsizetype NameTable::size() const
{
    return m_lines ? qsizetype(m_lines->starts.size()) - 1 : m_list.size();
}

QString NameTable::at(qsizetype index) const
{
    if (!m_lines)
        return m_list.at(index);
    const std::uint32_t start = m_lines->starts[std::size_t(index)];
    const std::uint32_t end = m_lines->starts[std::size_t(index) + 1] - 1; // before the feed
    const QString name = QString::fromLatin1(m_lines->text.constData() + start, end - start);
    return m_change ? m_change(name) : name;
}

QStringList NameTable::toList() const
{
    if (!m_lines)
        return m_list;
    QStringList names;
    names.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        names.append(at(i));
    return names;
}

NameTable NameTable::changed(Change change) const
{
    if (m_lines && !m_change) {
        NameTable table = *this;
        table.m_change = change;
        return table;
    }
    // Copied only once a name changes.
    const QStringList names = toList();
    QStringList changedNames = names;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = change(names.at(i));
        if (name.constData() != names.at(i).constData())
            changedNames[i] = std::move(name);
    }
    return NameTable(std::move(changedNames));
}

bool NameTable::anyHolds(QChar c) const
{
    if (m_lines && !m_change) // printable ASCII: nothing else can be there
        return c.unicode() < 0x80 && m_lines->text.contains(char(c.unicode()));
    for (qsizetype i = 0; i < size(); ++i) {
        if (at(i).contains(c))
            return true;
    }
    return false;
}
