/*
 * Rights window with user groups on the left, the current group's function tree in the middle and
 * the chosen function's items on the right. LoadFuncTree rebuilds the tree from a query that joins
 * every function node with the group's rights. Checking a node grants all its items and cascades
 * to its children, and climb keeps the parents in step. The item ticks are copied back into a
 * node's data when the current node changes, a node expands or the rights are saved. Apply sends
 * the checked object nodes to the server, and switching group or closing asks about unsaved ticks
 * first.
 */
#include "TfrmPopedom.h"
#include "TfrmUserGroupEdit.h"

#include "Protocol.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/CheckTreeView.h"
#include "widgets/DataGrid.h"
#include "widgets/WaitCursor.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DialogService;
using platform::WaitCursor;

namespace {

// Item data roles on column 0 of a function node: its number, its parent's number, its object
// type, its object name and the granted item numbers joined by commas. Items in the right tree use
// only PrevNo.
enum Role { NodeNo = Qt::UserRole + 10, PrevNo, ObjType, ObjName, Items };

// '%s' of a formatted statement: the value with single quotes doubled.
QString sqlText(const QString& v) {
    // For example, it's becomes it''s.
    QString s = v;
    return s.replace(QLatin1Char('\''), QLatin1String("''"));
}

}  // namespace

TfrmPopedom::TfrmPopedom(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPopedom"));
    setWindowTitle(QStringLiteral("权限分配"));
    resize(820, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);
    auto* menus = new QMenuBar(this);
    QMenu* groupMenu = menus->addMenu(QStringLiteral("用户组"));
    layout->setMenuBar(menus);
    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tools);

    // Each action is added to the widget so its shortcut works. The tool caption differs from the
    // menu caption, and its trimmed form becomes the tooltip.
    auto action = [this](const char* name, const QString& caption, const QString& toolCaption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setIconText(toolCaption);
        a->setToolTip(toolCaption.trimmed());
        addAction(a);
        return a;
    };
    aAdd = action("aAdd", QStringLiteral("增加(&A)"), QStringLiteral("增加用户组 "));
    aAdd->setShortcut(Qt::Key_Insert);
    aModify = action("aModify", QStringLiteral("修改(&M)"), QStringLiteral("修改用户组  "));
    aDelete = action("aDelete", QStringLiteral("删除(&D)"), QStringLiteral("删除用户组"));
    aClose = action("aClose", QStringLiteral("返回(&X)"), QStringLiteral("返回(&X)"));
    aClose->setShortcut(Qt::Key_Escape);
    aSave = action("aSave", QStringLiteral("保存"), QStringLiteral("保存"));
    aCopy = action("aCopy", QStringLiteral("复制"), QStringLiteral("复制"));
    aClear = action("aClear", QStringLiteral("清除"), QStringLiteral("清除"));
    // Only the group actions go on the tool bar. Their shortcuts are limited to this window and
    // its children, so Insert and Escape act only here.
    for (QAction* a : {aAdd, aModify, aDelete, aClose}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        tools->addAction(a);
    }
    groupMenu->addAction(aAdd);
    groupMenu->addAction(aModify);
    groupMenu->addAction(aDelete);
    groupMenu->addSeparator();
    groupMenu->addAction(aClose);

    auto* splitter = new QSplitter(this);
    DBGrid1 = new platform::DataGrid(splitter);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid is read-only; groups change only through the add, modify and delete actions.
    DBGrid1->setDataSource(Data->sAppUserGroup);
    platform::GridColumn group;
    group.fieldName = QStringLiteral("gName");
    group.title = QStringLiteral("用户组");
    group.width = 110;
    platform::GridColumn dept;
    dept.fieldName = QStringLiteral("mc");
    dept.title = QStringLiteral("所属部门");
    dept.width = 110;
    DBGrid1->setColumns({group, dept});
    DBGrid1->setRowSelect(true);
    DBGrid1->setReadOnly(true);
    DBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGrid1->addAction(aAdd);
    DBGrid1->addAction(aModify);
    DBGrid1->addAction(aDelete);

    fcTreeView1 = new platform::CheckTreeView(splitter);
    fcTreeView1->setObjectName(QStringLiteral("fcTreeView1"));
    fcTreeView2 = new platform::CheckTreeView(splitter);
    fcTreeView2->setObjectName(QStringLiteral("fcTreeView2"));
    // The grid, the function tree and the item tree share the width in the ratio 2 : 3 : 2.
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    layout->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    // btnOk is hidden. Apply is enabled only while there are unsaved ticks, and hasUnsavedRights
    // reports exactly that enabled state.
    btnOk->setVisible(false);
    btnApply = new QPushButton(QStringLiteral("应用[&A]"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(aAdd, &QAction::triggered, this, &TfrmPopedom::AddGroup);
    connect(aModify, &QAction::triggered, this, &TfrmPopedom::ModifyGroup);
    connect(aDelete, &QAction::triggered, this, &TfrmPopedom::DeleteGroup);
    connect(aClose, &QAction::triggered, this, &QWidget::close);
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(btnApply, &QPushButton::clicked, this, [this] { SaveRights(); });
    connect(aSave, &QAction::triggered, this, [this] { SaveRights(); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        if (SaveRights()) close();
    });
    connect(fcTreeView1, &platform::CheckTreeView::nodeToggled, this, &TfrmPopedom::toggleNode);
    connect(fcTreeView1, &QTreeWidget::currentItemChanged, this, &TfrmPopedom::currentNodeChanged);
    connect(fcTreeView1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        // The ticks shown on the right are first stored into their node, then the siblings of the
        // expanded node collapse.
        if (m_itemsOf) collectItems(m_itemsOf);
        // Expanding a node collapses its siblings.
        QTreeWidgetItem* parent = node->parent();
        const int n = parent ? parent->childCount() : fcTreeView1->topLevelItemCount();
        for (int i = 0; i < n; ++i) {
            QTreeWidgetItem* sibling = parent ? parent->child(i) : fcTreeView1->topLevelItem(i);
            if (sibling != node && sibling->isExpanded()) sibling->setExpanded(false);
        }
    });
    // Ticks in the item tree only mark the rights as unsaved; they reach the node through
    // collectItems.
    connect(fcTreeView2, &platform::CheckTreeView::nodeToggled, this, [this] { setChanged(true); });
    // The event filter gives the function tree its Y and N keys.
    fcTreeView1->installEventFilter(this);
    // Both a scroll and a dataset change of the group source lead to groupMoved, which reloads the
    // tree only for a different group.
    connect(Data->sAppUserGroup, &platform::DataSource::scrolled, this, &TfrmPopedom::groupMoved);
    connect(Data->sAppUserGroup, &platform::DataSource::dataSetChanged, this, &TfrmPopedom::groupMoved);
}

