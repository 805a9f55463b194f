/*
 * Shows a data set's rows in a table view through a DataGridModel and keeps the view's current row
 * and the data set's record in step in both directions. The m_syncing flag marks moves the grid
 * makes itself, so that currentChanged and onCursorMoved do not answer each other. A delegate
 * draws ledger cells and opens code-lookup or ellipsis editors. applyColumns measures each column
 * into m_wants and fitColumns shares the viewport width among them. A footer bar is painted in a
 * strip reserved below the viewport. Enter stores the cell and moves to the next editable cell,
 * appending a row after the last one. GridTable gives export and printing a snapshot of the
 * visible columns.
 */
#include "DataGrid.h"

#include "ColumnFit.h"
#include "DataGridModel.h"
#include "EllipsisIcon.h"
#include "GridPrinter.h"
#include "LedgerCell.h"
#include "TableSource.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "services/DialogService.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <cmath>
#include <limits>

namespace platform {

// ---------------------------------------------------------------- footer bar

class GridFooterBar : public QWidget {
public:
    // The bar is a child of the grid but is placed and resized by the grid's layoutFooter and
    // updateGeometries. It fills itself in paintEvent, so Qt's own background fill is turned off.
    GridFooterBar(DataGrid* grid) : QWidget(grid), m_grid(grid) {
        setAutoFillBackground(false);
        color = QColor(231, 239, 239);
    }
    QColor color;

protected:
    // Walks the header in visual order and places each footer cell at its section's viewport
    // position, so the footer follows columns that are moved, hidden, resized or scrolled.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color);
        QHeaderView* header = m_grid->horizontalHeader();
        const DataGridModel* model = m_grid->gridModel();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (header->isSectionHidden(logical)) continue;
            const int x = header->sectionViewportPosition(logical);
            const int w = header->sectionSize(logical);
            // A cell wholly left of the viewport (x + w < 0) or right of it is skipped.
            if (x + w < 0 || x > width()) continue;
            const QRect cell(x, 0, w, height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            const QString text = model->footerText(logical);
            if (text.isEmpty()) continue;
            Qt::Alignment align = Qt::AlignLeft;
            const GridColumn& c = model->columns()[logical];
            if (c.footer == FooterKind::Sum) align = Qt::AlignRight;
            // A horizontal alignment set on the column wins over the right alignment that Sum
            // footers get by default.
            if (c.alignment & Qt::AlignHorizontal_Mask) align = c.alignment & Qt::AlignHorizontal_Mask;
            p.setPen(palette().color(QPalette::WindowText));
            // drawCellText takes 0 for left, 1 for right and 2 for centre. For example, a Sum
            // column set to AlignHCenter gives 2.
            DataGrid::drawCellText(p, align == Qt::AlignRight ? 1 : align == Qt::AlignHCenter ? 2 : 0, cell, text);
        }
    }

private:
    DataGrid* m_grid;
};

// ------------------------------------------------------------------ delegate

class GridDelegate : public QStyledItemDelegate {
public:
    // Holds the grid so it can read its columns and lookups and record the open lookup editor.
    explicit GridDelegate(DataGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Columns without the ledger flag paint as usual. Ledger columns let the style draw only the
    // background and selection, then draw the Qt::UserRole value as ledger boxes. A null or
    // invalid value is passed as having no value.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const GridColumn& c = m_grid->column(index.column());
        if (!c.ledger) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Without clearing the text, the style would draw the display text beneath the ledger
        // boxes.
        opt.text.clear();
        const QWidget* w = opt.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        const QVariant v = index.data(Qt::UserRole);
        const bool selected = opt.state & QStyle::State_Selected;
        painter->save();
        painter->setFont(opt.font);
        paintLedgerCell(*painter, QRectF(opt.rect), v.toDouble(), v.isValid() && !v.isNull(),
                        opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->restore();
    }

    // A column with a lookup gets a LookupEdit on its list, remembered in m_activeLookup until
    // closeEditor clears it. Other columns get the default editor, and a line editor on an
    // ellipsis column also gets a trailing button that emits editButtonClicked with the column.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const int column = index.column();
        auto it = m_grid->m_lookups.constFind(column);
        if (it != m_grid->m_lookups.constEnd()) {
            auto* edit = new LookupEdit(parent);
            edit->setList(it->list, it->keyField, it->columns);
            edit->setObjectName(QStringLiteral("gridLookup"));
            m_grid->m_activeLookup = edit;
            // Accepting a code stores it and moves on, as Enter does in any cell.
            auto* self = const_cast<GridDelegate*>(this);
            QObject::connect(edit, &LookupEdit::accepted, self, [self, edit] {
                emit self->commitData(edit);
                // Closing with SubmitModelCache is what makes DataGrid::closeEditor move on to the
                // next cell.
                emit self->closeEditor(edit, QAbstractItemDelegate::SubmitModelCache);
            });
            return edit;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (m_grid->column(column).ellipsisButton) {
            // Only QLineEdit editors can hold the action, so other editor types show no button.
            if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                QAction* button = line->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
                button->setText(QStringLiteral("…"));
                button->setToolTip(QStringLiteral("…"));
                button->setObjectName(QStringLiteral("ellipsisButton"));
                DataGrid* grid = m_grid;
                QObject::connect(button, &QAction::triggered, grid,
                                 [grid, column] { emit grid->editButtonClicked(column); });
            }
        }
        return editor;
    }

