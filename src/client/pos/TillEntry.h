#pragma once
// What the till's small dialogs share: an amount, a quantity or a discount
// read as the cashier typed it, and their "确定" / "取消" row.

#include "widgets/DialogButtons.h"

class QBoxLayout;
class QDialog;
class QWidget;
class QString;

namespace till {

// The number typed, blanks around it allowed; false for anything that is no
// finite number ("abc", "inf", "").
bool ReadNumber(const QString& text, double& value);

// A discount factor lies above 0 and at most 1: no discount above the price,
// no sale for nothing.
bool IsDiscount(double factor);
// "请输入折扣：0-1之间"
QString DiscountRange();

// "确定" and "取消" on the right of a row added to `layout`; Cancel rejects
// the dialog and never takes Enter for itself. The dialog takes the keyboard
// when it is shown (TakeKeyboardWhenShown).
platform::DialogButtons AddButtons(QDialog* dialog, QBoxLayout* layout);

// A till runs full screen without a window manager, which would otherwise
// give a window just shown the keyboard: `window` activates itself each time
// it is shown.
void TakeKeyboardWhenShown(QWidget* window);

}  // namespace till
