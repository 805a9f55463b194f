#pragma once
// Tab order as the controls are laid out: row by row of a form, left to right
// and top to bottom of boxes and grids, page by page of a tab widget. A
// window that makes its controls in another order (buttons first, fields
// added by a derived window later) still walks its fields in reading order.

#include <QList>

class QWidget;

namespace platform {

// The controls inside `root` that take the focus by Tab, in layout order;
// a control outside every layout comes after the laid-out ones.
QList<QWidget*> controlsAsLaidOut(QWidget* root);

// Chains the tab order through `controls`, in the order given.
void setTabOrder(const QList<QWidget*>& controls);

}  // namespace platform
