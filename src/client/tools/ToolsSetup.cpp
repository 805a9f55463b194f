/*
 * Registers the Tool_mnu menu command, which builds the TCalendarExFrm dialog and runs it modally.
 */
#include "tools/ToolsSetup.h"

#include "commands/Registry.h"
#include "tools/TCalendarExFrm.h"
#include "widgets/WaitCursor.h"

#include <memory>

using namespace Qt::StringLiterals;

void setupTools(commands::Registry& r) {
    r.menuCommands.add(u"Tool_mnu"_s, [](QWidget* main) {
        std::unique_ptr<TCalendarExFrm> form;
        {
            // The wait cursor lasts only while the dialog is built and is gone before exec shows
            // it.
            platform::WaitCursor wait;
            form = std::make_unique<TCalendarExFrm>(main);
        }
        form->exec();
    });
}
