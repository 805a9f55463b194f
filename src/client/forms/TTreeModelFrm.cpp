/*
 * Edits a hierarchical table in a tree (TstDBTree) and a tab widget with a read-only grid and a
 * detail form. All three share dsMast, which FormShow binds to FMastDataSet; FormShow also
 * installs the data set's event handlers, opens the data set and builds the detail rows.
 * Highlighting a node locates its row. Posting runs dsBeforePost (required fields, CheckUnique)
 * and then dsAfterPost, which sends the change log: on a refusal the row goes back into edit, and
 * on success the tree is updated through its post hook. updateCommands switches the toolbar
 * between edit and browse. Closing asks before pending changes are lost, and restoreDataSet
 * cancels, discards and closes the data set.
 */
#include "TTreeModelFrm.h"

#include "SavePath.h"
#include "TSearchItemTypeFrm.h"
#include "TstDBTree.h"

#include "data/DataSetHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSetEventScope.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"
#include "widgets/EnterAsTab.h"
#include "widgets/GridExport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DataSetState;
using platform::DialogService;
using platform::Field;

TTreeModelFrm::TTreeModelFrm(QWidget* parent) : TFrmBase(parent) {
    // Enter moves from field to field (the grids keep it for their cells).
    new platform::EnterAsTab(this);
    setObjectName(QStringLiteral("TreeModelFrm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    dsMast = new platform::DataSource(this);
    dsMast->setObjectName(QStringLiteral("dsMast"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QStyle* st = style();
    acModify = makeAction("acModify", QStringLiteral("编辑"), {}, ToolBar1);
    acModify->setIcon(st->standardIcon(QStyle::SP_FileDialogDetailedView));
    acInsert = makeAction("acInsert", QStringLiteral("新增"), QKeySequence(Qt::CTRL | Qt::Key_N), ToolBar1);
    acInsert->setIcon(st->standardIcon(QStyle::SP_FileIcon));
    acSave = makeAction("acSave", QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), ToolBar1);
    acSave->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    asCancelDS = makeAction("asCancelDS", QStringLiteral("取消"), {}, ToolBar1);
    asCancelDS->setIcon(st->standardIcon(QStyle::SP_DialogCancelButton));
    acDelete = makeAction("acDelete", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D), ToolBar1);
    acDelete->setIcon(st->standardIcon(QStyle::SP_TrashIcon));
    ToolBar1->addSeparator();
    acSearch = makeAction("acSearch", QStringLiteral("查找"), {}, ToolBar1);
    acSearch->setIcon(st->standardIcon(QStyle::SP_FileDialogContentsView));
    acAll = makeAction("acAll", QStringLiteral("过滤"), {}, ToolBar1);
    acAll->setIcon(st->standardIcon(QStyle::SP_FileDialogListView));
    acPrint = makeAction("acPrint", QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P), ToolBar1);
    acPrint->setIcon(st->standardIcon(QStyle::SP_DriveFDIcon));
    PopOut = new QMenu(this);
    PopOut->setObjectName(QStringLiteral("PopOut"));
    pmnExcel = PopOut->addAction(QStringLiteral("导出为Excel"));
    pmnExcel->setObjectName(QStringLiteral("pmnExcel"));
    pmnText = PopOut->addAction(QStringLiteral("导出为文本"));
    pmnText->setObjectName(QStringLiteral("pmnText"));
    pmnText->setVisible(false);  // the insert script is for the registers of base data
    btnExport = new QToolButton(this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setText(QStringLiteral("数据导出"));
    btnExport->setIcon(st->standardIcon(QStyle::SP_DialogSaveButton));
    btnExport->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnExport->setPopupMode(QToolButton::InstantPopup);
    btnExport->setMenu(PopOut);
    ToolBar1->addWidget(btnExport);
    acPrior = makeAction("acPrior", QStringLiteral("前条"), QKeySequence(Qt::CTRL | Qt::Key_Up), ToolBar1);
    acPrior->setIcon(st->standardIcon(QStyle::SP_ArrowUp));
    acNext = makeAction("acNext", QStringLiteral("后条"), QKeySequence(Qt::CTRL | Qt::Key_Down), ToolBar1);
    acNext->setIcon(st->standardIcon(QStyle::SP_ArrowDown));
    ToolBar1->addSeparator();
    acReturn = makeAction("acReturn", QStringLiteral("返回"), QKeySequence(Qt::Key_Escape), ToolBar1);
    acReturn->setIcon(st->standardIcon(QStyle::SP_DialogCloseButton));
    // With no toolbar passed, refresh gets no button and is reached only through its F5 shortcut.
    acRefresh = makeAction("acRefresh", QStringLiteral("刷新"), QKeySequence(Qt::Key_F5), nullptr);

    stDBTree1 = new TstDBTree(this);
    stDBTree1->setObjectName(QStringLiteral("stDBTree1"));
    stDBTree1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stDBTree1->zncOptions = stRootNode | stMutexExpand;

    RzPageTree = new QTabWidget(this);
    RzPageTree->setObjectName(QStringLiteral("RzPageTree"));
    TabSheetLB = new QWidget;
    TabSheetLB->setObjectName(QStringLiteral("TabSheetLB"));
    DBGrid1 = new platform::DataGrid(TabSheetLB);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setDataSource(dsMast);
    auto* lb = new QVBoxLayout(TabSheetLB);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(DBGrid1);
    TabSheetZL = new QWidget;
    TabSheetZL->setObjectName(QStringLiteral("TabSheetZL"));
    ZLLayout = new QFormLayout(TabSheetZL);
    edNo = new platform::DBEdit(TabSheetZL);
    edNo->setObjectName(QStringLiteral("edNo"));
    edName = new platform::DBEdit(TabSheetZL);
    edName->setObjectName(QStringLiteral("edName"));
    edParent = new platform::DBButtonEdit(TabSheetZL);
    edParent->setObjectName(QStringLiteral("edParent"));
    // The parent can't be typed; it changes only through the edit's button, which runs
    // chooseParent.
    edParent->setReadOnly(true);
    cbZT = new platform::DBCheckBox(TabSheetZL);
    cbZT->setObjectName(QStringLiteral("cbZT"));
    cbZT->setText(QStringLiteral("非使用中"));
    // The code and name edits get their field names only in FormShow, once strKeyField and
    // strNameField are set.
    for (auto* e : {edNo, edName, static_cast<platform::DBEdit*>(edParent)}) {
        e->setDataSource(dsMast);
        e->setFrame(false);
    }
    cbZT->setDataSource(dsMast);
    cbZT->setDataField(QStringLiteral("ZT"));
    edParent->setDataField(QStringLiteral("ParentName"));
    RzPageTree->addTab(TabSheetLB, QStringLiteral("列表"));
    RzPageTree->addTab(TabSheetZL, QStringLiteral("详细资料"));

    auto* split = new QSplitter(this);
    split->addWidget(stDBTree1);
    split->addWidget(RzPageTree);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 520});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ToolBar1);
    layout->addWidget(split, 1);

    connect(acModify, &QAction::triggered, this, [this] { RzPageTree->setCurrentWidget(TabSheetZL); });
    connect(acInsert, &QAction::triggered, this, &TTreeModelFrm::acInsertExecute);
    connect(acSave, &QAction::triggered, this, [this] { acSaveExecute(); });
    connect(asCancelDS, &QAction::triggered, this, &TTreeModelFrm::asCancelDSExecute);
    connect(acDelete, &QAction::triggered, this, &TTreeModelFrm::acDeleteExecute);
    connect(acSearch, &QAction::triggered, this, [this] { findInGrid(DBGrid1); });
    connect(acAll, &QAction::triggered, this, [this] { filterGrid(DBGrid1); });
    connect(acPrint, &QAction::triggered, this, [this] { printGrid(DBGrid1); });
    connect(pmnExcel, &QAction::triggered, this, [this] { exportGrid(DBGrid1); });
    connect(acReturn, &QAction::triggered, this, &TTreeModelFrm::acReturnExecute);
    connect(acPrior, &QAction::triggered, this, &TTreeModelFrm::acPriorExecute);
    connect(acNext, &QAction::triggered, this, &TTreeModelFrm::acNextExecute);
    connect(acRefresh, &QAction::triggered, this, &TTreeModelFrm::acRefreshExecute);
    connect(edParent, &platform::DBButtonEdit::buttonClicked, this, &TTreeModelFrm::chooseParent);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { RzPageTree->setCurrentWidget(TabSheetZL); });
    connect(stDBTree1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
        // A click locates the row only when the clicked node is the tree's FMouseNode. Other
        // changes of the current node go through onCurrentNodeChanged.
        if (node && node == stDBTree1->FMouseNode) LocateTreeRow();
    });
    connect(stDBTree1, &QTreeWidget::currentItemChanged, this, &TTreeModelFrm::onCurrentNodeChanged);
    // Both a state change (browse/edit/insert) and a change of bound data set recompute which
    // commands are enabled.
    connect(dsMast, &platform::DataSource::stateChanged, this, &TTreeModelFrm::updateCommands);
    connect(dsMast, &platform::DataSource::dataSetChanged, this, &TTreeModelFrm::updateCommands);
}

