#include "GuardedApplication.h"

#include "services/ErrorBarrier.h"

namespace platform {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportError(std::current_exception());
        return true;  // handled: the event goes no further
    }
}

}  // namespace platform
