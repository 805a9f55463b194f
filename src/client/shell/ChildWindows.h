#pragma once
// Child windows of the main window: one instance per class, brought forward
// when open again, at most 9 at a time (the navigation window counts).

#include <QString>
#include <functional>

class QWidget;

namespace shell {

constexpr int kMaxChildWindows = 9;

// Opens (or brings forward) the child window of class `className` ("TfrmHp";
// the window is named without the leading "T"). `create` makes the window
// when none is open. Without a main window the window is shown on its own.
// Returns the window, or null when too many are open (after the message).
QWidget* ShowChildForm(QWidget* mainWindow, const QString& className, const std::function<QWidget*()>& create);

template <class T>
T* ShowChildForm(QWidget* mainWindow) {
    return static_cast<T*>(ShowChildForm(mainWindow, QString::fromLatin1(T::staticMetaObject.className()),
                                         [] { return new T(); }));
}

}  // namespace shell
