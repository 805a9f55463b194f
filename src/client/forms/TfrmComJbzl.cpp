/*
 * Implements a register window: a toolbar of actions over a grid of one data set, with an optional
 * category tree, a banner, status tabs and export menus. FormCreate sets the window up as a
 * base-data or document register, and FormShow hooks the grid's data set, opens it and runs
 * SetButton. SetButton enables add, modify and delete according to rows and MayEditRows.
 * SetSelectMode makes it a picker, which moves Enter to choose-and-exit and can give the grid a
 * private copy of a shared set. Text export of base data builds an INSERT script on a worker
 * thread. restoreDataSet, through FormClose or the destructor, undoes the hooks and the filter
 * state.
 */
#include "TfrmComJbzl.h"

#include "SavePath.h"
#include "TfrmComEdit.h"
#include "TstDBTree.h"

#include "data/DataSetHelpers.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSetEventScope.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"
#include "net/ServerConnection.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/SessionState.h"
#include "widgets/BackgroundCall.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QStringEncoder>
#include <QStyle>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

using platform::ClientDataSet;
using platform::DialogService;
using platform::Field;
using platform::FieldType;

namespace {

const QColor kFixedColor(206, 190, 156);   // 10272462
const QColor kFooterColor(231, 239, 239);  // 15724519

// Turns a field into SQL literal text for the INSERT script. Null becomes Null, and strings and
// memos are quoted. Dates pass through the date helpers and are quoted. Floats and BCD use
// floatText, and booleans become True or False. Blobs are written as null, so their contents are
// not exported. Any other type, such as an integer, goes out unquoted as its string.
QString sqlValue(const Field& f) {
    if (f.isNull()) return QStringLiteral("Null");
    switch (f.dataType()) {
    case FieldType::String:
    case FieldType::WideString:
    case FieldType::Memo: return QuotedStr(f.asString());
    case FieldType::Date: return QuotedStr(platform::dateText(f.asDate()));
    case FieldType::DateTime: return QuotedStr(platform::dateTimeText(f.asDateTime()));
    case FieldType::Blob: return QStringLiteral("null");
    case FieldType::Float:
    case FieldType::Bcd: return platform::floatText(f.asFloat());
    case FieldType::Boolean: return f.asBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    default: return f.asString();
    }
}

}  // namespace

using platform::WaitCursor;

