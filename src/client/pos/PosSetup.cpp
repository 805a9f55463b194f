/*
 * Registers the till's commands in the program's registry. Menu names map to functions that open
 * the front-desk sale, the retail list and the tills window, and "mnuLl" is an alias for the
 * front-desk sale. "TfrmLsOut" names the factory the bill opener uses to make a retail window.
 */
#include "PosSetup.h"

#include "TFrmTills.h"
#include "TfrmLsOut.h"
#include "TfrmLskdWork.h"
#include "bills/BillListMenu.h"
#include "bills/BillWindows.h"
#include "commands/Registry.h"
#include "widgets/WaitCursor.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace {

void runTill(QWidget* main) {
    std::unique_ptr<TfrmLsOut> form;
    {
        // The wait cursor covers only the window's construction, so it is gone before the shift
        // prompt and the modal loop.
        platform::WaitCursor wait;
        form = std::make_unique<TfrmLsOut>(main);
    }
    // When no shift is opened, unique_ptr destroys the form without showing it.
    if (!form->BeginShift()) return;  // the cashier opens a shift with the float first
    form->exec();
}

TfrmComDj* retailWindow(const BillWindowRequest& request) {
    // The window is made under the request's parent and is told whether it was opened from the
    // list.
    auto* window = new TfrmLsOut(request.parent);
    window->FFromList = request.fromList;
    return window;
}

}  // namespace

void setupPos(commands::Registry& r) {
    r.menuCommands.add(u"mnuXXKD"_s, runTill);
    // the retail button of the navigation's sales page runs the front-desk sale
    r.menuAliases.add(u"mnuLl"_s, u"mnuXXKD"_s);
    r.menuCommands.add(u"mnuPOS"_s, [](QWidget* main) { ShowBillList<TfrmLskdWork>(main); });
    r.menuCommands.add(u"mnuTills"_s, [](QWidget* main) {
        TFrmTills tills(main);
        tills.Refresh();
        tills.exec();
    });
    r.billWindows.add(u"TfrmLsOut"_s, retailWindow);
}
