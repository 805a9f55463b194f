/*
 * Edits the column part of a print layout with two lists of entry texts: the available entries and
 * the printed ones, whose order is the print order. Buttons, double-clicks, Ctrl+arrow shortcuts
 * and dragging move entries between and within the lists. load fills both lists and the width list
 * from a layout, and store writes them back as they stand. The width panel is a frame laid over
 * the whole tab that shows the printed columns over up to kPanelRows rows of the source's data;
 * confirming it copies the header widths into m_widths, which store then hands to the layout.
 */
#include "ColumnsTab.h"

#include "dataset/ClientDataSet.h"
#include "services/DialogService.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace printing {

namespace {

constexpr int kPanelRows = 100;  // rows of data shown under the titles while widths are set

QListWidget* makeList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    // Dropping moves rather than copies, both within a list and across to the other list.
    list->setDragDropMode(QAbstractItemView::DragDrop);
    list->setDefaultDropAction(Qt::MoveAction);
    return list;
}

// Moves the current entry of `from` to the end of `to`.
bool moveEntry(QListWidget* from, QListWidget* to) {
    // After the take the selection stays on the same row, or on the new last row: with three
    // entries and row 2 taken, row 1 becomes current.
    const int row = from->currentRow();
    // No current row (-1) means there is nothing to move, and the callers beep.
    if (row < 0) return false;
    QListWidgetItem* item = from->takeItem(row);
    to->addItem(item);
    to->setCurrentItem(item);
    if (from->count() > 0) from->setCurrentRow(qMin(row, from->count() - 1));
    return true;
}

}  // namespace

ColumnsTab::ColumnsTab(const PrintSource& source, QWidget* parent) : QWidget(parent), m_source(source) {
    setObjectName(u"tsColumns"_s);
    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(u"可选栏目:"_s, this), 0, 0);
    g->addWidget(new QLabel(u"打印栏目及打印顺序:"_s, this), 0, 2);
    m_available = makeList(u"SrcList"_s, this);
    m_printed = makeList(u"DstList"_s, this);
    g->addWidget(m_available, 1, 0);
    g->addWidget(m_printed, 1, 2);
    auto* buttons = new QVBoxLayout;
    auto button = [&](const QString& name, const QString& text, void (ColumnsTab::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    buttons->addStretch();
    button(u"btnToPrinted"_s, u"→"_s, &ColumnsTab::moveToPrinted);
    button(u"btnToAvailable"_s, u"←"_s, &ColumnsTab::moveToAvailable);
    button(u"btnUp"_s, u"↑"_s, &ColumnsTab::moveUp);
    button(u"btnDown"_s, u"↓"_s, &ColumnsTab::moveDown);
    buttons->addStretch();
    g->addLayout(buttons, 1, 1);
    auto* width = new QPushButton(u"设置栏目宽度"_s, this);
    width->setObjectName(u"btnSetWidth"_s);
    connect(width, &QPushButton::clicked, this, &ColumnsTab::openWidthPanel);
    g->addWidget(width, 2, 2, Qt::AlignRight);
    connect(m_available, &QListWidget::itemDoubleClicked, this, &ColumnsTab::moveToPrinted);
    connect(m_printed, &QListWidget::itemDoubleClicked, this, &ColumnsTab::moveToAvailable);

    const struct {
        QKeyCombination keys;
        void (ColumnsTab::*slot)();
    } shortcuts[] = {{Qt::CTRL | Qt::Key_Right, &ColumnsTab::moveToPrinted},
                     {Qt::CTRL | Qt::Key_Left, &ColumnsTab::moveToAvailable},
                     {Qt::CTRL | Qt::Key_Up, &ColumnsTab::moveUp},
                     {Qt::CTRL | Qt::Key_Down, &ColumnsTab::moveDown}};
    for (const auto& s : shortcuts) {
        // WidgetWithChildrenShortcut keeps the Ctrl+arrow keys active only while focus is inside
        // this tab.
        auto* sc = new QShortcut(QKeySequence(s.keys), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, s.slot);
    }

    m_panel = new QFrame(this);
    m_panel->setObjectName(u"pnlColWidth"_s);
    m_panel->setFrameShape(QFrame::Box);
    auto* p = new QVBoxLayout(m_panel);
    p->addWidget(new QLabel(u"栏目宽度设置: "_s, m_panel));
    m_widthGrid = new QTableWidget(m_panel);
    m_widthGrid->setObjectName(u"dbgColWidth"_s);
    m_widthGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->addWidget(m_widthGrid, 1);
    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(u"提示: 用鼠标拖动栏目标题间的坚线，即可调整宽度。"_s, m_panel));
    foot->addStretch();
    auto* ok = new QPushButton(u"确认"_s, m_panel);
    ok->setObjectName(u"btnWidthOk"_s);
    connect(ok, &QPushButton::clicked, this, &ColumnsTab::confirmWidthPanel);
    foot->addWidget(ok);
    p->addLayout(foot);
    // Spanning all three rows and columns, the panel covers the lists and buttons when it is
    // shown; it starts hidden.
    g->addWidget(m_panel, 0, 0, 3, 3);
    m_panel->hide();
}

