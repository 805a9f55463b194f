#pragma once
// The program's own icon (a shop front), drawn in several sizes.

#include <QIcon>

namespace app {

QIcon programIcon();
// Every window of the program shows it from now on.
void installProgramIcon();

}  // namespace app
