/*
 * Fills the shared command registry with the registers, bills and POS setups, at most once per
 * process.
 */
#include "TestRegistry.h"

#include "bills/BillsSetup.h"
#include "commands/Registry.h"
#include "pos/PosSetup.h"
#include "registers/RegistersSetup.h"

void fillTestRegistry() {
    // A local static's initializer runs only on the first call, so later calls never register
    // twice.
    static const bool filled = [] {
        commands::Registry& r = commands::registry();
        setupRegisters(r);
        setupBills(r);
        setupPos(r);
        return true;
    }();
    (void)filled;
}