    // For a lookup, a matched row stores that row's key. With no match (matchedRow below 0), the
    // typed text is stored as it is. Other editors use the default path.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        if (auto* lookup = qobject_cast<LookupEdit*>(editor)) {
            // A typed beginning of a code stands for the first code it starts.
            const int row = lookup->matchedRow();
            model->setData(index, row >= 0 ? lookup->keyAt(row) : lookup->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DataGrid* m_grid;
};

// --------------------------------------------------------------- table source

namespace {

// A new row the grid moves onto; a refusal is shown, a cancel stays silent.
// `moving` is set while the data set appends, whatever it throws.
bool appendRow(ClientDataSet& ds, bool& moving) {
    // The rollback puts `moving` back on every way out, including an exception that is not caught
    // here and goes on to the caller.
    QScopedValueRollback<bool> flag(moving, true);
    try {
        ds.append();
        return true;
    } catch (const DataSetError& e) {
        DialogService::instance().error(e.message());
    } catch (const AbortOperation&) {}
    return false;
}

// The data set is fully fetched and the visible logical columns are taken once, in visual order,
// at construction. Later column moves do not change a table that already exists.
class GridTable : public TableSource {
public:
    GridTable(const DataGrid* grid) : m_grid(grid), m_model(grid->gridModel()), m_cols(grid->visibleColumns()) {
        // fetchAll comes before recordCount so that rows not yet fetched are counted and exported.
        if (ClientDataSet* ds = m_model->dataSet(); ds && ds->isActive() && ds->hasMoreRows()) ds->fetchAll();
        const ClientDataSet* ds = m_model->dataSet();
        // A missing or closed data set gives zero rows.
        m_rows = ds && ds->isActive() ? ds->recordCount() : 0;
    }
    int columnCount() const override { return int(m_cols.size()); }
    int rowCount() const override { return m_rows; }
    QString title(int c) const override {
        return m_model->headerData(m_cols[c], Qt::Horizontal, Qt::DisplayRole).toString();
    }
    QString text(int r, int c) const override { return m_model->displayText(r, m_cols[c]); }
    // Gives typed values for export. A computed column keeps a double and otherwise gives its
    // text. A numeric field gives a long long or a double, a Date field a QDate, and other date
    // types a QDateTime. A null gives an empty QVariant. A field with onGetText gives its shown
    // text, because its raw value differs from what the grid shows.
    QVariant value(int r, int c) const override {
        if (m_model->isComputed(m_cols[c])) {
            const QVariant v = m_model->rawValue(r, m_cols[c]);
            return v.typeId() == QMetaType::Double ? v : QVariant(text(r, c));
        }
        Field* f = m_model->field(m_cols[c]);
        if (f && f->isNumeric() && !f->onGetText) {
            const QVariant v = m_model->rawValue(r, m_cols[c]);
            if (!v.isValid() || v.isNull()) return {};
            return isInteger(f->dataType()) ? QVariant(v.toLongLong()) : QVariant(v.toDouble());
        }
        if (f && isDate(f->dataType()) && !f->onGetText) {
            const QVariant v = m_model->rawValue(r, m_cols[c]);
            if (!v.isValid() || v.isNull()) return {};
            if (f->dataType() == FieldType::Date) return v.toDate();
            return v.toDateTime();
        }
        return text(r, c);
    }
    Qt::Alignment alignment(int c) const override {
        // The alignment is read from row 0's index, and its vertical bits are dropped.
        return m_model->data(m_model->index(0, m_cols[c]), Qt::TextAlignmentRole).value<Qt::Alignment>() &
               Qt::AlignHorizontal_Mask;
    }
    int width(int c) const override { return m_grid->columnWidth(m_cols[c]); }
    QString footer(int c) const override { return m_model->footerText(m_cols[c]); }
    QVariant footerValue(int c) const override {
        // A Sum footer gives its number so exports can keep it numeric. Other footers give their
        // text.
        if (m_model->columns()[m_cols[c]].footer == FooterKind::Sum) return m_model->footerSum(m_cols[c]);
        return footer(c);
    }
    bool hasFooter() const override { return m_model->hasFooter(); }

private:
    const DataGrid* m_grid;
    const DataGridModel* m_model;
    QList<int> m_cols;
    int m_rows = 0;
};

}  // namespace

// ------------------------------------------------------------------- the grid

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), m_model(new DataGridModel(this)), m_footer(new GridFooterBar(this)) {
    // The constructor wires header, scroll bar and model signals so the footer repaints whenever
    // column geometry, scrolling or sums change.
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setAlternatingRowColors(true);
    setRowColors(Qt::white, QColor(239, 251, 255));
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
    // The footer stays hidden until applyColumns finds a column with a footer.
    m_footer->hide();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onHeaderClicked);
    connect(horizontalHeader(), &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    // A column the user widened or narrowed keeps its width until the rows are read again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // m_applyingWidths is true while fitColumns sets widths itself, so only other resizes
        // count as the user's. applyColumns clears m_userSized when the model resets.
        if (!m_applyingWidths) m_userSized = true;
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DataGridModel::footerChanged, m_footer, qOverload<>(&QWidget::update));
    connect(m_model, &DataGridModel::cursorMoved, this, &DataGrid::onCursorMoved);
    // A model reset (rows read again) measures the columns afresh.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumns);
    // With lastRow -1, growAmountColumns clamps to qMin(-1, 5000) = -1, its row loop never runs
    // and only footer texts are measured.
    connect(m_model, &DataGridModel::footerChanged, this, [this] { growAmountColumns(0, -1); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { growAmountColumns(first, last); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataSource* source) {
    // The previous source's post no longer commits this grid's editor once the source changes.
    disconnect(m_postLink);
    m_model->setDataSource(source);
    // a post takes what is typed in the open cell along, as the data controls do
    if (source) m_postLink = connect(source, &DataSource::updateRecordRequested, this, [this] { commitEditor(); });
}
DataSource* DataGrid::dataSource() const { return m_model->dataSource(); }
ClientDataSet* DataGrid::dataSet() const { return m_model->dataSet(); }

// The whole column list is set again, so widths are measured again. The new column's index is
// returned.
int DataGrid::addColumn(const GridColumn& column) {
    QVector<GridColumn> cols = m_model->columns();
    cols.append(column);
    setColumns(cols);
    return int(cols.size()) - 1;
}

void DataGrid::setColumns(const QVector<GridColumn>& columns) {
    m_model->setColumns(columns);
    applyColumns();
}

// Only visible fields become columns. A missing or closed data set leaves the grid with no
// columns.
void DataGrid::setColumnsFromFields() {
    QVector<GridColumn> cols;
    if (ClientDataSet* ds = dataSet(); ds && ds->isActive()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            Field* f = ds->field(i);
            if (!f->isVisible()) continue;
            GridColumn c;
            c.fieldName = f->fieldName();
            cols.append(c);
        }
    }
    setColumns(cols);
}

int DataGrid::gridColumnCount() const { return int(m_model->columns().size()); }

const GridColumn& DataGrid::column(int index) const { return m_model->columns()[index]; }

// An index out of range is ignored. The column is replaced in place and the footer is invalidated,
// since its footer kind or text may have changed.
void DataGrid::updateColumn(int index, const GridColumn& column) {
    if (index < 0 || index >= gridColumnCount()) return;
    m_model->columns()[index] = column;
    m_model->invalidateFooter();
    applyColumns();
    emit m_model->headerDataChanged(Qt::Horizontal, index, index);
    viewport()->update();
}

// Fills m_wants with one wanted width, floor and shrink flag per column. A width set on the column
// is taken as it is. For example, with a digit 8 px wide, a text field with displayWidth 30 gives
// declared = 8*30+10 = 250; title 60 and content 300 then give max(60, min(250, max(300, 90))) =
// 250.
void DataGrid::applyColumns() {
    const QFontMetrics fm(font());
    const auto& cols = m_model->columns();
    const int digit = fm.horizontalAdvance(QLatin1Char('0'));
    // Columns without a width of their own take what their title and the
    // first rows need, up to what their field declares; amounts (numbers and
    // ledger cells) are never cut, text columns may give way to them.
    const int sampled = qMin(m_model->rowCount(), 100);
    // growAmountColumns relies on m_wants having exactly one entry per column.
    m_wants.fill(ColumnWant(), cols.size());
    for (int c = 0; c < cols.size(); ++c) {
        // Hidden columns and columns with their own width skip measuring and keep the default
        // ColumnWant floor and shrink flag.
        setColumnHidden(c, !cols[c].visible);
        ColumnWant& want = m_wants[c];
        want.want = cols[c].width;
        if (!cols[c].visible || want.want > 0) continue;
        Field* f = m_model->field(c);
        const bool amount = cols[c].ledger || (f && f->isNumeric());
        // The field's display width is clamped to 4..40 characters, and a column without a field
        // counts as 10.
        const int declared = digit * (f ? qBound(4, f->displayWidth(), 40) : 10) + 10;
        int title = 0;
        const QString caption = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A title split over several lines needs only the width of its widest line.
        for (const QString& line : caption.split(QLatin1Char('\n')))
            title = qMax(title, fm.horizontalAdvance(line) + 16);
        int content = 0;
        for (int r = 0; r < sampled; ++r)
            content = qMax(content, fm.horizontalAdvance(m_model->displayText(r, c)) + 12);
        // an amount's footer is the largest figure of its column as a rule
        if (amount && cols[c].footer != FooterKind::None)
            content = qMax(content, fm.horizontalAdvance(m_model->footerText(c)) + 12);
        // (text columns keep room for about ten characters: lines still to be typed)
        if (cols[c].ledger)
            want.want = qMax(title, ledgerWant(c, sampled));
        else if (amount)
            want.want = qMax(title, qMax(content, digit * 4 + 10));
        else
            want.want = qMax(title, qMin(declared, qMax(content, digit * 10 + 10)));
        // No column is squeezed below its title or about six digits. Only text columns may shrink.
        want.floor = qMax(title, digit * 6 + 10);
        want.shrinks = !amount;
    }
    // Any width the user set is dropped: the new measurement decides.
    m_userSized = false;
    fitColumns();
    int marked = -1;
    // If several columns carry a marker, the last one gets the header's indicator.
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].sortMarker != 0) marked = c;
    horizontalHeader()->setSortIndicatorShown(marked >= 0);
    // The header draws its "up" arrow for Qt::DescendingOrder: ascending shows up, descending down.
    if (marked >= 0)
        horizontalHeader()->setSortIndicator(marked,
                                             cols[marked].sortMarker > 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    // Footer visibility and the reserved bottom margin follow whether any column now has a footer.
    m_footer->setVisible(hasFooter());
    layoutFooter();
}

