/*
 * Adds the menu command that opens the spreadsheet import on the shared data connection over the
 * main window.
 */
#include "import/ImportSetup.h"

#include "commands/Registry.h"
#include "data/TData.h"
#include "import/SpreadsheetImport.h"

using namespace Qt::StringLiterals;

void setupImport(commands::Registry& r) {
    r.menuCommands.add(u"mnuDataIn_HP"_s,
                       [](QWidget* main) { ShowSpreadsheetImport(*Data->cn, u"office"_s, u"hp"_s, 1, main); });
}
