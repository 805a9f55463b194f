/*
 * Dialog base whose constructor attaches an EnterAsTab filter to itself.
 */
#include "FrmRoot.h"

#include "EnterAsTab.h"

namespace platform {

TFrmRoot::TFrmRoot(QWidget* parent) : QDialog(parent), m_enter(new EnterAsTab(this)) {}

}  // namespace platform
