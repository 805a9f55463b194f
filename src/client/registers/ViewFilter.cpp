/*
 * Offers a radio-button choice of list view. Each item pairs a caption with a condition, each
 * button's ID is its item's index, and a click emits changed with that index.
 */
#include "ViewFilter.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QRadioButton>

ViewFilter::ViewFilter(QWidget* parent)
    : QGroupBox(QStringLiteral("查看方式："), parent), m_group(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("RadioGroup1"));
    new QHBoxLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, &ViewFilter::changed);
}

void ViewFilter::setItems(const QList<Item>& items) {
    // The old buttons are removed and deleted, so each call replaces the whole set.
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i].caption, this);
        b->setObjectName(QStringLiteral("RadioItem%1").arg(i));
        m_group->addButton(b, i);
        layout()->addWidget(b);
    }
    // The first item is checked after every reset; an empty list leaves nothing checked.
    setItemIndex(0);
}

// Returns -1 when no button is checked.
int ViewFilter::itemIndex() const { return m_group->checkedId(); }

void ViewFilter::setItemIndex(int index) {
    if (QAbstractButton* b = m_group->button(index)) b->setChecked(true);
}

QString ViewFilter::condition() const {
    const int i = itemIndex();
    // With no checked item the condition is empty.
    return i >= 0 && i < m_items.size() ? m_items[i].condition : QString();
}
