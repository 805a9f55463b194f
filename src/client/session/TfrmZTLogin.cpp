#include "TfrmZTLogin.h"
#include "HelpBook.h"
#include "PasswordPrompt.h"
#include "SessionState.h"
#include "SysConfig.h"
#include "TfrmAskSysPassword.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"
#include "widgets/DialogButtons.h"
#include "widgets/EnterAsTab.h"

#include <QPushButton>
#include <QVBoxLayout>

using platform::DialogService;

TfrmZTLogin::TfrmZTLogin(QWidget* parent) : AccountSetDialog(QStringLiteral("帐套编码"), parent) {
    setObjectName(QStringLiteral("frmZTLogin"));
    setWindowTitle(session::WindowCaption());
    resize(420, 300);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);

    const platform::DialogButtons buttons = platform::addDialogButtons(this, layout);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    btnOk->setDefault(true);

    // Creating and renaming account sets belong to the account-set manager
    // of the main window; at start-up only deleting is offered.
    mnuNewZT->setEnabled(false);
    mnuEditZT->setEnabled(false);
    connect(mnuDeleteZT, &QAction::triggered, this, &TfrmZTLogin::deleteAccountSet);

    connect(btnOk, &QPushButton::clicked, this, &TfrmZTLogin::btnOkClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnOk->isEnabled()) btnOkClick();
    });
    new platform::EnterAsTab(this);
    AddHelpKey(this, QStringLiteral("start"));

    m_usable = session::ConnectServer(*Data->cn);
    if (m_usable) Accounts->open();
    btnOk->setEnabled(m_usable);
}

TfrmZTLogin::~TfrmZTLogin() = default;

void TfrmZTLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    focusFirstRow();
}

void TfrmZTLogin::btnOkClick() {
    const bool has = hasRow();
    CurrentAccountNo = has ? currentText("AccountNo") : QString();
    CurrentAccountName = has ? currentText("AccountName") : QString();
    accept();
}

void TfrmZTLogin::deleteAccountSet() {
    if (!hasRow()) return;
    const QString no = currentText("AccountNo");
    const QString name = currentText("AccountName");
    if (!confirmDeletion(name)) return;
    // Nobody is signed in yet: the SYS password of that account set allows the deletion.
    QString password;
    {
        TfrmAskSysPassword ask(name, this);
        if (ask.exec() != QDialog::Accepted) return;
        password = ask.password();
    }
    try {
        Data->cn->deleteAccount(no, password);
    } catch (const platform::ServerError& e) {
        const bool refused = session::IsPasswordRefusal(e);
        // A workstation is signed in to it: the server keeps it.
        const bool inUse = e.code() == shopdesk::protocol::ErrorCode::InUse;
        DialogService::inform(refused ? QStringLiteral("密码错误, 不能删除帐套！")
                              : inUse ? QStringLiteral("删除帐套出错，帐套正在使用！")
                                      : QStringLiteral("删除帐套出错！"),
                              session::ProductTitle(), platform::MsgIcon::Error);
        return;
    } catch (const std::exception&) {
        DialogService::inform(QStringLiteral("删除帐套出错！"), session::ProductTitle(), platform::MsgIcon::Error);
        return;
    }
    // The server took the account set off its list with the folder; the list is read again.
    platform::guardedCall([&] {
        Accounts->close();
        Accounts->open();
    });
}