TTreeModelFrm::~TTreeModelFrm() {
    // A form that was shown but never closed has not run FormClose, so the data set is restored
    // here instead.
    if (wasShown() && !isClosed()) restoreDataSet();
}

// Wraps the base makeAction and, when a toolbar is given, names the action's button "btn_" plus
// the action name, for example "btn_acSave".
QAction* TTreeModelFrm::makeAction(const char* name, const QString& caption, const QKeySequence& key, QToolBar* bar) {
    QAction* a = TFrmBase::makeAction(name, caption, key);
    if (bar) {
        bar->addAction(a);
        if (QWidget* w = bar->widgetForAction(a)) w->setObjectName(QStringLiteral("btn_") + QLatin1String(name));
    }
    return a;
}

void TTreeModelFrm::FormCreate() { sizeToFreeArea(0, QSize(760, 480)); }

void TTreeModelFrm::FormShow() {
    // Without FMastDataSet, nothing is bound or hooked, and the form shows empty.
    ClientDataSet* ds = FMastDataSet;
    if (!ds) return;
    dsMast->setDataSet(ds);
    edNo->setDataField(strKeyField);
    edName->setDataField(strNameField);
    FTreeLinked = true;
    RzPageTree->setCurrentWidget(TabSheetLB);
    hookDataSet(*ds);
    auto& ev = ds->events();
    // These handlers are assigned after hookDataSet, so for these events they are the ones left in
    // place on the data set.
    ev.beforeInsert = [this](ClientDataSet& d) { dsBeforeInsert(d); };
    ev.beforeEdit = [this](ClientDataSet& d) { dsBeforeEdit(d); };
    ev.afterInsert = [this](ClientDataSet& d) { dsAfterInsert(d); };
    ev.beforePost = [this](ClientDataSet& d) { dsBeforePost(d); };
    ev.afterPost = [this](ClientDataSet& d) { dsAfterPost(d); };
    ev.beforeDelete = [this](ClientDataSet& d) { dsBeforeDelete(d); };
    ev.afterDelete = nullptr;  // the delete command sends and updates the tree itself
    stDBTree1->setDataSource(dsMast);
    platform::guardedCall([&] {
        if (!ds->isActive()) {
            ds->open();
            // Set only after open succeeds; a failed open is reported by guardedCall and the flag
            // stays false.
            m_openedHere = true;
        }
    });
    // Field labels follow the grid titles (they name the field in messages).
    for (int c = 0; c < DBGrid1->gridColumnCount(); ++c)
        if (Field* f = ds->findField(DBGrid1->column(c).fieldName)) f->setDisplayLabel(DBGrid1->column(c).title);
    // The detail rows are built only once. Each label is the grid title of that field plus "：" (a
    // column titled "编号" gives "编号："), or the raw field name when no column shows it.
    if (ZLLayout->rowCount() == 0) {
        auto title = [this](const QString& field) {
            const int c = DBGrid1->findColumn(field);
            return c >= 0 ? DBGrid1->column(c).title + QStringLiteral("：") : field;
        };
        ZLLayout->addRow(title(strKeyField), edNo);
        ZLLayout->addRow(title(strNameField), edName);
        ZLLayout->addRow(title(QStringLiteral("ParentName")), edParent);
        ZLLayout->addRow(QString(), cbZT);
    }
    stDBTree1->expandAll();
    stDBTree1->setFocus();
    if (QTreeWidgetItem* n = currentRowNode()) stDBTree1->setCurrentItem(n);
    updateCommands();
}

