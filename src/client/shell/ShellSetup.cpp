#include "shell/ShellSetup.h"

#include "commands/Registry.h"
#include "services/DialogService.h"
#include "session/SysConfig.h"
#include "shell/TfrmMain.h"

using namespace Qt::StringLiterals;
using platform::DialogService;

namespace {

TfrmMain* mainOf(QWidget* window) {
    auto* main = qobject_cast<TfrmMain*>(window);
    return main ? main : TfrmMain::instance();
}

template <void (TfrmMain::*Action)()>
void onMain(QWidget* window) {
    if (TfrmMain* main = mainOf(window)) (main->*Action)();
}

}  // namespace

void setupShell(commands::Registry& r) {
    r.menuCommands.add(u"Exit_mnu"_s, [](QWidget* w) {
        if (TfrmMain* main = mainOf(w)) main->close();
    });
    r.menuCommands.add(u"Cascade_mnu"_s, &onMain<&TfrmMain::cascadeChildren>);
    r.menuCommands.add(u"Horizontally_mnu"_s, &onMain<&TfrmMain::tileChildren>);
    r.menuCommands.add(u"MinAll_mnu"_s, &onMain<&TfrmMain::minimizeAllChildren>);
    r.menuCommands.add(u"CloseAll_mnu"_s, &onMain<&TfrmMain::closeAllChildren>);
    r.menuCommands.add(u"HelpBook_mnu"_s, &onMain<&TfrmMain::showHelp>);
    // Without a browser the address is said, so that it can be opened elsewhere.
    r.menuCommands.add(u"About_mnu"_s, [](QWidget*) {
        const QString page = session::HomePageAddress();
        if (page.isEmpty()) return;  // the item is hidden without one
        if (!DialogService::instance().openUrl(page))
            DialogService::instance().error(u"无法打开浏览器，请在浏览器中访问 %1"_s.arg(page));
    });
    r.menuCommands.add(u"mbAbout"_s, &onMain<&TfrmMain::showAbout>);

    // Items that mirror others: the main menu's second stock-take item and
    // password item.
    r.menuAliases.add(u"N12"_s, u"mnuKcpd"_s);
    r.menuAliases.add(u"Password_mnu"_s, u"mnuPassword"_s);
}
