/*
 * Hands the same registry to each area's setup function in turn; moving a call changes the order
 * in which the areas' entries are added.
 */
#include "app/ProgramSetup.h"

#include "admin/AdminSetup.h"
#include "bills/BillsSetup.h"
#include "import/ImportSetup.h"
#include "pos/PosSetup.h"
#include "registers/RegistersSetup.h"
#include "reports/ReportsSetup.h"
#include "shell/ShellSetup.h"
#include "tools/ToolsSetup.h"

namespace app {

void setupProgram(commands::Registry& registry) {
    setupRegisters(registry);
    setupBills(registry);
    setupPos(registry);
    setupReports(registry);
    setupAdmin(registry);
    setupImport(registry);
    setupTools(registry);
    setupShell(registry);
}

}  // namespace app