TfrmPopedom::~TfrmPopedom() = default;

bool TfrmPopedom::hasUnsavedRights() const { return btnApply->isEnabled(); }

// Returns true when it is fine to leave the current group: nothing is unsaved, Yes led to a
// successful save, or No dropped the ticks. Cancel or a failed save returns false.
bool TfrmPopedom::askSaveRights() {
    if (!hasUnsavedRights()) return true;
    const int answer = DialogService::ask(QStringLiteral("是否保存对当前资料的修改?"), windowTitle(),
                                          platform::MsgIcon::Question, platform::Yes | platform::No | platform::Cancel);
    if (answer == platform::Yes) return SaveRights();
    if (answer == platform::No) {
        setChanged(false);
        return true;
    }
    return false;
}

void TfrmPopedom::groupMoved() {
    // Ignored before the first show, during the jump back below, and while the current group is
    // still the one loaded, so reloads and re-locates do not ask again.
    if (!m_shown || m_returning || currentGroup() == m_loadedGroup) return;
    if (!askSaveRights()) {
        // Stay on the group whose ticks are not saved.
        m_returning = true;
        // m_returning stops the scroll that this locate causes from asking again.
        Data->AppUserGroup->locate(QStringLiteral("gName"), {m_loadedGroup});
        m_returning = false;
        return;
    }
    LoadFuncTree();
}