void ColumnsTab::load(const PrintLayout& layout) {
    m_available->clear();
    m_printed->clear();
    m_available->addItems(layout.availableColumns);
    m_printed->addItems(layout.printedColumns);
    // Selecting the first entry lets the buttons and shortcuts act at once, without a click.
    if (m_available->count() > 0) m_available->setCurrentRow(0);
    if (m_printed->count() > 0) m_printed->setCurrentRow(0);
    m_widths = layout.widths;
    // A panel still open for the previous layout is closed, because its columns belong to that
    // layout.
    m_panel->hide();
}

void ColumnsTab::store(PrintLayout& layout) const {
    layout.availableColumns.clear();
    layout.printedColumns.clear();
    for (int i = 0; i < m_available->count(); ++i) layout.availableColumns << m_available->item(i)->text();
    for (int i = 0; i < m_printed->count(); ++i) layout.printedColumns << m_printed->item(i)->text();
    layout.widths = m_widths;
}

void ColumnsTab::moveToPrinted() {
    if (!moveEntry(m_available, m_printed)) platform::DialogService::instance().beep();
}

void ColumnsTab::moveToAvailable() {
    if (!moveEntry(m_printed, m_available)) platform::DialogService::instance().beep();
}

void ColumnsTab::moveUp() {
    const int row = m_printed->currentRow();
    // Covers both no selection (-1) and the first row, which has nowhere to go.
    if (row <= 0) {
        platform::DialogService::instance().beep();
        return;
    }
    m_printed->insertItem(row - 1, m_printed->takeItem(row));
    m_printed->setCurrentRow(row - 1);
}

void ColumnsTab::moveDown() {
    const int row = m_printed->currentRow();
    // row >= count - 1 covers the last row and, when count is 0, the empty list.
    if (row < 0 || row >= m_printed->count() - 1) {
        platform::DialogService::instance().beep();
        return;
    }
    m_printed->insertItem(row + 1, m_printed->takeItem(row));
    m_printed->setCurrentRow(row + 1);
}

void ColumnsTab::openWidthPanel() {
    QStringList fields;
    QStringList titles;
    for (int i = 0; i < m_printed->count(); ++i) {
        // entryFieldName and entryTitle split each printed entry's text into the field looked up
        // in the data set and the title shown in the header.
        fields << entryFieldName(m_printed->item(i)->text());
        titles << entryTitle(m_printed->item(i)->text());
    }
    m_widthGrid->clear();
    m_widthGrid->setColumnCount(int(fields.size()));
    m_widthGrid->setHorizontalHeaderLabels(titles);
    platform::ClientDataSet* ds = m_source.dataSet;
    // At most kPanelRows rows, and none without an active data set: 250 records show 100 rows, 30
    // records show 30.
    const int rows = ds && ds->isActive() ? qMin(kPanelRows, ds->recordCount()) : 0;
    m_widthGrid->setRowCount(rows);
    for (int c = 0; c < fields.size(); ++c) {
        // A column with no stored width above zero gets 80; when several stored widths match the
        // field, the last one wins.
        int width = 80;
        for (const ColumnWidth& w : m_widths)
            if (w.fieldName.compare(fields[c], Qt::CaseInsensitive) == 0 && w.width > 0) width = w.width;
        m_widthGrid->setColumnWidth(c, width);
        // Field names match without regard to case; a field the data set lacks leaves its column
        // empty.
        const int index = ds ? int(ds->fieldNames().indexOf(fields[c], Qt::CaseInsensitive)) : -1;
        for (int r = 0; index >= 0 && r < rows; ++r)
            m_widthGrid->setItem(r, c, new QTableWidgetItem(ds->displayTextAt(r, index)));
    }
    // The field list is kept on the grid so that confirmation reads the columns the panel was
    // opened with.
    m_widthGrid->setProperty("fields", fields);
    m_panel->show();
    m_panel->raise();
    m_widthGrid->setFocus();
}

bool ColumnsTab::widthPanelOpen() const { return !m_panel->isHidden(); }

void ColumnsTab::confirmWidthPanel() {
    // Column c of the grid is fields[c], so the widths are read by the same index.
    const QStringList fields = m_widthGrid->property("fields").toStringList();
    for (int c = 0; c < fields.size(); ++c) {
        const int width = m_widthGrid->columnWidth(c);
        bool found = false;
        // Every stored width of the field is updated, so duplicates stay in step; a field with
        // none is appended with its header title and the dragged width.
        for (ColumnWidth& w : m_widths)
            if (w.fieldName.compare(fields[c], Qt::CaseInsensitive) == 0) {
                w.width = width;
                found = true;
            }
        if (!found) m_widths.append({fields[c], m_widthGrid->horizontalHeaderItem(c)->text(), width});
    }
    m_panel->hide();
}

}  // namespace printing
