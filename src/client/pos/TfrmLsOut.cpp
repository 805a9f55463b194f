#include "TfrmLsOut.h"

#include "BillKinds.h"

#include "HeldSales.h"
#include "TFrmCash.h"
#include "TFrmLockScreen.h"
#include "TFrmModify.h"
#include "TFrmQd.h"
#include "TFrmReturn.h"
#include "TFrmShiftClose.h"
#include "TFrmShiftOpen.h"
#include "TFrmZk.h"
#include "TillCustomerDisplay.h"
#include "TillEntry.h"
#include "TillGoods.h"
#include "TillLocalStore.h"
#include "TillOffline.h"
#include "TillPayments.h"
#include "TillReceipts.h"
#include "TillRights.h"
#include "TillSaleCall.h"
#include "TillSaleRequest.h"
#include "TillShift.h"
#include "TillSignIn.h"
#include "TillStatements.h"
#include "TillSyncCall.h"
#include "bills/BillRefusal.h"
#include "bills/BillStore.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"
#include "dataset/RowWalk.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "registers/TFrmSelectPrice.h"
#include "registers/TfrmSelectItem.h"
#include "registers/TfrmVip.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "session/SysConfig.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolBar>
#include <QUuid>
#include <QVBoxLayout>

#include <cmath>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::DialogService;
using platform::Field;

namespace {

bool yesNo(const QString& text, const QString& caption) {
    return DialogService::ask(text, caption, platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) ==
           platform::Yes;
}

const QString kWarehousesSql = QStringLiteral("select ID, MC from CK order by ID");
// The shop's name, kept for receipts printed by a till started offline.
const QString kShopSql = QStringLiteral("select top 1 fCompanyName from CompanyInfo");

// How many retail numbers this till keeps in hand for selling offline (SysConfig.ini; 100 when not set).
const QString kNumberBlockKey = QStringLiteral("TillNumberBlock");

// Days the till keeps a sale the server stored in its outbox (SysConfig.ini; 31 when not set).
const QString kOutboxDaysKey = QStringLiteral("TillOutboxDays");

// The key of this workstation's warehouse in SysConfig.ini.
const QString kTillWarehouseKey = QStringLiteral("TillCKID");

QString money(double v) { return QString::number(v, 'f', 2); }

double numberOr(const QVariant& v, double otherwise) { return v.isNull() ? otherwise : v.toDouble(); }

namespace rights = shopdesk::till;

}  // namespace

// ---------------------------------------------------------------- construction

TfrmLsOut::TfrmLsOut(QWidget* parent) : TfrmComDj(shopdesk::billKind("LSKD"), parent) {
    setObjectName(QStringLiteral("frmLsOut"));
    setWindowTitle(QStringLiteral("销售单"));
    FProductLookup = false;  // lines come from the code box, never from the grid
    FOpenMaximized = false;  // the till places itself over the main window
    if (Data) {
        DBNavigator1->setDataSource(Data->sLskdzb);
        DBGrid1->setDataSource(Data->sLskd);
    }
    QVector<platform::GridColumn> columns;
    for (const auto& [field, title] : {std::pair{"aBH", "货品编号"}, std::pair{"aPM", "货品名称"},
                                       std::pair{"aGG", "规格型号"}, std::pair{"aDW", "单位"}, std::pair{"SL", "数量"},
                                       std::pair{"DJ", "单价"}, std::pair{"NSL", "折扣"}, std::pair{"cJE", "金额"}}) {
        platform::GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        if (c.fieldName == QLatin1String("NSL")) c.displayFormat = QStringLiteral("0.##");  // 0.81, not 0.81225
        columns.append(c);
    }
    DBGrid1->setColumns(columns);
    DBGrid1->setFocusPolicy(Qt::NoFocus);  // the code box keeps the focus; Up and Down move here

    // The bill tool bar, its keys and the header panel are not the till's.
    ToolBar1->hide();
    Panel3->hide();
    for (QAction* a : {aPrior, aNext, aFirst, aLast, aNew, aSave, aDel, aInsert, aDelete, aPrint, aAudit, aUnAudit})
        a->setShortcut({});  // F9 is the payment on the till, not the audit
    pmnInsert->setVisible(false);
    pmnDelete->setVisible(false);

    // Title row: date and number of the base, warehouse and member.
    for (auto* label : pTitle->findChildren<QLabel*>()) {
        if (label->buddy() == BillDate) label->setText(QStringLiteral("日期："));
        if (label->buddy() == DBEditBillNo) label->setText(QStringLiteral("单号："));
    }
    BillDate->setReadOnly(true);
    BillDate->setFocusPolicy(Qt::NoFocus);
    DBEditBillNo->setFocusPolicy(Qt::NoFocus);
    cdsCk = new ClientDataSet(this);
    cdsCk->setObjectName(QStringLiteral("cdsCk"));
    cdsCk->setProviderName(QStringLiteral("pTmp"));
    cdsCk->setPacketRecords(-1);
    if (Data) cdsCk->setConnection(Data->cn.get());
    // The warehouse is the till's, not the sale's: it stays from sale to sale.
    DBLookupCK = new QComboBox(pTitle);
    DBLookupCK->setObjectName(QStringLiteral("DBLookupCK"));
    DBLookupCK->setFocusPolicy(Qt::StrongFocus);
    DBLookupCK->installEventFilter(this);
    connect(DBLookupCK, &QComboBox::activated, this,
            [this](int index) { runGuarded([this, index] { ChooseWarehouse(index); }); });
    DBEditVIP = new platform::DBButtonEdit(pTitle);
    DBEditVIP->setObjectName(QStringLiteral("DBEditVIP"));
    DBEditVIP->setDataField(QStringLiteral("VIPName"));
    DBEditVIP->setFocusPolicy(Qt::NoFocus);
    DBEditVIP->button()->setShortcut(QKeySequence(Qt::Key_F12));
    DBEditVIP->button()->setShortcutContext(Qt::WindowShortcut);
    DBEditVIP->button()->setToolTip(QStringLiteral("会员 F12"));
    connect(DBEditVIP, &platform::DBButtonEdit::buttonClicked, this, [this] {
        runGuarded([this] { ChooseMember(); });
        focusCode();
    });
    if (auto* title = qobject_cast<QHBoxLayout*>(pTitle->layout())) {
        auto* ckLabel = new QLabel(QStringLiteral("仓库(&W)："), pTitle);
        ckLabel->setBuddy(DBLookupCK);
        auto* vipLabel = new QLabel(QStringLiteral("VIP会员："), pTitle);
        vipLabel->setBuddy(DBEditVIP);
        title->addWidget(ckLabel);
        title->addWidget(DBLookupCK);
        title->addWidget(vipLabel);
        title->addWidget(DBEditVIP);
    }

    // The function keys and the button column.
    aLock = tillAction("aLock", QStringLiteral("锁屏F2"), Qt::Key_F2, [this] { LockScreen(); });
    aHold = tillAction("aHold", QStringLiteral("挂单F3"), Qt::Key_F3, [this] { HoldSale(); });
    aRecall = tillAction("aRecall", QStringLiteral("取单F4"), Qt::Key_F4, [this] { RecallSale(); });
    aModifyLine = tillAction("aModifyLine", QStringLiteral("修改F5"), Qt::Key_F5, [this] { ModifyLine(); });
    aDiscount = tillAction("aDiscount", QStringLiteral("整单打折F6"), Qt::Key_F6, [this] { DiscountSale(); });
    aDelLine = tillAction("aDelLine", QStringLiteral("删除单品F7"), Qt::Key_F7, [this] { DeleteLine(); });
    aDelSale = tillAction("aDelSale", QStringLiteral("删除整单F8"), Qt::Key_F8, [this] { DeleteSale(); });
    aPay = tillAction("aPay", QStringLiteral("收款F9"), Qt::Key_F9, [this] { PaySale(); });
    FReceipts = new TillReceipts(this);
    FPrintReceipt = FReceipts->Settings().HasPrinter();
    FScaleLayout = ScaleBarcodeLayout::Read(session::SysConfigPath());
    FCustomerDisplay = TillCustomerDisplay::ForTill(this, DBGrid1);
    LabelOnline = new QLabel(this);
    LabelOnline->setObjectName(QStringLiteral("LabelOnline"));
    aOfflineSales = tillAction("aOfflineSales", QStringLiteral("离线单据Ctrl+F11"),
                               (Qt::CTRL | Qt::Key_F11).toCombined(), [this] { ShowOfflineSales(); });
    aReprint = tillAction("aReprint", QStringLiteral("重打小票F10"), Qt::Key_F10,
                          [this] { FReceipts->Reprint(FTillCkID > 0 ? FTillCkID : DefaultCkID); });
    aCalculator->setShortcut({});  // F11 is the day's sales on the till
    aDaySales = tillAction("aDaySales", QStringLiteral("当日销售F11"), Qt::Key_F11, [this] {
        FReceipts->DaySales(FTillCkID > 0 ? FTillCkID : DefaultCkID, LoginUserName.left(8));
    });
    aReturn = tillAction("aReturn", QStringLiteral("退货Ctrl+F10"), (Qt::CTRL | Qt::Key_F10).toCombined(),
                         [this] { ReturnSale(); });
    aShift = tillAction("aShift", QStringLiteral("交班Ctrl+F9"), (Qt::CTRL | Qt::Key_F9).toCombined(),
                        [this] { CloseShift(); });
    PanelRight = new QWidget(this);
    PanelRight->setObjectName(QStringLiteral("PanelRight"));
    auto* right = new QVBoxLayout(PanelRight);
    btnLock = tillButton("btnLock", aLock);
    btnHold = tillButton("btnHold", aHold);
    btnRecall = tillButton("btnRecall", aRecall);
    btnDiscount = tillButton("btnDiscount", aDiscount);
    btnDelLine = tillButton("btnDelLine", aDelLine);
    btnDelSale = tillButton("btnDelSale", aDelSale);
    btnModifyLine = tillButton("btnModifyLine", aModifyLine);
    btnPay = tillButton("btnPay", aPay);
    btnQuit = tillButton("btnQuit", aExit);
    btnQuit->setText(QStringLiteral("退出"));
    for (QPushButton* b : {btnLock, btnHold, btnRecall, btnDiscount, btnDelLine, btnDelSale, btnModifyLine, btnPay,
                           tillButton("btnReprint", aReprint), tillButton("btnDaySales", aDaySales),
                           tillButton("btnShift", aShift), btnQuit})
        right->addWidget(b);
    right->insertWidget(right->indexOf(btnPay) + 1, tillButton("btnReturn", aReturn));
    right->addStretch(1);

    // Bottom panel: code box, quantity, total, payment.
    RzButtonEdit_HP = new QLineEdit(PanelBottom);
    RzButtonEdit_HP->setObjectName(QStringLiteral("RzButtonEdit_HP"));
    RzButtonEdit_HP->setStyleSheet(QStringLiteral("font-size: 16pt;"));
    RzButtonEdit_HPButton = RzButtonEdit_HP->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                       QLineEdit::TrailingPosition);
    RzButtonEdit_HPButton->setObjectName(QStringLiteral("RzButtonEdit_HPButton"));
    RzButtonEdit_HPButton->setToolTip(QStringLiteral("选择货品（编号为空时按回车键）"));
    connect(RzButtonEdit_HPButton, &QAction::triggered, this, [this] {
        runGuarded([this] { PickGoods(); });
        focusCode();
    });
    RzButtonEdit_HP->installEventFilter(this);
    EditSL = new QLineEdit(QStringLiteral("1"), PanelBottom);
    EditSL->setObjectName(QStringLiteral("EditSL"));
    EditSL->setMaximumWidth(80);
    EditSL->installEventFilter(this);
    Label_HJ = new QLabel(QStringLiteral("0"), PanelBottom);
    Label_HJ->setObjectName(QStringLiteral("Label_HJ"));
    Label_HJ->setStyleSheet(QStringLiteral("color: red; font-size: 32pt; font-weight: bold;"));
    LabelStock = new QLabel(PanelBottom);
    LabelStock->setObjectName(QStringLiteral("LabelStock"));
    LabelStock->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    btnPayBottom = tillButton("btnPayBottom", aPay);
    auto* bottom = new QHBoxLayout(PanelBottom);
    auto* codeLabel = new QLabel(QStringLiteral("货品编号+回车键："), PanelBottom);
    codeLabel->setBuddy(RzButtonEdit_HP);
    auto* slLabel = new QLabel(QStringLiteral("数量："), PanelBottom);
    slLabel->setBuddy(EditSL);
    bottom->addWidget(codeLabel);
    bottom->addWidget(RzButtonEdit_HP, 2);
    bottom->addWidget(slLabel);
    bottom->addWidget(EditSL);
    bottom->addWidget(LabelStock);
    bottom->addStretch(1);
    bottom->addWidget(new QLabel(QStringLiteral("合计金额："), PanelBottom));
    bottom->addWidget(new QLabel(QStringLiteral("￥"), PanelBottom));
    bottom->addWidget(Label_HJ);
    bottom->addWidget(btnPayBottom);

    // The bill area and the button column side by side.
    if (auto* main = qobject_cast<QVBoxLayout*>(layout())) {
        const int at = main->indexOf(Panel1);
        main->removeWidget(Panel1);
        auto* middle = new QHBoxLayout;
        middle->addWidget(Panel1, 1);
        middle->addWidget(PanelRight);
        main->insertLayout(at, middle, 1);
        auto* status = new QHBoxLayout;
        status->addWidget(LabelOnline);
        status->addWidget(FReceipts->StatusLabel(), 1);
        main->addLayout(status);
    }
}

