/*
 * Registers the register commands once per process, however many tests call it.
 */
#include "TestRegistry.h"

#include "commands/Registry.h"
#include "registers/RegistersSetup.h"

void fillTestRegistry() {
    static const bool filled = [] {
        commands::Registry& r = commands::registry();
        setupRegisters(r);
        return true;
    }();
    (void)filled;
}