// Ledger boxes for the widest amount of the first rows, and never fewer than
// the ledger's own eleven places (hundreds of millions down to cents).
int DataGrid::ledgerWant(int column, int sampledRows) const {
    // Each sampled value needs its digit count plus one box. For example, a value with 12 digits
    // needs 13 boxes, more than the 11 minimum. The width is the box count times the box width,
    // rounded up, plus 2.
    constexpr int kLedgerPlaces = 11;
    int places = kLedgerPlaces;
    for (int r = 0; r < sampledRows; ++r) {
        const QVariant v = m_model->index(r, column).data(Qt::UserRole);
        if (v.isValid() && !v.isNull()) places = qMax(places, int(ledgerDigits(v.toDouble()).size()) + 1);
    }
    return int(std::ceil(ledgerBoxWidth(font()) * places)) + 2;
}

// Only visible, auto-sized, non-ledger numeric columns are grown by growAmountColumns.
bool DataGrid::isSizedAmount(int column) const {
    const GridColumn& c = m_model->columns()[column];
    if (!c.visible || c.width > 0 || c.ledger) return false;
    const Field* f = m_model->field(column);
    return f && f->isNumeric();
}

// Wanted widths only ever grow here. The grid refits only when something grew and the user has not
// resized a column. For example, 10000 inserted rows starting at 0 measure rows 0 to 5000.
void DataGrid::growAmountColumns(int firstRow, int lastRow) {
    const auto& cols = m_model->columns();
    // A column list changed since the last applyColumns has no matching wants yet, so nothing is
    // measured.
    if (m_wants.size() != cols.size()) return;
    const QFontMetrics fm(font());
    // rows beyond these are measured when the screen reaches them: a packet
    // of a few thousand is measured whole, a read of everything only in part
    lastRow = qMin(lastRow, firstRow + 5000);
    bool grown = false;
    for (int c = 0; c < cols.size(); ++c) {
        if (!isSizedAmount(c)) continue;
        int need = 0;
        if (cols[c].footer != FooterKind::None) need = fm.horizontalAdvance(m_model->footerText(c)) + 12;
        // Rows are measured only up to rowCount, whatever lastRow asks for.
        for (int r = qMax(0, firstRow); r <= lastRow && r < m_model->rowCount(); ++r)
            need = qMax(need, fm.horizontalAdvance(m_model->displayText(r, c)) + 12);
        if (need > m_wants[c].want) {
            m_wants[c].want = need;
            grown = true;
        }
    }
    if (grown && !m_userSized) fitColumns();
}

