#pragma once
// The data grid: a view of a client data set through a data source, with
// column definitions, a footer row (sums and fixed texts), title-click sorting
// with up/down markers, alternating row colours, in-place editing with Enter
// moving to the next cell (appending a line at the end), edit buttons, an
// in-cell code lookup, ledger drawing of amounts, printing and export.

#include "ColumnFit.h"
#include "GridColumn.h"
#include "GridExport.h"
#include "LookupEdit.h"
#include "TableSource.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTableView>
#include <memory>

namespace platform {

class ClientDataSet;
class DataSource;
class DataGridModel;
class GridFooterBar;
class TableSource;

class DataGrid : public QTableView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    ClientDataSet* dataSet() const;
    DataGridModel* gridModel() const { return m_model; }

    // ----- columns
    int addColumn(const GridColumn& column);
    void setColumns(const QVector<GridColumn>& columns);
    // One column per field of the open data set (visible fields only).
    void setColumnsFromFields();
    int gridColumnCount() const;
    const GridColumn& column(int index) const;
    // Changes a column; the view follows (width, visibility, footer).
    void updateColumn(int index, const GridColumn& column);
    // The first column whose field name equals `fieldName` regardless of case;
    // -1 when the trimmed name is empty or no column matches.
    int findColumn(const QString& fieldName) const;
    int currentColumn() const;
    void setCurrentColumn(int column);
    // Indexes of the visible columns, in display order.
    QList<int> visibleColumns() const;

    // ----- footer
    // Sum footers under every column whose field name contains `part` (any
    // case) and under the listed extra fields; "合计" in the first column.
    void setSumFooters(const QString& part = QStringLiteral("JE"), const QStringList& extraFields = {});
    bool hasFooter() const;
    // Sums again and repaints the footer (it also follows every change by itself).
    void refreshFooter();
    QString footerText(int column) const;
    double footerSum(int column) const;
    void setFooterColor(const QColor& color);
    // Sums add every row of the data set (fetching every packet) or only the rows fetched.
    void setFooterFetchesAll(bool on);
    // Sums of the whole result given by field name (see DataGridModel::setFooterSums).
    void setFooterSums(const QHash<QString, double>& sums);

    // ----- look
    void setRowColors(const QColor& odd, const QColor& even);
    void setFixedColor(const QColor& color);
    // Ledger boxes for every column whose field name contains "je" (any case).
    void setLedgerForAmountColumns();
    // Draws text clipped to `rect`, vertically centred: alignment 0 left with a
    // 2-pixel margin, 1 right with a 2-pixel margin, 2 centred.
    static void drawCellText(QPainter& painter, int alignment, const QRect& rect, const QString& text);

    // ----- behaviour
    using QTableView::edit;  // opens the cell editor of an index
    void setReadOnly(bool on);
    bool isReadOnly() const;
    // Whole-row selection (and no editing) or cell selection.
    void setRowSelect(bool on);
    bool isRowSelect() const { return m_rowSelect; }
    // A click on a title sorts by that column (on by default).
    void setTitleSort(bool on) { m_titleSort = on; }
    // Title-click sort: ascending by the column when the data set has no index
    // field list, otherwise the descending index "i" + field; marks the title.
    void sortByColumn(int column);
    // The Enter behaviour: right over read-only columns; from the last column to
    // the first editable column of the next line, appending one at the end.
    void moveToNextCell();
    // The first visible column that can be edited (the first visible one when none can).
    int firstEditableColumn() const;
    void setEnterMovesToNextCell(bool on) { m_enterNext = on; }
    // An in-cell code lookup over a list data set for a column.
    void setColumnLookup(int column, ClientDataSet* list, const QString& keyField,
                         const QVector<LookupColumn>& listColumns);
    // With this on, the first key typed into a lookup column starts a new line
    // (appended at the end) unless the current line is itself a new one.
    void setAppendOnLookupTyping(bool on) { m_appendOnLookup = on; }
    // The open cell editor when it is a lookup (null otherwise).
    LookupEdit* activeLookup() const { return m_activeLookup; }
    // Writes the text of the open cell editor into its field, putting the data
    // set into edit state when needed; the editor stays open. The grid does
    // this by itself before its data set posts; windows do it before they
    // save, navigate or close. False when the field refused the text (the
    // refusal has been shown).
    bool commitEditor();

    // ----- output
    // Visible columns with titles over every row (fetching what is missing).
    std::unique_ptr<TableSource> tableSource() const;
    QString exportWithDialog(const QList<ExportFileType>& types, const QString& proposedName);
    // Print preview with the caption as page header and the heading's lines under it.
    bool printPreview(const QString& caption, const QStringList& heading = {});
    int printToPdf(const QString& caption, const QString& path);

signals:
    void editButtonClicked(int column);
    void titleClicked(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridDelegate;
    struct Lookup {
        QPointer<ClientDataSet> list;
        QString keyField;
        QVector<LookupColumn> columns;
    };
    void applyColumns();
    int ledgerWant(int column, int sampledRows) const;
    // Amount columns sized by the grid widen to the footer and to rows
    // read later (rows first..last) when those need more room.
    void growAmountColumns(int firstRow, int lastRow);
    bool isSizedAmount(int column) const;
    void onHeaderClicked(int section);
    void onCursorMoved(int row);
    void layoutFooter();
    void fitColumns();
    bool isEditable(int column) const;
    bool commitPendingRow();

    DataGridModel* m_model;
    GridFooterBar* m_footer;
    QHash<int, Lookup> m_lookups;
    QPointer<LookupEdit> m_activeLookup;
    bool m_rowSelect = false;
    bool m_titleSort = true;
    bool m_enterNext = true;
    bool m_syncing = false;
    bool m_moving = false;
    bool m_appendOnLookup = false;
    bool m_committing = false;
    bool m_userSized = false;
    bool m_applyingWidths = false;
    QVector<ColumnWant> m_wants;
    QMetaObject::Connection m_postLink;
};

}  // namespace platform