// Returns the tree node of the data set's current row. It reuses the highlighted node when its key
// equals the row's non-empty key, and otherwise searches with findNode. It returns null when the
// data set is closed or empty.
QTreeWidgetItem* TTreeModelFrm::currentRowNode() const {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty()) return nullptr;
    const QString key = ds->fieldByName(strKeyField)->asString();
    QTreeWidgetItem* sel = stDBTree1->currentItem();
    if (sel && TstDBTree::NodeKey(sel) == key && !key.isEmpty()) return sel;
    return stDBTree1->findNode(key);
}

bool TTreeModelFrm::isEditing() const { return platform::isEditing(dsMast->dataSet()); }

// While editing, only save and cancel are enabled. Prior and next also need an open, non-empty
// data set and are disabled at bof or eof respectively, so on the first row prior is off.
void TTreeModelFrm::updateCommands() {
    const bool editing = isEditing();
    for (QAction* a : {acSave, asCancelDS}) a->setEnabled(editing);
    for (QAction* a : {acInsert, acDelete, acPrint, acModify, acSearch, acAll, acRefresh}) a->setEnabled(!editing);
    btnExport->setEnabled(!editing);
    ClientDataSet* ds = dsMast->dataSet();
    const bool rows = !editing && ds && ds->isActive() && !ds->isEmpty();
    acPrior->setEnabled(rows && !ds->bof());
    acNext->setEnabled(rows && !ds->eof());
}