void TfrmPopedom::closeEvent(QCloseEvent* event) {
    if (!askSaveRights()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmPopedom::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show opens the groups and loads the tree; later shows keep the current state.
    if (m_shown) return;
    m_shown = true;
    ClientDataSet* groups = Data->AppUserGroup;
    groups->close();
    groups->setCommandText(QString());  // the provider's own query: groups with their department
    groups->open();
    groups->first();
    updateButtons();
    LoadFuncTree();
}

QString TfrmPopedom::nodeNo(const QTreeWidgetItem* n) { return n->data(0, NodeNo).toString(); }
QString TfrmPopedom::prevNodeNo(const QTreeWidgetItem* n) { return n->data(0, PrevNo).toString(); }
QString TfrmPopedom::objectType(const QTreeWidgetItem* n) { return n->data(0, ObjType).toString(); }
QString TfrmPopedom::objectName(const QTreeWidgetItem* n) { return n->data(0, ObjName).toString(); }
QString TfrmPopedom::funcItems(const QTreeWidgetItem* n) { return n->data(0, Items).toString(); }

// Searches every node by object name; the first match wins, and the result is null when none
// matches.
QTreeWidgetItem* TfrmPopedom::findNode(const QString& name) const {
    for (QTreeWidgetItem* n : fcTreeView1->allNodes())
        if (objectName(n) == name) return n;
    return nullptr;
}

// Empty when the groups are closed or empty. LoadFuncTree then checks no node, and SaveRights
// refuses.
QString TfrmPopedom::currentGroup() const {
    ClientDataSet* groups = Data->AppUserGroup;
    if (!groups->isActive() || groups->isEmpty()) return QString();
    return groups->fieldByName(QStringLiteral("gName"))->asString();
}

void TfrmPopedom::LoadFuncTree() {
    WaitCursor wait;
    // m_busy keeps currentNodeChanged from loading items, and toggleNode from reacting, while the
    // tree is cleared and rebuilt.
    m_busy = true;
    // Reset before the clear, so no handler stores items into a deleted node.
    m_itemsOf = nullptr;
    fcTreeView2->clear();
    fcTreeView1->clear();
    const QString group = currentGroup();
    m_loadedGroup = group;
    ClientDataSet* tmpl = Data->Tmpl;
    tmpl->close();
    // Every function node comes back, joined with the group's rights row where one exists. A node
    // is checked when that row's UserGroupNo equals the group, and the rows come ordered by node
    // number.
    tmpl->setCommandText(
        QStringLiteral("select F.FuncNodeNo,F.FuncNodeName,F.PrevNodeNo,F.ObjectType,F.ObjectName,U.UserGroupNo,"
                       "U.FuncItems from Sys_FuncTree_pos F left outer join (select * from Sys_GroupFuncRight where "
                       "CompanyCode='%1' and UserGroupNo='%2') U on F.FuncNodeNo=U.FuncNodeNo order by F.FuncNodeNo")
            .arg(QLatin1String(kRightsCompanyCode), sqlText(group)));
    tmpl->open();
    QList<QTreeWidgetItem*> nodes;
    // Every node is first added at top level. The next pass moves each one under the node whose
    // number equals its PrevNodeNo.
    for (tmpl->first(); !tmpl->eof(); tmpl->next()) {
        auto value = [tmpl](const char* name) { return tmpl->fieldByName(QLatin1String(name))->asString(); };
        QTreeWidgetItem* node =
            fcTreeView1->addNode(nullptr, value("FuncNodeName"), {}, !group.isEmpty() && value("UserGroupNo") == group);
        node->setData(0, NodeNo, value("FuncNodeNo"));
        node->setData(0, PrevNo, value("PrevNodeNo"));
        node->setData(0, ObjType, value("ObjectType"));
        node->setData(0, ObjName, value("ObjectName"));
        node->setData(0, Items, value("FuncItems"));
        nodes << node;
    }
    tmpl->close();
    for (QTreeWidgetItem* node : nodes) {
        const QString prev = prevNodeNo(node);
        // A node with no parent number, or whose parent number matches no node, stays at top
        // level.
        if (prev.isEmpty()) continue;
        for (QTreeWidgetItem* parent : nodes) {
            if (parent == node || nodeNo(parent) != prev) continue;
            QTreeWidgetItem* oldParent = node->parent();
            if (oldParent)
                oldParent->removeChild(node);
            else
                fcTreeView1->takeTopLevelItem(fcTreeView1->indexOfTopLevelItem(node));
            parent->addChild(node);
            break;
        }
    }
    // A grouping node (no object of its own) shows checked when it holds a checked node.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        QTreeWidgetItem* node = *it;
        if (!objectName(node).isEmpty() || platform::CheckTreeView::isChecked(node)) continue;
        for (int i = 0; i < node->childCount(); ++i)
            if (platform::CheckTreeView::isChecked(node->child(i))) {
                fcTreeView1->setChecked(node, true);
                break;
            }
    }
    // A fresh load has nothing unsaved, even though setChecked ran above.
    m_busy = false;
    setChanged(false);
}

// All item numbers of an object type in IndexNo order; this is the full grant when a node is
// checked.
QStringList TfrmPopedom::allItemsOf(const QString& type) {
    QStringList list;
    TempDataSet tmp;
    tmp->setCommandText(QStringLiteral("select FuncItemNo from Sys_FuncItem where ObjectType='%1' order by IndexNo")
                            .arg(sqlText(type)));
    tmp->open();
    for (tmp->first(); !tmp->eof(); tmp->next()) list << tmp->field(0)->asString();
    return list;
}

