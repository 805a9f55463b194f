#pragma once
// Every area's part of the program in the registry (commands/Registry.h), in
// one fixed order: registers, bills, the till, reports, administration, the
// import, tools, the main window's own items.

namespace commands {
struct Registry;
}

namespace app {

void setupProgram(commands::Registry& registry);

}  // namespace app