void TTreeModelFrm::LocateTreeRow() {
    ClientDataSet* ds = dsMast->dataSet();
    QTreeWidgetItem* node = stDBTree1->currentItem();
    if (!ds || !ds->isActive() || !node) return;
    const QString key = TstDBTree::NodeKey(node);
    // A node with an empty key moves no row.
    if (key.isEmpty()) return;
    ds->locate(strKeyField, {key});
}

// An empty hook for derived forms; nothing in this form calls it.
void TTreeModelFrm::TreeRowChanged() {}

void TTreeModelFrm::onCurrentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // m_revertingNode is set around programmatic setCurrentItem calls (below and in dsAfterPost),
    // so those changes neither locate nor warn.
    if (m_revertingNode) return;
    if (!isEditing()) {
        // The highlighted node is the row the commands act on, however it was reached.
        if (current && !stDBTree1->isChanging()) LocateTreeRow();
        return;
    }
    DialogService::ask(QStringLiteral("数据处于编辑状态，不能移动节点！"), windowTitle(), platform::MsgIcon::Warning,
                       platform::Ok);
    // The node goes back to the previous one, so the tree keeps showing the row being edited.
    m_revertingNode = true;
    stDBTree1->setCurrentItem(previous);
    m_revertingNode = false;
}

// ---------------------------------------------------------------- rules

bool TTreeModelFrm::CheckUnique() { return true; }
// These rule hooks allow everything here; derived registers override them to refuse a delete or
// insert, or to fill new rows.
bool TTreeModelFrm::CanDelete() { return true; }
bool TTreeModelFrm::CanInsert() { return true; }
void TTreeModelFrm::NewRowDefaults(ClientDataSet&) {}

// A new row has no old key to restore.
void TTreeModelFrm::dsBeforeInsert(ClientDataSet&) { FOldKey.clear(); }

void TTreeModelFrm::dsBeforeEdit(ClientDataSet& ds) {
    // Remembers the code, or the name when FOldKeyIsName, before editing starts, so dsAfterPost
    // can put it back if the send is refused.
    FOldKey = ds.fieldByName(FOldKeyIsName ? strNameField : strKeyField)->asString();
}

void TTreeModelFrm::dsAfterInsert(ClientDataSet& ds) {
    // A new row starts in use (ZT false) under the highlighted node. A node with key "12" gives
    // ParentCode 12 and ParentName set to its caption; an empty key leaves both null.
    ds.fieldByName(QStringLiteral("ZT"))->setValue(false);
    if (QTreeWidgetItem* node = stDBTree1->currentItem()) {
        const QString key = TstDBTree::NodeKey(node);
        ds.fieldByName(QStringLiteral("ParentCode"))->setValue(key.isEmpty() ? QVariant() : QVariant(key.toLongLong()));
        ds.fieldByName(QStringLiteral("ParentName"))->setValue(key.isEmpty() ? QVariant() : QVariant(node->text(0)));
    }
    NewRowDefaults(ds);
    // With FAutoCode the code edit is disabled and the cursor starts in the name.
    edNo->setEnabled(!FAutoCode);
    if (!FAutoCode)
        edNo->setFocus();
    else
        edName->setFocus();
}

