/*
 * Implements the common bill window: a header data set (the navigator's) and a lines data set (the
 * grid's), the toolbar actions over them, and the audit state that decides what may change.
 * FormShow takes both data sets, hooks their events to the Zb and Mx handlers and, for a new bill,
 * starts one. SetCanSave, SetButton, SetAuditButton and SetLineButtons recompute the enabled
 * actions after each change, each ending with offWhileUnsaved. Saving posts the open line and the
 * header, lets BillStore number the lines and copy header values into them, sends the bill and
 * reloads the lines through IniRecord. The flags m_cancelling, FSaving and m_storing silence the
 * scroll and state handlers while the window changes the data sets itself.
 */
#include "TfrmComDj.h"

#include "BillLines.h"
#include "BillPickers.h"
#include "BillRefusal.h"
#include "BillSheet.h"
#include "BillStore.h"
#include "LineReferences.h"
#include "SettlingPayment.h"

#include "BillKinds.h"

#include "data/DataSetHelpers.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSetEventScope.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"
#include "forms/PrintHeading.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/HelpBook.h"
#include "session/SessionState.h"
#include "tools/TCalendarExFrm.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataControlField.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterAsTab.h"
#include "widgets/GridExport.h"
#include "widgets/LayoutTabOrder.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::DialogService;
using platform::Field;
using platform::WaitCursor;

namespace {

const QColor kFooterColor(0xE7, 0xEF, 0xEF);   // $EFEFE7
const QColor kEvenRowColor(0xFF, 0xF7, 0xEF);  // $EFF7FF

// "A; b ;C" -> "A;B;C;" (empty stays empty).
QString normalisedList(const QString& list) {
    QStringList names;
    for (const QString& n : list.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty()) names << n.trimmed().toUpper();
    // Every name, the last included, ends with ';', which listed() relies on.
    return names.isEmpty() ? QString() : names.join(QLatin1Char(';')) + QLatin1Char(';');
}

bool listed(const QString& normalised, const QString& fieldName) {
    // A substring test on the upper-cased name followed by ';': with the list "SL;DJ;", the name
    // "dj" is found as "DJ;".
    return normalised.contains(fieldName.toUpper() + QLatin1Char(';'));
}

// Missing means empty text, a zero number or a null date; a field of any other type never counts
// as missing.
bool isEmptyValue(const Field& f) {
    if (f.isText()) return f.asString().isEmpty();
    if (f.isNumeric()) return f.asFloat() == 0;
    if (platform::isDate(f.dataType())) return f.isNull();
    return false;
}

// The first stored field of the list whose value is missing, or null.
Field* firstMissing(const ClientDataSet& ds, const QString& normalised) {
    // The fields are walked in data-set order, so the first missing one reported is the
    // lowest-indexed listed field, not the first column on screen.
    if (normalised.isEmpty()) return nullptr;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field* f = ds.field(i);
        if (listed(normalised, f->fieldName()) && isEmptyValue(*f)) return f;
    }
    return nullptr;
}

void askMissing(const QString& text) {
    DialogService::ask(text, QStringLiteral("录入错误"), platform::MsgIcon::Warning, platform::Ok);
}

bool yesNo(const QString& text, const QString& caption) {
    // No is the default button, so pressing Enter alone never confirms.
    return DialogService::ask(text, caption, platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) ==
           platform::Yes;
}

using shopdesk::GoodsScope;

}  // namespace

// ---------------------------------------------------------------- construction

