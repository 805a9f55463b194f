#pragma once
// The bills' part of the program: the menu items of the bill lists, the bill
// window classes the lists and the bill opener make, and the transfer viewer
// the opener shows.

namespace commands {
struct Registry;
}

void setupBills(commands::Registry& registry);
