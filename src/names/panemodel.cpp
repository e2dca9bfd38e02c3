/*
 * Backs one list pane's Qt list model with a name table, a lazily built string list made from that
 * table, and a row-to-stored-text map. setNames and removeName replace all three together inside
 * Qt's reset or remove notifications, so views never see them disagree. Display text comes from
 * the table; storedName falls back to it.
 */
#include "names/panemodel.h"

PaneModel::PaneModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void PaneModel::setHeader(const QString& header)
{
    m_header = header;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, 0);
}

void PaneModel::setNames(NameTable names, StoredNames stored)
{
    beginResetModel();
    m_names = std::move(names);
    // Dropping the cached list makes the next names() call rebuild it from the new table.
    m_list.reset();
    m_stored = std::move(stored);
    endResetModel();
}

QString PaneModel::storedName(int row) const
{
    return m_stored.value(row, m_names.at(row));
}

const QStringList& PaneModel::names() const
{
    if (!m_list)
        m_list = m_names.toList();
    return *m_list;
}

void PaneModel::removeName(int row)
{
    if (row < 0 || row >= count())
        return;
    QStringList names = this->names();
    names.removeAt(row);
    StoredNames stored;
    // Keys above the removed row drop by one so each stays with its name: keys {2, 5} without row
    // 3 become {2, 4}.
    for (auto it = m_stored.cbegin(); it != m_stored.cend(); ++it) {
        if (it.key() != row)
            stored.insert(it.key() > row ? it.key() - 1 : it.key(), it.value());
    }
    beginRemoveRows({}, row, row);
    // The edited list becomes both the table and the ready cache, sparing a rebuild.
    m_names = names;
    m_list = std::move(names);
    m_stored = std::move(stored);
    endRemoveRows();
}

int PaneModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant PaneModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole)
        return m_names.at(index.row());
    return {};
}

QVariant PaneModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_header;
    return {};
}
