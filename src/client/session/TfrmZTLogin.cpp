#include "TfrmZTLogin.h"
#include "SessionState.h"
#include "SysConfig.h"
#include "TfrmAskSysPassword.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterAsTab.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using platform::DialogService;

TfrmZTLogin::TfrmZTLogin(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmZTLogin"));
    setWindowTitle(session::WindowCaption());
    resize(420, 300);

    Accounts = new platform::ClientDataSet(this);
    Accounts->setObjectName(QStringLiteral("cdsAccounts"));
    Accounts->setProviderName(QStringLiteral("dspAccounts"));
    Accounts->setConnection(Data->cn.get());
    const struct {
        const char* name;
        const char* label;
    } fields[] = {{"CompanyCode", "公司编码"}, {"AccountNo", "帐套编码"}, {"AccountName", "帐套名称"},
                  {"CompanyName", "单位名称"}};
    for (const auto& f : fields) {
        platform::FieldDef def;
        def.name = QLatin1String(f.name);
        def.type = platform::FieldType::WideString;
        def.size = 50;
        def.displayLabel = QString::fromUtf8(f.label);
        Accounts->addFieldDef(def);
    }
    m_source = new platform::DataSource(Accounts, this);

    auto* layout = new QVBoxLayout(this);
    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(m_source);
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
    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuNewZT = PopupMenu1->addAction(QStringLiteral("新建帐套..."));
    mnuNewZT->setObjectName(QStringLiteral("mnuNewZT"));
    mnuDeleteZT = PopupMenu1->addAction(QStringLiteral("删除帐套...."));
    mnuDeleteZT->setObjectName(QStringLiteral("mnuDeleteZT"));
    mnuEditZT = PopupMenu1->addAction(QStringLiteral("修改帐套名称...."));
    mnuEditZT->setObjectName(QStringLiteral("mnuEditZT"));
    // Creating and renaming account sets belong to the account-set manager
    // of the main window; at start-up only deleting is offered.
    mnuNewZT->setEnabled(false);
    mnuEditZT->setEnabled(false);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });
    connect(mnuDeleteZT, &QAction::triggered, this, &TfrmZTLogin::deleteAccountSet);

    connect(btnOk, &QPushButton::clicked, this, &TfrmZTLogin::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnOk->isEnabled()) btnOkClick();
    });
    new platform::EnterAsTab(this);

    m_usable = session::ConnectServer(*Data->cn);
    if (m_usable) Accounts->open();
    btnOk->setEnabled(m_usable);
}

TfrmZTLogin::~TfrmZTLogin() = default;

void TfrmZTLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (Accounts->isActive() && !Accounts->isEmpty()) {
        Accounts->first();
        DBGrid1->setFocus();
    }
}

void TfrmZTLogin::btnOkClick() {
    const bool has = Accounts->isActive() && !Accounts->isEmpty();
    CurrentAccountNo = has ? Accounts->fieldByName(QStringLiteral("AccountNo"))->asString() : QString();
    CurrentAccountName = has ? Accounts->fieldByName(QStringLiteral("AccountName"))->asString() : QString();
    accept();
}

void TfrmZTLogin::deleteAccountSet() {
    if (!Accounts->isActive() || Accounts->isEmpty()) return;
    const QString no = Accounts->fieldByName(QStringLiteral("AccountNo"))->asString();
    const QString name = Accounts->fieldByName(QStringLiteral("AccountName"))->asString();
    if (DialogService::ask(QStringLiteral("真的要删除<") + name + QStringLiteral(">帐套吗？"), QStringLiteral("提醒"),
                           platform::MsgIcon::Question, platform::Ok | platform::Cancel,
                           platform::Cancel) != platform::Ok)
        return;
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
        const bool refused = e.code() == shopdesk::protocol::ErrorCode::WrongPassword ||
                             e.code() == shopdesk::protocol::ErrorCode::Throttled;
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
    try {
        Accounts->close();
        Accounts->open();
    } catch (const std::exception& e) {
        DialogService::instance().error(QString::fromUtf8(e.what()));
    }
}