QAction* TfrmLsOut::tillAction(const char* name, const QString& caption, int key, const std::function<void()>& op) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(QKeySequence(key));
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
    connect(a, &QAction::triggered, this, [this, op] {
        runGuarded(op);
        focusCode();
    });
    return a;
}

QPushButton* TfrmLsOut::tillButton(const char* name, QAction* action) {
    auto* b = new QPushButton(action->text(), this);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);  // a click leaves the focus in the code box
    b->setAutoDefault(false);
    b->setMinimumHeight(36);
    connect(b, &QPushButton::clicked, action, &QAction::trigger);
    return b;
}

void TfrmLsOut::focusCode() {
    if (!RzButtonEdit_HP->isVisible()) return;
    // Without a window manager nobody gives the window back its keyboard
    // when a dialog closes (the display may still count it as active while
    // the keys go nowhere): the till takes it itself, every time.
    raise();
    activateWindow();
    RzButtonEdit_HP->setFocus(Qt::OtherFocusReason);
}

void TfrmLsOut::showWarehouse() {
    const bool sale = FZbDataSet && FZbDataSet->isActive() && !FZbDataSet->isEmpty();
    const QVariant id = sale ? FZbDataSet->value(QStringLiteral("CKID")) : QVariant(FTillCkID);
    DBLookupCK->setCurrentIndex(DBLookupCK->findData(id.toInt()));
}

void TfrmLsOut::saleChanged() {
    FPayRequestId.clear();
    FPayments.clear();
}

QString TfrmLsOut::saleNo() const {
    return FZbDataSet->isActive() && !FZbDataSet->isEmpty() ? FZbDataSet->value(QStringLiteral("DJBH")).toString()
                                                            : QString();
}

double TfrmLsOut::saleFactor() const {
    if (!FZbDataSet->isActive() || FZbDataSet->isEmpty()) return 1;
    const double f = numberOr(FZbDataSet->value(QStringLiteral("F1")), 1);
    return f > 0 && f <= 1 ? f : 1;
}

bool TfrmLsOut::permit(const char* action, const QString& what, qint64 goods) {
    const bool allowed = FPermits.Permit(action, what, saleNo(), goods, FApprovals, this);
    focusCode();
    return allowed;
}

double TfrmLsOut::quantityOnSale(qint64 goods) const {
    ClientDataSet& d = *FMxDataSet;
    if (!d.isActive()) return 0;
    double quantity = 0;
    platform::RowWalk walk(d);
    for (d.first(); !d.eof(); d.next())
        if (d.value(QStringLiteral("HPID")).toLongLong() == goods)
            quantity += numberOr(d.value(QStringLiteral("SL")), 0);
    return quantity;
}