void TTreeModelFrm::dsBeforePost(ClientDataSet& ds) {
    // Stops at the first required field that is empty after trimming and names it by its display
    // label, which FormShow copies from the grid titles. It focuses edNo for the key field and
    // edName for any other field, then aborts the post.
    for (const QString& name : strMustFields) {
        Field* f = ds.fieldByName(name);
        if (!f->asString().trimmed().isEmpty()) continue;
        DialogService::ask(QStringLiteral("字段 [%1] 不能为空！").arg(f->displayLabel()), windowTitle(),
                           platform::MsgIcon::Warning, platform::Ok);
        RzPageTree->setCurrentWidget(TabSheetZL);
        (name.compare(strKeyField, Qt::CaseInsensitive) == 0 ? edNo : edName)->setFocus();
        throw platform::AbortOperation();
    }
    if (!CheckUnique()) throw platform::AbortOperation();
    // The tree hook runs only after every check has passed, so a rejected post leaves the tree
    // untouched.
    stDBTree1->BeforePostHook();
}

// Returns 0 when there is nothing to send or the send succeeds, and 1 when it is refused.
int TTreeModelFrm::sendChanges() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || ds->changeCount() == 0) return 0;
    // A refused change stays in the log; the caller puts the row back in edit or discards it.
    return SendChanges(*ds, windowTitle(), OnRefusal::Keep) ? 0 : 1;
}

void TTreeModelFrm::dsAfterPost(ClientDataSet& ds) {
    if (sendChanges() > 0) {
        // The row stays in edit with the code it had, for the user to correct.
        const QString old = FOldKey;
        // edit() fires dsBeforeEdit, which overwrites FOldKey with the current value; saving and
        // restoring it keeps the code from before the failed post.
        ds.edit();
        FOldKey = old;
        // The key field gets back its earlier code; a name-keyed form leaves the field as typed.
        if (!old.isEmpty() && !FOldKeyIsName) ds.fieldByName(strKeyField)->setValue(old);
        RzPageTree->setCurrentWidget(TabSheetZL);
        edNo->setFocus();
        return;
    }
    stDBTree1->AfterPostHook();
    // Selecting the posted row's node under m_revertingNode keeps onCurrentNodeChanged from
    // locating again.
    if (QTreeWidgetItem* n = currentRowNode()) {
        m_revertingNode = true;
        stDBTree1->setCurrentItem(n);
        m_revertingNode = false;
    }
}

void TTreeModelFrm::dsBeforeDelete(ClientDataSet&) { stDBTree1->BeforeDeleteHook(); }

// ---------------------------------------------------------------- commands

void TTreeModelFrm::acInsertExecute() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive() || !CanInsert()) return;
    RzPageTree->setCurrentWidget(TabSheetZL);
    // append fires dsBeforeInsert and dsAfterInsert, which fill the parent from the highlighted
    // node.
    platform::guardedCall([&] { ds->append(); });
    updateCommands();
}

bool TTreeModelFrm::acSaveExecute() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive()) return false;
    try {
        // checkBrowseMode posts a pending edit and runs dsBeforePost and dsAfterPost.
        // AbortOperation comes from a check that has already shown its message, so it returns
        // silently.
        ds->checkBrowseMode();
    } catch (const platform::AbortOperation&) {
        return false;
    } catch (const platform::DataSetError& e) {
        DialogService::instance().error(e.message());
        return false;
    }
    if (isEditing()) return false;  // the send failed; the row is back in edit
    // Changes still in the log, such as one left by a delete, are sent now; a refusal discards
    // every cached change.
    if (ds->changeCount() > 0 && sendChanges() > 0) {
        ds->cancelUpdates();
        return false;
    }
    updateCommands();
    return true;
}

void TTreeModelFrm::asCancelDSExecute() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive()) return;
    // Leaves edit first, then drops every unsent change, so the data set is back to what was last
    // sent.
    if (isEditing()) ds->cancel();
    ds->cancelUpdates();
    updateCommands();
}