// Nothing is shown for an unchecked node. m_itemsOf names the node whose items the right tree
// holds, so collectItems writes back only to that node.
void TfrmPopedom::showItems(QTreeWidgetItem* node) {
    fcTreeView2->clear();
    m_itemsOf = nullptr;
    if (!node || !platform::CheckTreeView::isChecked(node)) return;
    m_itemsOf = node;
    // Items are stored as "a,b,c"; an empty string grants none.
    const QStringList granted = funcItems(node).split(QLatin1Char(','), Qt::SkipEmptyParts);
    ClientDataSet* tmp = Data->Tmp;
    tmp->close();
    tmp->setCommandText(QStringLiteral("select FuncItemNo,FuncItemName,PrevItemNo,FuncItemDesc from Sys_FuncItem "
                                       "where ObjectType='%1'")
                            .arg(sqlText(objectType(node))));
    tmp->open();
    QList<QTreeWidgetItem*> items;
    for (tmp->first(); !tmp->eof(); tmp->next()) {
        const QString no = tmp->fieldByName(QStringLiteral("FuncItemNo"))->asString();
        QTreeWidgetItem* item =
            fcTreeView2->addNode(nullptr,
                                 tmp->fieldByName(QStringLiteral("FuncItemName"))->asString() + QStringLiteral(": ") +
                                     tmp->fieldByName(QStringLiteral("FuncItemDesc"))->asString(),
                                 no, granted.contains(no));
        item->setData(0, PrevNo, tmp->fieldByName(QStringLiteral("PrevItemNo"))->asString());
        items << item;
    }
    tmp->close();
    // The same parenting pass as for the function tree; items whose PrevItemNo matches no item
    // stay at top level.
    for (QTreeWidgetItem* item : items) {
        const QString prev = item->data(0, PrevNo).toString();
        if (prev.isEmpty()) continue;
        for (QTreeWidgetItem* parent : items)
            if (parent != item && platform::CheckTreeView::nodeData(parent).toString() == prev) {
                fcTreeView2->takeTopLevelItem(fcTreeView2->indexOfTopLevelItem(item));
                parent->addChild(item);
                break;
            }
    }
    if (fcTreeView2->topLevelItemCount() > 0) fcTreeView2->topLevelItem(0)->setExpanded(true);
}

// Writes the checked item numbers, joined by commas, into the node's Items. For any node other
// than the one shown, nothing changes.
void TfrmPopedom::collectItems(QTreeWidgetItem* node) {
    if (!node || node != m_itemsOf) return;
    QStringList checked;
    for (QTreeWidgetItem* item : fcTreeView2->checkedNodes())
        checked << platform::CheckTreeView::nodeData(item).toString();
    node->setData(0, Items, checked.join(QLatin1Char(',')));
}

void TfrmPopedom::currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
    // The node being left keeps its item ticks before the right tree is replaced; the new current
    // node is underlined in blue.
    if (previous) {
        collectItems(previous);
        QFont f = previous->font(0);
        f.setUnderline(false);
        previous->setFont(0, f);
        previous->setForeground(0, Qt::black);
    }
    if (current) {
        QFont f = current->font(0);
        f.setUnderline(true);
        current->setFont(0, f);
        current->setForeground(0, Qt::blue);
    }
    // While LoadFuncTree runs, no items are loaded.
    if (!m_busy) showItems(current);
}

// Checking grants every item of the node's type and unchecking clears them, and the same goes down
// to all descendants. The right tree follows when the node is current.
void TfrmPopedom::applyState(QTreeWidgetItem* node, bool checked) {
    fcTreeView1->setChecked(node, checked);
    node->setData(0, Items, checked ? allItemsOf(objectType(node)).join(QLatin1Char(',')) : QString());
    if (node == fcTreeView1->currentItem()) {
        if (checked)
            showItems(node);  // every item box checked
        else {
            fcTreeView2->clear();
            m_itemsOf = nullptr;
        }
    }
    for (int i = 0; i < node->childCount(); ++i) applyState(node->child(i), checked);
}

// Walks up to the root. A checked node checks its parent; an unchecked one unchecks the parent
// only when no sibling is checked.
void TfrmPopedom::climb(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* parent = node->parent(); parent; node = parent, parent = parent->parent()) {
        if (platform::CheckTreeView::isChecked(node)) {
            fcTreeView1->setChecked(parent, true);
        } else {
            bool any = false;
            for (int i = 0; i < parent->childCount(); ++i)
                if (platform::CheckTreeView::isChecked(parent->child(i))) any = true;
            if (!any) fcTreeView1->setChecked(parent, false);
        }
    }
}

