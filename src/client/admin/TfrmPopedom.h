#pragma once
// Rights of the user groups: the groups, the function tree with the nodes the
// selected group holds, and the items granted on the selected node.

#include <QWidget>

class QAction;
class QPushButton;
class QTreeWidgetItem;

namespace platform {
class CheckTreeView;
class DataGrid;
}  // namespace platform

class TfrmPopedom : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPopedom(QWidget* parent = nullptr);
    ~TfrmPopedom() override;

    platform::DataGrid* DBGrid1;
    platform::CheckTreeView* fcTreeView1;
    platform::CheckTreeView* fcTreeView2;
    QAction* aAdd;
    QAction* aModify;
    QAction* aDelete;
    QAction* aClose;
    QAction* aSave;
    QAction* aCopy;
    QAction* aClear;
    QPushButton* btnApply;
    QPushButton* btnClose;
    QPushButton* btnOk;

    // Node values kept with each node of the function tree.
    static QString nodeNo(const QTreeWidgetItem* node);
    static QString prevNodeNo(const QTreeWidgetItem* node);
    static QString objectType(const QTreeWidgetItem* node);
    static QString objectName(const QTreeWidgetItem* node);
    static QString funcItems(const QTreeWidgetItem* node);
    QTreeWidgetItem* findNode(const QString& objectName) const;

    QString currentGroup() const;
    void LoadFuncTree();
    // Stores the rights of the group shown in one batch; false when the server
    // refused (old rights kept, the error shown).
    bool SaveRights();
    bool hasUnsavedRights() const;
    void AddGroup();
    void ModifyGroup();
    void DeleteGroup();
    // Toggles a node as a click on its box does.
    void toggleNode(QTreeWidgetItem* node, bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing (返回, 关闭, Esc, leaving the program) with unsaved ticks asks first.
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showItems(QTreeWidgetItem* node);
    void collectItems(QTreeWidgetItem* node);
    void applyState(QTreeWidgetItem* node, bool checked);
    void climb(QTreeWidgetItem* node);
    void currentNodeChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void setChanged(bool on);
    // Unsaved ticks: "是否保存对当前资料的修改?"; false when the user stays.
    bool askSaveRights();
    // Another group chosen in the grid: asks about unsaved ticks, then loads its rights.
    void groupMoved();
    void updateButtons();
    void editGroup(const QString& mode);
    QStringList allItemsOf(const QString& objectType);

    QTreeWidgetItem* m_itemsOf = nullptr;  // the node whose items the right tree shows
    QString m_loadedGroup;
    bool m_busy = false;
    bool m_shown = false;
    bool m_returning = false;
};
