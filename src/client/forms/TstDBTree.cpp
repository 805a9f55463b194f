/*
 * Shows the rows of a data source's data set as a tree, built from each row's key and parent-key
 * fields. rebuild() runs when the data set becomes active: it fetches every row, makes one node
 * per row and keeps m_nodes sorted case-insensitively by key so findNode can binary-search it.
 * attach() then puts each node under its parent. A node whose parent is missing, is itself, or
 * would close a cycle goes under the root (or to top level) and is listed in m_orphans until a
 * node with a matching key adopts it. The post and delete hooks let the tree follow single edits
 * without a rebuild; each After hook works from the node its Before hook found, and AfterPostHook
 * does nothing unless BeforePostHook ran first.
 */
#include "TstDBTree.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyle>
#include <algorithm>

using platform::ClientDataSet;
using platform::DataSetState;

// A data node: key, parent key and sort text; nodes sort by key as text.
struct TstDBTree::Item : QTreeWidgetItem {
    QString Key;
    QString ParentKey;
    QString SortText;
    // Used by sortItems: it compares keys case-sensitively, whereas m_nodes uses the
    // case-insensitive keyLess. The root node's empty key sorts before every other key.
    bool operator<(const QTreeWidgetItem& other) const override { return Key < static_cast<const Item&>(other).Key; }
};

namespace {

// The one order used by m_nodes; the stable sort, lower_bound and upper_bound must all use it, or
// the binary search breaks.
bool keyLess(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; }

}  // namespace

TstDBTree::TstDBTree(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSortingEnabled(false);
    connect(this, &QTreeWidget::itemExpanded, this, &TstDBTree::onExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* it) { setImage(it); });
    // The current item gets different icons, so both the item that was left and the one that was
    // entered are redrawn.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem* prev) {
        if (prev) setImage(prev);
        if (cur) setImage(cur);
    });
}

TstDBTree::~TstDBTree() {
    for (const auto& c : m_connections) disconnect(c);
}

platform::ClientDataSet* TstDBTree::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

// Raises m_busy for the length of a scope and lowers it again on any exit, exceptions included;
// nested scopes add up.
struct BusyTree {
    explicit BusyTree(TstDBTree* t) : tree(t) { ++tree->m_busy; }
    ~BusyTree() { --tree->m_busy; }
    TstDBTree* tree;
};

void TstDBTree::setDataSource(platform::DataSource* source) {
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source)
        m_connections << connect(source, &platform::DataSource::dataSetChanged, this, &TstDBTree::onDataSetChanged);
    // Set to the opposite of the present state so that onDataSetChanged always sees a change: an
    // active data set rebuilds the tree, and an inactive one clears it.
    m_wasActive = !(dataSet() && dataSet()->isActive());  // force a build
    onDataSetChanged();
}

void TstDBTree::onDataSetChanged() {
    ClientDataSet* ds = dataSet();
    const bool active = ds && ds->isActive();
    // Only a change between active and inactive rebuilds the tree; other dataSetChanged signals
    // are ignored.
    if (active == m_wasActive) return;
    m_wasActive = active;
    rebuild();
}

QString TstDBTree::NodeKey(const QTreeWidgetItem* node) {
    return node ? static_cast<const Item*>(node)->Key : QString();
}

QString TstDBTree::NodeParentKey(const QTreeWidgetItem* node) {
    return node ? static_cast<const Item*>(node)->ParentKey : QString();
}

void TstDBTree::clearAll() {
    FMouseNode = nullptr;
    FEditNode = nullptr;
    m_nodes.clear();
    m_orphans.clear();
    m_root = nullptr;
    clear();
}

bool TstDBTree::fieldsPresent() const {
    ClientDataSet* ds = dataSet();
    // Callers check that the data set exists first. Every name in the comma-separated display list
    // must be a field, or the tree stays empty.
    if (!ds->findField(zncDataInfo.KeyField) || !ds->findField(zncDataInfo.UpKeyField)) return false;
    for (const QString& f : zncDataInfo.DisplayFields.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!ds->findField(f.trimmed())) return false;
    return true;
}

QString TstDBTree::rowKey() const { return dataSet()->fieldByName(zncDataInfo.KeyField)->asString(); }
QString TstDBTree::rowParentKey() const { return dataSet()->fieldByName(zncDataInfo.UpKeyField)->asString(); }

