#pragma once
// The "…" picture of the edit buttons in button edits and grid cells.

#include <QIcon>

namespace platform {

QIcon ellipsisIcon();

}  // namespace platform
