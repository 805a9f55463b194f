#include "GuardedApplication.h"

#include "TitleWidth.h"
#include "services/ErrorBarrier.h"

#include <QEvent>
#include <QWidget>

namespace platform {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Every dialog as wide as its title, before it is first drawn.
        if (event->type() == QEvent::Show && receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow())
            fitDialogToTitle(static_cast<QWidget*>(receiver));
        m_modalFocus.watch(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(std::current_exception());
        return true;  // handled: the event goes no further
    }
}

}  // namespace platform
