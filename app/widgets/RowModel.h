#pragma once
// The one recipe for a list that can grow (orders, products, months, days): a list model of row
// values painted by a delegate. A `Row` is a value with
//
//     Key key() const;                        // what makes it the same row across reloads
//     bool operator==(const Row &) const;     // whether it paints the same
//     QString text() const;                   // what it says, for accessibility
//
// `setRows` changes the model in place: the same keys in the same places signal only the rows that
// changed (one `dataChanged` per changed row, so a view repaints just those); any other change
// resets the rows, and a view keeps its scroll position. Delegates read their row through
// `RowRole` (`rowAt(index)`), never by casting the model, so a proxy model may sit between.
//
//     class MonthModel : public RowModel<MonthRow> {};        // or RowModel<MonthRow> itself
//     const MonthRow row = rowAt<MonthRow>(index);             // in the delegate

#include <QAbstractListModel>
#include <QList>
#include <QVariant>

template <class Row> class RowModel : public QAbstractListModel {
public:
    enum Roles { KeyRole = Qt::UserRole + 1, RowRole };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the rows; true when they were reset (rows added, removed or moved).
    bool setRows(const QList<Row> &rows) {
        bool same = rows.size() == _rows.size();
        for (qsizetype k = 0; same && k < rows.size(); ++k)
            same = rows[k].key() == _rows[k].key();
        if (!same) {
            beginResetModel();
            _rows = rows;
            endResetModel();
            return true;
        }
        const QList<Row> before = std::exchange(_rows, rows);
        for (qsizetype k = 0; k < _rows.size(); ++k)
            if (!(_rows[k] == before[k]))
                Q_EMIT dataChanged(index(int(k)), index(int(k)));
        return false;
    }

    const QList<Row> &rows() const { return _rows; }
    Row rowAt(int row) const { return _rows.value(row); }
    // The place of the row with `key`, or -1.
    template <class Key> int rowOf(const Key &key) const {
        for (qsizetype k = 0; k < _rows.size(); ++k)
            if (_rows[k].key() == key)
                return int(k);
        return -1;
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || index.row() >= _rows.size())
            return {};
        const Row &row = _rows[index.row()];
        switch (role) {
        case KeyRole:
            return QVariant::fromValue(row.key());
        case RowRole:
            return QVariant::fromValue(row);
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.text();
        default:
            return {};
        }
    }

private:
    QList<Row> _rows;
};

// The row of `index`, through whatever model or proxy it belongs to.
template <class Row> Row rowAt(const QModelIndex &index) {
    return index.data(RowModel<Row>::RowRole).template value<Row>();
}
