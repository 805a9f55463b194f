#pragma once
// The main window's own items (window arrangement, help, about, leaving) and
// the main menu's items that run another item's command.

namespace commands {
struct Registry;
}

void setupShell(commands::Registry& registry);
