/*
 * Builds the supervisor's dialog: a line naming the action from `what`, a code box, a masked
 * password box and the OK and Cancel pair that till::AddButtons adds under them. OK runs accept,
 * which keeps the dialog open while the code is blank; the password is not read here, so whoever
 * opens the dialog reads EditUser and EditPassword once exec returns Accepted.
 */
#include "TFrmSupervisor.h"
#include "TillEntry.h"

#include "services/DialogService.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmSupervisor::TFrmSupervisor(const QString& what, QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmSupervisor"));
    setWindowTitle(QStringLiteral("主管授权"));
    LabelWhat = new QLabel(QStringLiteral("授权：") + what, this);
    LabelWhat->setObjectName(QStringLiteral("LabelWhat"));
    EditUser = new QLineEdit(this);
    EditUser->setObjectName(QStringLiteral("EditUser"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("主管编号："), EditUser);
    form->addRow(QStringLiteral("密    码："), EditPassword);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelWhat);
    layout->addLayout(form);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    // Only OK is connected here, so every way to accept goes through the blank-code check below.
    connect(btnOk, &QPushButton::clicked, this, &TFrmSupervisor::accept);
    EditUser->setFocus();
}

void TFrmSupervisor::accept() {
    // A code of only blanks counts as empty; an empty password is not refused here.
    if (EditUser->text().trimmed().isEmpty()) {
        platform::DialogService::inform(QStringLiteral("请输入主管编号！"), windowTitle(), platform::MsgIcon::Warning);
        EditUser->setFocus();
        return;
    }
    TFrmRoot::accept();
}