void TfrmPopedom::toggleNode(QTreeWidgetItem* node, bool checked) {
    // With m_busy set, nested toggles during the cascade return at once. Apply is enabled only
    // after the whole cascade has finished.
    if (m_busy || !node) return;
    m_busy = true;
    WaitCursor wait;
    applyState(node, checked);
    climb(node);
    m_busy = false;
    setChanged(true);
}

bool TfrmPopedom::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fcTreeView1 && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        QTreeWidgetItem* node = fcTreeView1->currentItem();
        // Y checks and N unchecks the current checkable node through toggleNode, like a click. The
        // key is used up even when the state already matches.
        if (node && (node->flags() & Qt::ItemIsUserCheckable) && (key->key() == Qt::Key_Y || key->key() == Qt::Key_N)) {
            const bool on = key->key() == Qt::Key_Y;
            if (platform::CheckTreeView::isChecked(node) != on) {
                fcTreeView1->setChecked(node, on);
                toggleNode(node, on);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmPopedom::setChanged(bool on) { btnApply->setEnabled(on); }

bool TfrmPopedom::SaveRights() {
    // Uses m_loadedGroup rather than the grid's current row, because the tree shows that group's
    // ticks.
    const QString group = m_loadedGroup;  // the group whose ticks are shown
    if (group.isEmpty()) return false;
    // Stores the right tree's ticks into the current node before the nodes are read.
    collectItems(fcTreeView1->currentItem());
    // The server replaces the group's rights in one go, checking that the
    // signed-in user may grant them; a refusal keeps the old rights.
    QJsonArray rights;
    for (QTreeWidgetItem* node : fcTreeView1->allNodes()) {
        // Only checked nodes with an object name are sent; grouping nodes are derived from their
        // children and are not stored.
        if (!platform::CheckTreeView::isChecked(node) || objectName(node).isEmpty()) continue;
        rights.append(QJsonObject{{QStringLiteral("node"), nodeNo(node)},
                                  {QStringLiteral("object"), objectName(node)},
                                  {QStringLiteral("items"), funcItems(node)}});
    }
    try {
        WaitCursor wait;
        Data->cn->call(QLatin1String(shopdesk::protocol::route::GroupRights),
                       QJsonObject{{QStringLiteral("group"), group}, {QStringLiteral("rights"), rights}});
    } catch (const std::exception&) {
        DialogService::instance().error(platform::errorText(std::current_exception()));
        return false;
    }
    setChanged(false);
    return true;
}

void TfrmPopedom::updateButtons() {
    ClientDataSet* groups = Data->AppUserGroup;
    const bool has = groups->isActive() && !groups->isEmpty();
    // Everything except adding needs a current group.
    for (QAction* a : {aModify, aDelete, aSave, aCopy, aClear}) a->setEnabled(has);
}

void TfrmPopedom::editGroup(const QString& mode) {
    TfrmUserGroupEdit editor(this);
    editor.FEditMode = mode;
    editor.exec();
    updateButtons();
    // Reloads only when the editor left a different group current, for example after adding one.
    if (currentGroup() != m_loadedGroup) LoadFuncTree();
}

void TfrmPopedom::AddGroup() { editGroup(QStringLiteral("A")); }

void TfrmPopedom::ModifyGroup() {
    if (currentGroup().isEmpty()) return;
    editGroup(QStringLiteral("M"));
}

void TfrmPopedom::DeleteGroup() {
    ClientDataSet* groups = Data->AppUserGroup;
    const QString group = currentGroup();
    // When CheckDataReferenced reports the group in use under YHZ, nothing is deleted.
    if (CheckDataReferenced(QStringLiteral("YHZ"), group)) return;
    if (!groups->isActive() || groups->isEmpty()) return;
    if (DialogService::ask(QStringLiteral("确定要删除此用户组别吗?"), QStringLiteral("资料删除"),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    // The group and its rights go together or not at all; its unsaved ticks go with it.
    setChanged(false);
    groups->deleteRecord();
    // The server takes the group's rights along with it.
    platform::UpdateBatch batch(*Data->cn);
    batch.apply(*groups);
    try {
        WaitCursor wait;
        batch.run();
    } catch (const std::exception&) {
        groups->cancelUpdates();  // the row comes back: it is still on the server
        DialogService::instance().error(platform::errorText(std::current_exception()));
        return;
    }
    updateButtons();
    // Another group is now current, and its tree loads with nothing unsaved.
    LoadFuncTree();
}
