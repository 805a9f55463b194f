#pragma once
// Child windows of the main window: one instance per class, brought forward
// when open again, at most 9 at a time (the navigation window counts).
// The main window hosts them; this folder knows it only as a ChildHost, so
// that every window can open another without depending on the main window.

#include <QString>
#include <functional>

class QWidget;

namespace commands {

constexpr int kMaxChildWindows = 9;

// What opens child windows: the main window implements it.
class ChildHost {
public:
    virtual ~ChildHost() = default;
    // See ShowChildForm.
    virtual QWidget* showChild(const QString& className, const std::function<QWidget*()>& create) = 0;
};

// The running host (null before the main window exists); the main window sets
// and clears it.
void setChildHost(ChildHost* host);
ChildHost* childHost();

// Opens (or brings forward) the child window of class `className` ("TfrmHp";
// the window is named without the leading "T"). `create` makes the window
// when none is open. mainWindow is used when it is a ChildHost, else the
// running host; without one the window is shown on its own.
// Returns the window, or null when too many are open (after the message).
QWidget* ShowChildForm(QWidget* mainWindow, const QString& className, const std::function<QWidget*()>& create);

template <class T>
T* ShowChildForm(QWidget* mainWindow) {
    return static_cast<T*>(
        ShowChildForm(mainWindow, QString::fromLatin1(T::staticMetaObject.className()), [] { return new T(); }));
}

}  // namespace commands
