/*
 * Lets the cashier choose a held sale from a grid filled from cdsHeld. exec reruns the held-sales
 * query on every call and returns Rejected without showing anything when the query finds no rows.
 * accept copies the current row's ID and BillType into FChosenID and FChosenMark before closing,
 * so the caller reads them once exec returns Accepted.
 */
#include "TFrmQd.h"
#include "HeldSales.h"
#include "TillEntry.h"

#include "dataset/ClientDataSet.h"
#include "forms/GridColumns.h"
#include "widgets/DataGrid.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFrmQd::TFrmQd(QWidget* parent)
    : TFrmGridList(parent, QStringLiteral("cdsHeld"),
                   gridColumns({{"ID", "单号"}, {"RQ", "日期"}, {"YWY", "营业员"}, {"JE", "金额"}, {"aZT", "状态"}}),
                   QString()) {
    setObjectName(QStringLiteral("FrmQd"));
    setWindowTitle(QStringLiteral("取单"));
    cdsHeld = listData();
    // The filter on the grid catches Enter before the dialog's default-button handling can act on
    // it.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { accept(); });

    auto* hint = new QLabel(QStringLiteral("Enter键选择要解挂的单 Esc键取消"), this);
    hint->setObjectName(QStringLiteral("LabelHint"));
    const platform::DialogButtons buttons = till::AddButtons(this, listLayout());
    buttons.row->insertWidget(0, hint, 1);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    btnOk->setAutoDefault(false);  // Enter chooses the held sale in the grid
    resize(520, 360);
    connect(btnOk, &QPushButton::clicked, this, &TFrmQd::accept);
}

int TFrmQd::exec() {
    // The dataset is closed before the command text changes, so each open runs the held-sales SQL
    // afresh and shows sales held since the last call.
    cdsHeld->close();
    cdsHeld->setCommandText(HeldSalesSql());
    cdsHeld->open();
    if (cdsHeld->isEmpty()) return Rejected;
    DBGrid1->setFocus();
    return TFrmGridList::exec();
}

void TFrmQd::accept() {
    // A double click or OK with no open or no empty data is treated as a cancel, so FChosenID
    // keeps its previous value.
    if (!cdsHeld->isActive() || cdsHeld->isEmpty()) {
        reject();
        return;
    }
    FChosenID = cdsHeld->value(QStringLiteral("ID")).toLongLong();
    FChosenMark = cdsHeld->value(QStringLiteral("BillType")).toString();
    TFrmGridList::accept();
}

bool TFrmQd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            // Returning true keeps this Enter from reaching the grid or the dialog.
            return true;
        }
    }
    return TFrmGridList::eventFilter(watched, event);
}
