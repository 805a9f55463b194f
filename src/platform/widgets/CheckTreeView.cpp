/*
 * A one-column checkable tree: each node keeps its attached data under kDataRole and the check
 * state last seen under kDataRole + 1. All itemChanged signals go to onItemChanged, which compares
 * against that stored state and raises nodeToggled only for a real change. addNode and setChecked
 * raise m_silent while they write, so changes made from code are never reported.
 */
#include "CheckTreeView.h"

#include <QHeaderView>

#include <functional>

namespace platform {

namespace {
// kDataRole + 1, the next role, holds the last check state reported or set.
constexpr int kDataRole = Qt::UserRole + 1;
}

CheckTreeView::CheckTreeView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(1);
    header()->hide();
    connect(this, &QTreeWidget::itemChanged, this, &CheckTreeView::onItemChanged);
}

QTreeWidgetItem* CheckTreeView::addNode(QTreeWidgetItem* parent, const QString& caption, const QVariant& data,
                                        bool checked) {
    // The old flag is restored rather than cleared, so a call made inside another silent section
    // leaves it raised.
    const bool was = m_silent;
    m_silent = true;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    item->setText(0, caption);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, kDataRole, data);
    // Storing the starting state gives the first user click something to compare against.
    item->setData(0, kDataRole + 1, checked);
    m_silent = was;
    return item;
}

QVariant CheckTreeView::nodeData(const QTreeWidgetItem* item) { return item ? item->data(0, kDataRole) : QVariant(); }

void CheckTreeView::setNodeData(QTreeWidgetItem* item, const QVariant& data) {
    if (item) item->setData(0, kDataRole, data);
}

bool CheckTreeView::isChecked(const QTreeWidgetItem* item) { return item && item->checkState(0) == Qt::Checked; }

void CheckTreeView::setChecked(QTreeWidgetItem* item, bool checked) {
    if (!item) return;
    const bool was = m_silent;
    m_silent = true;
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    item->setData(0, kDataRole + 1, checked);
    m_silent = was;
}

QList<QTreeWidgetItem*> CheckTreeView::allNodes() const {
    QList<QTreeWidgetItem*> out;
    // A std::function is needed because the lambda calls itself; parents come before their
    // children.
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* it) {
        out.append(it);
        for (int i = 0; i < it->childCount(); ++i) walk(it->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i) walk(topLevelItem(i));
    return out;
}

QList<QTreeWidgetItem*> CheckTreeView::checkedNodes() const {
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItem* it : allNodes())
        if (isChecked(it)) out.append(it);
    return out;
}

void CheckTreeView::onItemChanged(QTreeWidgetItem* item, int column) {
    if (m_silent || column != 0) return;
    // itemChanged also fires for text and data changes: report only real toggles.
    const bool checked = isChecked(item);
    const QVariant last = item->data(0, kDataRole + 1);
    // A node with no stored state (not made by addNode) counts as changed.
    if (last.isValid() && last.toBool() == checked) return;
    // Storing the new state fires itemChanged again; the flag stops that second call from
    // reporting it.
    m_silent = true;
    item->setData(0, kDataRole + 1, checked);
    m_silent = false;
    emit nodeToggled(item, checked);
}

}  // namespace platform
