/*
 * Helpers shared by the till's dialogs. One gives a dialog the keyboard after it first paints once
 * shown. Others read a number from text and check that a discount factor is within 0 to 1.
 * AddButtons gives each dialog its OK and Cancel buttons and also makes it take the keyboard.
 */
#include "TillEntry.h"

#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <cmath>

namespace till {

namespace {

class ActivateOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Asked once the window is on the display, at its first paint after
        // being shown (the show event comes before the window is mapped).
        if (event->type() == QEvent::Show) {
            m_shown = true;
        } else if (event->type() == QEvent::Paint && m_shown) {
            m_shown = false;
            QPointer<QWidget> w = static_cast<QWidget*>(watched);
            // Deferred to the event loop, which runs after the paint. The QPointer skips the raise
            // if the window was closed or hidden in the meantime.
            QTimer::singleShot(0, w, [w] {
                if (!w || !w->isVisible()) return;
                w->raise();
                w->activateWindow();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_shown = false;
};

}  // namespace

void TakeKeyboardWhenShown(QWidget* window) { window->installEventFilter(new ActivateOnShow(window)); }

bool ReadNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    // Blanks around the text are ignored. Text that is not a number, or that parses to infinity or
    // NaN, gives false.
    return ok && std::isfinite(value);
}

// The accepted range is (0, 1]: 0.85 and 1 pass, while 0 and 1.2 fail.
bool IsDiscount(double factor) { return factor > 0 && factor <= 1; }

QString DiscountRange() { return QStringLiteral("请输入折扣：0-1之间"); }

platform::DialogButtons AddButtons(QDialog* dialog, QBoxLayout* layout) {
    const platform::DialogButtons b =
        platform::addDialogButtons(dialog, layout, QStringLiteral("确定"), QStringLiteral("取消"));
    // When Cancel has the focus, it does not become the default button, so Enter does not fall on
    // Cancel.
    b.cancel->setAutoDefault(false);
    TakeKeyboardWhenShown(dialog);
    return b;
}

}  // namespace till