bool TfrmLsOut::stockAllows(qint64 goods, const QString& code, double wanted) {
    LabelStock->clear();
    // offline the stock on hand is not known: the cashier sells on
    if (FPermits.Stock() == TillPermits::StockRule::Allow || wanted <= 0 || FZbDataSet->isEmpty() || IsOffline())
        return true;
    const QString date = FZbDataSet->value(QStringLiteral("RQ")).toDateTime().date().toString(Qt::ISODate);
    const qint64 warehouse = FZbDataSet->value(QStringLiteral("CKID")).toLongLong();
    double stock = 0;
    if (!readOnline([&] { stock = GetStockQty(goods, date, warehouse, *Data->Tmp); })) return true;
    if (wanted <= stock + 1e-9) return true;
    const QString shortage = QStringLiteral("库存不足：%1 现有库存 %2，本单数量 %3。")
                                 .arg(code, platform::floatText(stock), platform::floatText(wanted));
    if (FPermits.Stock() != TillPermits::StockRule::Refuse) {
        LabelStock->setText(shortage);  // a warning: the cashier sells on
        return true;
    }
    DialogService::inform(shortage + QStringLiteral("\n不能超出库存销售！"), windowTitle(), platform::MsgIcon::Warning);
    focusCode();
    return false;
}

QJsonObject TfrmLsOut::tillExtra() const {
    QJsonObject extra;
    if (!FApprovals.isEmpty()) extra.insert(rights::kApprovals, FApprovals);
    if (!FRemovedLines.isEmpty()) extra.insert(rights::kRemovedLines, FRemovedLines);
    return extra;
}

void TfrmLsOut::ChooseWarehouse(int index) {
    if (index < 0 || FOpenMode == BillOpenMode::View) return;
    const int id = DBLookupCK->itemData(index).toInt();
    if (id <= 0) return;
    FTillCkID = id;
    session::WriteSysConfigValue(session::SysConfigPath(), kTillWarehouseKey, QString::number(id));
    if (FZbDataSet->isActive() && !FZbDataSet->isEmpty() && FZbDataSet->value(QStringLiteral("CKID")).toInt() != id) {
        ensureHeaderEditing();
        FZbDataSet->setValue(QStringLiteral("CKID"), id);
        saleChanged();
    }
    showWarehouse();
}

// ---------------------------------------------------------------- showing

void TfrmLsOut::FormCreate() {
    TfrmComDj::FormCreate();
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i) {
        platform::GridColumn c = DBGrid1->column(i);
        c.ellipsisButton = false;
        DBGrid1->updateColumn(i, c);
    }
    DBGrid1->setSumFooters(QStringLiteral("JE"), {QStringLiteral("SL")});
}

void TfrmLsOut::FormShow() {
    if (FFromList) FOpenMode = BillOpenMode::View;
    // Selling starts on an empty window, whatever the retail list left in
    // the shared header set; the list's own view shows the row it stands on.
    ClientDataSet* header = Data ? Data->Lskdzb : nullptr;
    if (Data && FOpenMode != BillOpenMode::View && !FOffline) {
        // The till sells on without the server: what it opens offline is
        // kept from the server's answers now, and the store is brought up
        // to date (sales an earlier run left go up first).
        if (FTillName.isEmpty()) FTillName = TillShift::Name();
        try {
            FOffline = new TillOffline(*Data->cn, TillLocalStore::PathFor(CurrentAccountNo), FTillName, this);
        } catch (const TillStoreError& e) {  // the till still sells while the server answers
            DialogService::inform(
                QStringLiteral("本机的离线存储打不开（%1）：服务器连不上时不能离线销售。").arg(e.message()),
                windowTitle(), platform::MsgIcon::Warning);
        }
        if (FOffline) {
            for (const QString& sql :
                 {TillHeaderSql(0), TillLinesSql(0), kWarehousesSql, TillPermits::CompanySql(), kShopSql})
                FOffline->Keep(sql);
            connect(FOffline, &TillOffline::StateChanged, this, [this] { runGuarded([this] { showOnline(); }); });
            connect(FOffline, &TillOffline::Uploaded, this, [this] { runGuarded([this] { showOnline(); }); });
            FOffline->SetNumberBlock(session::ReadSysConfigValue(session::SysConfigPath(), kNumberBlockKey).toInt());
            FOffline->SetOutboxDays(session::ReadSysConfigValue(session::SysConfigPath(), kOutboxDaysKey).toInt());
            FOffline->SetSignIn(FSignInAgain);
            FReceipts->SetOffline(FOffline);
            if (FStartOffline) {
                FOffline->GoOffline();  // the server was not there a moment ago: no wait for it now
            } else {
                // the cashier's offline sign-in, from the online sign-in before the store existed
                try {
                    StorePendingTillUser(FOffline->Store());
                } catch (const TillStoreError&) {}
                FOffline->Sync();
            }
            showOnline();
        }
    }
    if (header && (!header->isActive() || FOpenMode != BillOpenMode::View)) {
        header->close();
        header->setCommandText(TillHeaderSql(0));
        header->open();
    }
    cdsCk->close();
    cdsCk->setCommandText(kWarehousesSql);
    cdsCk->open();
    DBLookupCK->clear();
    for (cdsCk->first(); !cdsCk->eof(); cdsCk->next())
        DBLookupCK->addItem(cdsCk->value(QStringLiteral("MC")).toString(), cdsCk->value(QStringLiteral("ID")).toInt());
    // this workstation's warehouse; the lowest one when it has none (or it is gone)
    FTillCkID = session::ReadSysConfigValue(session::SysConfigPath(), kTillWarehouseKey).toInt();
    if (DBLookupCK->findData(FTillCkID) < 0) FTillCkID = DBLookupCK->count() > 0 ? DBLookupCK->itemData(0).toInt() : 0;
    // Offline the cashier's till items are the ones kept at the last online sign-in here.
    TillUser offlineUser;
    if (IsOffline() && FOffline->Store().User(LoginUserCode, offlineUser))
        FPermits.Load(&offlineUser.tillItems);
    else
        FPermits.Load();
    FShopName = ShopName();
    TfrmComDj::FormShow();
    DBEditVIP->setDataSource(DBNavigator1->dataSource());
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);

    const bool selling = FOpenMode != BillOpenMode::View;
    PanelBottom->setVisible(selling);
    PanelRight->setVisible(selling);
    pTitle->setEnabled(selling);
    if (!ClientArea.isEmpty())
        setGeometry(ClientArea.left(), ClientArea.top() + 15, ClientArea.width() + 10, ClientArea.height() + 40);
    else
        FOpenMaximized = true;  // opened without the main window: the screen, as the main window would have it
    RefreshTotal();
    showWarehouse();
    if (FCustomerDisplay && selling) FCustomerDisplay->ShowOnCustomerScreen();
    focusCode();
}

void TfrmLsOut::IniRecord() {
    ClientDataSet* h = FZbDataSet;
    // a sale just begun has no stored lines to read
    if (h->state() == DataSetState::Insert && FMxDataSet->isActive() && FMxDataSet->isEmpty() &&
        FMxDataSet->changeCount() == 0) {
        RefreshTotal();
        showWarehouse();
        return;
    }
    const qint64 id = h->isActive() && !h->isEmpty() ? h->fieldByName(QStringLiteral("ID"))->value().toLongLong() : 0;
    FMxDataSet->close();
    FMxDataSet->setCommandText(TillLinesSql(IsOffline() ? 0 : id));  // offline only the empty sale is at hand
    TfrmComDj::IniRecord();
    RefreshTotal();
    showWarehouse();
}

void TfrmLsOut::LoadSale(qint64 id) {
    ClientDataSet* h = FZbDataSet;
    FApprovals = QJsonArray();
    FRemovedLines = QJsonArray();
    LabelStock->clear();
    if (platform::isEditing(FMxDataSet)) FMxDataSet->cancel();
    if (platform::isEditing(h)) h->cancel();
    h->close();
    h->setCommandText(TillHeaderSql(id));
    h->open();  // a sale found shows its lines at once (after scroll)
    if (h->isEmpty()) IniRecord();
    FMemberFactor = h->isEmpty()  ? 1
                    : IsOffline() ? FOffline->Store().MemberFactor(h->value(QStringLiteral("VIPID")).toLongLong())
                                  : memberFactorOf(h->value(QStringLiteral("VIPID")).toLongLong());
    SetCanSave(false);
    SetModify(Panel1, FOpenMode != BillOpenMode::View);
    saleChanged();
    RefreshTotal();
    showWarehouse();
}