TfrmComJbzl::TfrmComJbzl(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("frmComJbzl"));
    setWindowTitle(QStringLiteral("登记表"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setStyleSheet(QStringLiteral(
        "#Panel1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #e8e0f0, stop:1 #ffffff); }"));
    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setStyleSheet(QStringLiteral("color: purple; font-weight: bold; font-size: 14pt;"));
    (new QHBoxLayout(Panel1))->addWidget(Label1);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    aModify = makeAction("aModify", QStringLiteral("打开(&M)"), QKeySequence(Qt::Key_Return), true);
    // Both Enter keys open the row; SetSelectMode moves them to aSelectExit in a picker.
    aModify->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aNew = makeAction("aNew", QStringLiteral("增加(&A)"), QKeySequence(Qt::Key_Insert), true);
    aDel = makeAction("aDel", QStringLiteral("删除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Delete), false);
    // Delete alone too, as the help says (a text box keeps its own Delete).
    // A hidden delete holds no keys: a hidden action's shortcut would swallow
    // them, and FormKeyDown deletes by Ctrl+Delete where the button is hidden.
    const QList<QKeySequence> deleteKeys{QKeySequence(Qt::CTRL | Qt::Key_Delete), QKeySequence(Qt::Key_Delete)};
    // Shortcuts follow visibility: hidden gets none, shown gets both delete keys.
    aDel->setShortcuts(aDel->isVisible() ? deleteKeys : QList<QKeySequence>());
    connect(aDel, &QAction::changed, this, [this, deleteKeys] {
        const bool shown = aDel->isVisible();
        // The lists are swapped only when they disagree with the visibility, so the handler's own
        // changes do not loop. When the action becomes visible with an empty list, both sides are
        // true and the keys are set; when it is hidden while holding keys, both are false and they
        // are cleared.
        if (shown == aDel->shortcuts().isEmpty()) aDel->setShortcuts(shown ? deleteKeys : QList<QKeySequence>());
    });
    aSearch = makeAction("aSearch", QStringLiteral("查找"), QKeySequence(Qt::Key_F3), true);
    aSearch->setShortcuts({QKeySequence(Qt::Key_F3), QKeySequence(Qt::CTRL | Qt::Key_F)});
    aAll = makeAction("aAll", QStringLiteral("过滤"), QKeySequence(Qt::CTRL | Qt::Key_A), true);
    aPrint = makeAction("aPrint", QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P), true);
    // Visible (in the pop-up menu): a hidden action's F5 would do nothing.
    aRefresh = makeAction("aRefresh", QStringLiteral("刷新(&R)"), QKeySequence(Qt::Key_F5), true);
    aExit = makeAction("aExit", QStringLiteral("返回"), QKeySequence(Qt::Key_Escape), true);
    aTotal = makeAction("aTotal", QStringLiteral("统计(&T)"), QKeySequence(Qt::Key_F6), false);
    aSetColumn = makeAction("aSetColumn", QStringLiteral("栏目布局(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O), false);
    aSetSort = makeAction("aSetSort", QStringLiteral("数据排序(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S), false);
    aSelectExit = makeAction("aSelectExit", QStringLiteral("选中退出"), QKeySequence(), true);

    PopOut = new QMenu(this);
    PopOut->setObjectName(QStringLiteral("PopOut"));
    pmnExcel = PopOut->addAction(QStringLiteral("导出为Excel"));
    pmnExcel->setObjectName(QStringLiteral("pmnExcel"));
    pmnText = PopOut->addAction(QStringLiteral("导出为文本"));
    pmnText->setObjectName(QStringLiteral("pmnText"));
    pmnText->setVisible(false);

    btnModify = makeButton("btnModify", aModify);
    btnNew = makeButton("btnNew", aNew);
    btnDel = makeButton("btnDel", aDel);
    btnSearch = makeButton("btnSearch", aSearch);
    btnAll = makeButton("btnAll", aAll);
    btnPrint = makeButton("btnPrint", aPrint);
    btnTotal = makeButton("btnTotal", aTotal);
    btnExcel = new QToolButton(this);
    btnExcel->setObjectName(QStringLiteral("btnExcel"));
    btnExcel->setText(QStringLiteral("数据导出"));
    btnExcel->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    btnExcel->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnExcel->setPopupMode(QToolButton::InstantPopup);
    btnExcel->setMenu(PopOut);
    ToolBar1->addWidget(btnExcel);
    btnSelectExit = new QToolButton(this);
    btnSelectExit->setObjectName(QStringLiteral("btnSelectExit"));
    btnSelectExit->setText(QStringLiteral("选中"));
    btnSelectExit->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    btnSelectExit->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The select button starts hidden; SetSelectMode shows it by finding its holder action.
    ToolBar1->addWidget(btnSelectExit)->setVisible(false);
    btnExit = makeButton("btnExit", aExit);

    aModify->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    aNew->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    aDel->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    aSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    aAll->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    aPrint->setIcon(style()->standardIcon(QStyle::SP_DriveFDIcon));
    aExit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    stDBTree1 = new TstDBTree(this);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                              QStringLiteral("TypeName")};
    stDBTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stDBTree1->OnGetImageIndex = [](QTreeWidgetItem* node, bool) {
        // Image 0 marks an expanded parent, 1 a collapsed parent and 2 a leaf.
        return node->childCount() > 0 ? (node->isExpanded() ? 0 : 1) : 2;
    };
    stDBTree1->hide();
    cdsTree = new ClientDataSet(this);
    cdsTree->setObjectName(QStringLiteral("cdsTree"));
    cdsTree->setProviderName(QStringLiteral("pItemType"));
    cdsTree->setPacketRecords(50);
    // Without Data the tree set stays without a connection.
    if (Data) cdsTree->setConnection(Data->cn.get());
    sTree = new platform::DataSource(cdsTree, this);
    sTree->setObjectName(QStringLiteral("sTree"));
    stDBTree1->setDataSource(sTree);

    DBGrid1 = new platform::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setFixedColor(kFixedColor);
    // Columns may be reordered by dragging their headers.
    DBGrid1->horizontalHeader()->setSectionsMovable(true);

    TabStatus = new QTabBar(this);
    TabStatus->setObjectName(QStringLiteral("TabStatus"));
    TabStatus->addTab(QStringLiteral("全部"));
    TabStatus->addTab(QStringLiteral("草稿"));
    TabStatus->addTab(QStringLiteral("审核"));
    TabStatus->setShape(QTabBar::RoundedSouth);

    auto* split = new QSplitter(this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split->addWidget(stDBTree1);
    split->addWidget(DBGrid1);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel1);
    layout->addWidget(split, 1);
    layout->addWidget(TabStatus);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(aNew);
    PopupMenu1->addAction(aModify);
    PopupMenu1->addAction(aDel);
    PopupMenu1->addAction(aTotal);
    PopupMenu1->addAction(aRefresh);
    PopupMenu1->addAction(aSearch);
    PopupMenu1->addAction(aAll);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    connect(aModify, &QAction::triggered, this, [this] { aModifyExecute(); });
    connect(aSelectExit, &QAction::triggered, this, [this] { btnSelectExitClick(); });
    connect(aNew, &QAction::triggered, this, [this] { aNewExecute(); });
    connect(aDel, &QAction::triggered, this, [this] { aDelExecute(); });
    connect(aSearch, &QAction::triggered, this, [this] { aSearchExecute(); });
    connect(aAll, &QAction::triggered, this, [this] { aAllExecute(); });
    connect(aPrint, &QAction::triggered, this, [this] { aPrintExecute(); });
    connect(aRefresh, &QAction::triggered, this, [this] { aRefreshExecute(); });
    connect(aExit, &QAction::triggered, this, [this] { aExitExecute(); });
    connect(aTotal, &QAction::triggered, this, [this] { aTotalExecute(); });
    connect(aSetColumn, &QAction::triggered, this, [this] { aSetColumnExecute(); });
    connect(aSetSort, &QAction::triggered, this, [this] { aSetSortExecute(); });
    connect(pmnExcel, &QAction::triggered, this, &TfrmComJbzl::pmnExcelClick);
    connect(pmnText, &QAction::triggered, this, &TfrmComJbzl::pmnTextClick);
    connect(btnSelectExit, &QToolButton::clicked, this, &TfrmComJbzl::btnSelectExitClick);
    // Tab 0 is all rows, tab 1 drafts and tab 2 audited rows; see TabStatusChange.
    connect(TabStatus, &QTabBar::currentChanged, this, &TfrmComJbzl::TabStatusChange);
    connect(stDBTree1, &QTreeWidget::itemClicked, this, [this] { stDBTree1Click(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TfrmComJbzl::DBGrid1DblClick);
}

TfrmComJbzl::~TfrmComJbzl() {
    // Restores the data set only when FormShow hooked it and no close has already done so.
    if (wasShown() && !isClosed()) restoreDataSet();
}

QToolButton* TfrmComJbzl::makeButton(const char* name, QAction* action) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A widget in a toolbar is shown or hidden through the action that holds it; the holder
    // follows the action's visibility now and on each change.
    QAction* holder = ToolBar1->addWidget(b);
    holder->setVisible(action->isVisible());
    connect(action, &QAction::changed, holder, [holder, action] { holder->setVisible(action->isVisible()); });
    return b;
}

// ---------------------------------------------------------------- creation and showing

void TfrmComJbzl::SetTreeParam() {}

void TfrmComJbzl::FormCreate() {
    WaitCursor wait;
    const bool baseData = FBaseData;
    if (!baseData) {
        // Document registers get a sum footer for JE. Base data instead hides the tabs and banner
        // and offers text export and delete.
        DBGrid1->setSumFooters(QStringLiteral("JE"));
        DBGrid1->setFooterColor(kFooterColor);
    }
    if (baseData) {
        TabStatus->hide();
        Panel1->hide();
        // Only warns here; pmnTextClick checks again and refuses to export.
        if (strTableName.isEmpty())
            DialogService::inform(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"), windowTitle(),
                                  platform::MsgIcon::Warning);
        pmnText->setVisible(true);
        aDel->setVisible(true);
        aModify->setText(QStringLiteral("编辑"));
    }
    // Two thirds of the main window's free area.
    sizeToFreeArea(FCompactSize ? 14 : 0);
}

void TfrmComJbzl::FormShow() {
    SetTreeParam();
    Label1->setText(windowTitle());
    FDataSet = DBGrid1->dataSet();
    if (FDataSet) {
        platform::DataSetEventScope& scope = hookDataSet(*FDataSet);
        // The data set's handlers are saved, and so is its filtered flag, before this window
        // replaces them; restoreDataSet puts the flag back.
        FSavedEvents = scope.saved();
        m_savedFiltered = FDataSet->isFiltered();
        FDataSet->events().onNewRecord = [this](ClientDataSet& ds) { dsOnNewRecord(ds); };
        FDataSet->events().afterScroll = [this](ClientDataSet& ds) { dsAfterScroll(ds); };
        if (platform::DataSource* src = DBGrid1->dataSource()) {
            // The connections are tracked on the scope, so they go with the other hooks when the
            // data sets are released.
            scope.track(connect(src, &platform::DataSource::recordChanged, this, [this](Field* f) { sDataChange(f); }));
            scope.track(connect(src, &platform::DataSource::scrolled, this, [this] { sDataChange(nullptr); }));
        }
        // Errors while opening are handled by guardedCall; SetButton still runs afterwards, so the
        // buttons match whatever state the set ended in.
        platform::guardedCall([&] { OpenDataSet(); });
    }
    SetButton();
    if (DBGrid1->isVisible()) DBGrid1->setFocus();
}

void TfrmComJbzl::dsOnNewRecord(ClientDataSet&) {}
void TfrmComJbzl::dsAfterScroll(ClientDataSet&) {}
void TfrmComJbzl::sDataChange(Field*) {}

void TfrmComJbzl::OpenDataSet() {
    if (!FDataSet) return;
    WaitCursor wait;
    // Closing first forces a requery even when the set is already open, which makes refresh and
    // tab changes reload.
    FDataSet->close();
    FDataSet->open();
    // Columns come from the fields only for a grid with none, so columns that were set up earlier
    // are kept.
    if (DBGrid1->gridColumnCount() == 0) DBGrid1->setColumnsFromFields();
    SetButton();
}

void TfrmComJbzl::SetButton() {
    // Add depends only on the rights; modify and delete also need a current row.
    const bool rows = FDataSet && FDataSet->isActive() && !FDataSet->isEmpty();
    const bool mayEdit = MayEditRows();
    aNew->setEnabled(mayEdit);
    aModify->setEnabled(rows && mayEdit);
    aDel->setEnabled(rows && mayEdit);
}

bool TfrmComJbzl::MayEditRows() const {
    // Rights are checked only in a picker that names a rights object and a user who is not the
    // system user; everywhere else the answer is yes. With no function right available, the answer
    // is no.
    if (!FSelectMode || FRightsObject.isEmpty() || session::IsSysUser(LoginUserCode)) return true;
    const TSystemFunctionRight* right = FunctionRight();
    return right && right->AllowedMenus.contains(FRightsObject, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------- commands

void TfrmComJbzl::LoadEditForm(const QString& mode) {
    if (!FEditForm) return;
    // The editor is owned here and deleted on return; FEditForm is a QPointer, so it reads null
    // afterwards and a later call returns early.
    const std::unique_ptr<TfrmComEdit> form(FEditForm.data());  // gone however the editing ends
    form->FEditMode = mode;
    // The editor works on the list's own data set: what it saves is what the list shows.
    form->UseDataSource(DBGrid1->dataSource());
    form->exec();
    SetButton();
}

void TfrmComJbzl::aNewExecute() {
    if (MayEditRows()) LoadEditForm(QStringLiteral("I"));
}

void TfrmComJbzl::aModifyExecute() {
    // The enabled check stops the Enter shortcut from opening an editor over an empty list or
    // without rights.
    if (aModify->isEnabled()) LoadEditForm(QStringLiteral("M"));
}

void TfrmComJbzl::DBGrid1DblClick() {
    // In a picker a double click chooses; in a register it opens the row.
    if (FSelectMode)
        btnSelectExitClick();
    else
        aModifyExecute();
}

void TfrmComJbzl::aDelExecute() {
    if (!MayEditRows()) return;
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) {
        // With nothing to delete, the user is asked to choose a row, and the only answer is OK.
        DialogService::ask(QStringLiteral("请选择左边网格内一条记录！"), QStringLiteral("资料删除"),
                           platform::MsgIcon::Error, platform::Ok);
        return;
    }
    if (DialogService::ask(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    // Unlike the lookup window, this passes the guard kind and the table name along with the
    // title.
    DeleteAndSend(*FDataSet, windowTitle(), FGuardKind, strTableName);
    SetButton();
}

void TfrmComJbzl::aSearchExecute() { findInGrid(DBGrid1); }
void TfrmComJbzl::aAllExecute() { filterGrid(DBGrid1); }
void TfrmComJbzl::aPreviewExecute() { aPrintExecute(); }
void TfrmComJbzl::aPrintExecute() { printGrid(DBGrid1); }
void TfrmComJbzl::aPrinterSetupExecute() {}
void TfrmComJbzl::aExitExecute() { closeWindow(); }
void TfrmComJbzl::aTotalExecute() {}
void TfrmComJbzl::aSetColumnExecute() {}
void TfrmComJbzl::aSetSortExecute() {}
void TfrmComJbzl::FormActivate() {}
void TfrmComJbzl::FormResize() {}
void TfrmComJbzl::GetSearchModalValue() {}
void TfrmComJbzl::TreeNodeChosen(bool) {}

void TfrmComJbzl::aRefreshExecute() {
    // Refreshing re-runs OpenDataSet, which closes and reopens the set.
    platform::guardedCall([&] { OpenDataSet(); });
}

bool TfrmComJbzl::FormKeyDown(QKeyEvent* event) {
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl+F is handled here as well as by the action's shortcut.
    if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        aSearch->trigger();
        return true;
    }
    // A register that shows no delete button (the members) still deletes by
    // Ctrl+Delete, with the same question and only where the button would.
    if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier && !aDel->isVisible()) {
        // (a hidden action is never enabled: the button's own condition decides)
        const bool rows = FDataSet && FDataSet->isActive() && !FDataSet->isEmpty();
        // Pending grid edits must be flushed first; the key is consumed whether or not anything is
        // deleted.
        if (rows && MayEditRows() && flushGridEditors()) aDelExecute();
        return true;
    }
    return false;
}

void TfrmComJbzl::SetSelectMode(bool on) {
    FSelectMode = on;
    // A picker lists the rows on a set of its own: its query, filter and
    // closing never reach a register of the same rows open meanwhile.
    ClientDataSet* shared = DBGrid1->dataSet();
    // The copy is made only once per window, and only when the grid's set belongs to Data; a set
    // the window already owns is kept as it is.
    if (on && Data && shared && shared->parent() == Data && !m_ownList) {
        m_ownList = true;
        DBGrid1->setDataSource(Data->privateCopy(*shared, this));
    }
    const QList<QKeySequence> enter{QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    // Enter moves from opening to choosing and back, so the two actions never hold the same keys.
    aModify->setShortcuts(on ? QList<QKeySequence>() : enter);
    aSelectExit->setShortcuts(on ? enter : QList<QKeySequence>());
    SetButton();
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnSelectExit) a->setVisible(on);
    // Turning select mode off keeps the captions set here.
    if (on) {
        btnSelectExit->setText(QStringLiteral("选中退出"));
        aExit->setText(QStringLiteral("取消退出"));
    }
}

bool TfrmComJbzl::CanSelectRow() { return true; }

void TfrmComJbzl::btnSelectExitClick() {
    // Only a picker can veto the row through CanSelectRow; a register always goes on.
    if (FSelectMode && !CanSelectRow()) return;
    // FSelected is set before GetSearchModalValue, so an override can see that a choice was made.
    FSelected = true;
    GetSearchModalValue();
    if (FSelectMode)
        accept();
    else
        closeWindow();
}

void TfrmComJbzl::TabStatusChange(int index) {
    // n stays 1 when the audit value cannot be read. For example, n = 1 makes the draft tab " and
    // uFlag <>1" and the audited tab " and uFlag=1".
    int n = 1;
    platform::guardedCall(
        [&] { n = int(VarToIntDef(GetSqlValue(QStringLiteral("select fAuditNum from CompanyInfo")))); });
    if (index == 1)
        strStatusWhere = QStringLiteral(" and uFlag <>") + QString::number(n);
    else if (index == 2)
        strStatusWhere = QStringLiteral(" and uFlag=") + QString::number(n);
    else
        strStatusWhere.clear();
    // Before the window is shown, only the where text changes; FormShow does the first open.
    if (wasShown()) aRefreshExecute();
}

void TfrmComJbzl::stDBTree1Click() {
    QTreeWidgetItem* node = stDBTree1->currentItem();
    if (!node) return;
    // A single root counts as choosing everything; another node counts only when it carries a key,
    // so keyless nodes are ignored.
    if (!node->parent() && stDBTree1->topLevelItemCount() == 1)
        TreeNodeChosen(true);
    else if (!TstDBTree::NodeKey(node).isEmpty())
        TreeNodeChosen(false);
}

void TfrmComJbzl::DBGrid1TitleClick(int column) { DBGrid1->sortByColumn(column); }

// ---------------------------------------------------------------- exports

void TfrmComJbzl::pmnExcelClick() { exportGrid(DBGrid1); }

void TfrmComJbzl::BuildInsertScript(const QString& tableName, QStringList& lines) {
    TempDataSet tmp;
    // With no progress callback the script always runs to the end, so the result is not needed.
    BuildInsertScript(*tmp, tableName, lines, nullptr);
}

bool TfrmComJbzl::BuildInsertScript(ClientDataSet& reader, const QString& tableName, QStringList& lines,
                                    const std::function<bool(int rows)>& goOn) {
    bool complete = true;
    try {
        reader.setCommandText(QStringLiteral("select * from ") + tableName);
        reader.open();
        // All rows are fetched before the loop, so the walk covers the whole table and not just
        // the first packet.
        reader.fetchAll();
        QStringList names;
        for (int i = 0; i < reader.fieldCount(); ++i) names << reader.field(i)->fieldName();
        // Every row repeats the column list: a table T with ID 5 and MC x gives "insert into
        // T(ID,MC) \r\nValues(5," followed by the quoted x and ") \r\n".
        const QString head = QStringLiteral("insert into ") + tableName + QLatin1Char('(') +
                             names.join(QLatin1Char(',')) + QStringLiteral(") ");
        int rows = 0;
        for (reader.first(); !reader.eof(); reader.next()) {
            // goOn gets the count of rows written so far before each row; a false answer stops the
            // walk and marks the script incomplete.
            if (goOn && !goOn(rows)) {
                complete = false;
                break;
            }
            QStringList values;
            for (int i = 0; i < reader.fieldCount(); ++i) values << sqlValue(*reader.field(i));
            lines << head + QStringLiteral("\r\nValues(") + values.join(QLatin1Char(',')) + QStringLiteral(") \r\n");
            ++rows;
        }
    } catch (...) {
        // The reader is closed on error as well, and the error is passed on to the caller.
        reader.close();
        throw;
    }
    reader.close();
    return complete;
}

void TfrmComJbzl::pmnTextClick() {
    if (!FBaseData) {
        DialogService::inform(QStringLiteral("只有基础资料才能导出为文本文件！"), windowTitle());
        return;
    }
    if (strTableName.isEmpty()) {
        DialogService::inform(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"), windowTitle());
        return;
    }
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) {
        DialogService::inform(QString::fromUtf8(platform::kNoDataToExport), windowTitle());
        return;
    }
    platform::FileRequest req;
    req.filter = QStringLiteral("文本文件(*.txt)|*.txt");
    req.proposedName = windowTitle();
    const QString chosen = DialogService::instance().saveFile(req);
    if (chosen.isEmpty()) return;
    const QString path = chosen + QStringLiteral(".txt");
    try {
        // The whole table is read on a worker thread with a connection of its
        // own; the window keeps painting and the user may cancel.
        QStringList lines;
        platform::ServerConnection* main = Data ? Data->cn.get() : nullptr;
        const QString table = strTableName;
        const bool complete =
            platform::BackgroundCall::run(this, QStringLiteral("正在导出…"), [&](platform::BackgroundCall& call) {
                // The worker uses its own connection and reader and follows the address of the
                // main connection, so the main connection is not used from the thread.
                platform::ServerConnection cn;
                cn.followAddressOf(main);
                ClientDataSet reader;
                reader.setConnection(&cn);
                reader.setProviderName(QStringLiteral("pTmp"));
                reader.setPacketRecords(-1);
                BuildInsertScript(reader, table, lines, [&call](int rows) {
                    // The label is updated at rows 0, 500, 1000 and so on, not on every row.
                    if (rows % 500 == 0) call.setLabel(QStringLiteral("正在导出… %1 行").arg(rows));
                    return !call.isCancelled();
                });
            });
        // Nothing is written unless the script is complete.
        if (!complete) return;  // cancelled: no file
        QString text;
        // Each statement already ends in "\r\n", so the extra one leaves a blank line between
        // statements.
        for (const QString& l : lines) text += l + QStringLiteral("\r\n");
        // The text is written in the Chinese code page where the system offers it.
        QStringEncoder gbk("GBK");
        // When no GBK encoder is available, the text is written as UTF-8.
        const QByteArray bytes = gbk.isValid() ? QByteArray(gbk.encode(text)) : text.toUtf8();
        QFile file(path);
        // A failed open or a short write becomes an error, which the catch below reports as a
        // failed export.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw std::runtime_error("write");
    } catch (const std::exception&) {
        DialogService::inform(QString::fromUtf8(platform::kExportFailed), windowTitle(), platform::MsgIcon::Error);
    }
}

// ---------------------------------------------------------------- closing

void TfrmComJbzl::restoreDataSet() {
    // Our hooks go; the data module's own handlers (the before-open chains,
    // reconcile handling) come back as they were when the window was shown.
    releaseDataSets();
    if (FDataSet) {
        try {
            FDataSet->close();
            FDataSet->setFiltered(m_savedFiltered);
        } catch (const std::exception&) {}
        // Clearing the pointer makes a second restore skip the data set.
        FDataSet = nullptr;
    }
    // The tree's own set is closed too, if it was opened.
    if (cdsTree->isActive()) cdsTree->close();
}

void TfrmComJbzl::FormClose() { restoreDataSet(); }