int DataGrid::findColumn(const QString& fieldName) const {
    // A blank name matches nothing. Otherwise the first column whose field name matches, ignoring
    // case, wins.
    if (fieldName.trimmed().isEmpty()) return -1;
    const auto& cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int DataGrid::currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void DataGrid::setCurrentColumn(int column) {
    // Without a current cell the row comes from the data set's 1-based recNo. For example, recNo 0
    // gives row -1 and nothing moves.
    int row = currentIndex().isValid() ? currentIndex().row()
                                       : (dataSet() && dataSet()->isActive() ? dataSet()->recNo() - 1 : 0);
    if (row < 0 || column < 0 || column >= gridColumnCount()) return;
    setCurrentIndex(m_model->index(row, column));
}

QList<int> DataGrid::visibleColumns() const {
    QList<int> out;
    for (int visual = 0; visual < horizontalHeader()->count(); ++visual) {
        const int logical = horizontalHeader()->logicalIndex(visual);
        // A column the model marks invisible is left out even though its header section exists.
        if (logical >= 0 && m_model->columns()[logical].visible) out.append(logical);
    }
    return out;
}

// ------------------------------------------------------------------ footer

void DataGrid::setSumFooters(const QString& part, const QStringList& extraFields) {
    // A column gets a Sum footer when its field name contains `part`, ignoring case, or equals one
    // of `extraFields`, ignoring case.
    auto& cols = m_model->columns();
    bool any = false;
    for (GridColumn& c : cols) {
        const bool extra = std::any_of(extraFields.begin(), extraFields.end(), [&c](const QString& f) {
            return f.compare(c.fieldName, Qt::CaseInsensitive) == 0;
        });
        if (c.fieldName.contains(part, Qt::CaseInsensitive) || extra) {
            c.footer = FooterKind::Sum;
            any = true;
        }
    }
    if (any && !cols.isEmpty()) {
        const QList<int> vis = visibleColumns();
        // The first visible column in visual order, or column 0 when none is visible, gets a fixed
        // caption as a Text footer. This replaces any Sum it just got.
        GridColumn& first = cols[vis.isEmpty() ? 0 : vis.first()];
        first.footer = FooterKind::Text;
        first.footerText = QStringLiteral("合计");
    }
    m_model->invalidateFooter();
    m_model->setColumns(cols);
    applyColumns();
}

bool DataGrid::hasFooter() const { return m_model->hasFooter(); }

void DataGrid::refreshFooter() {
    // Sums are worked out again on the next paint.
    m_model->invalidateFooter();
    m_footer->update();
}
QString DataGrid::footerText(int column) const { return m_model->footerText(column); }
double DataGrid::footerSum(int column) const { return m_model->footerSum(column); }

void DataGrid::setFooterColor(const QColor& color) {
    m_footer->color = color;
    m_footer->update();
}

void DataGrid::setFooterFetchesAll(bool on) { m_model->setFooterFetchesAll(on); }
void DataGrid::setFooterSums(const QHash<QString, double>& sums) { m_model->setFooterSums(sums); }

void DataGrid::layoutFooter() {
    // The bottom viewport margin is one row high while there is a footer, and 0 otherwise, which
    // gives the strip back to the rows.
    const int h = hasFooter() ? verticalHeader()->defaultSectionSize() : 0;
    setViewportMargins(verticalHeader()->isVisible() ? verticalHeader()->width() : 0,
                       horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0, 0, h);
    if (h > 0) {
        const QRect vp = viewport()->geometry();
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), h);
        // Raised so the bar stays above the scroll area's other children in that strip.
        m_footer->raise();
    }
}

void DataGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutFooter();
    // A resize refits the columns unless the user has sized them since the last measurement.
    if (!m_userSized) fitColumns();
}

// fitColumnWidths gets 2 px less than the viewport width. A hidden or unsized viewport gets an
// unbounded width instead, so each column takes what it wants.
void DataGrid::fitColumns() {
    // Until the grid has its size the widths are those wanted; a narrower
    // view then takes width from the widest text columns first.
    int available = viewport()->width() - 2;
    if (!isVisible() || available <= 0) available = std::numeric_limits<int>::max() / 2;
    const QVector<int> widths = fitColumnWidths(m_wants, available);
    // Marks these resizes as the grid's own, so the sectionResized handler leaves m_userSized
    // alone.
    QScopedValueRollback<bool> applying(m_applyingWidths, true);
    for (int c = 0; c < widths.size() && c < gridColumnCount(); ++c)
        if (m_model->columns()[c].visible && widths[c] > 0) setColumnWidth(c, widths[c]);
}

// QTableView re-lays out when scroll bars appear or the headers change, so the footer is placed
// again each time.
void DataGrid::updateGeometries() {
    QTableView::updateGeometries();
    if (hasFooter()) {
        const QRect vp = viewport()->geometry();
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), verticalHeader()->defaultSectionSize());
    }
}

