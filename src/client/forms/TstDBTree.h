#pragma once
// Tree view bound to a data set that stores a hierarchy as rows with a key and
// a parent key. The whole tree is built whenever the data set opens; the
// owning window keeps it in step afterwards through the edit hooks.

#include "dataset/DataSource.h"

#include <QPointer>
#include <QString>
#include <QTreeWidget>
#include <functional>
#include <vector>

namespace platform {
class ClientDataSet;
class DataSource;
}  // namespace platform

enum TTreeOption {
    stRootNode = 0x1,
    stMutexExpand = 0x2,
    stAllowDrag = 0x4,
    stStrongLink = 0x8,
    stAutoCheckValid = 0x10,
    stTraceDataChange = 0x20,
    stTraceNodeChange = 0x40
};
enum class TTreeSortType { tsSortByField, tsSortByText, tsSortByKey };

struct TDataInfo {
    QString KeyField;
    QString UpKeyField;
    QString DisplayFields;  // comma-separated; empty: the key field
    QString SortField;      // kept; no effect when sorting by key
};

class TstDBTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TstDBTree(QWidget* parent = nullptr);
    ~TstDBTree() override;

    void setDataSource(platform::DataSource* source);
    platform::DataSource* dataSource() const { return m_source; }
    platform::ClientDataSet* dataSet() const;

    TDataInfo zncDataInfo;
    int zncOptions = stRootNode | stMutexExpand;
    TTreeSortType zncSortType = TTreeSortType::tsSortByKey;

    // The key text of a node; empty for no node and for the root.
    static QString NodeKey(const QTreeWidgetItem* node);
    static QString NodeParentKey(const QTreeWidgetItem* node);
    QTreeWidgetItem* rootNode() const { return m_root; }
    // The node of a key (case-insensitive); null when none.
    QTreeWidgetItem* findNode(const QString& key) const;
    bool isOrphan(const QTreeWidgetItem* node) const;

    // Edit hooks called by the owner from the data set's events.
    void BeforePostHook();
    void AfterPostHook();
    void BeforeDeleteHook();
    void AfterDeleteHook();

    // The node under the last mouse press (null when the press hit no item).
    QTreeWidgetItem* FMouseNode = nullptr;

    // Rebuilds the tree from the data set now.
    void rebuild();
    // True while the tree itself moves nodes (building, or following an edit):
    // a change of the current node then is not the user's choice.
    bool isChanging() const { return m_busy > 0; }
    // Image of a node; the owner may replace the rule (return -1 for none).
    // Images: 0 open folder, 1 closed folder, 2 leaf, 3 selected leaf.
    std::function<int(QTreeWidgetItem* node, bool selected)> OnGetImageIndex;
    void updateImages();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct Item;
    void onDataSetChanged();
    void clearAll();
    Item* makeNode();
    void fillNode(Item* node);
    void attach(Item* node);
    void adoptOrphans(Item* node);
    void moveChildrenToRoot(QTreeWidgetItem* node);
    void insertSorted(Item* node);
    void removeFromList(QTreeWidgetItem* node);
    void takeOrphan(QTreeWidgetItem* node);
    void moveTo(QTreeWidgetItem* node, QTreeWidgetItem* target, bool asFirst);
    void sortAll();
    QString rowKey() const;
    QString rowParentKey() const;
    QString rowCaption() const;
    bool fieldsPresent() const;
    void onExpanded(QTreeWidgetItem* item);
    void setImage(QTreeWidgetItem* node);

    QPointer<platform::DataSource> m_source;
    QList<QMetaObject::Connection> m_connections;
    bool m_wasActive = false;
    std::vector<Item*> m_nodes;  // sorted by key, case-insensitive
    std::vector<Item*> m_orphans;
    QTreeWidgetItem* m_root = nullptr;
    QTreeWidgetItem* FEditNode = nullptr;
    QString FEditKey;
    bool m_editing = false;
    int m_busy = 0;
    friend struct BusyTree;
};
