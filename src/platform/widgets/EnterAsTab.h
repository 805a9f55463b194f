#pragma once
// Enter moves the focus to the next control of a window, Shift+Enter to the
// previous one, as the key goes down. Not in a grid (Enter moves to its next
// cell there), a multi-line text box or on a push button (Enter presses it).

#include <QObject>
#include <QPointer>

class QWidget;

namespace platform {

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    // Watches key presses aimed at any control of `window`.
    explicit EnterAsTab(QWidget* window);
    ~EnterAsTab() override;

    // Whether Enter in `focus` is left to the control itself.
    static bool keepsEnter(QWidget* focus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

}  // namespace platform
