/*
 * Adapts the data set behind a DataSource to a Qt table model: each grid column is tied by field
 * name to a field, or to a computed value function keyed by the upper-cased field name. Signals of
 * the source drive resets, row insertions and current-row repaints, while the model keeps its own
 * row count in m_rows and changes it only through resets, appends and fetches. Field positions are
 * cached in m_fieldIndex and footer sums in m_sums; column, data or row changes invalidate both,
 * and footerChanged asks the view to repaint the footer. Edits arrive through setData, which moves
 * the cursor to the row, enters edit state and sets the field text.
 */
#include "DataGridModel.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"
#include "services/DialogService.h"

namespace platform {

DataGridModel::DataGridModel(QObject* parent) : QAbstractTableModel(parent) {}

ClientDataSet* DataGridModel::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

void DataGridModel::setDataSource(DataSource* source) {
    // Old connections are dropped first so a previous source can no longer reach this model; the
    // destroyed hook clears the source so dataSet() never reads a dead one.
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        m_connections << connect(source, &DataSource::dataSetChanged, this, &DataGridModel::reset);
        m_connections << connect(source, &DataSource::rowsAppended, this, &DataGridModel::onRowsAppended);
        m_connections << connect(source, &DataSource::recordChanged, this, &DataGridModel::onRecordChanged);
        m_connections << connect(source, &DataSource::scrolled, this, [this] { emit cursorMoved(currentRow()); });
        // A state change repaints the current row, because rows in edit state read their values
        // from the field rather than the stored row.
        m_connections << connect(source, &DataSource::stateChanged, this, [this] { onRecordChanged(nullptr); });
        m_connections << connect(source, &QObject::destroyed, this, [this] { setDataSource(nullptr); });
    }
    // Resetting with a null source leaves zero rows.
    reset();
}

void DataGridModel::setColumns(const QVector<GridColumn>& columns) {
    beginResetModel();
    m_columns = columns;
    m_fieldIndex.clear();
    // Clearing the cache makes field() rebuild it on its next call, since its size then differs
    // from the column count.
    m_footerValid = false;
    endResetModel();
    emit footerChanged();
}

Field* DataGridModel::field(int column) const {
    ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive() || column < 0 || column >= m_columns.size()) return nullptr;
    if (m_fieldIndex.size() != m_columns.size()) {
        m_fieldIndex.resize(m_columns.size());
        for (int c = 0; c < m_columns.size(); ++c) {
            Field* f = ds->findField(m_columns[c].fieldName);
            // Names that match no field are stored as -1 and give null below.
            m_fieldIndex[c] = f ? f->index() : -1;
        }
    }
    const int i = m_fieldIndex[column];
    // The check against fieldCount keeps a stale cached position from reaching ds->field.
    return i >= 0 && i < ds->fieldCount() ? ds->field(i) : nullptr;
}

bool DataGridModel::isColumnEditable(int column) const {
    // A column is editable only when the model, the column, its field and the data set all allow
    // writing; computed columns have no field and so are never editable.
    if (m_readOnly || column < 0 || column >= m_columns.size() || m_columns[column].readOnly) return false;
    Field* f = field(column);
    ClientDataSet* ds = dataSet();
    return f && !f->isReadOnly() && ds && !ds->isReadOnly();
}

int DataGridModel::currentRow() const {
    ClientDataSet* ds = dataSet();
    // recNo is 1-based, so record 1 is row 0; -1 when no data set is open.
    return ds && ds->isActive() ? ds->recNo() - 1 : -1;
}

bool DataGridModel::isEditingRow(int row) const {
    ClientDataSet* ds = dataSet();
    return isEditing(ds) && row == ds->recNo() - 1;
}

void DataGridModel::setColumnValue(const QString& fieldName, ColumnValue value) {
    beginResetModel();
    if (value)
        m_computed.insert(fieldName.toUpper(), std::move(value));
    else
        m_computed.remove(fieldName.toUpper());
    m_footerValid = false;
    endResetModel();
    emit footerChanged();
}

bool DataGridModel::isComputed(int column) const {
    return !m_computed.isEmpty() && column >= 0 && column < m_columns.size() &&
           m_computed.contains(m_columns[column].fieldName.toUpper());
}

QVariant DataGridModel::rawValue(int row, int column) const {
    // A computed value takes precedence over a field of the same name.
    if (isComputed(column)) {
        ClientDataSet* ds = dataSet();
        if (!ds || !ds->isActive() || row < 0 || row >= ds->recordCount()) return {};
        return m_computed.value(m_columns[column].fieldName.toUpper())(row);
    }
    Field* f = field(column);
    if (!f) return {};
    // The row being edited shows the field's pending value, so unposted changes appear in the
    // grid.
    if (isEditingRow(row)) return f->value();
    return dataSet()->valueAt(row, f->index());
}

