#pragma once
// The till's part of the program: the front-desk sale (and the navigation's
// retail button that runs it), the retail list, and the retail window the
// list and the bill opener make.

namespace commands {
struct Registry;
}

void setupPos(commands::Registry& registry);