// --------------------------------------------------------------------- look

void DataGrid::setRowColors(const QColor& odd, const QColor& even) {
    // Base colours the odd rows and AlternateBase the even rows, since alternating row colours are
    // on.
    QPalette p = palette();
    p.setColor(QPalette::Base, odd);
    p.setColor(QPalette::AlternateBase, even);
    setPalette(p);
}

void DataGrid::setFixedColor(const QColor& color) {
    // Only the header's palette changes, so cells keep the row colours.
    QPalette p = horizontalHeader()->palette();
    p.setColor(QPalette::Button, color);
    p.setColor(QPalette::Window, color);
    horizontalHeader()->setPalette(p);
}

void DataGrid::setLedgerForAmountColumns() {
    // Sets the ledger flag on columns whose field name contains that text, ignoring case. Widths
    // are not measured again until the next applyColumns.
    auto& cols = m_model->columns();
    for (GridColumn& c : cols)
        if (c.fieldName.contains(QLatin1String("je"), Qt::CaseInsensitive)) c.ledger = true;
    viewport()->update();
}

// Code 0 draws left-aligned with a 2 px left inset, 1 right-aligned with a 2 px right inset, and
// any other value centred. The clip keeps long text inside the cell.
void DataGrid::drawCellText(QPainter& painter, int alignment, const QRect& rect, const QString& text) {
    painter.save();
    painter.setClipRect(rect);
    QRect r = rect;
    int flags = Qt::AlignVCenter | Qt::TextSingleLine;
    if (alignment == 0) {
        r.adjust(2, 0, 0, 0);
        flags |= Qt::AlignLeft;
    } else if (alignment == 1) {
        r.adjust(0, 0, -2, 0);
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignHCenter;
    }
    painter.drawText(r, flags, text);
    painter.restore();
}

// ---------------------------------------------------------------- behaviour

void DataGrid::setReadOnly(bool on) {
    m_model->setReadOnly(on);
    // An editor open at the current cell is closed, so nothing more can be typed once the grid is
    // read-only.
    if (on && state() == QAbstractItemView::EditingState) closePersistentEditor(currentIndex());
    viewport()->update();
}

bool DataGrid::isReadOnly() const { return m_model->isReadOnly(); }

void DataGrid::setRowSelect(bool on) {
    // Turning row selection on also makes the grid read-only. Turning it off again does not make
    // the grid editable.
    m_rowSelect = on;
    // a grid of whole rows has no cell to Tab to: Tab goes on to the next control
    setTabKeyNavigation(!on);
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    setEditTriggers(on ? QAbstractItemView::NoEditTriggers
                       : QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                             QAbstractItemView::EditKeyPressed);
    if (on) setReadOnly(true);
}

void DataGrid::onHeaderClicked(int section) {
    // titleClicked is always emitted. Without title sorting, applyColumns only measures the
    // columns again and leaves the markers as they are.
    emit titleClicked(section);
    if (m_titleSort)
        sortByColumn(section);
    else
        applyColumns();  // keep the markers as they are
}

// A calculated field or an unknown field is not sorted. Pending edits are posted first. A data set
// with no index field names sorts by the field itself, with marker 1. Otherwise an index named "i"
// plus the field name is added once and selected, with marker -1. For example, field Price uses
// index iPrice.
void DataGrid::sortByColumn(int column) {
    ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive() || column < 0 || column >= gridColumnCount()) return;
    const QString fieldName = m_model->columns()[column].fieldName;
    Field* f = ds->findField(fieldName);
    if (!f || f->isCalculated()) return;
    int marker = 0;
    try {
        ds->checkBrowseMode();
        if (ds->indexFieldNames().isEmpty()) {
            ds->setIndexFieldNames(f->fieldName());
            marker = 1;
        } else {
            const QString name = QStringLiteral("i") + f->fieldName();
            if (!ds->hasIndex(name)) ds->addIndex({name, f->fieldName(), f->fieldName(), false});
            ds->setIndexName(name);
            marker = -1;
        }
    } catch (const DataSetError& e) {
        DialogService::instance().error(e.message());
        return;
    } catch (const AbortOperation&) {
        return;
    }
    auto& cols = m_model->columns();
    for (GridColumn& c : cols) c.sortMarker = 0;
    cols[column].sortMarker = marker;
    applyColumns();
}

bool DataGrid::isEditable(int column) const {
    return column >= 0 && column < gridColumnCount() && m_model->columns()[column].visible &&
           m_model->isColumnEditable(column);
}

