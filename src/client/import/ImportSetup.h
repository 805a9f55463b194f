#pragma once
// The spreadsheet import's part of the program: its menu item.

namespace commands {
struct Registry;
}

void setupImport(commands::Registry& registry);
