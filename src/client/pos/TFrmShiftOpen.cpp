/*
 * Asks for the cash float that opens a shift on the named till, starting at 0. Float returns the
 * typed number, or 0 when the text cannot be read. accept refuses unreadable or negative amounts,
 * so after Accepted Float gives the checked value.
 */
#include "TFrmShiftOpen.h"
#include "TillEntry.h"

#include "services/DialogService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmShiftOpen::TFrmShiftOpen(const QString& tillName, QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmShiftOpen"));
    setWindowTitle(QStringLiteral("开班"));
    EditFloat = new QLineEdit(QStringLiteral("0"), this);
    EditFloat->setObjectName(QStringLiteral("EditFloat"));
    EditFloat->setAlignment(Qt::AlignRight);
    EditFloat->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("收银机："), new QLabel(tillName, this));
    form->addRow(QStringLiteral("备用金："), EditFloat);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    setTabOrder(EditFloat, btnOk);
    connect(btnOk, &QPushButton::clicked, this, &TFrmShiftOpen::accept);
    // With the preset 0 selected, typing replaces it.
    EditFloat->selectAll();
    EditFloat->setFocus();
}

double TFrmShiftOpen::Float() const {
    double v = 0;
    return till::ReadNumber(EditFloat->text(), v) ? v : 0;
}

void TFrmShiftOpen::accept() {
    double v = 0;
    // A float of 0 is accepted. Only unreadable or negative amounts keep the dialog open.
    if (!till::ReadNumber(EditFloat->text(), v) || v < 0) {
        platform::DialogService::inform(QStringLiteral("请输入正确的备用金！"), windowTitle(),
                                        platform::MsgIcon::Warning);
        EditFloat->selectAll();
        EditFloat->setFocus();
        return;
    }
    TFrmRoot::accept();
}
