#pragma once

#include "base/nametable.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>

#include <optional>

// One list pane's names, in the order the database returned them, for a view
// that shows a single column under a header. Holds a million names without
// an item object per name.
class PaneModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit PaneModel(QObject* parent = nullptr);

    // The stored text of the names shown otherwise (written out), by row.
    using StoredNames = QHash<int, QString>;

    void setHeader(const QString& header);
    void setNames(NameTable names, StoredNames stored = {});
    void setNames(QStringList names, StoredNames stored = {})
    {
        setNames(NameTable(std::move(names)), std::move(stored));
    }
    // Takes one name out of the pane (not out of the database). An invalid
    // row is ignored.
    void removeName(int row);

    const NameTable& table() const { return m_names; }
    // The names as a list, made at the first call after a change: a run
    // reads the table instead, and only the names it draws.
    const QStringList& names() const;
    int count() const { return int(m_names.size()); }
    // The name of a row as the database stores it: what deletes it.
    QString storedName(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    NameTable m_names;
    mutable std::optional<QStringList> m_list;
    StoredNames m_stored;
    QString m_header;
};
