/*
 * Asks for a receipt number in a single large box. SetBillNo presets the box, and BillNo returns
 * what the cashier left there with surrounding blanks removed. OK goes through accept.
 */
#include "TFrmReprint.h"
#include "TillEntry.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmReprint::TFrmReprint(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmReprint"));
    setWindowTitle(QStringLiteral("重打小票"));
    EditBillNo = new QLineEdit(this);
    EditBillNo->setObjectName(QStringLiteral("EditBillNo"));
    EditBillNo->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("小票单号："), EditBillNo);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    setTabOrder(EditBillNo, btnOk);
    connect(btnOk, &QPushButton::clicked, this, &TFrmReprint::accept);
}

void TFrmReprint::SetBillNo(const QString& billNo) {
    EditBillNo->setText(billNo);
    // With the preset number selected, typing or scanning replaces it, while Enter keeps it.
    EditBillNo->selectAll();
    EditBillNo->setFocus();
}

// Leading and trailing blanks are dropped, so a padded number still reads as the bare number.
QString TFrmReprint::BillNo() const { return EditBillNo->text().trimmed(); }
