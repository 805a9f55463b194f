#pragma once
// The error barrier: no exception leaves a Qt slot or ends the program. An
// exception that reaches the barrier shows the platform's error box through
// the dialog service and the window that raised it stays usable.
//
// Two layers catch: the application's notify() (GuardedApplication) for
// anything thrown while an event is delivered, and guarded() around a slot
// or a callback, which stops the exception at the slot itself.

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

// The text the error box shows for an exception; empty for a silent cancel
// (AbortOperation), which shows nothing.
QString errorText(const std::exception_ptr& error);

// Shows the error box for `error`. A failure that arrives while an error box
// is already up (a timer firing again, a repaint) is logged, not stacked.
void reportError(const std::exception_ptr& error);

// Runs fn; an exception is reported and swallowed. False when one was.
bool guardedCall(const std::function<void()>& fn);

// A slot that reports its exceptions instead of letting them into Qt:
//   connect(btnSave, &QPushButton::clicked, this, platform::guarded([this] { save(); }));
template <class F>
auto guarded(F fn) {
    return [fn = std::move(fn)](auto&&... args) mutable {
        guardedCall([&] { fn(std::forward<decltype(args)>(args)...); });
    };
}

}  // namespace platform
