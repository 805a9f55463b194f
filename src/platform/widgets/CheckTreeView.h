#pragma once
// A tree view whose nodes carry a check box and attached data. Checking by the
// user raises nodeToggled; checking from code does not.

#include <QTreeWidget>
#include <QVariant>

namespace platform {

class CheckTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CheckTreeView(QWidget* parent = nullptr);

    // Appends a node under `parent` (null: a top-level node).
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& caption, const QVariant& data = {},
                             bool checked = false);
    static QVariant nodeData(const QTreeWidgetItem* item);
    static void setNodeData(QTreeWidgetItem* item, const QVariant& data);
    static bool isChecked(const QTreeWidgetItem* item);
    // Sets a node's box without raising nodeToggled.
    void setChecked(QTreeWidgetItem* item, bool checked);
    // Every node in display order (depth first).
    QList<QTreeWidgetItem*> allNodes() const;
    QList<QTreeWidgetItem*> checkedNodes() const;

signals:
    void nodeToggled(QTreeWidgetItem* item, bool checked);

private:
    void onItemChanged(QTreeWidgetItem* item, int column);
    bool m_silent = false;
};

}  // namespace platform
