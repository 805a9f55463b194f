#pragma once
// The registers' part of the program: their menu items and the record
// editors the lookups open by class name.

namespace commands {
struct Registry;
}

void setupRegisters(commands::Registry& registry);
