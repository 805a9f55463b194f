#pragma once
// The tools' part of the program: the perpetual calendar.

namespace commands {
struct Registry;
}

void setupTools(commands::Registry& registry);