void TfrmLsOut::SetModify(QWidget* container, bool editable) {
    TfrmComDj::SetModify(container, editable);
    DBGrid1->setReadOnly(true);  // lines change through the till's keys only
}

// ---------------------------------------------------------------- new sale and lines

void TfrmLsOut::ZbOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::ZbOnNewRecord(ds);
    const QString now = Data->cn->getServerDateTime();  // offline the till's clock
    ds.setValue(QStringLiteral("RQ"), QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    ds.setValue(QStringLiteral("CKID"), FTillCkID > 0 ? FTillCkID : DefaultCkID);
    ds.setValue(QStringLiteral("YWY"), LoginUserName.left(8));  // the columns hold 8 characters
    ds.setValue(QStringLiteral("CZY"), LoginUserName.left(8));
    ds.setValue(QStringLiteral("F1"), 1);  // the sale's own discount factor (F6)
    if (FRestoring) return;                // a sale held on this till keeps its number
    // Offline the number comes from the block this till reserved (or is a
    // temporary one of this till, replaced before the sale goes up).
    QString no;
    readOnline([&] { no = MakeBillNo(QStringLiteral("PS"), now.left(10), QStringLiteral("LSKD")); });
    if (no.isEmpty()) no = FOffline->Store().TakeNumber(QDate::fromString(now.left(10), Qt::ISODate));
    ds.setValue(QStringLiteral("DJBH"), no);
}

void TfrmLsOut::MxOnNewRecord(ClientDataSet& ds) {
    TfrmComDj::MxOnNewRecord(ds);
    ds.setValue(QStringLiteral("NSL"), FMemberFactor);  // 1 without a member's discount
}

void TfrmLsOut::sMxDataChange(Field* field) {
    TfrmComDj::sMxDataChange(field);
    if (!field || field->fieldName().compare(QLatin1String("cJE"), Qt::CaseInsensitive) == 0 ||
        field->fieldName() == QLatin1String("SL") || field->fieldName() == QLatin1String("DJ") ||
        field->fieldName() == QLatin1String("NSL"))
        RefreshTotal();
}

bool TfrmLsOut::HasLines() const { return FMxDataSet && FMxDataSet->isActive() && !FMxDataSet->isEmpty(); }

bool TfrmLsOut::headerEditing() const { return platform::isEditing(FZbDataSet); }

void TfrmLsOut::ensureHeaderEditing() {
    if (FZbDataSet->isEmpty())
        FZbDataSet->append();
    else if (!headerEditing())
        FZbDataSet->edit();
}

double TfrmLsOut::Total() const {
    const int column = DBGrid1->findColumn(QStringLiteral("cJE"));
    return column < 0 ? 0 : DBGrid1->footerSum(column);
}

void TfrmLsOut::RefreshTotal() {
    DBGrid1->refreshFooter();
    Label_HJ->setText(platform::floatText(Total()));
    if (FCustomerDisplay) FCustomerDisplay->ShowTotal(Total());
}

void TfrmLsOut::AddGoods(const QString& typed) {
    const QString code = typed.trimmed();  // scanners send blanks around the code
    if (code.isEmpty() || returnOnScreen()) return;
    double quantity = 0;
    if (!till::ReadNumber(EditSL->text(), quantity) || quantity == 0) {
        DialogService::inform(QStringLiteral("请输入正确的数量！"), windowTitle(), platform::MsgIcon::Warning);
        EditSL->setText(QStringLiteral("1"));
        return;
    }
    if (FShifts && FShiftID == 0 && !BeginShift()) return;  // the last shift was closed
    TillGoods found;
    if (!findGoods(code, found, quantity)) {
        RzButtonEdit_HP->selectAll();
        return;
    }

    if (found.price.isNull() || found.price.toDouble() <= 0) {
        // goods without a retail price are never sold for nothing: the
        // cashier enters the price
        TFrmSelectPrice entry(this);
        entry.FItemBH = found.code.toString();
        QString typedPrice;
        entry.FOnSelect = [&typedPrice](const QString&, const QString& price) { typedPrice = price; };
        const bool entered = entry.exec() == QDialog::Accepted;
        focusCode();
        double price = 0;
        if (!entered) return;
        if (!till::ReadNumber(typedPrice, price) || price <= 0) {
            DialogService::inform(QStringLiteral("请输入正确的单价！"), windowTitle(), platform::MsgIcon::Warning);
            return;
        }
        found.price = price;
    }

    if (FZbDataSet->isEmpty()) FZbDataSet->append();  // the first goods starts a sale
    if (quantity < 0 && !permit(rights::kRefund, found.code.toString(), found.id.toLongLong())) return;
    if (quantity > 0 &&
        !stockAllows(found.id.toLongLong(), found.code.toString(), quantityOnSale(found.id.toLongLong()) + quantity))
        return;
    RzButtonEdit_HP->clear();
    EditSL->setText(QStringLiteral("1"));
    FMxDataSet->append();
    FillTillLine(*FMxDataSet, found, quantity);
    FMxDataSet->post();
    saleChanged();
    RefreshTotal();
}

bool TfrmLsOut::findGoods(const QString& code, TillGoods& found, double& quantity) {
    ScaleGoodsKind scale = ScaleGoodsKind::NoGoods;
    bool hit = false;
    readOnline([&] {  // gone just now: the store answers below
        hit = FindTillGoods(*Data->Tmp, code, found);
        if (hit) return;
        double weighed = 0;  // a scale's label: its goods, weight or amount
        scale = FindScaleGoods(*Data->Tmp, code, FScaleLayout, found, weighed);
        hit = scale == ScaleGoodsKind::Found;
        if (hit) quantity *= weighed;
    });
    if (hit) return true;
    if (IsOffline()) {  // the till's own store, scale labels too
        const TillLocalStore& store = FOffline->Store();
        if (store.FindGoods(code, found)) return true;
        double weighed = 0;
        scale = FindScaleGoods([&store](const QString& c, TillGoods& g) { return store.FindGoods(c, g); }, code,
                               FScaleLayout, found, weighed);
        if (scale == ScaleGoodsKind::Found) {
            quantity *= weighed;
            return true;
        }
    }
    DialogService::inform(scale == ScaleGoodsKind::BadCheckDigit ? QStringLiteral("条码校验位错误！")
                          : scale == ScaleGoodsKind::ZeroValue ? QStringLiteral("条码中的重量或金额为零！")
                                                               : QStringLiteral("没有该编号的货品"),
                          windowTitle(), platform::MsgIcon::Warning);
    return false;
}

void TfrmLsOut::PickGoods() {
    if (IsOffline()) {
        DialogService::inform(TillOffline::CannotMessage(QStringLiteral("查找货品，请扫码或输入编号")), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    if (FOpenMode == BillOpenMode::View) return;
    TfrmSelectItem picker(this);
    picker.FSimpleMode = true;
    picker.FTargetDataSet = FMxDataSet;
    picker.btnAddToBill->hide();
    picker.btnAddAllToBill->hide();
    picker.pmnAddToBill->setEnabled(false);
    if (picker.exec() != QDialog::Accepted || !picker.FSimpleSelected) return;
    AddGoods(picker.FSimpleBH);
}

bool TfrmLsOut::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == DBLookupCK) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Escape) {  // back to selling
            focusCode();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == RzButtonEdit_HP || watched == EditSL)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (watched == EditSL) {
                RzButtonEdit_HP->setFocus();
            } else {
                const QString code = RzButtonEdit_HP->text();
                runGuarded([this, code] { code.trimmed().isEmpty() ? PickGoods() : AddGoods(code); });
                focusCode();
            }
            return true;
        }
        if (watched == RzButtonEdit_HP && (k == Qt::Key_Up || k == Qt::Key_Down) && HasLines()) {
            runGuarded([this, k] { k == Qt::Key_Up ? FMxDataSet->prior() : FMxDataSet->next(); });
            return true;
        }
    }
    return TfrmComDj::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the function keys

