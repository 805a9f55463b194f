#include "TfrmAskSysPassword.h"

#include "widgets/EnterAsTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAskSysPassword::TfrmAskSysPassword(const QString& accountName, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAskSysPassword"));
    setWindowTitle(QStringLiteral("删除帐套"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请输入<") + accountName + QStringLiteral(">帐套系统管理员(SYS)的密码:"), this));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    layout->addWidget(edtPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    new platform::EnterAsTab(this);
}

QString TfrmAskSysPassword::password() const { return edtPassword->text(); }
