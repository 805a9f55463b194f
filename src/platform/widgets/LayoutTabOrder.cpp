/*
 * Collects the controls under a widget that take Tab focus, in the order its layouts place them,
 * and chains Qt's tab order through a list of controls. A Walk recurses through layouts and
 * widgets, appending to one shared output list. Its seen list adds a widget reached both through a
 * layout and as a child only once. controlsAsLaidOut walks the root's layout before its children,
 * so controls outside every layout come last.
 */
#include "LayoutTabOrder.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Requires the TabFocus bit: StrongFocus includes it, ClickFocus alone does not.
bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

class Walk {
public:
    explicit Walk(QList<QWidget*>& out) : m_out(out) {}

    void widget(QWidget* w) {
        // Separate windows (dialogs parented here) keep their own tab order and are skipped.
        if (!w || w->isWindow() || m_seen.contains(w)) return;
        m_seen.append(w);
        // A tab widget's pages in page order (its tab bar, the tab widget's
        // focus proxy, takes no part).
        if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) widget(tabs->widget(i));
            return;
        }
        if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
            for (int i = 0; i < stack->count(); ++i) widget(stack->widget(i));
            return;
        }
        // A widget with a focus proxy is represented by its proxy, not by itself.
        if (w->focusProxy()) {
            widget(w->focusProxy());
            return;
        }
        if (takesTab(w)) {
            m_out.append(w);
            return;  // a control's own parts follow it by themselves
        }
        if (w->layout()) layout(w->layout());
        // children outside the layout, in the order they were made
        for (QObject* child : w->children())
            if (child->isWidgetType()) widget(static_cast<QWidget*>(child));
    }

    void layout(QLayout* l) {
        // Each form row gives its label, then its field, then a spanning item.
        if (auto* form = qobject_cast<QFormLayout*>(l)) {
            for (int row = 0; row < form->rowCount(); ++row)
                for (auto role : {QFormLayout::LabelRole, QFormLayout::FieldRole, QFormLayout::SpanningRole})
                    item(form->itemAt(row, role));
            return;
        }
        if (auto* grid = qobject_cast<QGridLayout*>(l)) {
            QList<std::pair<std::pair<int, int>, QLayoutItem*>> cells;
            for (int i = 0; i < grid->count(); ++i) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(i, &row, &column, &rows, &columns);
                cells.append({{row, column}, grid->itemAt(i)});
            }
            // Grid items are sorted by (row, column); the stable sort keeps the insertion order of
            // items sharing a cell. Items added at (1,0), (0,1), (0,0) come out as (0,0), (0,1),
            // (1,0).
            std::stable_sort(cells.begin(), cells.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& c : cells) item(c.second);
            return;
        }
        for (int i = 0; i < l->count(); ++i) item(l->itemAt(i));
    }

private:
    void item(QLayoutItem* it) {
        if (!it) return;
        if (it->widget())
            widget(it->widget());
        else if (it->layout())
            layout(it->layout());
    }

    QList<QWidget*>& m_out;
    QList<QWidget*> m_seen;
};

}  // namespace

QList<QWidget*> controlsAsLaidOut(QWidget* root) {
    QList<QWidget*> out;
    Walk walk(out);
    if (root && root->layout()) walk.layout(root->layout());
    if (root)
        for (QObject* child : root->children())
            if (child->isWidgetType()) walk.widget(static_cast<QWidget*>(child));
    return out;
}

void setTabOrder(const QList<QWidget*>& controls) {
    // Each control follows the one before it; an empty list or a list of one changes nothing.
    for (int i = 1; i < controls.size(); ++i) QWidget::setTabOrder(controls[i - 1], controls[i]);
}

}  // namespace platform