void TfrmLsOut::LockScreen() {
    TFrmLockScreen lock(this);
    lock.exec();
}

void TfrmLsOut::ModifyLine() {
    if (!HasLines() || FOpenMode == BillOpenMode::View || returnOnScreen()) return;
    ClientDataSet& d = *FMxDataSet;
    const QVariant oldSL = d.value(QStringLiteral("SL")), oldDJ = d.value(QStringLiteral("DJ")),
                   oldNSL = d.value(QStringLiteral("NSL"));
    TFrmModify modify(DBGrid1->dataSource(), this);
    const bool changed = modify.exec() == QDialog::Accepted;
    focusCode();
    if (changed) {
        saleChanged();
        // what goes beyond selling needs its right or a supervisor's approval
        const qint64 goods = d.value(QStringLiteral("HPID")).toLongLong();
        const QString code = d.value(QStringLiteral("aBH")).toString();
        const double quantity = numberOr(d.value(QStringLiteral("SL")), 0);
        const double price = numberOr(d.value(QStringLiteral("DJ")), 0);
        const double discount = numberOr(d.value(QStringLiteral("NSL")), 1);
        // each change stands or falls on its own: a price the supervisor
        // did not approve takes back the price, not the quantity typed with it
        bool quantityOk = true, priceOk = true, discountOk = true;
        if (quantity < 0 && numberOr(oldSL, 0) >= 0) quantityOk = permit(rights::kRefund, code, goods);
        if (quantityOk && quantity > numberOr(oldSL, 0)) quantityOk = stockAllows(goods, code, quantityOnSale(goods));
        if (std::fabs(price - numberOr(oldDJ, 0)) >= 0.005) {
            TillGoods known;
            const double retail =
                IsOffline() ? (FOffline->Store().GoodsById(goods, known) ? numberOr(known.price, 0) : 0)
                            : numberOr(GetSqlValue(QStringLiteral("select JQJ from HP where ID = %1").arg(goods)), 0);
            if (retail > 0 && std::fabs(price - retail) >= 0.005)
                priceOk = permit(rights::kPriceChange,
                                 QStringLiteral("%1 %2→%3").arg(code, money(retail), money(price)), goods);
        }
        if (std::fabs(discount - numberOr(oldNSL, 1)) > 1e-9) {
            const double own = discount / saleFactor();
            if (own < FPermits.MinDiscount() - 1e-9)
                discountOk = permit(rights::kLineDiscount, QStringLiteral("%1 %2").arg(code).arg(own), goods);
        }
        if (!quantityOk || !priceOk || !discountOk) {  // what was refused goes back as it was
            d.edit();
            if (!quantityOk) d.setValue(QStringLiteral("SL"), oldSL);
            if (!priceOk) d.setValue(QStringLiteral("DJ"), oldDJ);
            if (!discountOk) d.setValue(QStringLiteral("NSL"), oldNSL);
            d.post();
        }
    }
    RefreshTotal();
}

void TfrmLsOut::DiscountSale() {
    if (!HasLines() || FOpenMode == BillOpenMode::View || returnOnScreen()) return;
    TFrmZk zk(this);
    if (zk.exec() != QDialog::Accepted) return;
    const double factor = zk.Factor();
    focusCode();
    if (factor < 1 && !permit(rights::kSaleDiscount, QString::number(factor), 0)) return;
    ensureHeaderEditing();
    // the sale's own factor, so that a line's own discount stays known
    FZbDataSet->setValue(QStringLiteral("F1"), saleFactor() * factor);
    ClientDataSet& d = *FMxDataSet;
    {
        // on top of each line's own discount: a sale discount never raises a price
        platform::RowWalk walk(d);
        for (d.first(); !d.eof(); d.next()) {
            const double own =
                d.value(QStringLiteral("NSL")).isNull() ? 1.0 : d.value(QStringLiteral("NSL")).toDouble();
            d.edit();
            d.setValue(QStringLiteral("NSL"), own * factor);
            d.post();
        }
    }
    saleChanged();
    RefreshTotal();
}

void TfrmLsOut::DeleteLine() {
    if (!HasLines() || FOpenMode == BillOpenMode::View || returnOnScreen()) return;
    const qint64 goods = FMxDataSet->value(QStringLiteral("HPID")).toLongLong();
    if (!permit(rights::kRemoveLine, FMxDataSet->value(QStringLiteral("aBH")).toString(), goods)) return;
    const int before = FMxDataSet->recordCount();
    aDeleteExecute();  // asks first
    if (FMxDataSet->recordCount() < before) FRemovedLines.append(QJsonObject{{rights::kGoods, goods}});
    saleChanged();
    RefreshTotal();
}

void TfrmLsOut::DeleteSale() {
    if (!HasLines() || FOpenMode == BillOpenMode::View) return;
    // a return not stored yet is given up without a right: nothing was sold or stored
    const bool unstoredReturn = IsReturn() && (FZbDataSet->state() == DataSetState::Insert ||
                                               FZbDataSet->updateStatus() == platform::UpdateStatus::Inserted);
    if (!unstoredReturn && !permit(rights::kRemoveSale, saleNo(), 0)) return;
    if (platform::isEditing(FMxDataSet)) FMxDataSet->post();
    if (headerEditing()) FZbDataSet->post();
    if (FZbDataSet->updateStatus() == platform::UpdateStatus::Inserted) {
        // never stored: there is nothing to remove on the server
        if (!yesNo(QStringLiteral("确定要删除此张单吗?"), QStringLiteral("资料删除"))) return;
        logVoid();
        TfrmComDj::aCancelExecute();
        LoadSale(0);
        return;
    }
    FSaveExtra = tillExtra();
    const auto noExtra = qScopeGuard([this] { FSaveExtra = QJsonObject(); });
    TfrmComDj::aDelExecute();  // asks; lines, header and ledger rows in one batch
    if (FZbDataSet->isEmpty()) {
        FRecalledID = 0;
        LoadSale(0);
    }
}

void TfrmLsOut::HoldSale(bool ask) {
    if (!HasLines() || FOpenMode == BillOpenMode::View || returnOnScreen()) return;
    if (ask && DialogService::ask(QStringLiteral("确实要挂单吗？"), QStringLiteral("挂单"), platform::MsgIcon::Question,
                                  platform::Yes | platform::No) == platform::No)
        return;
    if (IsOffline()) return HoldLocally();
    if (!SettleUnansweredHold()) return;
    ensureHeaderEditing();
    Field* mark = FZbDataSet->fieldByName(QStringLiteral("BillType"));
    const QVariant before = mark->value();
    mark->setValue(QStringLiteral("1"));
    auto restore = [this, before] {
        if (FZbDataSet->isEmpty()) return;
        if (!headerEditing()) FZbDataSet->edit();
        FZbDataSet->setValue(QStringLiteral("BillType"), before);
    };
    try {
        aSaveExecute();  // the sale and its ledger rows, one batch
    } catch (const platform::ServerError& e) {
        restore();  // a refused hold leaves the sale as it was
        // no answer: the server may hold the sale now; asked before its next save
        if (e.isTransportError()) FUnansweredHoldID = BillNoToNumber(saleNo());
        // the server was not reached: held on this till
        if (e.isTransportError() && IsOffline()) return HoldLocally();
        throw;
    } catch (...) {
        restore();
        throw;
    }
    if (FCanSave) {
        restore();
        return;
    }
    FUnansweredHoldID = 0;
    FRecalledID = 0;
    LoadSale(0);
}

// A sale whose hold was not answered, before it is held again or paid: the
// server is asked what it keeps under the sale's number (HeldSales.h). False
// when the sale cannot be stored (the cashier was told why).
bool TfrmLsOut::SettleUnansweredHold() {
    FTakeOver.clear();
    const qint64 id = BillNoToNumber(saleNo());
    if (FUnansweredHoldID == 0 || FUnansweredHoldID != id) return true;
    UnansweredHold found = UnansweredHold::NotStored;
    // offline: its upload takes a held copy over
    if (!readOnline([&] { found = FindUnansweredHold(id); })) return true;
    switch (found) {
    case UnansweredHold::NotStored: FUnansweredHoldID = 0; return true;
    case UnansweredHold::Held: FTakeOver = shopdesk::till::kTakeHeld; return true;
    case UnansweredHold::Taken: break;
    }
    DialogService::inform(HeldSaleTakenMessage(), windowTitle(), platform::MsgIcon::Warning);
    return false;
}