int DataGrid::firstEditableColumn() const {
    const QList<int> vis = visibleColumns();
    for (int c : vis)
        if (isEditable(c)) return c;
    return vis.isEmpty() ? 0 : vis.first();
}

// Returns true when there is nothing to commit. A refusal is detected by the model's refusal
// counter rising during commitData.
bool DataGrid::commitEditor() {
    if (m_committing || state() != QAbstractItemView::EditingState) return true;
    const QModelIndex cur = currentIndex();
    QWidget* editor = cur.isValid() ? indexWidget(cur) : nullptr;
    ClientDataSet* ds = dataSet();
    // only the row the data set stands on: writing another would move it
    if (!editor || !ds || !ds->isActive() || ds->recNo() != cur.row() + 1) return true;
    // A call arriving during commitData, such as from a post it triggers, returns true at once
    // instead of committing again.
    QScopedValueRollback<bool> guard(m_committing, true);
    const int refusedBefore = m_model->refusals();
    commitData(editor);
    return m_model->refusals() == refusedBefore;
}

// Posts or finishes a pending edit through checkBrowseMode. Returns true when the data set is
// active and left in browse state, and false otherwise. Errors are shown and aborts are silent.
bool DataGrid::commitPendingRow() {
    ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive()) return false;
    try {
        ds->checkBrowseMode();
        return true;
    } catch (const DataSetError& e) {
        DialogService::instance().error(e.message());
    } catch (const AbortOperation&) {}
    return false;
}

// Moves to the next editable visible column on the same row, in visual order, then to the first
// editable column of the next row, fetching more rows if needed. On the last row it appends a new
// row. For example, with visible columns [2, 0, 3], current column 0 and column 3 editable, it
// moves to column 3.
void DataGrid::moveToNextCell() {
    ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive() || isReadOnly()) return;
    QModelIndex cur = currentIndex();
    const int row = cur.isValid() ? cur.row() : qMax(0, ds->recNo() - 1);
    const QList<int> vis = visibleColumns();
    const int pos = cur.isValid() ? int(vis.indexOf(cur.column())) : -1;
    for (int i = pos + 1; i < vis.size(); ++i) {
        if (isEditable(vis[i])) {
            setCurrentIndex(m_model->index(row, vis[i]));
            return;
        }
    }
    const int first = firstEditableColumn();
    if (row + 1 < m_model->rowCount()) {
        setCurrentIndex(m_model->index(row + 1, first));
        return;
    }
    if (m_model->canFetchMore({})) {
        m_model->fetchMore({});
        if (row + 1 < m_model->rowCount()) {
            setCurrentIndex(m_model->index(row + 1, first));
            return;
        }
    }
    // Last line: a new one is appended.
    if (!commitPendingRow() || !appendRow(*ds, m_moving)) return;
    // The new row's position comes from the data set's recNo. m_syncing keeps currentChanged from
    // trying to move the data set, which is already there.
    const int newRow = ds->recNo() - 1;
    m_syncing = true;
    setCurrentIndex(m_model->index(newRow, first));
    m_syncing = false;
}

void DataGrid::setColumnLookup(int column, ClientDataSet* list, const QString& keyField,
                               const QVector<LookupColumn>& listColumns) {
    // Keyed by logical column. A second call replaces the first lookup, and a negative column is
    // ignored.
    if (column < 0) return;
    m_lookups.insert(column, Lookup{list, keyField, listColumns});
}

// Enter in a cell editor the grid made (not a code lookup, which accepts on
// its own): the value is stored and the grid moves on, at once and once. Left
// to the delegate, the editor's commit would come queued after the key had
// already reached the grid.
bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    // Keypad Enter counts as Enter, because KeypadModifier is masked off. Returning true consumes
    // the key, so it never reaches keyPressEvent. While a row is being appended, Enter is left to
    // the normal path.
    if (event->type() == QEvent::KeyPress && m_enterNext && !m_moving) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        auto* editor = qobject_cast<QWidget*>(watched);
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && editor &&
            !qobject_cast<LookupEdit*>(editor) && currentIndex().isValid() && indexWidget(currentIndex()) == editor) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // A row-select or read-only grid opens no editor.
    if (m_rowSelect || isReadOnly()) return false;
    ClientDataSet* ds = dataSet();
    // With m_appendOnLookup, typing into a lookup column on a row that is not being inserted first
    // posts and appends a new row. The editor then opens there, with the same key event.
    if (m_appendOnLookup && trigger == AnyKeyPressed && index.isValid() && m_lookups.contains(index.column()) &&
        isEditable(index.column()) && ds && ds->state() != DataSetState::Insert) {
        // If posting or appending fails, no editor opens.
        if (!commitPendingRow() || !appendRow(*ds, m_moving)) return false;
        const QModelIndex fresh = m_model->index(ds->recNo() - 1, index.column());
        m_syncing = true;
        setCurrentIndex(fresh);
        m_syncing = false;
        return QTableView::edit(fresh, trigger, event);
    }
    const bool opened = QTableView::edit(index, trigger, event);
    // the grid hears the editor's keys before the delegate does
    if (opened && state() == QAbstractItemView::EditingState)
        if (QWidget* editor = indexWidget(index)) editor->installEventFilter(this);
    return opened;
}

