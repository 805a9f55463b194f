#include "WindowEventFilter.h"

#include <QChildEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

namespace {

// Follows the widgets added to a window and installs the filter on each.
// (No Q_OBJECT: it has no signals or slots of its own.)
class WindowFilterSpread : public QObject {
public:
    WindowFilterSpread(QWidget* window, QObject* filter) : QObject(filter), m_filter(filter) { cover(window); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (child && child->isWidgetType()) {
                auto* w = static_cast<QWidget*>(child);
                if (!w->isWindow()) cover(w);
            }
        }
        return false;
    }

private:
    void cover(QWidget* w) {
        if (!m_filter) return;
        w->installEventFilter(this);
        w->installEventFilter(m_filter);
        for (QObject* child : w->children()) {
            if (!child->isWidgetType()) continue;
            auto* c = static_cast<QWidget*>(child);
            if (!c->isWindow()) cover(c);
        }
    }

    QPointer<QObject> m_filter;
};

}  // namespace

void filterWindowEvents(QWidget* window, QObject* filter) {
    if (window && filter) new WindowFilterSpread(window, filter);
}

}  // namespace platform
