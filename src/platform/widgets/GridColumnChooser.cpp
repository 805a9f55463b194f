/*
 * Lists the grid's columns in display order, each item carrying its logical column index under
 * Qt::UserRole and a check box for visibility. Up and Down reorder only the list. accept turns the
 * list into the same FIELD:flag text that layoutText produces and passes it to applyLayout. The
 * grid is therefore changed in one place, whether the layout comes from the dialog or from stored
 * text.
 */
#include "GridColumnChooser.h"

#include "DataGrid.h"
#include "DialogButtons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

namespace platform {

namespace {

// Logical column indexes in display order.
QList<int> displayOrder(const DataGrid* grid) {
    QList<int> out;
    const QHeaderView* header = grid->horizontalHeader();
    // Maps each visual position to its logical index: after column 2 is dragged to the front, the
    // list reads 2, 0, 1.
    for (int visual = 0; visual < header->count(); ++visual) out << header->logicalIndex(visual);
    return out;
}

QString columnTitle(const GridColumn& c) {
    // Title lines are joined with spaces, so each list entry fits on one line.
    QString t = c.title.isEmpty() ? c.fieldName : c.title;
    return t.replace(QLatin1Char('|'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

}  // namespace

GridColumnChooser::GridColumnChooser(DataGrid* grid, QWidget* parent) : QDialog(parent), m_grid(grid) {
    setObjectName(QStringLiteral("GridColumnChooser"));
    setWindowTitle(QStringLiteral("栏目布局"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstColumns"));
    for (int logical : displayOrder(grid)) {
        const GridColumn& c = grid->column(logical);
        auto* item = new QListWidgetItem(columnTitle(c), m_list);
        item->setData(Qt::UserRole, logical);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.visible ? Qt::Checked : Qt::Unchecked);
    }
    // Selects the first entry so Up and Down have something to move.
    m_list->setCurrentRow(0);
    row->addWidget(m_list, 1);
    auto* moves = new QVBoxLayout;
    m_up = new QPushButton(QStringLiteral("上移(&U)"), this);
    m_up->setObjectName(QStringLiteral("btnUp"));
    m_down = new QPushButton(QStringLiteral("下移(&D)"), this);
    m_down->setObjectName(QStringLiteral("btnDown"));
    moves->addWidget(m_up);
    moves->addWidget(m_down);
    moves->addStretch();
    row->addLayout(moves);
    layout->addLayout(row);
    const DialogButtons buttons = addDialogButtons(this, layout);
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &GridColumnChooser::accept);
    connect(m_up, &QPushButton::clicked, this, [this] { move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { move(1); });
}

void GridColumnChooser::move(int by) {
    const int from = m_list->currentRow();
    const int to = from + by;
    // With no selection (-1), or a move past either end, nothing happens: Up on row 0 gives to =
    // -1.
    if (from < 0 || to < 0 || to >= m_list->count()) return;
    QListWidgetItem* item = m_list->takeItem(from);
    // Take-then-insert keeps the item with its check state and logical index, and the selection
    // follows it.
    m_list->insertItem(to, item);
    m_list->setCurrentRow(to);
}

void GridColumnChooser::accept() {
    QStringList parts;
    for (int i = 0; i < m_list->count(); ++i) {
        const QListWidgetItem* item = m_list->item(i);
        const GridColumn& c = m_grid->column(item->data(Qt::UserRole).toInt());
        parts << c.fieldName + (item->checkState() == Qt::Checked ? QStringLiteral(":1") : QStringLiteral(":0"));
    }
    applyLayout(m_grid, parts.join(QLatin1Char(',')));
    QDialog::accept();
}

QString GridColumnChooser::layoutText(const DataGrid* grid) {
    QStringList parts;
    for (int logical : displayOrder(grid)) {
        const GridColumn& c = grid->column(logical);
        parts << c.fieldName + (c.visible ? QStringLiteral(":1") : QStringLiteral(":0"));
    }
    return parts.join(QLatin1Char(','));
}

void GridColumnChooser::applyLayout(DataGrid* grid, const QString& text) {
    QHeaderView* header = grid->horizontalHeader();
    int place = 0;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int colon = part.lastIndexOf(QLatin1Char(':'));
        // Splits at the last colon, so a field name that itself holds a colon still parses.
        const QString field = colon < 0 ? part : part.left(colon);
        const int logical = grid->findColumn(field);
        if (logical < 0) continue;
        GridColumn c = grid->column(logical);
        // No colon, or any flag other than 0, shows the column: QTY and QTY:1 both show, QTY:0
        // hides.
        c.visible = colon < 0 || part.mid(colon + 1) != QLatin1String("0");
        grid->updateColumn(logical, c);
        // Named columns fill visual positions 0, 1, 2 in text order. Each move shifts the rest to
        // the right, so columns the text does not name end up after them in their former order.
        header->moveSection(header->visualIndex(logical), place++);
    }
}

}  // namespace platform