// Enter moves on, Escape cancels a data set being edited, and any other Enter is ignored so it
// goes on to the parent widget. Other keys get the table's own handling.
void DataGrid::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && m_enterNext && !m_rowSelect && !isReadOnly() &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // Enter typed in an open cell editor comes here after the editor let
        // it pass; the delegate commits and closes that editor next, and the
        // close moves on: moving here too would skip a cell.
        if (state() != QAbstractItemView::EditingState) moveToNextCell();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (ClientDataSet* ds = dataSet(); isEditing(ds)) {
            try {
                ds->cancel();
            } catch (const std::exception&) {}
            event->accept();
            return;
        }
    }
    if (enter) {
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (editor == m_activeLookup) m_activeLookup = nullptr;
    // a close asked for twice (a lookup's own accept, then the delegate's
    // queued one) moves on once: only while the editor is still the view's
    const bool open = editor && currentIndex().isValid() && indexWidget(currentIndex()) == editor;
    QTableView::closeEditor(editor, hint);
    // Only a submitting close of the view's own open editor moves on, and never while a row is
    // being appended.
    if (open && hint == QAbstractItemDelegate::SubmitModelCache && m_enterNext && !m_moving) moveToNextCell();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Moves inside the same row, the grid's own moves and an invalid index leave the data set's
    // record alone.
    if (m_syncing || !current.isValid() || (previous.isValid() && current.row() == previous.row())) return;
    ClientDataSet* ds = dataSet();
    if (!ds || !ds->isActive() || ds->recNo() == current.row() + 1) return;
    bool ok = false;
    try {
        // The record being edited is posted before the data set moves, and a refused post keeps it
        // where it is.
        ds->checkBrowseMode();
        ds->setRecNo(current.row() + 1);
        ok = true;
    } catch (const DataSetError& e) {
        DialogService::instance().error(e.message());
    } catch (const AbortOperation&) {}
    if (!ok) {
        // The row could not be left: stay on it.
        m_syncing = true;
        setCurrentIndex(m_model->index(ds->recNo() - 1, current.column()));
        m_syncing = false;
    }
}

void DataGrid::onCursorMoved(int row) {
    // Follows the data set's cursor to `row` unless the grid caused the move, the row is out of
    // range or the view is already on it.
    if (m_syncing || row < 0 || row >= m_model->rowCount()) return;
    const QModelIndex cur = currentIndex();
    if (cur.isValid() && cur.row() == row) return;
    int col = cur.isValid() ? cur.column() : -1;
    // A new line starts where its typing starts: in its first cell that can be edited.
    if (ClientDataSet* ds = dataSet(); ds && ds->state() == DataSetState::Insert && !m_rowSelect && !isReadOnly()) {
        col = firstEditableColumn();
    } else if (col < 0) {
        const QList<int> vis = visibleColumns();
        col = vis.isEmpty() ? 0 : vis.first();
    }
    m_syncing = true;
    setCurrentIndex(m_model->index(row, col));
    m_syncing = false;
}

// ------------------------------------------------------------------- output

std::unique_ptr<TableSource> DataGrid::tableSource() const { return std::make_unique<GridTable>(this); }

QString DataGrid::exportWithDialog(const QList<ExportFileType>& types, const QString& proposedName) {
    // Pending edits are posted first so they are exported. A refusal is shown but the export still
    // goes on.
    commitPendingRow();
    const auto table = tableSource();
    return platform::exportWithDialog(*table, types, proposedName);
}

bool DataGrid::printPreview(const QString& caption, const QStringList& heading) {
    commitPendingRow();
    // Shared so that the print callback keeps the table alive for as long as the preview holds the
    // callback.
    auto table = std::shared_ptr<TableSource>(tableSource());
    return DialogService::instance().printPreview(caption, [table, caption, heading](QPrinter& printer) {
        GridPrinter p(*table);
        p.pageHeader = caption;
        p.heading = heading;
        p.print(printer);
    });
}

// Returns GridPrinter::printToPdf's result as it is.
int DataGrid::printToPdf(const QString& caption, const QString& path) {
    commitPendingRow();
    const auto table = tableSource();
    GridPrinter p(*table);
    p.pageHeader = caption;
    return p.printToPdf(path);
}

}  // namespace platform
