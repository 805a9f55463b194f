/*
 * Small helpers shared by the till's entry dialogs: reading a typed number, checking a discount
 * factor and its message, and the OK/Cancel buttons.
 */
#include "TillEntry.h"

#include <QPushButton>
#include <QString>
#include <cmath>

namespace till {

bool ReadNumber(const QString& text, double& value) {
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    // Text that parses but is not finite (an infinity or NaN) is refused too.
    return ok && std::isfinite(value);
}

// 0 is refused and 1 is accepted: 0.85 passes, 0 and 1.2 do not.
bool IsDiscount(double factor) { return factor > 0 && factor <= 1; }

QString DiscountRange() { return QStringLiteral("请输入折扣：0-1之间"); }

platform::DialogButtons AddButtons(QDialog* dialog, QBoxLayout* layout) {
    const platform::DialogButtons b =
        platform::addDialogButtons(dialog, layout, QStringLiteral("确定"), QStringLiteral("取消"));
    // Cancel is not made auto-default, so focusing it does not move Enter's default press away
    // from OK.
    b.cancel->setAutoDefault(false);
    return b;
}

}  // namespace till
