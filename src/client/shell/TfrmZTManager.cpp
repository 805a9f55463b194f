/*
 * Lists the server's account sets from provider dspAccounts and lets the user add, rename or
 * delete one. The Accounts dataset holds four string fields, of which the grid shows the number
 * and the name. A pop-up menu, opened from the tool button or by a right-click on the grid, drives
 * the three handlers. Each handler edits the current Accounts row through a sub-dialog bound to
 * sAccounts and asks Data->cn to create or delete the database where needed. It then sends the row
 * change with SendChanges or DeleteAndSend.
 */
#include "TfrmZTManager.h"

#include "TEditZTFrm.h"
#include "TNewZTFrm.h"

#include "Protocol.h"
#include "commands/MenuCommands.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "registers/SavePath.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/SessionState.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterAsTab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using platform::DialogService;

namespace {

// Serves as the window title, the tool button text and the caption of the message boxes here.
const QString kCaption = QStringLiteral("帐套管理");

QString text(platform::ClientDataSet* ds, const char* field) {
    // Values are trimmed, so codes padded with spaces are compared and shown without the padding.
    return ds->fieldByName(QLatin1String(field))->asString().trimmed();
}

}  // namespace

TfrmZTManager::TfrmZTManager(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZTManager"));
    setWindowTitle(kCaption);
    resize(460, 320);

    Accounts = new platform::ClientDataSet(this);
    Accounts->setObjectName(QStringLiteral("cdsAccounts"));
    Accounts->setProviderName(QStringLiteral("dspAccounts"));
    Accounts->setConnection(Data->cn.get());
    const struct {
        const char* name;
        const char* label;
    } fields[] = {{"CompanyCode", "公司编码"}, {"AccountNo", "帐套代码"}, {"AccountName", "帐套名称"},
                  {"CompanyName", "单位名称"}};
    // Field definitions are added here, before the dataset is first opened in showEvent or in a
    // handler.
    for (const auto& f : fields) {
        platform::FieldDef def;
        def.name = QLatin1String(f.name);
        def.type = platform::FieldType::WideString;
        def.size = 50;
        def.displayLabel = QString::fromUtf8(f.label);
        Accounts->addFieldDef(def);
    }
    sAccounts = new platform::DataSource(Accounts, this);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    btnManage = new QToolButton(this);
    btnManage->setObjectName(QStringLiteral("btnManage"));
    btnManage->setText(kCaption);
    btnManage->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(btnManage);
    bar->addStretch();
    layout->addLayout(bar);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(sAccounts);
    platform::GridColumn no;
    no.fieldName = QStringLiteral("AccountNo");
    no.title = QStringLiteral("帐套编码");
    platform::GridColumn name;
    name.fieldName = QStringLiteral("AccountName");
    name.title = QStringLiteral("帐套名称");
    DBGrid1->setColumns({no, name});
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(DBGrid1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnClose = new QPushButton(QStringLiteral("关闭(&O)"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuNewZT = PopupMenu1->addAction(QStringLiteral("新建帐套..."));
    mnuNewZT->setObjectName(QStringLiteral("mnuNewZT"));
    mnuDeleteZT = PopupMenu1->addAction(QStringLiteral("删除帐套...."));
    mnuDeleteZT->setObjectName(QStringLiteral("mnuDeleteZT"));
    mnuEditZT = PopupMenu1->addAction(QStringLiteral("修改帐套名称...."));
    mnuEditZT->setObjectName(QStringLiteral("mnuEditZT"));
    btnManage->setMenu(PopupMenu1);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // A right-click pops up the same menu as the tool button, at the click point mapped from
    // viewport to screen coordinates.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    // Each handler is wrapped by platform::guarded; the lambdas take the triggered bool and ignore
    // it.
    connect(mnuNewZT, &QAction::triggered, this, platform::guarded([this](bool) { mnuNewZTClick(); }));
    connect(mnuDeleteZT, &QAction::triggered, this, platform::guarded([this](bool) { mnuDeleteZTClick(); }));
    connect(mnuEditZT, &QAction::triggered, this, platform::guarded([this](bool) { mnuEditZTClick(); }));
    // Close only accepts the dialog, because each handler has already sent its own row change.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    new platform::EnterAsTab(this);
}

TfrmZTManager::~TfrmZTManager() = default;

void TfrmZTManager::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    platform::guardedCall([this] {
        // The list is opened only once, so later shows keep the rows already loaded.
        if (!Accounts->isActive()) Accounts->open();
        // When there are rows, the first becomes current and the grid takes focus; an empty list
        // leaves focus where it was.
        if (!Accounts->isEmpty()) {
            Accounts->first();
            DBGrid1->setFocus();
        }
    });
}

// Guards edit and delete: both handlers return at once when there is no current row.
bool TfrmZTManager::hasRow() const { return Accounts->isActive() && !Accounts->isEmpty(); }

bool TfrmZTManager::isListed(const QString& accountNo) {
    // The list as the server has it now (another workstation may have added one).
    platform::ClientDataSet probe;
    probe.setConnection(Data->cn.get());
    probe.setProviderName(QStringLiteral("dspAccounts"));
    probe.setCommandText(QStringLiteral("select AccountNo from Act_UJSys where AccountNo = ") + QuotedStr(accountNo));
    // The server is queried on every call, and no result is kept.
    probe.open();
    return !probe.isEmpty();
}

void TfrmZTManager::mnuNewZTClick() {
    if (!Accounts->isActive()) Accounts->open();
    // The new row is appended and given its company code before the dialog opens, so TNewZTFrm
    // edits that row through sAccounts.
    Accounts->append();
    Accounts->setValue(QStringLiteral("CompanyCode"), QString::fromLatin1(shopdesk::protocol::CompanyCode));
    {
        // The dialog sits in its own scope, so it is destroyed before the checks and messages that
        // follow.
        TNewZTFrm dialog(sAccounts, this);
        if (dialog.exec() != QDialog::Accepted) {
            // Cancel discards the appended row and leaves the list as it was.
            Accounts->cancel();
            return;
        }
    }
    const QString no = text(Accounts, "AccountNo");
    // The server is checked after the dialog, using the number typed in it. A clash discards the
    // row and overwrites nothing.
    if (isListed(no)) {
        Accounts->cancel();
        DialogService::inform(QStringLiteral("帐套 %1 已经存在，没有覆盖。").arg(no), kCaption, platform::MsgIcon::Warning);
        return;
    }
    // The server makes the database from its template; it never replaces one.
    bool created = false;
    try {
        // Returns false when the database already exists. An exception means creation failed, and
        // the row is then dropped.
        created = Data->cn->createAccount(no);
    } catch (const std::exception&) {
        Accounts->cancel();
        DialogService::inform(QStringLiteral("新建帐套出错！"), kCaption, platform::MsgIcon::Error);
        return;
    }
    // A false result only warns: the row is still posted, and the account uses the existing
    // database.
    if (!created)
        DialogService::inform(QStringLiteral("帐套 %1 的数据库已经存在，没有覆盖；帐套将使用已有的数据库。").arg(no),
                              kCaption, platform::MsgIcon::Warning);
    // The row is posted locally first, and SendChanges then sends it to the server.
    Accounts->post();
    SendChanges(*Accounts, kCaption);
}

void TfrmZTManager::mnuEditZTClick() {
    if (!hasRow()) return;
    // The current row is put in edit state before TEditZTFrm opens on it; if the dialog is
    // rejected, the edit is cancelled.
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
    const QString no = text(Accounts, "AccountNo");
    const QString name = text(Accounts, "AccountName");
    // The account this session is using cannot be deleted, and the comparison ignores case. For
    // example, "a01" is refused while signed in to "A01".
    if (no.compare(CurrentAccountNo, Qt::CaseInsensitive) == 0) {
        DialogService::ask(QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"),
                           platform::MsgIcon::Error, platform::Ok);
        return;
    }
    // Any answer other than Ok keeps the account.
    if (DialogService::ask(QStringLiteral("真的要删除<") + name + QStringLiteral(">帐套吗？"), QStringLiteral("提醒"),
                           platform::MsgIcon::Question, platform::Ok | platform::Cancel,
                           platform::Cancel) != platform::Ok)
        return;
    // The server deletes first. The row is removed and sent only after that succeeds, so a failed
    // delete leaves the list unchanged.
    try {
        Data->cn->deleteAccount(no);
    } catch (const platform::ServerError& e) {
        // Another workstation signed in to it: the server keeps it.
        if (e.code() == shopdesk::protocol::ErrorCode::InUse)
            DialogService::ask(QStringLiteral("删除帐套出错，帐套正在使用！"), QStringLiteral("错误"),
                               platform::MsgIcon::Error, platform::Ok);
        else
            DialogService::inform(QStringLiteral("删除帐套出错！"), kCaption, platform::MsgIcon::Error);
        // Only platform::ServerError is caught here; other exception types leave this method.
        return;
    }
    DeleteAndSend(*Accounts, kCaption);
}

// Registers the mnuAcount command. Each run opens a modal manager over the main window, which is
// destroyed when exec returns.
SHOPDESK_MENU_COMMAND(mnuAcount, [](QWidget* main) {
    TfrmZTManager manager(main);
    manager.exec();
})
