#pragma once
// The reports' part of the program: their menu items.

namespace commands {
struct Registry;
}

void setupReports(commands::Registry& registry);