void TfrmLsOut::RecallSale() {
    if (FOpenMode == BillOpenMode::View) return;
    if (HasLines() && FCanSave) {  // the sale on screen would be lost
        DialogService::inform(QStringLiteral("当前销售单尚未收款，请先收款或挂单！"), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    // sales held on this till while offline come back first
    if (IsOffline() || (FOffline && FOffline->Store().HeldSales().size() > 0)) return RecallLocally();
    TFrmQd qd(this);
    if (qd.exec() != QDialog::Accepted) return;  // the window stays as it was
    const qint64 id = qd.FChosenID;
    const QString mark = qd.FChosenMark.trimmed();
    if (mark == QLatin1String("2") && !yesNo(TakeLeftSaleQuestion(), windowTitle())) return;
    // Loaded first and taken only then: a load that fails leaves the sale
    // held for any till.
    try {
        LoadSale(id);
    } catch (...) {
        try {
            LoadSale(0);
        } catch (...) {
            // the failure below is the one to show
        }
        throw;
    }
    const bool loaded =
        !FZbDataSet->isEmpty() && FZbDataSet->value(QStringLiteral("BillType")).toString().trimmed() == mark;
    if (!loaded || !ClaimHeldSale(*Data->cn, id, mark)) {
        LoadSale(0);
        DialogService::inform(HeldSaleTakenMessage(), windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    FRecalledID = id;
    LoadSale(id);  // as taken, so that a hold or a payment writes its mark
    if (FZbDataSet->isEmpty()) return;
    FZbDataSet->edit();  // no longer on hold: the sale is completed here, its payment clears the mark
    FZbDataSet->setValue(QStringLiteral("BillType"), QString());
}

void TfrmLsOut::PaySale() {
    if (!HasLines() || FOpenMode == BillOpenMode::View) return;
    if (IsReturn()) return StoreReturn();
    if (platform::isEditing(FMxDataSet)) FMxDataSet->post();
    if (FShifts && FShiftID == 0 && !BeginShift()) return;
    // The payments of a payment whose answer was lost go again as they were:
    // the same request, stored once.
    const bool resend = !FPayRequestId.isEmpty() && !FPayments.isEmpty();
    if (!resend && !IsOffline() && !SettleUnansweredHold()) return;
    QVector<TillPaymentMethod> methods;
    if (!readOnline([&] { methods = TillPaymentMethods(); })) methods = FOffline->Store().PaymentMethods();
    const int cashMethod = TillCashMethod(methods);
    if (cashMethod < 0 && !resend) {
        DialogService::inform(QStringLiteral("没有现金收款方式：请在收付款方式中设置一个现金帐户的收款方式。"),
                              windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    TFrmCash cash(this);
    cash.chkPrint->setChecked(FPrintReceipt);
    cash.SetMethods(methods, cashMethod);
    cash.SetAmountDue(Label_HJ->text());
    if (resend) cash.ShowSent(FPayments);
    if (cash.exec() != QDialog::Accepted) return;
    FPrintReceipt = cash.chkPrint->isChecked();
    FPayments = cash.Payments();
    if (!resend) {  // a sale is dated when it is paid, as its receipt says
        ensureHeaderEditing();
        FZbDataSet->setValue(QStringLiteral("RQ"), QDateTime::fromString(Data->cn->getServerDateTime(),
                                                                         QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }
    RetailReceipt receipt = RetailReceipt::FromSale(*FZbDataSet, *FMxDataSet);
    receipt.received = cash.Received();
    receipt.change = cash.Change();
    bool cashPaid = false;
    for (const TillPayment& p : FPayments) {
        receipt.payments.append({p.method.name, p.kept});  // what each method paid; 实收 and 找零 below
        cashPaid = cashPaid || p.method.cash;
    }
    receipt.shop = FShopName;
    // offline the payment goes into the till's outbox, stored there before the receipt prints
    if (FOffline) FOffline->ExpectSale(saleNo(), receipt.total, receipt.ToJson());
    const auto expected = qScopeGuard([this] {
        if (FOffline) FOffline->ClearSale();
    });
    if (!SavePaid(QStringLiteral("没有收到服务器的应答（%1），收款可能已经保存。\n"
                                 "请再按F9收款：同一笔收款只会保存一次。")))
        return;
    if (FCanSave) {
        saleChanged();  // not sent
        return;
    }
    FUnansweredHoldID = 0;
    FTakeOver.clear();
    FRecalledID = 0;
    FLastReceipt = receipt;
    LoadSale(0);
    if (FCustomerDisplay) FCustomerDisplay->ShowPaid(receipt.total, receipt.received, receipt.change);
    showOnline();
    FReceipts->Paid(receipt, FPrintReceipt, cashPaid);
}

// The shop's name on the receipts: the session's, or for a till started
// offline the one the till kept from the server (read online, so kept).
QString TfrmLsOut::ShopName() {
    const TSystemFunctionRight* r = FunctionRight();
    QString name = r ? r->CompanyName : QString();
    if (!FOffline) return name;
    try {
        const QString read = GetSqlValue(kShopSql).toString();  // online: kept; offline: as kept
        if (name.isEmpty()) name = read;
    } catch (const platform::ServerError&) {
        // never kept: the receipt goes without the name
    }
    return name;
}

bool TfrmLsOut::IsReturn() const {
    return FZbDataSet && FZbDataSet->isActive() && !FZbDataSet->isEmpty() &&
           !FZbDataSet->value(QStringLiteral("SrcBillNo")).toString().trimmed().isEmpty();
}

bool TfrmLsOut::returnOnScreen() {
    if (!IsReturn()) return false;
    DialogService::inform(QStringLiteral("退货单%1尚未保存：按F9保存退货并退款，或按F8放弃退货。").arg(saleNo()),
                          windowTitle(), platform::MsgIcon::Warning);
    focusCode();
    return true;
}

void TfrmLsOut::ReturnSale() {
    if (FOpenMode == BillOpenMode::View || returnOnScreen()) return;
    if (IsOffline()) {  // the sale returned may be another till's: the server knows it
        DialogService::inform(TillOffline::CannotMessage(QStringLiteral("退货")), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    if (HasLines() && FCanSave) {  // the sale on screen would be lost
        DialogService::inform(QStringLiteral("当前销售单尚未收款，请先收款或挂单！"), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    TFrmReturn dialog(this);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    focusCode();
    if (!chosen) return;
    if (!FZbDataSet->isEmpty()) aCancelExecute();  // an empty sale begun (or recalled) goes
    const ReturnableSale& sold = dialog.FSale;
    FZbDataSet->append();  // numbered, dated and placed in the till's warehouse as any sale
    FZbDataSet->setValue(QStringLiteral("SrcBillNo"), sold.billNo);
    FZbDataSet->setValue(QStringLiteral("VIPID"), sold.member);
    FZbDataSet->setValue(QStringLiteral("VIPName"), sold.memberName);
    for (int i = 0; i < sold.lines.size(); ++i) {
        if (dialog.Quantities()[i] <= 0) continue;
        FMxDataSet->append();
        FillReturnLine(*FMxDataSet, sold.billNo, sold.lines[i], dialog.Quantities()[i]);
        FMxDataSet->post();
    }
    FReturnInCash = dialog.RefundInCash();
    saleChanged();
    RefreshTotal();
    if (!permit(rights::kReturn, sold.billNo, 0)) {
        TfrmComDj::aCancelExecute();
        LoadSale(0);
        return;
    }
    StoreReturn();
}

void TfrmLsOut::MarkShift() {
    if (FShiftID > 0 && FZbDataSet->value(QStringLiteral("BCID")).toLongLong() != FShiftID) {
        ensureHeaderEditing();  // the shift that takes the money
        FZbDataSet->setValue(QStringLiteral("BCID"), FShiftID);
    }
}

void TfrmLsOut::StoreReturn() {
    if (platform::isEditing(FMxDataSet)) FMxDataSet->post();
    if (FShifts && FShiftID == 0 && !BeginShift()) return;  // the refund leaves the shift's drawer
    RetailReceipt receipt = RetailReceipt::FromSale(*FZbDataSet, *FMxDataSet);
    receipt.shop = FShopName;
    // the refund: in cash, or back by the sale's own payments
    const QVector<TillPaymentMethod> methods = TillPaymentMethods();
    const int cashMethod = TillCashMethod(methods);
    const QVector<TillPayment> paid =
        FReturnInCash ? QVector<TillPayment>() : StoredTillPayments(BillNoToNumber(receipt.returnOf));
    FPayments = RefundPayments(receipt.total, paid, cashMethod < 0 ? nullptr : &methods[cashMethod], FReturnInCash);
    if (FPayments.isEmpty()) {
        DialogService::inform(QStringLiteral("没有现金收款方式：请在收付款方式中设置一个现金帐户的收款方式。"),
                              windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    bool cashBack = false;
    for (const TillPayment& p : FPayments) {
        receipt.payments.append({p.method.name, p.kept});
        cashBack = cashBack || p.method.cash;
    }
    const auto cleared = qScopeGuard([this] { FPayments.clear(); });
    if (!SavePaid(QStringLiteral("没有收到服务器的应答（%1），退货可能已经保存。\n"
                                 "请再按F9：同一笔退货只会保存一次。")) ||
        FCanSave)
        return;
    FLastReceipt = receipt;
    LoadSale(0);
    FReceipts->Paid(receipt, FPrintReceipt, cashBack);  // a cash refund opens the drawer
}

bool TfrmLsOut::SavePaid(const QString& lostAnswer) {
    if (FPayRequestId.isEmpty()) FPayRequestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    FSaveRequestId = FPayRequestId;
    FSaveExtra = tillExtra();  // the server judges the sale with its approvals
    QScopedValueRollback<bool> paying(FPaying, true);
    const auto cleared = qScopeGuard([this] {
        FSaveExtra = QJsonObject();
        FSaveRequestId.clear();
    });
    MarkShift();
    try {
        aSaveExecute();  // a refusal is shown and the sale stays on screen
    } catch (const platform::ServerError& e) {
        FSaveRequestId.clear();
        if (!e.isTransportError()) {
            saleChanged();  // answered: nothing was stored
            throw;
        }
        DialogService::inform(lostAnswer.arg(e.message()), windowTitle(), platform::MsgIcon::Warning);
        return false;
    } catch (...) {
        FSaveRequestId.clear();
        saleChanged();
        throw;
    }
    return true;
}

// The sale goes to the server as it is on screen, held or paid with its
// payments; the server writes it (TillSaleCall.h). A sale rung up here is
// new; a recalled one is the stored sale this till took.
void TfrmLsOut::SendBill(BillStore&) {
    TillSaleSend send;
    send.pay = FPaying;
    if (FPaying) send.payments = TillPaymentRows(FPayments);
    send.takeOver = FTakeOver;
    send.extra = FSaveExtra;
    send.requestId = FSaveRequestId;
    try {
        SendTillSale(*Data->cn, *FZbDataSet, *FMxDataSet, send);
    } catch (const platform::ServerError& e) {
        // no answer: the sale may be stored; the caller sends it again or says so
        if (e.isTransportError()) throw;
        throw BillRefusal(e.message().isEmpty() ? QStringLiteral("销售单保存失败！") : e.message());
    }
}

void TfrmLsOut::ChooseMember() {
    if (FOpenMode == BillOpenMode::View || returnOnScreen()) return;
    if (IsOffline()) {
        DialogService::inform(TillOffline::CannotMessage(QStringLiteral("查找会员")), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    TfrmVip members(this);
    members.SetSelectMode(true);
    if (members.exec() != QDialog::Accepted || !members.FSelected || members.FSelectID.isEmpty()) return;
    ensureHeaderEditing();
    FZbDataSet->setValue(QStringLiteral("VIPID"), members.FSelectID.toLongLong());
    FZbDataSet->setValue(QStringLiteral("VIPName"), members.FSelectName);
    // the member's discount in place of the one of the member chosen before
    const double before = FMemberFactor;
    FMemberFactor = memberFactorOf(members.FSelectID.toLongLong());
    if (std::fabs(FMemberFactor - before) > 1e-9) scaleSale(FMemberFactor / before);
    if (FReceipts)  // which discount the member was given, if any
        FReceipts->Note(FMemberFactor < 1 ? QStringLiteral("会员 %1：会员折扣 %2 折（售价 × %3）")
                                                .arg(members.FSelectName, QString::number(FMemberFactor * 100, 'g', 4),
                                                     QString::number(FMemberFactor, 'g', 4))
                                          : QStringLiteral("会员 %1：没有会员折扣").arg(members.FSelectName));
    saleChanged();
    RefreshTotal();
}

double TfrmLsOut::memberFactorOf(qint64 id) {
    if (id <= 0) return 1;
    const double d = numberOr(GetSqlValue(QStringLiteral("select iDiscount from VIP where ID = %1").arg(id)), 1);
    return d > 0 && d < 1 ? d : 1;
}

void TfrmLsOut::scaleSale(double factor) {
    ensureHeaderEditing();
    FZbDataSet->setValue(QStringLiteral("F1"), saleFactor() * factor);
    ClientDataSet& d = *FMxDataSet;
    if (!d.isActive()) return;
    platform::RowWalk walk(d);
    for (d.first(); !d.eof(); d.next()) {
        d.edit();
        d.setValue(QStringLiteral("NSL"), numberOr(d.value(QStringLiteral("NSL")), 1) * factor);
        d.post();
    }
}

// ---------------------------------------------------------------- shifts

bool TfrmLsOut::BeginShift() {
    FShifts = true;
    if (FTillName.isEmpty()) FTillName = TillShift::Name();
    qint64 id = TillShift::Current(FTillName);
    if (id == 0) {
        TFrmShiftOpen open(FTillName, this);
        const bool opened = open.exec() == QDialog::Accepted;
        focusCode();
        if (!opened) return false;
        id = TillShift::Open(FTillName, open.Float());
    }
    FShiftID = id;
    return id > 0;
}

void TfrmLsOut::CloseShift() {
    if (FOpenMode == BillOpenMode::View) return;
    if (IsOffline()) {  // the shift's figures are the server's
        DialogService::inform(TillOffline::CannotMessage(QStringLiteral("交班")), QStringLiteral("交班"),
                              platform::MsgIcon::Warning);
        return;
    }
    if (FShiftID == 0) {
        DialogService::inform(QStringLiteral("本收银机没有未交班的班次。"), QStringLiteral("交班"),
                              platform::MsgIcon::Information);
        return;
    }
    TFrmShiftClose count(TillShift::Read(FShiftID), FReceipts, this);
    count.FSaleOnScreen = HasLines() && FCanSave;
    count.exec();
    focusCode();
    if (count.Closed()) FShiftID = 0;
}

// ---------------------------------------------------------------- leaving

bool TfrmLsOut::SaveQuery() {
    // A sale that was not paid is kept on hold, never stored as paid.
    const int answer =
        DialogService::ask(QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
                           platform::MsgIcon::Question, platform::Yes | platform::No | platform::Cancel, platform::Yes);
    if (answer == platform::Yes && returnOnScreen()) return false;  // a return is stored (F9), never held
    if (answer == platform::Yes) {
        if (!HasLines()) {
            aCancelExecute();
            return true;
        }
        HoldSale(false);
        return !FCanSave;
    }
    if (answer == platform::No) {
        logVoid();
        aCancelExecute();
        return true;
    }
    return false;
}

void TfrmLsOut::logVoid() {
    if (!HasLines() || IsReturn() || FOpenMode == BillOpenMode::View) return;
    const bool stored =
        FZbDataSet->state() != DataSetState::Insert && FZbDataSet->updateStatus() != platform::UpdateStatus::Inserted;
    if (stored) return;  // the server logs the delete of a stored sale itself
    const int lines = FMxDataSet->recordCount();
    if (FOffline)
        FOffline->LogVoid(saleNo(), lines, Total());
    else if (Data)
        Data->cn->call(
            QLatin1String(shopdesk::till::kVoidRoute),
            TillOffline::VoidBody(FTillName.isEmpty() ? TillShift::Name() : FTillName, saleNo(), lines, Total()));
}

void TfrmLsOut::aCancelExecute() {
    const qint64 recalled = FRecalledID;
    FRecalledID = 0;
    TfrmComDj::aCancelExecute();
    if (recalled) {
        // taken here, given back unpaid; should that fail, the recall window
        // still lists it as taken
        try {
            ReturnHeldSale(*Data->cn, recalled);
        } catch (...) {
            LoadSale(0);
            throw;
        }
    }
    if (FZbDataSet->isEmpty() || recalled) LoadSale(0);
}

// ---------------------------------------------------------------- offline

namespace {

// A row of a data set as the till's store keeps a held sale: its stored
// fields by name, dates as ISO text.
QJsonObject rowJson(const ClientDataSet& ds) {
    QJsonObject row;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const Field* f = ds.field(i);
        if (f->isCalculated() || f->isNull()) continue;
        const QVariant v = f->value();
        if (v.metaType().id() == QMetaType::QDateTime)
            row.insert(f->fieldName(), v.toDateTime().toString(Qt::ISODate));
        else if (v.metaType().id() == QMetaType::QDate)
            row.insert(f->fieldName(), v.toDate().toString(Qt::ISODate));
        else
            row.insert(f->fieldName(), QJsonValue::fromVariant(v));
    }
    return row;
}

void setRow(ClientDataSet& ds, const QJsonObject& row) {
    for (auto it = row.begin(); it != row.end(); ++it) {
        Field* f = ds.findField(it.key());
        if (!f || f->isCalculated()) continue;
        QVariant v = it.value().toVariant();
        if (f->dataType() == shopdesk::FieldType::DateTime)
            v = QDateTime::fromString(it.value().toString(), Qt::ISODate);
        else if (f->dataType() == shopdesk::FieldType::Date)
            v = QDate::fromString(it.value().toString(), Qt::ISODate);
        f->setValue(v);
    }
}

}  // namespace

bool TfrmLsOut::IsOffline() const { return FOffline && FOffline->IsOffline(); }

bool TfrmLsOut::readOnline(const std::function<void()>& read) {
    if (IsOffline()) return false;
    try {
        read();
        return true;
    } catch (const platform::ServerError& e) {
        if (!e.isTransportError() || !IsOffline()) throw;  // answered, or a lost answer: not the store's to answer
        return false;
    }
}

void TfrmLsOut::showOnline() {
    if (!FOffline) {
        LabelOnline->clear();
        return;
    }
    const int pending = FOffline->Store().PendingCount();
    const int refused = FOffline->Store().RefusedCount();
    QStringList parts;
    if (IsOffline()) parts << QStringLiteral("离线");
    if (pending > 0) parts << QStringLiteral("待上传%1笔").arg(pending);
    if (refused > 0) parts << QStringLiteral("被拒%1笔(Ctrl+F11)").arg(refused);
    LabelOnline->setText(parts.join(QStringLiteral("  ")));
    LabelOnline->setStyleSheet(IsOffline() || refused > 0 ? QStringLiteral("color: red; font-weight: bold;")
                                                          : QString());
}

void TfrmLsOut::HoldLocally() {
    if (FRecalledID != 0) {  // that sale is stored on the server, held there by this till
        DialogService::inform(TillOffline::CannotMessage(QStringLiteral("再挂起从服务器取来的单，请收款")),
                              windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    if (platform::isEditing(FMxDataSet)) FMxDataSet->post();
    if (headerEditing()) FZbDataSet->post();
    LocalHeldSale sale;
    sale.heldAt = QDateTime::currentDateTime();
    sale.total = Total();
    sale.note = (LoginUserName + QLatin1Char(' ') + FZbDataSet->value(QStringLiteral("VIPName")).toString()).trimmed();
    sale.header = rowJson(*FZbDataSet);
    {
        platform::RowWalk walk(*FMxDataSet);
        for (FMxDataSet->first(); !FMxDataSet->eof(); FMxDataSet->next()) sale.lines.append(rowJson(*FMxDataSet));
    }
    FOffline->Store().HoldSale(sale);
    TfrmComDj::aCancelExecute();  // nothing of it is on the server
    LoadSale(0);
}

void TfrmLsOut::RecallLocally() {
    if (HasLines() && FCanSave) {  // the sale on screen would be lost
        DialogService::inform(QStringLiteral("当前销售单尚未收款，请先收款或挂单！"), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    const QVector<LocalHeldSale> held = FOffline->Store().HeldSales();
    if (held.isEmpty()) {
        DialogService::inform(QStringLiteral("本机没有挂单（离线时只能取本机挂起的单）。"), windowTitle(),
                              platform::MsgIcon::Information);
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmQdLocal"));
    dialog.setWindowTitle(QStringLiteral("取单（本机挂单）"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstHeld"));
    for (const LocalHeldSale& h : held)
        list->addItem(QStringLiteral("%1  %2  ￥%3  %4")
                          .arg(h.heldAt.toString(QStringLiteral("HH:mm:ss")),
                               h.header.value(QStringLiteral("DJBH")).toString(), money(h.total), h.note));
    list->setCurrentRow(0);
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* box = new QVBoxLayout(&dialog);
    box->addWidget(new QLabel(QStringLiteral("回车取单，Esc返回"), &dialog));
    box->addWidget(list);
    const bool chosen = dialog.exec() == QDialog::Accepted && list->currentRow() >= 0;
    focusCode();
    if (!chosen) return;
    const LocalHeldSale& sale = held[list->currentRow()];
    if (!FZbDataSet->isEmpty()) TfrmComDj::aCancelExecute();  // an empty sale begun goes
    // On screen first and off the list only then: a till that dies between
    // keeps the sale held.
    {
        QScopedValueRollback<bool> restoring(FRestoring, true);
        FZbDataSet->append();
    }
    setRow(*FZbDataSet, sale.header);
    for (const QJsonValue& line : sale.lines) {
        FMxDataSet->append();
        setRow(*FMxDataSet, line.toObject());
        FMxDataSet->post();
    }
    LocalHeldSale taken;
    if (!FOffline->Store().TakeHeldSale(sale.id, taken)) {
        TfrmComDj::aCancelExecute();
        LoadSale(0);
        DialogService::inform(HeldSaleTakenMessage(), windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    FMemberFactor = FOffline->Store().MemberFactor(FZbDataSet->value(QStringLiteral("VIPID")).toLongLong());
    saleChanged();
    RefreshTotal();
}

void TfrmLsOut::ShowOfflineSales() {
    if (!FOffline) return;
    TillLocalStore& store = FOffline->Store();
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmOfflineSales"));
    dialog.setWindowTitle(QStringLiteral("离线单据"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstOffline"));
    QVector<qint64> refusedSeq;  // per row: the refused sale, 0 for a pending one
    for (const OfflineSale& s : store.Refused()) {
        list->addItem(
            QStringLiteral("被拒  %1  %2  ￥%3  %4")
                .arg(s.saleNo, s.soldAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), money(s.total), s.reason));
        refusedSeq.append(s.seq);
    }
    for (const OfflineSale& s : store.Pending()) {
        list->addItem(QStringLiteral("待上传  %1  %2  ￥%3")
                          .arg(s.saleNo, s.soldAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), money(s.total)));
        refusedSeq.append(0);
    }
    if (list->count() == 0) list->addItem(QStringLiteral("没有待上传或被拒的离线单据。"));
    list->setCurrentRow(0);
    connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    auto* box = new QVBoxLayout(&dialog);
    box->addWidget(
        new QLabel(QStringLiteral("被拒的单据留在本机：原因处理好后，在它上面按回车重新上传；Esc返回"), &dialog));
    box->addWidget(list);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    focusCode();
    const int row = list->currentRow();
    if (!chosen || row < 0 || row >= refusedSeq.size() || refusedSeq[row] == 0) return;
    if (!yesNo(QStringLiteral("重新上传这张单据？"), windowTitle())) return;
    store.Retry(refusedSeq[row]);
    if (!IsOffline()) FOffline->Sync();
    showOnline();
}
