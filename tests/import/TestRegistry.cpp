/*
 * Registers the import commands in the shared command registry, at most once per test run.
 */
#include "TestRegistry.h"

#include "commands/Registry.h"
#include "import/ImportSetup.h"

void fillTestRegistry() {
    // The static local is initialised once, so setupImport runs on the first call only, however
    // often tests call this.
    static const bool filled = [] {
        commands::Registry& r = commands::registry();
        setupImport(r);
        return true;
    }();
    (void)filled;
}
