/*
 * Fills the process-wide command registry through the program's setup only once, however many
 * tests call fillTestRegistry.
 */
#include "TestRegistry.h"

#include "app/ProgramSetup.h"
#include "commands/Registry.h"

void fillTestRegistry() {
    static const bool filled = [] {
        commands::Registry& r = commands::registry();
        app::setupProgram(r);
        return true;
    }();
    (void)filled;
}
