/*
 * Reads a row of filter controls back into the text a printout shows under its caption.
 * HeadingOfRow walks the row's layout items in order and keeps a label until the next value
 * control, which HeadingControlText reads; HeadingFieldName cleans the label text.
 */
#include "forms/PrintHeading.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QStringList>

using namespace Qt::StringLiterals;

QString HeadingFieldName(QString label) {
    label.remove(u' ');
    label.remove(QChar(0x3000));
    label.remove(u'&');
    while (label.endsWith(QChar(0xFF1A)) || label.endsWith(u':')) label.chop(1);
    return label;
}

bool HeadingControlText(const QWidget* w, QString& text) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->text();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    else if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        text = s->text();
    else if (auto* b = qobject_cast<const QCheckBox*>(w))
        text = b->isChecked() ? HeadingFieldName(b->text()) : QString();
    else
        return false;
    return true;
}

QString HeadingOfRow(const QLayout* row) {
    if (!row) return {};
    QStringList parts;
    QString label;
    bool joinNext = false;
    for (int i = 0; i < row->count(); ++i) {
        QWidget* w = row->itemAt(i)->widget();
        if (!w || w->isHidden()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            const QString name = HeadingFieldName(l->text());
            // A "至" label after a value extends the previous part, and the next value completes
            // the range: "日期：A" becomes "日期：A 至 B".
            if (name == u"至"_s && !parts.isEmpty()) {
                parts.last() += u" 至 "_s;
                joinNext = true;
            } else {
                label = name;
            }
            continue;
        }
        // Push buttons and tool buttons carry no filter value.
        if (qobject_cast<QAbstractButton*>(w) && !qobject_cast<QCheckBox*>(w)) continue;
        QString value;
        if (!HeadingControlText(w, value)) continue;
        value = value.trimmed();
        if (joinNext) {
            parts.last() += value;
            joinNext = false;
        } else if (!label.isEmpty()) {
            if (value.isEmpty() && qobject_cast<QComboBox*>(w)) value = u"所有"_s;
            parts << label + QChar(0xFF1A) + value;
        } else if (!value.isEmpty()) {
            parts << value;
        }
        // A label serves only the control right after it.
        label.clear();
    }
    return parts.join(u"    "_s);
}
