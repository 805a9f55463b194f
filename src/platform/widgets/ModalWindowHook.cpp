#include "ModalWindowHook.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace platform {

ModalWindowHook::ModalWindowHook(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

ModalWindowHook::~ModalWindowHook() {
    if (qApp) qApp->removeEventFilter(this);
}

void ModalWindowHook::on(const QString& name, Action action, bool once) {
    m_rules.push_back({name, std::move(action), once, false});
}

bool ModalWindowHook::matches(QWidget* w, const QString& name) {
    if (w->objectName() == name) return true;
    for (const QMetaObject* mo = w->metaObject(); mo; mo = mo->superClass())
        if (QLatin1String(mo->className()) == name) return true;
    return false;
}

bool ModalWindowHook::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!w->isWindow()) return false;
    for (Rule& rule : m_rules) {
        if (rule.done || !matches(w, rule.name)) continue;
        if (rule.once) rule.done = true;
        // Run once the window's own loop is turning, so that closing it from
        // the action ends that loop normally.
        QPointer<QWidget> target(w);
        Action action = rule.action;
        QTimer::singleShot(0, this, [this, target, action] {
            if (!target) return;
            ++m_fired;
            m_last = target;
            try {
                action(target);
            } catch (const std::exception& e) {
                // A failing action must not leave the window's loop waiting
                // for a person who is not there: say why and close it.
                qWarning("ModalWindowHook: action on %s failed: %s", qPrintable(target->objectName()), e.what());
                if (target) target->close();
            }
        });
        break;
    }
    return false;
}

}  // namespace platform
