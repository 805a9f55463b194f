#pragma once
// The "查看方式：" radio group of a register: each item stands for one
// condition on the list ("in use", "left" ...); the register puts the chosen
// item's condition into its query.

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class ViewFilter : public QGroupBox {
    Q_OBJECT
public:
    struct Item {
        QString caption;
        QString condition;  // spliced into the list query as it stands
    };
    explicit ViewFilter(QWidget* parent = nullptr);

    void setItems(const QList<Item>& items);
    int itemIndex() const;
    void setItemIndex(int index);
    // The chosen item's condition; empty when none is chosen.
    QString condition() const;

signals:
    void changed(int index);

private:
    QButtonGroup* m_group;
    QList<Item> m_items;
};
