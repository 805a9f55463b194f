#include "TfrmLogin.h"
#include "PasswordHash.h"
#include "SessionState.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "widgets/EnterAsTab.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using platform::DialogService;
using platform::MsgIcon;

TfrmLogin::TfrmLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("用户登录"));

    auto* layout = new QVBoxLayout(this);
    auto* banner = new QLabel(session::ProductTitle(), this);
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(48);
    banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1e5aa0, "
                                         "stop:1 #4f8fd6); color: white; font-size: 18px; font-weight: bold;"));
    layout->addWidget(banner);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("用户代码:"), this), 0, 0);
    cbCode = new QComboBox(this);
    cbCode->setObjectName(QStringLiteral("cbCode"));
    cbCode->setEditable(true);
    cbCode->setInsertPolicy(QComboBox::NoInsert);
    m_codes = new QStandardItemModel(0, 2, this);
    m_codes->setHorizontalHeaderLabels({QStringLiteral("用户代码"), QStringLiteral("用户名称")});
    auto* view = new QTableView(cbCode);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    cbCode->setModel(m_codes);
    cbCode->setView(view);
    cbCode->setModelColumn(0);
    cbCode->setMinimumWidth(200);
    grid->addWidget(cbCode, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("登录密码:"), this), 1, 0);
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(edtPassword, 1, 1);
    auto* hint1 = new QLabel(QStringLiteral("初始密码为空"), this);
    hint1->setObjectName(QStringLiteral("lblHint1"));
    auto* hint2 = new QLabel(QStringLiteral("直接确定即可"), this);
    hint2->setObjectName(QStringLiteral("lblHint2"));
    hint1->setStyleSheet(QStringLiteral("color: #1e5aa0;"));
    hint2->setStyleSheet(QStringLiteral("color: #1e5aa0;"));
    grid->addWidget(hint1, 2, 1);
    grid->addWidget(hint2, 3, 1);
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbCode, &QComboBox::editTextChanged, this,
            [this](const QString& text) { btnOk->setEnabled(m_usable && !text.isEmpty()); });
    new platform::EnterAsTab(this);

    QString account = CurrentAccountNo;
    const bool blocked = Data->cn->connectAct(QString(), account, QString(), QString());
    m_usable = !blocked;
    if (blocked) {
        cbCode->setEnabled(false);
        edtPassword->setEnabled(false);
        btnOk->setEnabled(false);
    } else {
        fillCodes();
    }
}

TfrmLogin::~TfrmLogin() = default;

QString TfrmLogin::loginIniPath() { return session::ProgramFile(QStringLiteral("System/Login.ini")); }

void TfrmLogin::fillCodes() {
    platform::ClientDataSet* users = Data->AppUser;
    users->close();
    users->setCommandText(QStringLiteral("select * from AppUser"));
    users->open();
    users->first();
    while (!users->eof()) {
        m_codes->appendRow({new QStandardItem(users->fieldByName(QStringLiteral("uCode"))->asString()),
                            new QStandardItem(users->fieldByName(QStringLiteral("uName"))->asString())});
        users->next();
    }
}

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    QDir().mkpath(session::ProgramFile(QStringLiteral("System")));
    try {
        LoginComputer = GetLocalComputerName();
    } catch (const std::exception&) {
        LoginComputer = QStringLiteral("localhost");
    }
    QSettings ini(loginIniPath(), QSettings::IniFormat);
    cbCode->setCurrentIndex(-1);
    cbCode->setEditText(ini.value(LoginComputer + QStringLiteral("/uCode")).toString());
    if (cbCode->currentText().isEmpty()) cbCode->setEditText(QStringLiteral("SYS"));
    btnOk->setEnabled(m_usable && !cbCode->currentText().isEmpty());
    if (m_usable) edtPassword->setFocus();
}

void TfrmLogin::done(int result) {
    if (!m_closed) {
        m_closed = true;
        QSettings ini(loginIniPath(), QSettings::IniFormat);
        ini.setValue(LoginComputer + QStringLiteral("/uCode"), cbCode->currentText());
        ini.sync();
        Data->AppUser->close();
    }
    QDialog::done(result);
}

void TfrmLogin::btnOkClick() {
    platform::ClientDataSet* tmp = Data->Tmp;
    const QString code = cbCode->currentText();
    bool ok = false;
    try {
        tmp->close();
        tmp->setCommandText(QStringLiteral("select * from AppUser where uCode = ") + QuotedStr(code));
        tmp->open();
        if (tmp->isEmpty()) {
            DialogService::ask(QStringLiteral("无效的用户代码,请重新输入!"), QStringLiteral("系统登录"), MsgIcon::Error,
                               platform::Ok);
            ++m_codeFailures;
            cbCode->setFocus();
        } else {
            const QString stored = tmp->fieldByName(QStringLiteral("uPassword"))->asString();
            if (!session::VerifyPassword(edtPassword->text(), stored)) {
                DialogService::ask(QStringLiteral("无效的密码, 请重新输入!"), QStringLiteral("系统登录"),
                                   MsgIcon::Error, platform::Ok);
                ++m_passwordFailures;
                edtPassword->setFocus();
                edtPassword->selectAll();
            } else {
                LoginUserID = tmp->fieldByName(QStringLiteral("ID"))->asInteger();
                LoginUserCode = tmp->fieldByName(QStringLiteral("uCode"))->asString();
                LoginUserName = tmp->fieldByName(QStringLiteral("uName"))->asString();
                LoginUserGroup = tmp->fieldByName(QStringLiteral("gName"))->asString();
                LoginUserPassword = stored;
                if (!session::IsHashedPassword(stored)) {
                    // A password kept as plain text is replaced by its hash now.
                    LoginUserPassword = session::HashPassword(edtPassword->text());
                    ExecSql(QStringLiteral("update AppUser set uPassword = ") + QuotedStr(LoginUserPassword) +
                            QStringLiteral(" where ID = ") + QString::number(LoginUserID));
                }
                ok = true;
            }
        }
        tmp->close();
    } catch (const std::exception& e) {
        tmp->close();
        DialogService::instance().error(QString::fromUtf8(e.what()));
        return;
    }
    if (ok) {
        accept();
        return;
    }
    if (m_codeFailures > 4 || m_passwordFailures > 4) reject();
}
