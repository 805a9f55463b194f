/*
 * Returns goods from an earlier sale. FindSale reads the sale into FSale, and showLines rebuilds
 * one table row per line while resetting m_quantities, which runs parallel to FSale.lines, to
 * zero. Edits to a quantity cell arrive through cellChanged at quantityTyped, which passes them to
 * setQuantity; that checks the value against what is left and writes back either the new quantity
 * or the previous one. m_filling marks the code's own writes to cells, so cellChanged does not
 * treat them as typing. Refund totals the amounts from m_quantities, and accept needs a sale and
 * at least one positive quantity.
 */
#include "TFrmReturn.h"
#include "TillEntry.h"

#include "data/TData.h"
#include "dataset/NumberFormat.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

// The order must match the header labels and the texts built in showLines. kColumns is the column
// count and must stay last.
enum Column { kSeq, kCode, kName, kPrice, kDiscount, kSold, kReturned, kLeft, kQuantity, kColumns };

QString number(double v) { return platform::floatText(v); }

}  // namespace

TFrmReturn::TFrmReturn(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmReturn"));
    setWindowTitle(QStringLiteral("退货"));
    EditBillNo = new QLineEdit(this);
    EditBillNo->setObjectName(QStringLiteral("EditBillNo"));
    EditBillNo->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    GridLines = new QTableWidget(0, kColumns, this);
    GridLines->setObjectName(QStringLiteral("GridLines"));
    GridLines->setHorizontalHeaderLabels({QStringLiteral("行"), QStringLiteral("货品编号"), QStringLiteral("货品名称"),
                                          QStringLiteral("单价"), QStringLiteral("折扣"), QStringLiteral("售出"),
                                          QStringLiteral("已退"), QStringLiteral("可退"), QStringLiteral("退货数量")});
    GridLines->verticalHeader()->hide();
    // every column in sight: the current cell is the quantity at the right
    GridLines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    GridLines->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    GridLines->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridLines->setSelectionMode(QAbstractItemView::SingleSelection);
    // a number typed on a line is its quantity; Tab leaves the grid
    GridLines->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::DoubleClicked);
    GridLines->setTabKeyNavigation(false);
    ComboRefund = new QComboBox(this);
    ComboRefund->setObjectName(QStringLiteral("ComboRefund"));
    ComboRefund->addItem(QStringLiteral("现金"));
    ComboRefund->addItem(QStringLiteral("按原付款方式"));
    LabelTotal = new QLabel(this);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setStyleSheet(QStringLiteral("color: red; font-size: 16pt; font-weight: bold;"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("原销售单号："), EditBillNo);
    auto* refund = new QFormLayout;
    refund->addRow(QStringLiteral("退款方式："), ComboRefund);
    auto* hint = new QLabel(QStringLiteral("扫描或输入小票单号后按Enter；在货品行上输入退货数量，空格键退该行全部，"
                                           "Enter键到退款方式和确定，Esc键取消"),
                            this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    hint->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(GridLines, 1);
    layout->addLayout(refund);
    layout->addWidget(LabelTotal);
    layout->addWidget(hint);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    setTabOrder(EditBillNo, GridLines);
    setTabOrder(GridLines, ComboRefund);
    setTabOrder(ComboRefund, btnOk);
    connect(btnOk, &QPushButton::clicked, this, &TFrmReturn::accept);
    // cellChanged also fires when the code writes a cell, which is why the handler checks
    // m_filling.
    connect(GridLines, &QTableWidget::cellChanged, this, &TFrmReturn::quantityTyped);
    // before the dialog's own Enter handling, which would move on
    EditBillNo->installEventFilter(this);
    GridLines->installEventFilter(this);
    // At this point FSale has no lines, so the grid is empty and the total shows 0.00.
    showLines();
    EditBillNo->setFocus();
    resize(760, 460);
}

bool TFrmReturn::FindSale() {
    QString why;
    // A sale is refused in two ways: the read throws, so guardedCall returns false, or
    // ReadReturnableSale returns a reason in why. Both paths clear FSale and the grid, and a
    // message is shown only when there is a reason.
    const bool read =
        platform::guardedCall([this, &why] { why = ReadReturnableSale(*Data->cn, EditBillNo->text(), FSale); });
    if (!read || !why.isEmpty()) {
        FSale = ReturnableSale();
        showLines();
        if (!why.isEmpty()) DialogService::inform(why, windowTitle(), platform::MsgIcon::Warning);
        EditBillNo->setFocus();
        EditBillNo->selectAll();
        return false;
    }
    // The box shows the number stored with the sale, replacing whatever was typed or scanned.
    EditBillNo->setText(FSale.billNo);
    showLines();
    GridLines->setFocus();
    // The cursor goes to the quantity cell of the first line with something left. If every line is
    // fully returned, no cell is made current.
    for (int row = 0; row < FSale.lines.size(); ++row)
        if (FSale.lines[row].Left() > 0) {
            GridLines->setCurrentCell(row, kQuantity);
            break;
        }
    return true;
}

void TFrmReturn::showLines() {
    m_filling = true;
    // Any quantities typed for the previous sale are dropped, so m_quantities always has one entry
    // per row.
    m_quantities = QVector<double>(FSale.lines.size(), 0);
    GridLines->setRowCount(FSale.lines.size());
    for (int row = 0; row < FSale.lines.size(); ++row) {
        const ReturnableLine& l = FSale.lines[row];
        const QStringList texts{QString::number(l.seq), l.code.toString(),  l.name.toString(),
                                number(l.price),        number(l.discount), number(l.sold),
                                number(l.returned),     number(l.Left()),   QStringLiteral("0")};
        for (int column = 0; column < kColumns; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            // Only the quantity cell of a line with something left can be edited. Fully returned
            // lines stay read-only.
            if (column == kQuantity && l.Left() > 0) flags |= Qt::ItemIsEditable;
            item->setFlags(flags);
            if (column >= kPrice) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridLines->setItem(row, column, item);
        }
    }
    m_filling = false;
    LabelTotal->setText(QStringLiteral("退款金额：￥%1").arg(QString::number(Refund(), 'f', 2)));
}

bool TFrmReturn::setQuantity(int row, double quantity) {
    if (row < 0 || row >= FSale.lines.size()) return false;
    const ReturnableLine& l = FSale.lines[row];
    QString why;
    if (quantity < 0)
        why = QStringLiteral("请输入正确的数量！");
    else if (quantity > l.Left() + 1e-9)
        why = QStringLiteral("第%1行%2最多可退%3！").arg(l.seq).arg(l.code.toString(), number(l.Left()));
    // On a refusal the cell goes back to the line's previous quantity. For example, with 2 left, 1
    // already chosen and 5 typed, the cell shows 1 again and the message says at most 2. The
    // message is queued so that it appears after the editor closes.
    if (!why.isEmpty()) {
        // after the cell's editor has closed
        QMetaObject::invokeMethod(
            this, [this, why] { DialogService::inform(why, windowTitle(), platform::MsgIcon::Warning); },
            Qt::QueuedConnection);
        quantity = m_quantities[row];
    }
    m_quantities[row] = quantity;
    m_filling = true;
    GridLines->item(row, kQuantity)->setText(number(quantity));
    m_filling = false;
    LabelTotal->setText(QStringLiteral("退款金额：￥%1").arg(QString::number(Refund(), 'f', 2)));
    return why.isEmpty();
}

void TFrmReturn::quantityTyped(int row, int column) {
    if (m_filling || column != kQuantity) return;
    double quantity = 0;
    // Text that cannot be read becomes -1, so setQuantity refuses it as an incorrect quantity and
    // restores the old value.
    if (!till::ReadNumber(GridLines->item(row, column)->text(), quantity)) quantity = -1;
    setQuantity(row, quantity);
}

double TFrmReturn::Refund() const {
    double total = 0;
    // The index is valid for FSale.lines because showLines sizes m_quantities to the number of
    // lines.
    for (int i = 0; i < m_quantities.size(); ++i) total += ReturnAmount(FSale.lines[i], m_quantities[i]);
    return total;
}

// Index 0 is 现金. An index of -1, with nothing chosen, also counts as cash.
bool TFrmReturn::RefundInCash() const { return ComboRefund->currentIndex() <= 0; }

void TFrmReturn::accept() {
    // An id of 0 is taken to mean that no sale has been loaded.
    if (FSale.id == 0) {
        DialogService::inform(QStringLiteral("请输入原销售单号！"), windowTitle(), platform::MsgIcon::Warning);
        EditBillNo->setFocus();
        return;
    }
    bool any = false;
    // One positive quantity is enough. Lines left at 0 are kept.
    for (double q : m_quantities) any = any || q > 0;
    if (!any) {
        DialogService::inform(QStringLiteral("请选择要退货的货品和数量！"), windowTitle(), platform::MsgIcon::Warning);
        GridLines->setFocus();
        return;
    }
    TFrmRoot::accept();
}

bool TFrmReturn::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == EditBillNo || watched == GridLines)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == EditBillNo && enter) {
            FindSale();
            return true;
        }
        // the Enter that closes a quantity's editor comes on to the grid: it
        // stays on the line
        const bool onGrid = watched == GridLines && QApplication::focusWidget() == GridLines;
        // Enter that is not typed on the grid itself is swallowed, so the dialog does not accept
        // or move on.
        if (watched == GridLines && enter) {
            if (onGrid) ComboRefund->setFocus();
            return true;
        }
        // Space toggles the line. For example, with 3 left and 0 chosen it sets 3, and a second
        // Space sets 0. On a fully returned line it sets 0.
        if (onGrid && key == Qt::Key_Space) {
            const int row = GridLines->currentRow();
            if (row >= 0 && row < FSale.lines.size())
                setQuantity(row, m_quantities[row] > 0 ? 0 : FSale.lines[row].Left());
            return true;
        }
    }
    return TFrmRoot::eventFilter(watched, event);
}
