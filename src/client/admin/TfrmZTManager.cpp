/*
 * Lists the server's account sets in the inherited grid (the base dialog is given "帐套代码") and
 * offers new, edit and delete from a pop-up menu on the bar above it. Each action works on the
 * current row of Accounts. New appends a row for the dialog to fill, checks the server's list
 * again and has the server create the database before the row is posted and sent. Delete asks the
 * server to drop the account set first and removes the row locally only when that succeeds. Menu
 * handlers run through platform::guarded, and showEvent opens the list on first show.
 */
#include "TfrmZTManager.h"

#include "TEditZTFrm.h"
#include "TNewZTFrm.h"

#include "Protocol.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "forms/SavePath.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/PasswordPrompt.h"
#include "session/SessionState.h"
#include "session/TfrmAskSysPassword.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterAsTab.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

const QString kCaption = QStringLiteral("帐套管理");

}  // namespace

TfrmZTManager::TfrmZTManager(QWidget* parent) : AccountSetDialog(QStringLiteral("帐套代码"), parent) {
    setObjectName(QStringLiteral("frmZTManager"));
    setWindowTitle(kCaption);
    resize(460, 320);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnManage = new QToolButton(this);
    btnManage->setObjectName(QStringLiteral("btnManage"));
    btnManage->setText(kCaption);
    btnManage->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btnManage);
    bar->addStretch();
    layout->addLayout(bar);

    // DBGrid1 and PopupMenu1 come from the base dialog; this constructor only places them.
    layout->addWidget(DBGrid1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnClose = new QPushButton(QStringLiteral("关闭(&O)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    btnManage->setMenu(PopupMenu1);
    setTabOrder(btnManage, DBGrid1);  // the list was made before the bar above it
    setTabOrder(DBGrid1, btnClose);
    // Each menu action is routed through platform::guarded rather than connected to the handler
    // directly.
    connect(mnuNewZT, &QAction::triggered, this, platform::guarded([this](bool) { mnuNewZTClick(); }));
    connect(mnuDeleteZT, &QAction::triggered, this, platform::guarded([this](bool) { mnuDeleteZTClick(); }));
    connect(mnuEditZT, &QAction::triggered, this, platform::guarded([this](bool) { mnuEditZTClick(); }));
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The helper is parented to this dialog, so it lives and dies with it.
    new platform::EnterAsTab(this);
}

TfrmZTManager::~TfrmZTManager() = default;

void TfrmZTManager::showEvent(QShowEvent* event) {
    // The base show runs first; opening and focusing then go through guardedCall, so a failure
    // there does not escape the show event.
    QDialog::showEvent(event);
    platform::guardedCall([this] {
        // The list is opened only on the first show, or after it has been closed.
        if (!Accounts->isActive()) Accounts->open();
        focusFirstRow();
    });
}

bool TfrmZTManager::isListed(const QString& accountNo) {
    // The list as the server has it now (another workstation may have added one).
    platform::ClientDataSet probe;
    probe.setConnection(Data->cn.get());
    probe.setProviderName(QStringLiteral("dspAccounts"));
    probe.setCommandText(QStringLiteral("select AccountNo from Act_UJSys where AccountNo = ") + QuotedStr(accountNo));
    probe.open();
    // Any matching row counts as listed; a missing account number gives an empty result and false.
    return !probe.isEmpty();
}

void TfrmZTManager::mnuNewZTClick() {
    if (!Accounts->isActive()) Accounts->open();
    // The new row exists, with CompanyCode already set, before the dialog opens, because the
    // dialog edits it through sAccounts.
    Accounts->append();
    Accounts->setValue(QStringLiteral("CompanyCode"), QString::fromLatin1(shopdesk::protocol::CompanyCode));
    QString sysPassword;
    {
        // The dialog is scoped so it is destroyed before the server is contacted; only the SYS
        // password is kept.
        TNewZTFrm dialog(sAccounts, this);
        if (dialog.exec() != QDialog::Accepted) {
            Accounts->cancel();
            return;
        }
        sysPassword = dialog.sysPassword();
    }
    const QString no = currentText("AccountNo");
    // The check runs after the dialog because only then is the account number known; a duplicate
    // cancels the pending row.
    if (isListed(no)) {
        Accounts->cancel();
        DialogService::inform(QStringLiteral("帐套 %1 已经存在，没有覆盖。").arg(no), kCaption,
                              platform::MsgIcon::Warning);
        return;
    }
    // The server makes the database from its template; it never replaces one.
    bool created = false;
    try {
        // A false result still lets the account set be listed: the warning below is shown and the
        // row is posted.
        created = Data->cn->createAccount(no, sysPassword);
    } catch (const std::exception&) {
        // No row is kept for an account set the server failed to create.
        Accounts->cancel();
        DialogService::inform(QStringLiteral("新建帐套出错！"), kCaption, platform::MsgIcon::Error);
        return;
    }
    if (!created)
        DialogService::inform(QStringLiteral("帐套 %1 的数据库已经存在，没有覆盖；帐套将使用已有的数据库。").arg(no),
                              kCaption, platform::MsgIcon::Warning);
    // The row is posted only after the database exists or was found, then the list change is sent.
    Accounts->post();
    SendChanges(*Accounts, kCaption);
}

void TfrmZTManager::mnuEditZTClick() {
    if (!hasRow()) return;
    // The dialog edits the current row in place; a rejected dialog cancels the edit, so nothing is
    // sent.
    Accounts->edit();
    TEditZTFrm dialog(sAccounts, this);
    if (dialog.exec() != QDialog::Accepted) {
        Accounts->cancel();
        return;
    }
    Accounts->post();
    SendChanges(*Accounts, kCaption);
}

void TfrmZTManager::mnuDeleteZTClick() {
    if (!hasRow()) return;
    const QString no = currentText("AccountNo");
    const QString name = currentText("AccountName");
    // The account set this session is signed in to is refused before any prompt; letter case is
    // ignored in the comparison.
    if (no.compare(CurrentAccountNo, Qt::CaseInsensitive) == 0) {
        DialogService::ask(QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"),
                           platform::MsgIcon::Error, platform::Ok);
        return;
    }
    if (!confirmDeletion(name)) return;
    // Another company's books: its own SYS password, not a right here, allows it.
    QString password;
    {
        // The prompt is scoped, and a cancel ends the deletion before the server is asked.
        TfrmAskSysPassword ask(name, this);
        if (ask.exec() != QDialog::Accepted) return;
        password = ask.password();
    }
    try {
        // The server deletes first; on any ServerError the handler returns, so the listed row
        // stays.
        Data->cn->deleteAccount(no, password);
    } catch (const platform::ServerError& e) {
        // Another workstation signed in to it: the server keeps it.
        if (e.code() == shopdesk::protocol::ErrorCode::InUse)
            DialogService::ask(QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"),
                               platform::MsgIcon::Error, platform::Ok);
        else if (session::IsPasswordRefusal(e))
            DialogService::inform(QStringLiteral("密码错误, 不能删除帐套！"), kCaption, platform::MsgIcon::Error);
        else
            DialogService::inform(QStringLiteral("删除帐套出错！"), kCaption, platform::MsgIcon::Error);
        return;
    }
    // Reached only after the server's deletion succeeded; removes the row from the list and sends
    // the change.
    DeleteAndSend(*Accounts, kCaption);
}