QString DataGridModel::displayText(int row, int column) const {
    if (isComputed(column)) {
        const QVariant v = rawValue(row, column);
        if (!v.isValid() || v.isNull()) return {};
        const QString& format = m_columns[column].displayFormat;
        // Only double, int and long long values are formatted as numbers; anything else is shown
        // as its string.
        const bool number =
            v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong;
        return number ? (format.isEmpty() ? floatText(v.toDouble()) : formatNumber(format, v.toDouble()))
                      : v.toString();
    }
    Field* f = field(column);
    if (!f) return {};
    const QVariant v = rawValue(row, column);
    const QString& format = m_columns[column].displayFormat;
    // The column's display format applies only to numeric fields without an onGetText handler;
    // other fields use their own display text.
    if (!format.isEmpty() && f->isNumeric() && !f->onGetText)
        return v.isValid() && !v.isNull() ? formatNumber(format, v.toDouble()) : QString();
    return f->textFor(v, true);
}

void DataGridModel::reset() {
    beginResetModel();
    m_fieldIndex.clear();
    ClientDataSet* ds = dataSet();
    // All packets are fetched only when sums cover the whole data set, no fetch is running, more
    // rows exist and some column has a sum footer; a failing fetch is ignored and the rows fetched
    // so far are counted.
    if (ds && ds->isActive() && m_footerFetchesAll && !m_fetching && ds->hasMoreRows()) {
        bool sums = false;
        for (const GridColumn& c : m_columns) sums = sums || c.footer == FooterKind::Sum;
        if (sums) {
            // m_fetching makes onRowsAppended ignore the appends that fetchAll causes, since the
            // reset below counts them.
            m_fetching = true;
            try {
                ds->fetchAll();
            } catch (const std::exception&) {}
            m_fetching = false;
        }
    }
    m_rows = ds && ds->isActive() ? ds->recordCount() : 0;
    m_footerValid = false;
    endResetModel();
    emit footerChanged();
    emit cursorMoved(currentRow());
}

void DataGridModel::onRowsAppended(int, int) {
    if (m_fetching) return;
    ClientDataSet* ds = dataSet();
    const int now = ds && ds->isActive() ? ds->recordCount() : 0;
    // With m_rows 50 and 75 records now, rows 50 to 74 are inserted; a smaller count cannot be
    // expressed as an insertion and resets the model instead.
    if (now > m_rows) {
        beginInsertRows({}, m_rows, now - 1);
        m_rows = now;
        endInsertRows();
    } else if (now != m_rows) {
        reset();
        return;
    }
    m_footerValid = false;
    emit footerChanged();
}

