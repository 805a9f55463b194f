#pragma once
// Table model over a data source: one row per record of the data set's view,
// one column per grid column. Rows are fetched in packets as the view asks.

#include "GridColumn.h"

#include "dataset/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QHash>
#include <QVector>
#include <functional>

namespace platform {

class DataSource;
class ClientDataSet;
class Field;

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataGridModel(QObject* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return m_source; }
    ClientDataSet* dataSet() const;

    QVector<GridColumn>& columns() { return m_columns; }
    const QVector<GridColumn>& columns() const { return m_columns; }
    void setColumns(const QVector<GridColumn>& columns);
    // Field of a column; null when the data set lacks it or is closed.
    Field* field(int column) const;
    // Whether a cell can be edited (grid, column, field and data set allow it).
    bool isColumnEditable(int column) const;
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }

    // Raw value and shown text of any row (the current row shows its edit buffer).
    QVariant rawValue(int row, int column) const;
    QString displayText(int row, int column) const;

    // The footer of a column as shown (sums over every row of the data set).
    QString footerText(int column) const;
    double footerSum(int column) const;
    bool hasFooter() const;
    // Sums are summed again when next asked for.
    void invalidateFooter() { m_footerValid = false; }
    // Sums fetch every packet first (true) or add only the rows fetched so far.
    void setFooterFetchesAll(bool on) { m_footerFetchesAll = on; }
    // Sums computed elsewhere (by the server over the whole result), by field
    // name; a sum column whose field is given shows it instead of adding rows.
    // An empty map goes back to adding rows.
    void setFooterSums(const QHash<QString, double>& sums);

    // A column whose values the window computes rather than reads from a
    // field (a running balance): `value` gives the value of a row of the view.
    // It belongs to the grid alone, so nothing of it ever reaches the data set
    // or the server; the column is read-only and shows numbers with its
    // display format. Keyed by the column's field name (no field of the data
    // set should carry it); an empty function removes it.
    using ColumnValue = std::function<QVariant(int row)>;
    void setColumnValue(const QString& fieldName, ColumnValue value);
    bool isComputed(int column) const;

    // How many edits the fields refused so far (setData returned false after
    // showing why).
    int refusals() const { return m_refusals; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

signals:
    // The data set's cursor moved to another row.
    void cursorMoved(int row);
    void footerChanged();

private:
    void reset();
    void onRowsAppended(int first, int last);
    void onRecordChanged(Field* field);
    void computeFooter() const;
    int currentRow() const;
    bool isEditingRow(int row) const;

    QPointer<DataSource> m_source;
    QVector<GridColumn> m_columns;
    mutable QVector<int> m_fieldIndex;  // column -> field index, -1 missing
    int m_rows = 0;
    bool m_readOnly = false;
    bool m_fetching = false;
    int m_refusals = 0;
    bool m_footerFetchesAll = true;
    QHash<QString, double> m_givenSums;
    QHash<QString, ColumnValue> m_computed;  // by upper-case field name
    mutable bool m_footerValid = false;
    mutable QVector<double> m_sums;
    QVector<QMetaObject::Connection> m_connections;
};

}  // namespace platform
