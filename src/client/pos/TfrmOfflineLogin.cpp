/*
 * Signs in from the workstation's till stores when the server is away. Account sets come from
 * OfflineAccountSets. Picking one fills the user combo from that account's TillLocalStore. OK
 * checks the code and password with CheckUser. On success it writes the session's login globals,
 * keeps the password and accepts. Store errors are shown as warnings and leave the dialog open. A
 * count of wrong passwords rejects the dialog once it reaches kMaxFailures.
 */
#include "TfrmOfflineLogin.h"

#include "TillLocalStore.h"
#include "TillSignIn.h"

#include "data/SqlServices.h"
#include "services/DialogService.h"
#include "session/PasswordPrompt.h"
#include "session/SessionState.h"
#include "widgets/DialogButtons.h"
#include "widgets/EnterAsTab.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using platform::DialogService;
using platform::MsgIcon;

TfrmOfflineLogin::TfrmOfflineLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmOfflineLogin"_s);
    setWindowTitle(u"离线登录"_s);
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(u"连不上服务器：离线时只能前台销售，\n连上服务器后离线单据自动上传。"_s, this);
    note->setObjectName(u"lblNote"_s);
    note->setStyleSheet(u"color: #b00000;"_s);
    layout->addWidget(note);

    auto* grid = new QGridLayout;
    auto* accountLabel = new QLabel(u"帐套(&Z):"_s, this);
    cbAccount = new QComboBox(this);
    cbAccount->setObjectName(u"cbAccount"_s);
    accountLabel->setBuddy(cbAccount);
    grid->addWidget(accountLabel, 0, 0);
    grid->addWidget(cbAccount, 0, 1);
    auto* codeLabel = new QLabel(u"用户代码(&U):"_s, this);
    cbCode = new QComboBox(this);
    cbCode->setObjectName(u"cbCode"_s);
    cbCode->setMinimumWidth(200);
    codeLabel->setBuddy(cbCode);
    grid->addWidget(codeLabel, 1, 0);
    grid->addWidget(cbCode, 1, 1);
    auto* passwordLabel = new QLabel(u"登录密码(&P):"_s, this);
    edtPassword = session::NewPasswordEdit(this, u"edtPassword"_s);
    passwordLabel->setBuddy(edtPassword);
    grid->addWidget(passwordLabel, 2, 0);
    grid->addWidget(edtPassword, 2, 1);
    layout->addLayout(grid);

    const platform::DialogButtons buttons = platform::addDialogButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOk, &QPushButton::clicked, this, &TfrmOfflineLogin::btnOkClick);
    new platform::EnterAsTab(this);

    // addItems on the empty combo already changes its current index. The signal is therefore
    // connected afterwards, and the users are filled once by the explicit call.
    cbAccount->addItems(OfflineAccountSets());
    connect(cbAccount, &QComboBox::currentIndexChanged, this, [this] { fillUsers(); });
    fillUsers();
}

TfrmOfflineLogin::~TfrmOfflineLogin() = default;

bool TfrmOfflineLogin::usable() const { return cbAccount->count() > 0; }

void TfrmOfflineLogin::fillUsers() {
    cbCode->clear();
    const QString account = cbAccount->currentText();
    if (!account.isEmpty()) {
        try {
            for (const TillUser& u : TillLocalStore(TillLocalStore::PathFor(account)).Users())
                cbCode->addItem(u.code + u"  "_s + u.name, u.code);
        } catch (const TillStoreError& e) {
            DialogService::inform(e.message(), windowTitle(), MsgIcon::Warning);
        }
    }
    // With no users, or after a store error, OK stays disabled, so the dialog can only be
    // cancelled.
    btnOk->setEnabled(cbCode->count() > 0);
}

void TfrmOfflineLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // the cashier who signed in last at this computer, as the online sign-in offers
    const int last = cbCode->findData(LoginUserCode, Qt::UserRole, Qt::MatchFixedString);
    if (last >= 0) cbCode->setCurrentIndex(last);
    edtPassword->setFocus();
}

void TfrmOfflineLogin::btnOkClick() {
    const QString account = cbAccount->currentText();
    const QString code = cbCode->currentData().toString();
    // Reached only with an empty combo, since OK is disabled then; nothing happens.
    if (account.isEmpty() || code.isEmpty()) return;
    TillUser user;
    bool known = false;
    try {
        known = TillLocalStore(TillLocalStore::PathFor(account)).CheckUser(code, edtPassword->text(), user);
    } catch (const TillStoreError& e) {
        DialogService::inform(e.message(), windowTitle(), MsgIcon::Warning);
        return;
    }
    if (!known) {
        ++m_passwordFailures;
        DialogService::ask(u"无效的密码, 请重新输入!"_s, windowTitle(), MsgIcon::Error, platform::Ok);
        // The count never goes down inside the dialog. With kMaxFailures at 5, the fifth wrong
        // password shows its message and then rejects.
        if (m_passwordFailures >= kMaxFailures) {
            reject();
            return;
        }
        edtPassword->setFocus();
        edtPassword->selectAll();
        return;
    }
    CurrentAccountNo = account;
    LoginUserID = int(user.id);
    LoginUserCode = user.code;
    LoginUserName = user.name;
    LoginUserGroup = user.group;
    try {
        // If the computer name cannot be read, "localhost" is used instead and the sign-in still
        // succeeds.
        LoginComputer = GetLocalComputerName();
    } catch (const std::exception&) {
        LoginComputer = u"localhost"_s;
    }
    // Kept before accept, so the caller can read password() after the dialog closes.
    m_password = edtPassword->text();
    accept();
}