void DataGridModel::onRecordChanged(Field*) {
    const int row = currentRow();
    // The whole current row is repainted, since any of its fields may have changed.
    if (row >= 0 && row < m_rows && !m_columns.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    m_footerValid = false;
    emit footerChanged();
}

void DataGridModel::setFooterSums(const QHash<QString, double>& sums) {
    m_givenSums.clear();
    // Keys are upper-cased so that computeFooter matches them against column field names
    // regardless of case.
    for (auto it = sums.begin(); it != sums.end(); ++it) m_givenSums.insert(it.key().toUpper(), it.value());
    m_footerValid = false;
    emit footerChanged();
}

bool DataGridModel::hasFooter() const {
    for (const GridColumn& c : m_columns)
        if (c.footer != FooterKind::None) return true;
    return false;
}

void DataGridModel::computeFooter() const {
    if (m_footerValid) return;
    // Columns without a sum footer keep 0.
    m_sums.fill(0.0, m_columns.size());
    ClientDataSet* ds = dataSet();
    if (ds && ds->isActive()) {
        const int rows = ds->recordCount();
        for (int c = 0; c < m_columns.size(); ++c) {
            // Sum columns with neither a field nor a computed value stay at 0.
            if (m_columns[c].footer != FooterKind::Sum || (!field(c) && !isComputed(c))) continue;
            const auto given = m_givenSums.constFind(m_columns[c].fieldName.toUpper());
            if (given != m_givenSums.constEnd()) {
                // A given sum replaces adding the rows, so the footer can show a total for rows
                // not fetched.
                m_sums[c] = given.value();
                continue;
            }
            double sum = 0;
            // Adds every fetched record of the data set; values that are not numbers add 0.
            for (int r = 0; r < rows; ++r) sum += rawValue(r, c).toDouble();
            m_sums[c] = sum;
        }
    }
    m_footerValid = true;
}

double DataGridModel::footerSum(int column) const {
    computeFooter();
    return column >= 0 && column < m_sums.size() ? m_sums[column] : 0.0;
}

QString DataGridModel::footerText(int column) const {
    if (column < 0 || column >= m_columns.size()) return {};
    const GridColumn& c = m_columns[column];
    if (c.footer == FooterKind::Text) return c.footerText;
    if (c.footer != FooterKind::Sum) return {};
    const double sum = footerSum(column);
    QString format = c.displayFormat;
    // The column's format wins, then the field's, and with neither the sum is shown by floatText.
    if (format.isEmpty())
        if (Field* f = field(column)) format = f->displayFormat();
    return format.isEmpty() ? floatText(sum) : formatNumber(format, sum);
}

int DataGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int DataGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant DataGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size()) return {};
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = displayText(index.row(), index.column());
        // With hideDuplicates, a cell equal to the one above is blank: texts A, A, B display as A,
        // empty, B.
        if (m_columns[index.column()].hideDuplicates && index.row() > 0 &&
            displayText(index.row() - 1, index.column()) == text)
            return QString();
        return text;
    }
    case Qt::EditRole: {
        Field* f = field(index.column());
        // The edit text comes from textFor with display off, so the editor can show text other
        // than the displayed one.
        return f ? f->textFor(rawValue(index.row(), index.column()), false) : QVariant();
    }
    case Qt::TextAlignmentRole: {
        const GridColumn& c = m_columns[index.column()];
        Qt::Alignment h = c.alignment & Qt::AlignHorizontal_Mask;
        // Without a column alignment, the field's is used, computed columns align right, and
        // anything still unset aligns left.
        if (!h) {
            Field* f = field(index.column());
            h = f                            ? (f->alignment() & Qt::AlignHorizontal_Mask)
                : isComputed(index.column()) ? Qt::AlignRight
                                             : Qt::AlignLeft;
            if (!h) h = Qt::AlignLeft;
        }
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    // UserRole gives the unformatted value, current-field value included for the editing row.
    case Qt::UserRole: return rawValue(index.row(), index.column());
    default: return {};
    }
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !isColumnEditable(index.column())) return false;
    ClientDataSet* ds = dataSet();
    Field* f = field(index.column());
    try {
        // Before the cursor moves to another row, checkBrowseMode is called on the data set.
        if (ds->recNo() != index.row() + 1) {
            ds->checkBrowseMode();
            ds->setRecNo(index.row() + 1);
        }
        const QString text = value.toString();
        // Unchanged text in browse state succeeds without putting the data set into edit state.
        if (text == f->editText() && ds->state() == DataSetState::Browse) return true;
        if (ds->state() == DataSetState::Browse) ds->edit();
        f->setText(text);
        return true;
    } catch (const DataSetError& e) {
        DialogService::instance().error(e.message());
    } catch (const AbortOperation&) {}
    // Both a shown DataSetError and a silent AbortOperation count as a refusal and return false.
    ++m_refusals;
    return false;
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isColumnEditable(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) {
        // Vertical headers number rows from 1.
        if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
        return {};
    }
    const GridColumn& c = m_columns[section];
    if (role == Qt::DisplayRole) {
        QString t = c.title;
        if (t.isEmpty()) {
            Field* f = field(section);
            t = f ? f->displayLabel() : c.fieldName;
        }
        // A '|' in a title breaks it into lines: "Amount|Paid" shows on two lines.
        return t.replace(QLatin1Char('|'), QLatin1Char('\n'));
    }
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

bool DataGridModel::canFetchMore(const QModelIndex& parent) const {
    ClientDataSet* ds = dataSet();
    return !parent.isValid() && ds && ds->isActive() && ds->hasMoreRows();
}

void DataGridModel::fetchMore(const QModelIndex& parent) {
    // The m_fetching flag stops a nested fetch started while one is running.
    if (!canFetchMore(parent) || m_fetching) return;
    ClientDataSet* ds = dataSet();
    m_fetching = true;
    try {
        ds->fetchMore();
    } catch (const std::exception& e) {
        // The flag is cleared before the error dialog so later fetches are not blocked.
        m_fetching = false;
        DialogService::instance().error(QString::fromUtf8(e.what()));
        return;
    }
    m_fetching = false;
    const int now = ds->recordCount();
    // Only growth is reported; fetching never removes rows here.
    if (now > m_rows) {
        beginInsertRows({}, m_rows, now - 1);
        m_rows = now;
        endInsertRows();
        m_footerValid = false;
        emit footerChanged();
    }
}

}  // namespace platform