void TTreeModelFrm::acDeleteExecute() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty()) return;
    if (!CanDelete()) return;
    QTreeWidgetItem* node = currentRowNode();
    // Only a node without children can be deleted.
    if (node && node->childCount() > 0) {
        DialogService::ask(QStringLiteral("存在子节点，不能删除！"), QStringLiteral("删除出错"),
                           platform::MsgIcon::Error, platform::Ok);
        return;
    }
    if (DialogService::ask(QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除"), platform::MsgIcon::Question,
                           platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    // A refused delete puts the row back (its node never left) and says why.
    if (DeleteAndSend(*ds, windowTitle()))
        stDBTree1->AfterDeleteHook();
    else
        LocateTreeRow();  // the row is back: the highlighted node is the current row again
    // Afterwards, anything left in the change log is sent and the commands are refreshed.
    acSaveExecute();
}

void TTreeModelFrm::acPriorExecute() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive() || isEditing()) return;
    ds->prior();
    updateCommands();
}

void TTreeModelFrm::acNextExecute() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive() || isEditing()) return;
    ds->next();
    updateCommands();
}

void TTreeModelFrm::acRefreshExecute() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || isEditing()) return;
    // The current key is kept across the reopen and located again afterwards; an empty data set
    // gives an empty key, and no locate happens.
    const QString key = ds->isActive() && !ds->isEmpty() ? ds->fieldByName(strKeyField)->asString() : QString();
    // guardedCall reports a failed close or open and returns false; the tree and row are then left
    // alone.
    if (!platform::guardedCall([&] {
            ds->close();
            ds->open();
        }))
        return;
    stDBTree1->expandAll();
    if (!key.isEmpty()) ds->locate(strKeyField, {key});
    if (QTreeWidgetItem* n = currentRowNode()) stDBTree1->setCurrentItem(n);
    updateCommands();
}

void TTreeModelFrm::chooseParent() {
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds || !ds->isActive() || ds->isEmpty()) return;
    TSearchItemTypeFrm picker(this);
    // The picker shows the tree kind this register names, for example "itemtype" or "depart".
    picker.SetTreeKind(strTreeKind);
    if (picker.exec() != QDialog::Accepted) return;
    platform::guardedCall([&] {
        // The row enters edit if needed. A chosen key "7" gives ParentCode 7 as an integer and
        // ParentName the node's caption; an empty key clears both.
        if (!isEditing()) ds->edit();
        const QString key = picker.FNodeKey;
        ds->fieldByName(QStringLiteral("ParentCode"))
            ->setValue(key.isEmpty() ? QVariant() : QVariant(key.toLongLong()));
        ds->fieldByName(QStringLiteral("ParentName"))
            ->setValue(key.isEmpty() ? QVariant() : QVariant(picker.FNodeText));
    });
    updateCommands();
}

void TTreeModelFrm::acReturnExecute() { closeWindow(); }

bool TTreeModelFrm::hasPendingChanges() const {
    ClientDataSet* ds = dsMast->dataSet();
    // Pending means an open data set that is in edit or has unsent entries in its change log.
    return ds && ds->isActive() && (isEditing() || ds->changeCount() > 0);
}

// Closes at once when nothing is pending. Otherwise it asks with No as the default; Yes closes
// only if acSaveExecute succeeds.
bool TTreeModelFrm::FormCloseQuery() {
    if (!hasPendingChanges()) return true;
    if (DialogService::ask(QStringLiteral("确定要退出吗?"), windowTitle(), platform::MsgIcon::Question,
                           platform::Yes | platform::No, platform::No) != platform::Yes)
        return false;
    // A row refused by a check stays on screen rather than being lost.
    return acSaveExecute();
}

void TTreeModelFrm::restoreDataSet() {
    // The other data sets are released first. Exceptions from cancelling, discarding or closing
    // are swallowed so closing and destruction still finish, and dsMast is detached afterwards.
    releaseDataSets();
    ClientDataSet* ds = dsMast->dataSet();
    if (!ds) return;
    try {
        if (isEditing()) ds->cancel();
        ds->cancelUpdates();
        ds->close();
    } catch (const std::exception&) {}
    dsMast->setDataSet(nullptr);
}

// Closing restores the data set, so the destructor (which checks isClosed) doesn't do it again.
void TTreeModelFrm::FormClose() { restoreDataSet(); }