TfrmComDj::TfrmComDj(const shopdesk::BillKind& kind, QWidget* parent)
    : TFrmBase(parent),
      m_kind(kind),
      m_zbMustFields(normalisedList(QLatin1String(kind.headerRequired))),
      m_mxMustFields(normalisedList(QLatin1String(kind.lineRequired))),
      m_emptyHelpFields(normalisedList(QLatin1String(kind.emptyHelpFields))) {
    // Enter moves from field to field (the grids keep it for their cells).
    new platform::EnterAsTab(this);
    setObjectName(QStringLiteral("frmComDj"));
    setWindowTitle(QStringLiteral("单据"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    FOpenMaximized = true;

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // Handlers are reached through the virtual operations, so a concrete
    // bill's override takes the base one's place. A text typed into a cell
    // that its field refused stops every action but Cancel (the refusal has
    // been shown; the cell keeps the text).
    auto step = [this](void (TfrmComDj::*op)()) -> std::function<void()> {
        return [this, op] {
            // editorsFlushed() runs before every action; only Cancel runs even when it fails, so
            // the user can always leave a cell whose text was refused.
            if (editorsFlushed() || op == &TfrmComDj::aCancelExecute) (this->*op)();
        };
    };
    aPrior = makeAction("aPrior", QStringLiteral("前单"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                        step(&TfrmComDj::aPriorExecute));
    aNext = makeAction("aNext", QStringLiteral("后单"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                       step(&TfrmComDj::aNextExecute));
    aFirst = makeAction("aFirst", QStringLiteral("第一张单(&F)"), QKeySequence(Qt::CTRL | Qt::Key_Home),
                        step(&TfrmComDj::aFirstExecute));
    aLast = makeAction("aLast", QStringLiteral("最后一张单(&L)"), QKeySequence(Qt::CTRL | Qt::Key_End),
                       step(&TfrmComDj::aLastExecute));
    aNew = makeAction("aNew", QStringLiteral("新增(&N)"), QKeySequence(Qt::CTRL | Qt::Key_N),
                      step(&TfrmComDj::aNewExecute));
    aSave = makeAction("aSave", QStringLiteral("保存(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S),
                       step(&TfrmComDj::aSaveExecute));
    aCancel = makeAction("aCancel", QStringLiteral("取消(&C)"), {}, step(&TfrmComDj::aCancelExecute));
    aDel = makeAction("aDel", QStringLiteral("整单删除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_D),
                      step(&TfrmComDj::aDelExecute));
    aInsert = makeAction("aInsert", QStringLiteral("增加项目(&A)"), QKeySequence(Qt::Key_Insert),
                         step(&TfrmComDj::aInsertExecute));
    aDelete = makeAction("aDelete", QStringLiteral("删除项目(&E)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                         step(&TfrmComDj::aDeleteExecute));
    aModify = makeAction("aModify", QStringLiteral("修改"), {}, step(&TfrmComDj::aModifyExecute));
    // Audit and un-audit carry no letter (the audit caption changes with the
    // level reached) but keys of their own, so a bill is audited by keyboard;
    // function keys, since text boxes keep Ctrl+letters for editing.
    aAudit = makeAction("aAudit", QStringLiteral("审核"), QKeySequence(Qt::Key_F9), step(&TfrmComDj::aAuditExecute));
    aUnAudit = makeAction("aUnAudit", QStringLiteral("反审"), QKeySequence(Qt::SHIFT | Qt::Key_F9),
                          step(&TfrmComDj::aUnAuditExecute));
    aAudit->setToolTip(QStringLiteral("审核 (F9)"));
    aUnAudit->setToolTip(QStringLiteral("反审 (Shift+F9)"));
    aRefer = makeAction("aRefer", QStringLiteral("引入"), {}, step(&TfrmComDj::aReferExecute));
    aPrint = makeAction("aPrint", QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P),
                        step(&TfrmComDj::aPrintExecute));
    // Escape closes the window through close(), so FormCloseQuery still asks about unsaved
    // changes.
    aExit = makeAction("aExit", QStringLiteral("返回"), QKeySequence(Qt::Key_Escape), step(&TfrmComDj::aExitExecute));
    aPreview = makeAction("aPreview", QStringLiteral("退出"), {}, step(&TfrmComDj::aPreviewExecute));
    aCalendar = makeAction("aCalendar", QStringLiteral("万年历(&C)"), {}, step(&TfrmComDj::aCalendarExecute));
    aCalculator = makeAction("aCalculator", QStringLiteral("计算器(&A)"), QKeySequence(Qt::Key_F11),
                             step(&TfrmComDj::aCalculatorExecute));
    aHelp = makeAction("aHelp", QStringLiteral("帮助"), QKeySequence(Qt::Key_F1), step(&TfrmComDj::aHelpExecute));
    aNew->setIconText(QStringLiteral("新增(N)"));
    aSave->setIconText(QStringLiteral("保存(S)"));
    aCancel->setIconText(QStringLiteral("取消(C)"));
    aDel->setIconText(QStringLiteral("删除(D)"));
    aInsert->setIconText(QStringLiteral("增行(A)"));
    aDelete->setIconText(QStringLiteral("删行(E)"));
    aPrint->setIconText(QStringLiteral("打印(P)"));

    aPrior->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    aNext->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    aNew->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    aSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    aCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    aDel->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    aInsert->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    aDelete->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    aAudit->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    aUnAudit->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    aPrint->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    aExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    btnPrior = makeButton("btnPrior", aPrior);
    btnNext = makeButton("btnNext", aNext);
    btnNew = makeButton("btnNew", aNew);
    btnSave = makeButton("btnSave", aSave);
    btnCancel = makeButton("btnCancel", aCancel);
    btnDel = makeButton("btnDel", aDel);
    btnInsert = makeButton("btnInsert", aInsert);
    btnDelete = makeButton("btnDelete", aDelete);
    btnAudit = makeButton("btnAudit", aAudit);
    btnUnAudit = makeButton("btnUnAudit", aUnAudit);

    PopupOpt = new QMenu(this);
    PopupOpt->setObjectName(QStringLiteral("PopupOpt"));
    Menu_CopyBill = PopupOpt->addAction(QStringLiteral("复制单据"));
    Menu_CopyBill->setObjectName(QStringLiteral("Menu_CopyBill"));
    Menu_ExportExcel = PopupOpt->addAction(QStringLiteral("导出Excel"));
    Menu_ExportExcel->setObjectName(QStringLiteral("Menu_ExportExcel"));
    Menu_1 = PopupOpt->addSeparator();
    Menu_1->setObjectName(QStringLiteral("Menu_1"));
    Menu_Ref = PopupOpt->addAction(QStringLiteral("选择单据"));
    Menu_Ref->setObjectName(QStringLiteral("Menu_Ref"));
    btnOpt = new QToolButton(this);
    btnOpt->setObjectName(QStringLiteral("btnOpt"));
    btnOpt->setText(QStringLiteral("操作"));
    btnOpt->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    btnOpt->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // InstantPopup opens the operations menu on the first click; the button itself runs nothing.
    btnOpt->setPopupMode(QToolButton::InstantPopup);
    btnOpt->setMenu(PopupOpt);
    ToolBar1->addWidget(btnOpt);
    btnPrint = makeButton("btnPrint", aPrint);
    btnExit = makeButton("btnExit", aExit);

    // The bill area: title with date and number, header panel, lines.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    pTitle = new QWidget(Panel1);
    pTitle->setObjectName(QStringLiteral("pTitle"));
    Label1 = new QLabel(pTitle);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: navy; font-weight: bold; font-size: 16pt;"));
    BillDate = new platform::DBDateEdit(pTitle);
    BillDate->setObjectName(QStringLiteral("BillDate"));
    BillDate->setDataField(QStringLiteral("RQ"));
    DBEditBillNo = new platform::DBEdit(pTitle);
    DBEditBillNo->setObjectName(QStringLiteral("DBEditBillNo"));
    DBEditBillNo->setDataField(QStringLiteral("DJBH"));
    DBEditBillNo->setReadOnly(true);
    auto* dateLabel = new QLabel(QStringLiteral("日期"), pTitle);
    dateLabel->setBuddy(BillDate);
    auto* noLabel = new QLabel(QStringLiteral("单号"), pTitle);
    noLabel->setBuddy(DBEditBillNo);
    auto* titleLayout = new QHBoxLayout(pTitle);
    titleLayout->addWidget(Label1);
    titleLayout->addStretch(1);
    titleLayout->addWidget(dateLabel);
    titleLayout->addWidget(BillDate);
    titleLayout->addWidget(noLabel);
    titleLayout->addWidget(DBEditBillNo);

    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3Layout = new QGridLayout(Panel3);
    pStatus = new QLabel(QStringLiteral("未审核"), Panel3);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    pStatus->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // The status sits in column 20 while column 19 takes all spare width, which pushes the status
    // to the right edge of the header panel.
    Panel3Layout->addWidget(pStatus, 0, 20, Qt::AlignRight);
    Panel3Layout->setColumnStretch(19, 1);

    DBGrid1 = new platform::DataGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setRowColors(Qt::white, kEvenRowColor);
    DBGrid1->setAppendOnLookupTyping(true);

    auto* areaLayout = new QVBoxLayout(Panel1);
    areaLayout->setContentsMargins(4, 4, 4, 4);
    areaLayout->addWidget(pTitle);
    areaLayout->addWidget(Panel3);
    areaLayout->addWidget(DBGrid1, 1);

    PanelBottom = new QWidget(this);
    PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
    DBNavigator1 = new platform::DBNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Hidden: the navigator only carries the header's data source, which FormShow reads as
    // FZbDataSet and binds the date and number to.
    DBNavigator1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1, 1);
    layout->addWidget(PanelBottom);

    pmnGrid = new QMenu(this);
    pmnGrid->setObjectName(QStringLiteral("pmnGrid"));
    pmnInsert = pmnGrid->addAction(QStringLiteral("增加明细(&A)"));
    pmnInsert->setObjectName(QStringLiteral("pmnInsert"));
    pmnDelete = pmnGrid->addAction(QStringLiteral("删除明细(&E)"));
    pmnDelete->setObjectName(QStringLiteral("pmnDelete"));

    // the menu items run the actions' handlers, each through the barrier
    auto bind = [this](QAction* a, void (TfrmComDj::*op)()) {
        connect(a, &QAction::triggered, this, [this, op] {
            // Unlike the toolbar steps, menu items need editorsFlushed() to succeed, and their
            // handlers run inside runGuarded so a failure is reported instead of escaping the
            // slot.
            if (editorsFlushed()) runGuarded([this, op] { (this->*op)(); });
        });
    };
    bind(Menu_CopyBill, &TfrmComDj::Menu_CopyBillClick);
    bind(Menu_ExportExcel, &TfrmComDj::Menu_ExportExcelClick);
    bind(Menu_Ref, &TfrmComDj::aReferExecute);
    bind(pmnInsert, &TfrmComDj::aInsertExecute);
    bind(pmnDelete, &TfrmComDj::aDeleteExecute);
    connect(DBGrid1, &platform::DataGrid::editButtonClicked, this,
            [this](int column) { runGuarded([this, column] { DBGrid1EditButtonClick(column); }); });
}

TfrmComDj::~TfrmComDj() {
    // FormShow attaches the handlers and FormClose detaches them, so only a window that was shown
    // and not closed still has something to release.
    if (wasShown() && !isClosed()) detachDataSets();
}

QToolButton* TfrmComDj::makeButton(const char* name, QAction* action) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->addWidget(b);
    return b;
}

void TfrmComDj::reportFailure(const std::exception_ptr& error) {
    try {
        // A BillRefusal is shown as a warning titled with the window's caption; any other failure
        // goes to the base report unchanged.
        std::rethrow_exception(error);
    } catch (const BillRefusal& r) {
        DialogService::inform(r.message(), windowTitle(), platform::MsgIcon::Warning);
    } catch (...) {
        TFrmBase::reportFailure(std::current_exception());
    }
}

QVariant TfrmComDj::GetOldMxValue(const QString& fieldName) const {
    Field* f = FMxDataSet ? FMxDataSet->findField(fieldName) : nullptr;
    // The value comes from the copy taken by rememberOldMxValues before the current line was
    // inserted, edited or deleted; an unknown field or an index past that copy yields an invalid
    // QVariant.
    return f && f->index() < FOldMxValues.size() ? FOldMxValues[f->index()] : QVariant();
}

bool TfrmComDj::masterEditing() const { return platform::isEditing(FZbDataSet); }

// Closed, missing or empty header sets all count as no bill.
bool TfrmComDj::masterEmpty() const { return !FZbDataSet || !FZbDataSet->isActive() || FZbDataSet->isEmpty(); }

bool TfrmComDj::headerStored() const {
    // Stored means browsing a row with no pending change: a new header (Insert) or an edited but
    // unsent one fails this test.
    return !masterEmpty() && FZbDataSet->state() == DataSetState::Browse &&
           FZbDataSet->updateStatus() == platform::UpdateStatus::Unmodified;
}

// Audit, un-audit and delete work on the bill as stored: never on a new one
// nor while its header has unsaved changes.
void TfrmComDj::offWhileUnsaved() {
    // Every button setter calls this last, so these three stay off whatever the setter enabled
    // before.
    if (headerStored()) return;
    aAudit->setEnabled(false);
    aUnAudit->setEnabled(false);
    aDel->setEnabled(false);
}

int TfrmComDj::auditCounter() const {
    Field* f = FZbDataSet && FZbDataSet->isActive() ? FZbDataSet->findField(QStringLiteral("uFlag")) : nullptr;
    // uFlag counts the audit levels already passed; a missing field or closed set reads as 0, a
    // draft.
    return f ? f->value().toInt() : 0;
}

int TfrmComDj::auditLevels() const {
    const TSystemFunctionRight* r = FunctionRight();
    // No rights object, or an AuditNum of 0 or less, means a single audit level.
    return r && r->AuditNum > 0 ? r->AuditNum : 1;
}

BillTables TfrmComDj::billTables() const {
    BillTables t = BillTablesOf(m_kind, FZbDataSet, FMxDataSet);
    // The per-save extra data travels with the tables, so every BillStore built from them sees it.
    t.batchExtra = FSaveExtra;
    return t;
}

// ---------------------------------------------------------------- creation and showing

void TfrmComDj::FormCreate() {
    WaitCursor wait;
    // A window given no icon borrows the active window's icon.
    if (windowIcon().isNull() && QApplication::activeWindow())
        setWindowIcon(QApplication::activeWindow()->windowIcon());
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmnGrid->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    static const QStringList readOnly{QStringLiteral("HH"), QStringLiteral("aPM"), QStringLiteral("aGG"),
                                      QStringLiteral("aDW")};
    FVisibleColumns = 0;
    // Visible columns are counted, and read-only and ellipsis flags applied, per column; each
    // column is read as a copy and written back through updateColumn.
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i) {
        platform::GridColumn c = DBGrid1->column(i);
        if (c.visible) ++FVisibleColumns;
        // The goods name, specification and unit cells (and HH) are filled from the goods, never
        // typed.
        if (readOnly.contains(c.fieldName, Qt::CaseInsensitive)) c.readOnly = true;
        // DJ and aBH get the button that opens the price entry or the goods picker in
        // DBGrid1EditButtonClick.
        if (c.fieldName.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0 ||
            c.fieldName.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0)
            c.ellipsisButton = true;
        c.alignment = c.alignment;
        DBGrid1->updateColumn(i, c);
    }
    // The footer sums the JE column.
    DBGrid1->setSumFooters(QStringLiteral("JE"));
    DBGrid1->setFooterColor(kFooterColor);
    DBGrid1->setLedgerForAmountColumns();
    DBEditBillNo->setReadOnly(true);
}

// The header's fields are added by the concrete bill after the lines were
// made: Tab and Enter walk date and number, then the header as laid out,
// then the lines.
void TfrmComDj::orderTabs() {
    QList<QWidget*> order{BillDate, DBEditBillNo};
    order += platform::controlsAsLaidOut(Panel3);
    order.append(DBGrid1);
    platform::setTabOrder(order);
}

void TfrmComDj::FormShow() {
    // 1-2: focus and size
    orderTabs();
    // The focus starts on the bill date only when it can take it.
    if (pTitle->isVisible() && BillDate->isVisible() && BillDate->isEnabled()) BillDate->setFocus();
    // The window takes three quarters of the client area's width and four fifths of its height: a
    // 1600×900 area gives 1200×720. With no known area it falls back to 900×600.
    if (!ClientArea.isEmpty())
        resize(ClientArea.width() - ClientArea.width() / 4, ClientArea.height() - ClientArea.height() / 5);
    else
        resize(900, 600);
    PanelBottom->hide();

    // A condition that is always true, so openProductList can append its " and ..." parts: for
    // products the statement reads "SELECT BH,PM,GG from Hp  where 1=1  and ZT = True and
    // IsProduct=True  order by BH".
    strHpFilter = QStringLiteral(" where 1=1 ");

    // 4: rights of the signed-in user on this bill
    if (TSystemFunctionRight* r = FunctionRight(); r && Data)
        r->LoadObjectRights(LoginUserGroup, LoginUserCode, *Data->Tmp, QLatin1String(m_kind.rightsObject));

    // 5-6: the two data sets and their handlers
    FZbDataSet = DBNavigator1->dataSet();
    FMxDataSet = DBGrid1->dataSet();
    // Both data sets must be bound to the navigator and the grid before the window is shown;
    // without them nothing else here can work.
    if (!FZbDataSet || !FMxDataSet) throw platform::DataSetError(QStringLiteral("单据的主表或明细表数据源没有设置"));
    // A window holding a single bill keeps the navigator off; SetButton also turns bill navigation
    // off then.
    DBNavigator1->setEnabled(!FSingleBill);
    attachDataSets();

    // 7-8: caption, lookups of empty header codes
    Label1->setText(windowTitle().trimmed());
    for (auto* edit : findChildren<platform::DBButtonEdit*>()) {
        // In View every lookup button is switched off; otherwise only the fields in the kind's
        // empty-help list open their lookup when left empty.
        if (FOpenMode == BillOpenMode::View) {
            edit->button()->setEnabled(false);
            continue;
        }
        if (!listed(m_emptyHelpFields, edit->dataField())) continue;
        connect(edit, &QLineEdit::editingFinished, this, [edit] {
            if (edit->text().isEmpty()) edit->button()->trigger();
        });
    }

    // 9-12: mode
    SetCanSave(false);
    const bool view = FOpenMode == BillOpenMode::View;
    FZbDataSet->setReadOnly(view);
    FMxDataSet->setReadOnly(view);
    // a new bill that cannot be started (its number not drawn) leaves the window on the list as it was
    if (FOpenMode == BillOpenMode::New) runGuarded([this] { aNewExecute(); });
    DBGrid1->setReadOnly(view);
    // m_viewBarred latches View for the button setters, which keep new, delete and line actions
    // off from then on.
    m_viewBarred = view;
    DBGrid1->setRowSelect(view);

    // 13-15: lines of the bill on screen
    IniRecord();
    // IniRecord reopened the lines and dropped the line aNewExecute appended, so a kind that
    // starts with a line gets it again, and the edit buttons are set for the new bill.
    if (FZbDataSet->state() == DataSetState::Insert) {
        if (m_kind.startsWithLine) FMxDataSet->append();
        BeginEditState();
    }
    // Fields are open while a new bill may be started or one is being entered; SetModify keeps
    // them shut in View regardless.
    SetModify(Panel1, aNew->isEnabled() || FZbDataSet->state() == DataSetState::Insert);

    // 16: the goods-code list of the code cell
    if (FProductLookup) bindProductLookup();

    // 17-19
    SetButton();
    SetAuditButton();
    SetReferMenu();
    // The date and number are bound to the header source only now, after the header set was
    // checked and hooked.
    BillDate->setDataSource(DBNavigator1->dataSource());
    DBEditBillNo->setDataSource(DBNavigator1->dataSource());
    DBGrid1->refreshFooter();
    if (view) {
        // looked at, never edited; audit, un-audit, print and export by the user's rights
        aNew->setEnabled(false);
        Menu_CopyBill->setEnabled(false);
        Menu_Ref->setVisible(false);
        Menu_1->setVisible(false);
        aExit->setEnabled(true);
    }
}

void TfrmComDj::attachDataSets() {
    // Both scopes keep the module's handlers until the window closes.
    platform::DataSetEventScope& zbScope = hookDataSet(*FZbDataSet);
    platform::DataSetEventScope& mxScope = hookDataSet(*FMxDataSet);
    platform::DataSource* zbSource = DBNavigator1->dataSource();
    platform::DataSource* mxSource = DBGrid1->dataSource();
    // State changes of either source go to sZbStateChange, so an edit in the header or in a line
    // turns saving on.
    zbScope.track(connect(zbSource, &platform::DataSource::stateChanged, this, [this] { sZbStateChange(); }));
    mxScope.track(connect(mxSource, &platform::DataSource::stateChanged, this, [this] { sZbStateChange(); }));
    // Record changes run guarded, so a failing handler reports its error and leaves the data set
    // as it was changed.
    zbScope.track(connect(zbSource, &platform::DataSource::recordChanged, this,
                          [this](Field* f) { runGuarded([this, f] { sZbDataChange(f); }); }));
    mxScope.track(connect(mxSource, &platform::DataSource::recordChanged, this,
                          [this](Field* f) { runGuarded([this, f] { sMxDataChange(f); }); }));

    platform::DataSetEvents& zb = FZbDataSet->events();
    zb.onNewRecord = [this](ClientDataSet& ds) {
        // FNewHeader is true only while ZbOnNewRecord (or a bill's override) runs, and goes back
        // to its old value even if it throws.
        QScopedValueRollback<bool> newHeader(FNewHeader, true);
        ZbOnNewRecord(ds);
    };
    zb.beforeEdit = nullptr;  // the bill has nothing to do there
    zb.beforePost = [this](ClientDataSet& ds) { ZbBeforePost(ds); };
    zb.afterPost = nullptr;
    zb.beforeScroll = [this](ClientDataSet& ds) { ZbBeforeScroll(ds); };
    zb.afterScroll = [this](ClientDataSet& ds) { ZbAfterScroll(ds); };
    platform::DataSetEvents& mx = FMxDataSet->events();
    mx.beforeInsert = [this](ClientDataSet& ds) { MxBeforeInsert(ds); };
    mx.onNewRecord = [this](ClientDataSet& ds) { MxOnNewRecord(ds); };
    mx.afterInsert = [this](ClientDataSet& ds) { MxAfterInsert(ds); };
    mx.beforeEdit = [this](ClientDataSet& ds) { MxBeforeEdit(ds); };
    mx.beforePost = [this](ClientDataSet& ds) { MxBeforePost(ds); };
    mx.afterPost = [this](ClientDataSet& ds) { MxAfterPost(ds); };
    mx.afterEdit = nullptr;
    mx.beforeDelete = [this](ClientDataSet& ds) { MxBeforeDelete(ds); };
    mx.afterDelete = [this](ClientDataSet& ds) { MxAfterDelete(ds); };
    mx.beforeCancel = [this](ClientDataSet& ds) { MxBeforeCancel(ds); };
    mx.afterCancel = [this](ClientDataSet& ds) { MxAfterCancel(ds); };
}

void TfrmComDj::detachDataSets() {
    // The handlers go first, so the close below reaches none of this window's handlers.
    releaseDataSets();
    if (FMxDataSet) {
        try {
            // A failing close of the lines is ignored so that the rest of the detach still runs.
            FMxDataSet->close();
        } catch (const std::exception&) {}
    }
    // The read-only state set for View is undone on both sets; the product list is closed too, so
    // the next openProductList builds its statement anew.
    if (FZbDataSet) FZbDataSet->setReadOnly(false);
    if (FMxDataSet) FMxDataSet->setReadOnly(false);
    if (Data && Data->QProducts->isActive()) Data->QProducts->close();
}

void TfrmComDj::openProductList() {
    ClientDataSet* list = Data ? Data->QProducts : nullptr;
    // The list is built once: an already open list is kept as it is, whatever its filter.
    if (!list || list->isActive()) return;
    QString kinds;
    // The kind's goods scope picks the condition; a kind without goods opens no list.
    switch (m_kind.goods) {
    case GoodsScope::Products: kinds = QStringLiteral(" and ZT = True and IsProduct=True "); break;
    case GoodsScope::AllInUse: kinds = QStringLiteral(" and ZT = True  "); break;
    case GoodsScope::Materials:
    case GoodsScope::PurchasedMaterials: kinds = QStringLiteral(" and ZT = True and IsMaterial=True "); break;
    case GoodsScope::None: return;
    }
    list->setCommandText(QStringLiteral("SELECT BH,PM,GG from Hp ") + strHpFilter + kinds +
                         QStringLiteral(" order by BH"));
    list->open();
}

void TfrmComDj::bindProductLookup() {
    // The lookup is bound only when the lines have both aBH and aPM fields and the grid shows an
    // aBH column.
    if (!FMxDataSet->findField(QStringLiteral("aBH")) || !FMxDataSet->findField(QStringLiteral("aPM"))) return;
    const int column = DBGrid1->findColumn(QStringLiteral("aBH"));
    if (column < 0) return;
    openProductList();
    DBGrid1->setColumnLookup(column, Data->QProducts, QStringLiteral("BH"),
                             {{QStringLiteral("BH"), QStringLiteral("货品编号"), 10},
                              {QStringLiteral("PM"), QStringLiteral("货品名称"), 20},
                              {QStringLiteral("GG"), QStringLiteral("货品规格"), 15}});
}

void TfrmComDj::SetReferMenu() {
    // The menu item and its separator show only for kinds that can refer to another bill's lines.
    const bool on = m_kind.referWindow != shopdesk::ReferWindow::None;
    Menu_Ref->setVisible(on);
    Menu_1->setVisible(on);
}

// ---------------------------------------------------------------- closing

bool TfrmComDj::FormCloseQuery() {
    bool allowed = false;  // a failing question keeps the bill on screen
    // If the question or the save throws, allowed stays false and the window remains open.
    runGuarded([&] { allowed = !FCanSave || SaveQuery(); });
    return allowed;
}

void TfrmComDj::FormClose() {
    TFrmBase::FormClose();
    detachDataSets();
}

bool TfrmComDj::SaveQuery() {
    // Yes is the default answer.
    const int answer =
        DialogService::ask(QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
                           platform::MsgIcon::Question, platform::Yes | platform::No | platform::Cancel, platform::Yes);
    if (answer == platform::Yes) {
        aSaveExecute();
        // The save leaves FCanSave set when it refuses, for example on a bill with no lines, so
        // the caller keeps the bill on screen.
        return !FCanSave;  // a refused save keeps the window as it is
    }
    if (answer == platform::No) {
        // No discards every pending change before the caller goes on; Cancel returns false and
        // nothing changes.
        aCancelExecute();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- buttons

void TfrmComDj::SetButton() {
    const TSystemFunctionRight* r = FunctionRight();
    // An enabled Save means changes are pending, which switches off printing, new, delete, modify
    // and audit.
    const bool edit = aSave->isEnabled();
    const bool empty = masterEmpty();
    aPrint->setEnabled(!edit && r && r->CanPrint);
    aPreview->setEnabled(!edit);
    aNew->setEnabled(!edit && r && r->CanInsert && !m_viewBarred);
    aDel->setEnabled(!edit && r && r->CanDelete && !m_viewBarred);
    aModify->setEnabled(!edit);
    aAudit->setEnabled(!edit && r && r->CanAudit);
    aUnAudit->setEnabled(!edit && r && r->CanUnAudit && auditCounter() > 0);  // a draft has nothing to undo
    aDelete->setEnabled(!m_viewBarred && FMxDataSet && FMxDataSet->isActive() && !FMxDataSet->isEmpty() &&
                        !DBGrid1->isReadOnly() && r && r->CanDelete);
    const bool navigable = !FSingleBill && !empty;
    // First and Prior need a bill before the current one; Next and Last are on while rows follow
    // or more can still be fetched. On bill 3 of 3 with nothing more to fetch, Next and Last go
    // off.
    aFirst->setEnabled(navigable && FZbDataSet->recNo() > 1);
    aPrior->setEnabled(navigable && FZbDataSet->recNo() > 1);
    aNext->setEnabled(navigable && (FZbDataSet->recNo() < FZbDataSet->recordCount() || FZbDataSet->hasMoreRows()));
    aLast->setEnabled(aNext->isEnabled());
    SetLineButtons();
    offWhileUnsaved();
}

void TfrmComDj::SetCanSave(bool value) {
    const TSystemFunctionRight* r = FunctionRight();
    // FCanSave is what SaveQuery and the scroll and close checks read to decide whether to ask.
    FCanSave = value;
    // In View the Save and Cancel buttons stay off even when FCanSave is set.
    aSave->setEnabled(value && !m_viewBarred);
    aCancel->setEnabled(aSave->isEnabled());
    // Referring to another bill's lines is offered while editing or while the bill can be audited.
    Menu_Ref->setEnabled(aSave->isEnabled() || aAudit->isEnabled());
    const bool edit = aSave->isEnabled();
    aNew->setEnabled(!edit && r && r->CanInsert && !m_viewBarred);
    aDel->setEnabled(!edit && r && r->CanDelete && !m_viewBarred);
    aModify->setEnabled(!edit);
    aAudit->setEnabled(!edit && r && r->CanAudit);
    aUnAudit->setEnabled(!edit && r && r->CanUnAudit && auditCounter() > 0);  // a draft has nothing to undo
    // Preview needs a stored bill with no pending changes.
    aPreview->setEnabled(!value && !masterEmpty());
    // Printing follows the print right alone here, while SetButton also requires no pending
    // changes.
    aPrint->setEnabled(r && r->CanPrint);
    SetLineButtons();
    offWhileUnsaved();
}

void TfrmComDj::SetLineButtons() {
    // Line actions are on while editing, or while browsing when both new and audit are allowed; in
    // View they are always off.
    bool on = aSave->isEnabled() || (aNew->isEnabled() && aAudit->isEnabled());
    if (m_viewBarred) on = false;
    aInsert->setEnabled(on);
    aDelete->setEnabled(on);
}

void TfrmComDj::SetModify(QWidget* container, bool editable) {
    if (FOpenMode == BillOpenMode::View) editable = false;  // a bill opened to be looked at
    for (auto* grid : container->findChildren<platform::DataGrid*>()) grid->setReadOnly(!editable);
    // Only input widgets are switched; a widget whose parent's parent is a data grid, such as an
    // editor inside a grid's viewport, is left to its grid.
    for (QWidget* w : container->findChildren<QWidget*>()) {
        if (qobject_cast<platform::DataGrid*>(w) || w->isWindow()) continue;
        // input controls only; panels and labels keep their look
        const bool input = w->inherits("QLineEdit") || w->inherits("QAbstractSpinBox") || w->inherits("QComboBox") ||
                           w->inherits("QAbstractButton") || w->inherits("QPlainTextEdit") || w->inherits("QTextEdit");
        if (!input || w->parentWidget() == nullptr ||
            qobject_cast<platform::DataGrid*>(w->parentWidget()->parentWidget()))
            continue;
        w->setEnabled(editable);
    }
    // A field that was just closed to input took the focus with it: the keys
    // go on to the lines (read-only, still browsed), never to nowhere.
    QWidget* focus = QApplication::focusWidget();
    // When the focus sat on a field just disabled (or nowhere in this window), it moves to the
    // read-only lines so keys still reach the bill.
    if (!editable && (focus == nullptr || !isAncestorOf(focus) || !focus->isEnabled()) && DBGrid1->isEnabled() &&
        isVisible())
        DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TfrmComDj::SetAuditButton() {
    const TSystemFunctionRight* r = FunctionRight();
    const int u = auditCounter();
    const int levels = auditLevels();
    // With 2 levels: u=2 shows "已审核" and locks the bill; u=1 shows "草稿" and offers the second
    // audit, captioned from DigitToChinese("2"); with 1 level the caption is always "审核".
    if (u >= levels) {
        pStatus->setText(QStringLiteral("已审核"));
        aAudit->setText(levels == 1 ? QStringLiteral("审核")
                                    : DigitToChinese(QString::number(u)) + QStringLiteral("审"));
        aNew->setEnabled(r && r->CanInsert && !m_viewBarred);
        aDel->setEnabled(false);
        aModify->setEnabled(false);
        aAudit->setEnabled(false);
        aUnAudit->setEnabled(r && r->CanUnAudit);
        SetModify(Panel1, false);
    } else {
        aAudit->setText(levels == 1 ? QStringLiteral("审核")
                                    : DigitToChinese(QString::number(u + 1)) + QStringLiteral("审"));
        pStatus->setText(QStringLiteral("草稿"));
        aNew->setEnabled(r && r->CanInsert && !m_viewBarred);
        aDel->setEnabled(r && r->CanDelete && !m_viewBarred);
        aModify->setEnabled(true);
        TSystemFunctionRight* right = FunctionRight();
        // Audit is offered only for a bill on screen and only when the user may pass the next
        // level, u+1.
        aAudit->setEnabled(right && !masterEmpty() && right->CheckAuditLevel(LoginUserCode, u + 1));
        aUnAudit->setEnabled(r && r->CanUnAudit);
        // Fields open only on an unaudited draft: a partly audited bill stays shut.
        SetModify(Panel1, u == 0);
    }
    // Outside header edit Save and Cancel go off, even if line changes set FCanSave.
    if (!masterEditing()) {
        aSave->setEnabled(false);
        aCancel->setEnabled(false);
        Menu_Ref->setEnabled(aSave->isEnabled() || aAudit->isEnabled());
    }
    SetLineButtons();
    // A draft has nothing to undo, and a bill with any level passed cannot be deleted nor have its
    // lines changed.
    if (u == 0) aUnAudit->setEnabled(false);
    if (u > 0) {
        aDel->setEnabled(false);
        aInsert->setEnabled(false);
        aDelete->setEnabled(false);
    }
    offWhileUnsaved();
}

void TfrmComDj::BeginEditState() {
    // Fields open and the status reads draft; audit, delete, new and modify stay off until the
    // bill is saved or cancelled.
    SetModify(Panel1, true);
    aNew->setEnabled(false);
    aDel->setEnabled(false);
    aModify->setEnabled(false);
    pStatus->setText(QStringLiteral("草稿"));
    aAudit->setEnabled(false);
    aUnAudit->setEnabled(false);
    SetLineButtons();
    offWhileUnsaved();
}

void TfrmComDj::EndEditState() {
    const TSystemFunctionRight* r = FunctionRight();
    // Audit and delete come back by rights alone; callers follow with SetAuditButton to narrow
    // them by the bill's audit state.
    aAudit->setEnabled(r && r->CanAudit);
    aUnAudit->setEnabled(r && r->CanUnAudit);
    aDel->setEnabled(r && r->CanDelete && !m_viewBarred);
    aModify->setEnabled(true);
    SetModify(Panel1, false);
    offWhileUnsaved();
}

// ---------------------------------------------------------------- data set handlers

void TfrmComDj::sZbStateChange() {
    if (m_storing) return;  // the store's own edits of the header are no changes of the user
    // It only turns saving on; saving is turned off by save, cancel, delete and audit.
    if (platform::isEditing(FZbDataSet) || platform::isEditing(FMxDataSet)) SetCanSave(true);
}

void TfrmComDj::sZbDataChange(Field*) {}

void TfrmComDj::sMxDataChange(Field* field) {
    // FMxEditing is false from MxBeforeInsert until MxAfterInsert, so the defaults MxOnNewRecord
    // writes into a new line are not totalled as edits.
    if (field && FMxEditing && platform::isEditing(FMxDataSet)) TotalField('E', field);
}

void TfrmComDj::ZbOnNewRecord(ClientDataSet& ds) {
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field* f = ds.field(i);
        // Stored numeric fields start at 0 rather than null, so required-field checks and sums see
        // a number.
        if (f->isNumeric() && !f->isCalculated()) f->setValue(0);
    }
}

bool TfrmComDj::checkMustFields(ClientDataSet& ds, const QString& list, bool header) {
    if (!header) {
        // A line is checked field by field; the message names the field and the grid moves to its
        // column so the user can type it.
        Field* f = firstMissing(ds, list);
        if (!f) return true;
        askMissing(QStringLiteral("'%1'未录入, 请继续录入!").arg(f->displayLabel()));
        const int column = DBGrid1->findColumn(f->fieldName());
        if (column >= 0) DBGrid1->setCurrentColumn(column);
        return false;
    }
    // header fields are checked through the controls that show them
    for (QWidget* w : findChildren<QWidget*>()) {
        platform::DataSource* source = nullptr;
        QString name;
        // Header fields are found through the controls bound to this data set; a required field
        // shown by no control is not checked.
        if (!platform::DataControlField(w, source, name) || !source || source->dataSet() != &ds) continue;
        if (!listed(list, name)) continue;
        Field* f = ds.findField(name);
        if (!f) continue;
        // A warehouse combo (CKID, DCCID or DRCID) left at 0 gets a message of its own instead of
        // the field's label.
        const bool warehouse =
            qobject_cast<platform::DBLookupComboBox*>(w) &&
            QStringList{QStringLiteral("CKID"), QStringLiteral("DCCID"), QStringLiteral("DRCID")}.contains(
                name.toUpper()) &&
            f->asFloat() == 0;
        if (!warehouse && !isEmptyValue(*f)) continue;
        askMissing(warehouse ? QStringLiteral("仓库未录入, 请继续录入!")
                             : QStringLiteral("'%1'未录入, 请继续录入!").arg(f->displayLabel()));
        // The focus goes to the control showing the missing field so the user can fill it in.
        w->setFocus();
        return false;
    }
    return true;
}

void TfrmComDj::ZbBeforePost(ClientDataSet& ds) {
    NormaliseNumberFields(ds);
    // AbortOperation cancels the post after the message was shown; the header stays in edit with
    // its values.
    if (!checkMustFields(ds, m_zbMustFields, true)) throw platform::AbortOperation();
}

void TfrmComDj::ZbBeforeScroll(ClientDataSet&) {
    // The window's own cancel, delete and save move the header without asking.
    if (m_cancelling || FSaving) return;
    if (!flushGridEditors()) throw platform::AbortOperation();
    // A refused cell or a declined or failed save question aborts the scroll, so the current bill
    // stays on screen.
    if (FCanSave && !SaveQuery()) throw platform::AbortOperation();
}

void TfrmComDj::ZbAfterScroll(ClientDataSet&) {
    // The lines and audit buttons follow the new header; before the window was shown FormShow does
    // this itself.
    if (m_cancelling || FSaving || !wasShown()) return;
    IniRecord();
    SetAuditButton();
}

void TfrmComDj::rememberOldMxValues() {
    FOldMxValues.resize(FMxDataSet->fieldCount());
    for (int i = 0; i < FMxDataSet->fieldCount(); ++i) {
        Field* f = FMxDataSet->field(i);
        // A null numeric is kept as 0, so a handler can subtract old from new without testing for
        // null.
        FOldMxValues[i] = f->isNumeric() && f->isNull() ? QVariant(0) : f->value();
    }
}

void TfrmComDj::MxBeforeInsert(ClientDataSet&) { FMxEditing = false; }

void TfrmComDj::MxOnNewRecord(ClientDataSet& ds) {
    int lines = 0;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        Field* f = ds.field(i);
        if (f->isNumeric() && !f->isCalculated()) f->setValue(0);
    }
    // A new line starts with quantity 1.
    if (Field* sl = ds.findField(QStringLiteral("SL"))) sl->setValue(1);
    lines = ds.recordCount();
    // The kind's sequence field takes the count the lines set reports while the new line is set
    // up; a kind with no sequence field gets none.
    if (Field* seq = *m_kind.seqField ? ds.findField(QLatin1String(m_kind.seqField)) : nullptr) seq->setValue(lines);
}

void TfrmComDj::MxAfterInsert(ClientDataSet&) {
    rememberOldMxValues();
    FMxEditing = true;
}

void TfrmComDj::MxBeforeEdit(ClientDataSet&) {
    rememberOldMxValues();
    FMxEditing = true;
}

void TfrmComDj::MxBeforePost(ClientDataSet& ds) {
    NormaliseNumberFields(ds);
    if (!checkMustFields(ds, m_mxMustFields, false)) throw platform::AbortOperation();
}

void TfrmComDj::MxAfterPost(ClientDataSet&) {
    // A posted line means the bill has unsaved changes, so Save and Cancel come on.
    SetCanSave(true);
    SetButton();
}

void TfrmComDj::MxBeforeDelete(ClientDataSet&) { rememberOldMxValues(); }

void TfrmComDj::MxAfterDelete(ClientDataSet&) {
    SetCanSave(true);
    SetButton();
    // The totals drop the deleted line, whose values were kept beforehand by MxBeforeDelete.
    TotalField('D', nullptr);
}

void TfrmComDj::MxBeforeCancel(ClientDataSet& ds) {
    // A cancelled new line is removed from the totals before it goes; a cancelled edit is totalled
    // again after the cancel restored its values.
    if (ds.state() == DataSetState::Insert) {
        FCancelledEdit = false;
        TotalField('D', nullptr);
    } else {
        FCancelledEdit = true;
    }
}

void TfrmComDj::MxAfterCancel(ClientDataSet&) {
    // During aCancelExecute the whole bill is reloaded, so no line is totalled and nothing turns
    // saving back on.
    if (m_cancelling) return;
    if (FCancelledEdit) TotalField('C', nullptr);
    SetCanSave(true);
    SetButton();
}

// Does nothing here; the callers pass 'E' for an edited field, 'D' for a line removed and 'C' for
// an edit cancelled.
void TfrmComDj::TotalField(char, Field*) {}

void TfrmComDj::IniRecord() {
    WaitCursor wait;
    try {
        // Reopening reads the lines afresh, dropping any line not yet sent.
        FMxDataSet->close();
        FMxDataSet->open();
    } catch (...) {
        const QString why = platform::errorText(std::current_exception());
        // A failure with no text is rethrown as it is; any other is shown as the lines' open error
        // and then becomes a silent abort.
        if (why.isEmpty()) throw;  // a silent cancel stays silent
        DialogService::inform(QStringLiteral("打开明细表错误：") + why, windowTitle(), platform::MsgIcon::Error);
        throw platform::AbortOperation();
    }
    FMxDataSet->first();
    // The grid starts on the first line at its first editable column.
    if (DBGrid1->gridColumnCount() > 0) DBGrid1->setCurrentColumn(DBGrid1->firstEditableColumn());
    SetButton();
}

// ---------------------------------------------------------------- bill actions

void TfrmComDj::aNewExecute() {
    // A new bill being entered with unsaved changes is offered for saving first; Cancel or a
    // refused save keeps it.
    if (FCanSave && FZbDataSet->state() == DataSetState::Insert && !SaveQuery()) return;
    FZbDataSet->append();
    if (m_kind.startsWithLine) FMxDataSet->append();
    // The mode becomes New, which aSaveExecute changes to Modify after the first successful save.
    FOpenMode = BillOpenMode::New;
    BeginEditState();
}

void TfrmComDj::aModifyExecute() {
    if (masterEmpty()) return;
    // The fields open without putting the header into edit; Save and Cancel come on while new,
    // print, exit, delete and audit go off.
    SetModify(Panel1, true);
    aSave->setEnabled(true);
    aCancel->setEnabled(true);
    Menu_Ref->setEnabled(true);
    aNew->setEnabled(false);
    aPreview->setEnabled(false);
    aExit->setEnabled(false);
    aPrint->setEnabled(false);
    aDel->setEnabled(false);
    aAudit->setEnabled(false);
    aUnAudit->setEnabled(false);
}

void TfrmComDj::aCancelExecute() {
    // The grid moves off its current cell first, so no cell editor holds a value while the changes
    // are dropped.
    if (DBGrid1->gridColumnCount() > 0) DBGrid1->setCurrentColumn(0);
    {
        QScopedValueRollback<bool> cancelling(m_cancelling, true);
        // The lines go before the header, each first leaving edit and then dropping every cached
        // change, with m_cancelling silencing the scroll and cancel handlers.
        if (platform::isEditing(FMxDataSet)) FMxDataSet->cancel();
        FMxDataSet->cancelUpdates();
        if (platform::isEditing(FZbDataSet)) FZbDataSet->cancel();
        FZbDataSet->cancelUpdates();
    }
    SetCanSave(false);
    // The lines are read again and the buttons recomputed for the bill as stored.
    IniRecord();
    EndEditState();
    SetAuditButton();
}

void TfrmComDj::MxBeforeApplyUpdates_RefeSequence() { BillStore(billTables()).renumberLines(); }

void TfrmComDj::MxBeforeApplyUpdates() { BillStore(billTables()).copyHeaderToLines(); }

void TfrmComDj::FinishOpenLine() {
    // an unfinished new line without its required values is dropped (the
    // empty line offered for the next goods item above all)
    if (FMxDataSet->state() == DataSetState::Insert) {
        if (firstMissing(*FMxDataSet, m_mxMustFields))
            FMxDataSet->cancel();
        else
            FMxDataSet->post();
    } else if (FMxDataSet->state() == DataSetState::Edit) {
        FMxDataSet->post();
    }
}

void TfrmComDj::aSaveExecute() {
    // FSaving stays set until the method returns, by any path, so the posts and the reload below
    // never ask about saving.
    QScopedValueRollback<bool> saving(FSaving, true);  // whatever fails, down to the reload
    WaitCursor wait;
    FinishOpenLine();
    // A bill without lines is refused; FCanSave stays set, so SaveQuery treats it as a refused
    // save.
    if (FMxDataSet->isEmpty()) {
        DialogService::inform(QStringLiteral("单据明细为空，不能保存！"), windowTitle(), platform::MsgIcon::Warning);
        return;
    }
    // Posting runs ZbBeforePost, whose missing-field check aborts the save with the header still
    // in edit.
    if (masterEditing()) FZbDataSet->post();
    BillTables tables = billTables();
    tables.saveStatements = SaveStatements();
    tables.requestId = FSaveRequestId;
    BillStore store(tables);
    // The header gets its ID before the lines are renumbered and take the header's values, then
    // the whole bill is sent.
    store.assignHeaderId();
    MxBeforeApplyUpdates_RefeSequence();
    MxBeforeApplyUpdates();
    SendBill(store);  // a refusal's message is shown; the bill stays as entered
    SetCanSave(false);
    // From now on the bill counts as stored, so saving again updates it.
    if (FOpenMode == BillOpenMode::New) FOpenMode = BillOpenMode::Modify;
    IniRecord();
    SetAuditButton();
    // A freshly saved bill is a draft, with nothing to un-audit.
    aUnAudit->setEnabled(false);
    Menu_Ref->setEnabled(true);
}

void TfrmComDj::aDelExecute() {
    if (masterEmpty()) return;
    // An audited bill must be un-audited before it can be deleted.
    if (auditCounter() > 0) {
        DialogService::inform(QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据"), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    // A bill never saved is not sent anywhere: confirming just drops it.
    if (FZbDataSet->state() == DataSetState::Insert) {
        if (yesNo(QStringLiteral("确定要删除此张单吗?"), QStringLiteral("资料删除"))) aCancelExecute();
        return;
    }
    BillStore store(billTables());
    // a bill whose lines were copied into another bill stays
    const QString usedBy = store.billUsingLines();
    if (!usedBy.isEmpty()) {
        DialogService::inform(QStringLiteral("本单据已被单据 %1 引用，不能删除！").arg(usedBy),
                              QStringLiteral("资料删除"), platform::MsgIcon::Warning);
        return;
    }
    if (!yesNo(QStringLiteral("确定要删除此张单吗?"), QStringLiteral("资料删除"))) return;
    SetCanSave(false);
    {
        // m_cancelling keeps the scroll handlers from asking or reloading while the store removes
        // the row; the lines are reloaded once afterwards.
        QScopedValueRollback<bool> cancelling(m_cancelling, true);  // the deleted row's neighbour is shown below
        store.deleteBill();
    }
    IniRecord();
    SetAuditButton();
}

void TfrmComDj::aAuditExecute() {
    if (masterEmpty()) return;
    const int levels = auditLevels();
    // A bill that passed every level cannot be audited again.
    if (auditCounter() >= levels) {
        DialogService::inform(QStringLiteral("本单据已经审核"), windowTitle());
        return;
    }
    if (!yesNo(QStringLiteral("确定要审核此单据吗?"), QStringLiteral("审核单据"))) return;
    {
        // m_storing keeps the store's own header edits from turning saving on.
        QScopedValueRollback<bool> storing(m_storing, true);
        BillStore(billTables()).audit();
    }
    // SetAuditButton runs last, so the audit state just written decides the final buttons.
    SetButton();
    SetCanSave(false);
    SetAuditButton();
}

void TfrmComDj::aUnAuditExecute() {
    if (masterEmpty()) return;
    // A draft has nothing to un-audit.
    if (auditCounter() == 0) {
        DialogService::inform(QStringLiteral("本单据已经反审！"), windowTitle());
        return;
    }
    // a bill whose lines another bill copied stays audited
    const QString usedBy = BillStore(billTables()).billUsingLines();
    if (!usedBy.isEmpty()) {
        DialogService::inform(QStringLiteral("本单据已被单据 %1 引用，不能反审！").arg(usedBy), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    // a bill an audited payment settles stays audited
    if (const QString payment = SettlingPayment(m_kind, FZbDataSet->value(QStringLiteral("ID")).toLongLong());
        !payment.isEmpty()) {
        DialogService::inform(SettledBillMessage(m_kind, payment, QStringLiteral("反审")), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    if (!yesNo(QStringLiteral("确定要反审此单据吗?"), QStringLiteral("反审单据"))) return;
    {
        QScopedValueRollback<bool> storing(m_storing, true);
        BillStore(billTables()).unAudit();
    }
    SetButton();
    SetCanSave(false);
    SetAuditButton();
}

void TfrmComDj::aReferExecute() {
    // In View, or without lines, nothing is referred.
    if (FOpenMode == BillOpenMode::View || !FMxDataSet) return;
    ReferLines(this, m_kind, FMxDataSet);
}

// Returns no extra statements here; aSaveExecute hands whatever it returns to the store with the
// bill.
QStringList TfrmComDj::SaveStatements() { return {}; }

void TfrmComDj::SendBill(BillStore& store) { store.send(); }

QAction* TfrmComDj::AddOperation(const char* name, const QString& caption, const QKeySequence& key,
                                 const std::function<void()>& run) {
    QAction* a = makeAction(name, caption, key, run);
    // The action goes into the operations menu, reached through its key or the menu.
    PopupOpt->addAction(a);
    return a;
}

QVariantMap TfrmComDj::GoodsOfTypedCode(Field* field) {
    // Only a typed aBH code of a line being edited is looked up; anything else returns an empty
    // map.
    if (!field || field->dataSet() != FMxDataSet ||
        field->fieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) != 0)
        return {};
    if (!platform::isEditing(FMxDataSet)) return {};
    const QString code = field->asString().trimmed();
    if (code.isEmpty()) return {};
    QVariantMap goods = GoodsOfCode(code);
    // An unknown code opens the goods picker on the aBH column with the typed text.
    if (goods.isEmpty()) {
        const int column = DBGrid1->findColumn(QStringLiteral("aBH"));
        if (column >= 0) DBGrid1EditButtonClick(column);
        return goods;
    }
    // Found by bar code or mnemonic: the cell takes the goods' own code, and
    // that change fills the line.
    const QString own = goods.value(QStringLiteral("BH")).toString();
    // When the code typed differs from the goods' own code, the cell is set to the own code and an
    // empty map returned, so the goods are not taken twice.
    if (own != code) {
        field->setValue(own);
        return {};
    }
    return goods;
}

void TfrmComDj::aInsertExecute() {
    // A new line is appended and the grid focused on its first editable cell, with both line
    // actions on.
    FMxDataSet->append();
    DBGrid1->setCurrentColumn(DBGrid1->firstEditableColumn());
    DBGrid1->setFocus();
    aInsert->setEnabled(true);
    aDelete->setEnabled(true);
}

void TfrmComDj::aDeleteExecute() {
    if (!FMxDataSet->isActive() || FMxDataSet->isEmpty()) return;
    if (!yesNo(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"))) return;
    // A line not yet posted is cancelled; a stored line is deleted, which turns saving on through
    // MxAfterDelete.
    if (FMxDataSet->state() == DataSetState::Insert)
        FMxDataSet->cancel();
    else
        FMxDataSet->deleteRecord();
}

void TfrmComDj::aFirstExecute() {
    FZbDataSet->first();
    SetButton();
    SetAuditButton();  // what the bill's audit state forbids stays off
}

void TfrmComDj::aPriorExecute() {
    FZbDataSet->prior();
    SetButton();
    SetAuditButton();  // what the bill's audit state forbids stays off
}

void TfrmComDj::aNextExecute() {
    FZbDataSet->next();
    SetButton();
    SetAuditButton();  // what the bill's audit state forbids stays off
}

// Ctrl+End goes to the last bill, as Ctrl+Home goes to the first.
void TfrmComDj::aLastExecute() {
    FZbDataSet->last();
    SetButton();
    SetAuditButton();  // what the bill's audit state forbids stays off
}

// Printing prints the lines grid.
void TfrmComDj::aPrintExecute() { printGrid(DBGrid1); }

void TfrmComDj::aExitExecute() { close(); }

void TfrmComDj::aPreviewExecute() { close(); }

void TfrmComDj::aCalendarExecute() {
    // The calendar is made once, owned by this window, and brought to the front on every call.
    if (!m_calendar) m_calendar = new TCalendarExFrm(this);
    m_calendar->show();
    m_calendar->raise();
}

void TfrmComDj::aCalculatorExecute() { DialogService::instance().startProgram(QStringLiteral("Calc.exe"), {}); }

void TfrmComDj::DBGrid1EditButtonClick(int column) {
    // An out-of-range column, a View bill, a read-only grid, column or field, or a column without
    // a field opens nothing.
    if (column < 0 || column >= DBGrid1->gridColumnCount()) return;
    const platform::GridColumn& c = DBGrid1->column(column);
    Field* field = FMxDataSet->findField(c.fieldName);
    if (FOpenMode == BillOpenMode::View || DBGrid1->isReadOnly() || c.readOnly || !field || field->isReadOnly()) return;
    if (c.fieldName.compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0) {
        // The goods picker and price entry are hooks; when none is set, the button does nothing.
        if (!BillGoodsPicker()) return;
        GoodsPickRequest request;
        request.parent = this;
        request.target = FMxDataSet;
        request.searchText = field->asString();
        // The kind's goods scope decides which goods the picker offers; a kind without goods opens
        // no picker.
        switch (m_kind.goods) {
        case GoodsScope::Products: request.kinds = GoodsKinds::ProductsOnly; break;
        case GoodsScope::AllInUse:
        case GoodsScope::PurchasedMaterials: request.kinds = GoodsKinds::AsDesigned; break;
        case GoodsScope::Materials: request.kinds = GoodsKinds::MaterialsOnly; break;
        case GoodsScope::None: return;
        }
        BillGoodsPicker()(request);
    } else if (c.fieldName.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0) {
        if (!BillPriceEntry()) return;
        PriceEntryRequest request;
        request.parent = this;
        if (Field* code = FMxDataSet->findField(QStringLiteral("aBH"))) request.goodsCode = code->asString();
        request.priceText = field->asString();
        request.SetPriceText = [this](const QString& text) {
            // The chosen price is set as text on DJ, so the field converts it, with the line put
            // into edit first when needed.
            if (!platform::isEditing(FMxDataSet)) FMxDataSet->edit();
            FMxDataSet->fieldByName(QStringLiteral("DJ"))->setText(text);
        };
        BillPriceEntry()(request);
    }
}

// The base window handles no keys itself; returning false passes each key on.
bool TfrmComDj::FormKeyDown(QKeyEvent*) { return false; }

void TfrmComDj::aHelpExecute() { ShowHelp(QStringLiteral("bills")); }

// ---------------------------------------------------------------- copy and export

void TfrmComDj::Menu_CopyBillClick() {
    // A bill being entered cannot be copied: it would be copied without the changes it is still
    // waiting to save.
    if (FZbDataSet->state() == DataSetState::Insert) {
        DialogService::inform(QStringLiteral("单据处于插入状态，不能复制！"), windowTitle());
        return;
    }
    if (masterEmpty()) return;
    // the bill on screen: its header and every line
    auto snapshot = [](const ClientDataSet& ds) {
        QVector<QPair<QString, QVariant>> row;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            Field* f = ds.field(i);
            if (!f->isCalculated()) row.append(qMakePair(f->fieldName(), f->value()));
        }
        return row;
    };
    const auto header = snapshot(*FZbDataSet);
    QVector<QVector<QPair<QString, QVariant>>> lines;
    const int keep = FMxDataSet->recNo();
    for (FMxDataSet->first(); !FMxDataSet->eof(); FMxDataSet->next()) lines.append(snapshot(*FMxDataSet));
    // The current line is restored after the walk, though the copy starts a new bill just after.
    if (keep > 0) FMxDataSet->setRecNo(keep);

    aNewExecute();
    // aNewExecute may leave the old bill on screen, in which case nothing is copied.
    if (FZbDataSet->state() != DataSetState::Insert) return;  // the user kept the old bill
    FNewBillNo = FZbDataSet->fieldByName(QStringLiteral("DJBH"))->asString();
    static const QStringList keepNew{QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("DJBH"),
                                     QStringLiteral("uFlag")};
    // The new bill keeps its own ID, date and number; uFlag is reset to 0, so the copy starts as a
    // draft.
    for (const auto& [name, value] : header)
        if (!keepNew.contains(name, Qt::CaseInsensitive)) FZbDataSet->setValue(name, value);
    FZbDataSet->setValue(QStringLiteral("uFlag"), 0);
    FZbDataSet->setValue(QStringLiteral("DJBH"), FNewBillNo);

    // The empty line a new bill may start with is dropped so that the copy holds only the copied
    // lines.
    if (platform::isEditing(FMxDataSet)) FMxDataSet->cancel();  // the empty first line of the new bill
    static const QStringList cleared{QStringLiteral("SRCNO"), QStringLiteral("SRCSEQ")};
    for (const auto& line : lines) {
        FMxDataSet->append();
        for (const auto& [name, value] : line) {
            Field* f = FMxDataSet->findField(name);
            // Read-only fields and ZBID keep the new line's own values; SRCNO and SRCSEQ are
            // cleared, so a copied line refers to no source bill.
            if (!f || f->isReadOnly() || name.compare(QLatin1String("ZBID"), Qt::CaseInsensitive) == 0) continue;
            if (cleared.contains(name, Qt::CaseInsensitive))
                f->setValue(QVariant());
            else
                f->setValue(value);
        }
        FMxDataSet->setValue(QStringLiteral("DJBH"), FNewBillNo);
        FMxDataSet->post();
    }
    FMxDataSet->first();
}

QList<QStringList> TfrmComDj::ExportHeaderRows() const {
    struct Cell {
        int left, top;
        QString text;
    };
    QList<Cell> cells;
    for (QObject* child : Panel3->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        // The status label, hidden widgets and check boxes are left out, as are widgets
        // HeadingControlText gives no text for.
        if (!w || w == pStatus || w->isHidden() || qobject_cast<QCheckBox*>(w)) continue;
        QString text;
        if (!HeadingControlText(w, text)) continue;
        cells.append({w->x(), w->y(), text});
    }
    // The cells are sorted top to bottom, then left to right, and a new row starts whenever the
    // top changes: cells at y 10, 10 and 40 give two rows of two and one.
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    QList<QStringList> rows;
    int top = -1;
    for (const Cell& c : cells) {
        if (rows.isEmpty() || c.top != top) {
            rows.append(QStringList());
            top = c.top;
        }
        rows.last().append(c.text);
    }
    return rows;
}

QString TfrmComDj::AuditStateText() const {
    const int u = auditCounter();
    const int levels = auditLevels();
    if (u >= levels) return QStringLiteral("已审核");
    // With 3 levels, u=3 reads "已审核", u=0 "草稿", and u=1 reads "已" + DigitToChinese("1") + "审".
    if (u <= 0) return QStringLiteral("草稿");
    return QStringLiteral("已") + DigitToChinese(QString::number(u)) + QStringLiteral("审");
}

QString TfrmComDj::BillOperator() const {
    Field* f = FZbDataSet && FZbDataSet->isActive() ? FZbDataSet->findField(QStringLiteral("CZY")) : nullptr;
    return f ? f->asString().trimmed() : QString();
}

QStringList TfrmComDj::PrintHeading() const {
    const QString gap = QStringLiteral("    ");
    auto pair = [](const QString& name, const QString& value) { return name + QChar(0xFF1A) + value; };
    QStringList lines;
    QStringList first;
    // Number and date are printed only for a bill on screen; the status line is printed always.
    if (FZbDataSet && FZbDataSet->isActive() && !FZbDataSet->isEmpty()) {
        if (Field* no = FZbDataSet->findField(QStringLiteral("DJBH")))
            first << pair(QStringLiteral("单号"), no->asString());
        if (Field* date = FZbDataSet->findField(QStringLiteral("RQ")))
            first << pair(QStringLiteral("日期"), date->value().toDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
    first << pair(QStringLiteral("状态"), AuditStateText());
    lines << first.join(gap);

    // the header panel's fields in the order laid out, one printed line per row
    struct Cell {
        int left, top;
        QString text;
    };
    QList<Cell> cells;
    for (QObject* child : Panel3->children()) {
        auto* label = qobject_cast<QLabel*>(child);
        // A header field is printed through its label: a visible label whose buddy is visible and
        // has text for HeadingControlText.
        if (!label || label == pStatus || label->isHidden() || !label->buddy() || label->buddy()->isHidden()) continue;
        QString value;
        if (!HeadingControlText(label->buddy(), value)) continue;
        cells.append({label->x(), label->y(), pair(HeadingFieldName(label->text()), value.trimmed())});
    }
    for (QObject* child : Panel3->children()) {
        auto* box = qobject_cast<QCheckBox*>(child);
        // A visible check box is printed by its caption only when checked.
        if (box && !box->isHidden() && box->isChecked())
            cells.append({box->x(), box->y(), HeadingFieldName(box->text())});
    }
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    QStringList row;
    // Labels and check boxes are sorted together, and a new printed line starts whenever the top
    // changes, so a check box beside a field prints on that field's line.
    int top = cells.isEmpty() ? 0 : cells.first().top;
    for (const Cell& c : cells) {
        if (c.top != top && !row.isEmpty()) {
            lines << row.join(gap);
            row.clear();
        }
        top = c.top;
        row << c.text;
    }
    if (!row.isEmpty()) lines << row.join(gap);
    const QString who = BillOperator();
    // The operator line is printed only when the header has a non-empty CZY.
    if (!who.isEmpty()) lines << pair(QStringLiteral("操作员"), who);
    return lines;
}

bool TfrmComDj::ExportBill(const QString& path) {
    WaitCursor wait;
    // The sheet takes the caption, the header rows (written only when the header panel is visible)
    // and the lines grid.
    return WriteBillSheet(windowTitle(), ExportHeaderRows(), Panel3->isVisible(), *DBGrid1, path);
}

void TfrmComDj::Menu_ExportExcelClick() {
    platform::FileRequest request;
    request.caption = windowTitle();
    request.filter = QStringLiteral("Excel文件|*.xls");
    request.proposedName = windowTitle();
    const QString chosen = DialogService::instance().saveFile(request);
    // An empty choice means the dialog was cancelled: nothing is written.
    if (chosen.isEmpty()) return;
    const platform::ExportFileType xlsx{QStringLiteral("Excel文件"), QStringLiteral("*.xls"), QStringLiteral("xlsx"),
                                        platform::ExportFormat::Xlsx};
    // The chosen name is turned into the file name used for the xlsx format before writing.
    const QString path = platform::exportFileName(chosen, xlsx);
    if (!ExportBill(path))
        DialogService::inform(QStringLiteral("文件 %1 不能写入，单据没有导出！").arg(QDir::toNativeSeparators(path)),
                              windowTitle(), platform::MsgIcon::Warning);
    else
        DialogService::inform(platform::exportedText(path), windowTitle());
}