QString TstDBTree::rowCaption() const {
    ClientDataSet* ds = dataSet();
    const QStringList names = zncDataInfo.DisplayFields.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (names.isEmpty()) return rowKey();
    QStringList parts;
    // The display texts are joined with spaces; for example, the display fields "code,name" might
    // give "01 Cash".
    for (const QString& n : names) parts << ds->fieldByName(n.trimmed())->displayText();
    return parts.join(QLatin1Char(' '));
}

TstDBTree::Item* TstDBTree::makeNode() {
    auto* node = new Item;
    fillNode(node);
    // fillNode leaves the parent key alone; it is read here for new nodes only.
    node->ParentKey = rowParentKey();
    return node;
}

void TstDBTree::fillNode(Item* node) {
    node->Key = rowKey();
    node->SortText = rowCaption();
    node->setText(0, node->SortText);
}

QTreeWidgetItem* TstDBTree::findNode(const QString& key) const {
    // Case-insensitive, so "ab" finds a node with the key "AB"; when keys repeat, the first of
    // them is found.
    auto it = std::lower_bound(m_nodes.begin(), m_nodes.end(), key,
                               [](const Item* n, const QString& k) { return keyLess(n->Key, k); });
    if (it != m_nodes.end() && (*it)->Key.compare(key, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

bool TstDBTree::isOrphan(const QTreeWidgetItem* node) const {
    return std::find(m_orphans.begin(), m_orphans.end(), node) != m_orphans.end();
}

void TstDBTree::insertSorted(Item* node) {
    auto it = std::upper_bound(m_nodes.begin(), m_nodes.end(), node,
                               [](const Item* a, const Item* b) { return keyLess(a->Key, b->Key); });
    m_nodes.insert(it, node);
}

void TstDBTree::removeFromList(QTreeWidgetItem* node) {
    // Removes the node from both lists only; its place in the widget does not change.
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
    takeOrphan(node);
}

void TstDBTree::takeOrphan(QTreeWidgetItem* node) {
    m_orphans.erase(std::remove(m_orphans.begin(), m_orphans.end(), node), m_orphans.end());
}

void TstDBTree::moveTo(QTreeWidgetItem* node, QTreeWidgetItem* target, bool asFirst) {
    if (QTreeWidgetItem* p = node->parent())
        p->removeChild(node);
    else if (int i = indexOfTopLevelItem(node); i >= 0)
        takeTopLevelItem(i);
    if (target) {
        if (asFirst)
            target->insertChild(0, node);
        else
            target->addChild(node);
    } else {
        if (asFirst)
            insertTopLevelItem(0, node);
        else
            addTopLevelItem(node);
    }
}

// Places a node under its parent, or under the root when the parent is
// missing or the move would close a cycle.
void TstDBTree::attach(Item* node) {
    QTreeWidgetItem* target = m_root;
    if (!node->ParentKey.isEmpty()) {
        auto* parent = static_cast<Item*>(findNode(node->ParentKey));
        // A missing parent and a node that is its own parent both count as cycles; for example,
        // key "A" with parent key "a".
        bool cycle = parent == nullptr || node->ParentKey.compare(node->Key, Qt::CaseInsensitive) == 0;
        // Walks up from the intended parent. A cycle exists if the node itself is above that
        // parent, or if an orphan above it is waiting for this node as its parent and would loop
        // once adopted.
        for (QTreeWidgetItem* p = parent; !cycle && p && p != m_root; p = p->parent()) {
            auto* pi = static_cast<Item*>(p);
            if (pi->Key.compare(node->Key, Qt::CaseInsensitive) == 0)
                cycle = true;
            else if (isOrphan(pi) && pi->ParentKey.compare(node->Key, Qt::CaseInsensitive) == 0)
                cycle = true;
        }
        if (cycle) {
            // A node is listed as an orphan only once, and it sits under the root (or at top level
            // when there is no root).
            if (!isOrphan(node)) m_orphans.push_back(node);
        } else {
            takeOrphan(node);
            target = parent;
        }
    }
    moveTo(node, target, true);
}

void TstDBTree::adoptOrphans(Item* node) {
    // A copy is walked because takeOrphan removes entries from m_orphans during the loop.
    const std::vector<Item*> orphans = m_orphans;
    for (Item* o : orphans) {
        if (o == node || o->ParentKey.compare(node->Key, Qt::CaseInsensitive) != 0) continue;
        // a node may not be adopted into its own subtree
        bool inside = false;
        // If the orphan is this node or one of its ancestors, moving it under the node would make
        // a loop.
        for (QTreeWidgetItem* p = node; p; p = p->parent())
            if (p == o) inside = true;
        if (inside) continue;
        moveTo(o, node, false);
        takeOrphan(o);
    }
}

void TstDBTree::moveChildrenToRoot(QTreeWidgetItem* node) {
    // Children of a node that is removed or gets a new key keep their old parent key, which no
    // longer resolves, so they move to the root as orphans.
    while (node->childCount() > 0) {
        auto* child = static_cast<Item*>(node->child(0));
        moveTo(child, m_root, false);
        if (!isOrphan(child)) m_orphans.push_back(child);
    }
}

void TstDBTree::sortAll() {
    sortItems(0, Qt::AscendingOrder);
    // Sorting can reorder nodes, so every icon is worked out again.
    updateImages();
}

void TstDBTree::rebuild() {
    BusyTree busy(this);
    setUpdatesEnabled(false);
    clearAll();
    ClientDataSet* ds = dataSet();
    // An inactive data set, or one missing a configured field, leaves the tree cleared and empty.
    if (!ds || !ds->isActive() || !fieldsPresent()) {
        setUpdatesEnabled(true);
        return;
    }
    // The optional root has an empty key and holds every top-level data node.
    if (zncOptions & stRootNode) {
        auto* root = new Item;
        root->setText(0, QStringLiteral("全部"));
        root->SortText = root->text(0);
        addTopLevelItem(root);
        m_root = root;
    }
    // The current row is remembered here, because the walk below moves through every row.
    const auto mark = ds->bookmark();
    ds->disableControls();
    std::vector<Item*> created;
    try {
        // Every row is fetched first, so the tree covers the whole table and not only the rows
        // already loaded.
        ds->fetchAll();
        for (ds->first(); !ds->eof(); ds->next()) {
            // Nodes are added flat first; attach runs only after all of them exist, so a parent is
            // found whatever the order of the rows.
            Item* node = makeNode();
            if (m_root)
                m_root->addChild(node);
            else
                addTopLevelItem(node);
            created.push_back(node);
        }
    } catch (...) {
        ds->enableControls();
        setUpdatesEnabled(true);
        throw;
    }
    m_nodes = created;
    std::stable_sort(m_nodes.begin(), m_nodes.end(),
                     [](const Item* a, const Item* b) { return keyLess(a->Key, b->Key); });
    // Going in descending key order and inserting each node at the front leaves siblings in
    // ascending order, even before sortAll runs.
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it) attach(*it);
    collapseAll();
    // The remembered row is restored only if its bookmark still works.
    if (mark && ds->bookmarkValid(mark)) ds->gotoBookmark(mark);
    ds->enableControls();
    sortAll();
    setUpdatesEnabled(true);
}

void TstDBTree::BeforePostHook() {
    BusyTree busy(this);
    ClientDataSet* ds = dataSet();
    m_editing = true;
    FEditNode = nullptr;
    FEditKey = rowKey();
    // For an insert FEditNode stays null, so AfterPostHook makes a new node.
    if (ds->state() == DataSetState::Insert) return;
    // the key the row had when it was loaded or last stored
    const QString oldKey = ds->fieldByName(zncDataInfo.KeyField)->oldValue().toString();
    QTreeWidgetItem* sel = currentItem();
    // The node is looked up in this order: the current item if its key matches the old key, then
    // the node with the old key, then the node with the new key, then the current item unless it
    // is the root.
    if (sel && sel != m_root && NodeKey(sel).compare(oldKey, Qt::CaseInsensitive) == 0)
        FEditNode = sel;
    else if (QTreeWidgetItem* n = findNode(oldKey))
        FEditNode = n;
    else if (QTreeWidgetItem* n2 = findNode(FEditKey))
        FEditNode = n2;
    else if (sel != m_root)
        FEditNode = sel;
}

void TstDBTree::AfterPostHook() {
    BusyTree busy(this);
    if (!m_editing) return;
    m_editing = false;
    // If the current row's key is no longer the one taken before the post, the tree is left as it
    // is.
    if (rowKey() != FEditKey) return;
    setUpdatesEnabled(false);
    if (FEditNode) {
        auto* node = static_cast<Item*>(FEditNode);
        node->SortText = rowCaption();
        node->setText(0, node->SortText);
        const QString parentKey = rowParentKey();
        // A changed parent key takes the node off the orphan list and attaches it again, possibly
        // under the root.
        if (node->ParentKey != parentKey) {
            node->ParentKey = parentKey;
            takeOrphan(node);
            attach(node);
        }
        // A changed key moves the node to its new place in the sorted list. The node becomes an
        // orphan if its parent is missing, and its children, which still name the old key, go to
        // the root.
        if (node->Key != FEditKey) {
            removeFromList(node);
            node->Key = FEditKey;
            insertSorted(node);
            if (!node->ParentKey.isEmpty() && !findNode(node->ParentKey)) m_orphans.push_back(node);
            moveChildrenToRoot(node);
        }
        // Orphans whose parent key equals this node's key, new or unchanged, are moved under it.
        adoptOrphans(node);
    } else {
        // A new row starts flat, the same way as in rebuild, and attach then moves it under its
        // parent.
        Item* node = makeNode();
        if (m_root)
            m_root->addChild(node);
        else
            addTopLevelItem(node);
        insertSorted(node);
        attach(node);
        adoptOrphans(node);
        FEditNode = node;
    }
    sortAll();
    setUpdatesEnabled(true);
}

void TstDBTree::BeforeDeleteHook() {
    BusyTree busy(this);
    const QString key = rowKey();
    QTreeWidgetItem* sel = currentItem();
    // The current item is used when its key matches the row; otherwise the node is looked up by
    // key, and may be null.
    FEditNode = (sel && sel != m_root && NodeKey(sel).compare(key, Qt::CaseInsensitive) == 0) ? sel : findNode(key);
}

void TstDBTree::AfterDeleteHook() {
    BusyTree busy(this);
    if (!FEditNode) return;
    setUpdatesEnabled(false);
    // The node's children go to the root as orphans, the node leaves both lists, and the mouse
    // pointer is cleared before the delete so it never points at a freed node.
    moveChildrenToRoot(FEditNode);
    removeFromList(FEditNode);
    if (FMouseNode == FEditNode) FMouseNode = nullptr;
    delete FEditNode;
    FEditNode = nullptr;
    sortAll();
    setUpdatesEnabled(true);
}

void TstDBTree::mousePressEvent(QMouseEvent* event) {
    // Remembers the item under the press point, or null on empty space, before the normal handling
    // runs.
    FMouseNode = itemAt(event->position().toPoint());
    QTreeWidget::mousePressEvent(event);
}

void TstDBTree::onExpanded(QTreeWidgetItem* item) {
    // With mutual expansion, opening a node closes its expanded siblings; top-level nodes have no
    // parent and are exempt.
    if ((zncOptions & stMutexExpand) && item->parent()) {
        QTreeWidgetItem* p = item->parent();
        bool collapsed = false;
        for (int i = 0; i < p->childCount(); ++i)
            if (p->child(i) != item && p->child(i)->isExpanded()) {
                p->child(i)->setExpanded(false);
                collapsed = true;
            }
        // collapsing inside the expand notification leaves the view's row
        // layout stale; lay the rows out again
        if (collapsed) scheduleDelayedItemsLayout();
    }
    setImage(item);
}

void TstDBTree::setImage(QTreeWidgetItem* node) {
    int index;
    const bool selected = node == currentItem();
    // A set callback chooses the icon index. Without one: 0 is an open folder, for an expanded or
    // current branch; 1 is a closed folder; 2 is a leaf; 3 is the current leaf. Any other index
    // clears the icon.
    if (OnGetImageIndex) {
        index = OnGetImageIndex(node, selected);
    } else if (node->childCount() > 0) {
        index = node->isExpanded() || selected ? 0 : 1;
    } else {
        index = selected ? 3 : 2;
    }
    QStyle* s = style();
    QIcon icon;
    switch (index) {
    case 0: icon = s->standardIcon(QStyle::SP_DirOpenIcon); break;
    case 1: icon = s->standardIcon(QStyle::SP_DirClosedIcon); break;
    case 2: icon = s->standardIcon(QStyle::SP_FileIcon); break;
    case 3: icon = s->standardIcon(QStyle::SP_FileDialogContentsView); break;
    default: break;
    }
    node->setIcon(0, icon);
}

void TstDBTree::updateImages() {
    // The iterator visits every node, collapsed ones included.
    QTreeWidgetItemIterator it(this);
    while (*it) {
        setImage(*it);
        ++it;
    }
}
