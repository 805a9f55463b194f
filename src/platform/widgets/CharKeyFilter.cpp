/*
 * Passes each printable character or Backspace typed into the target widget through the filter,
 * then lets the key through, swallows it, or sends the widget a new key press carrying the
 * replaced character.
 */
#include "CharKeyFilter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace platform {

CharKeyFilter::CharKeyFilter(QWidget* target, Filter filter) : QObject(target), m_filter(std::move(filter)) {
    target->installEventFilter(this);
}

bool CharKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_filter) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    QChar ch;
    if (key->key() == Qt::Key_Backspace)
        ch = QChar(0x08);
    else if (key->text().size() == 1 && key->text()[0].isPrint())
        ch = key->text()[0];
    else
        return false;  // keys without a character (arrows, Delete, Enter) pass
    // Chords with Ctrl, Alt or Meta are left alone even when they carry text, so shortcuts are
    // never filtered.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QChar original = ch;
    m_filter(ch);
    // A filter that sets the character to null drops the key.
    if (ch.isNull()) return true;
    if (ch == original) return false;
    // Backspace (0x08) is resent as the Backspace key with no text; any other character as key
    // code 0 with that text.
    QKeyEvent changed(QEvent::KeyPress, ch == QChar(0x08) ? Qt::Key_Backspace : 0, key->modifiers(),
                      ch == QChar(0x08) ? QString() : QString(ch));
    QApplication::sendEvent(watched, &changed);
    return true;
}

}  // namespace platform
