/*
 * Builds a small modal prompt that names the account set and holds one password edit. OK accepts
 * the dialog, and the caller reads the typed text through password() after exec returns.
 */
#include "TfrmAskSysPassword.h"

#include "PasswordPrompt.h"

#include "widgets/DialogButtons.h"
#include "widgets/EnterAsTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAskSysPassword::TfrmAskSysPassword(const QString& accountName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAskSysPassword"));
    setWindowTitle(QStringLiteral("删除帐套"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("请输入<") + accountName + QStringLiteral(">帐套系统管理员(SYS)的密码:"), this));
    edtPassword = session::NewPasswordEdit(this, QStringLiteral("edtPassword"));
    layout->addWidget(edtPassword);
    const platform::DialogButtons buttons = platform::addDialogButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    new platform::EnterAsTab(this);
}

// The text as typed, read after exec while the dialog object still exists.
QString TfrmAskSysPassword::password() const { return edtPassword->text(); }
