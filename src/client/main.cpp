// The desktop client: start-up road, then the main window's message loop.

#include "Version.h"
#include "app/ProgramIcon.h"
#include "app/ProgramSetup.h"
#include "app/StartUp.h"
#include "commands/Registry.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/GuardedApplication.h"
#include "widgets/QtTranslations.h"
#include "widgets/WidgetDialogService.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QProxyStyle>
#include <cstdio>
#include <cstring>

namespace {

// Tool tips come up at once (5 ms).
class QuickHintStyle : public QProxyStyle {
public:
    // Only the tool-tip wake-up delay changes; every other hint goes to the base style.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 5;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    // Answered before any window system is needed.
    for (int i = 1; i < argc; ++i) {
        // The comma expression prints the version and then returns 0. The arguments are checked in
        // order, so the first of --version or --help decides.
        if (std::strcmp(argv[i], "--version") == 0) return std::printf("shopdesk %s\n", shopdesk::version()), 0;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf(
                "usage: shopdesk [--splash-ms N] [--version] [--help]\n"
                "\n"
                "The desktop client of the ShopDesk shop system. The server it connects to is\n"
                "named in SysConfig.ini beside the program (hostname=, port=, https=, certfile=),\n"
                "asked for at start-up and written once the server has answered.\n"
                "  --splash-ms N   how long the start picture stays (milliseconds; also SHOPDESK_SPLASH_MS)\n"
                "  --version       print the version and exit\n");
            return 0;
        }
    }
    platform::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("shopdesk"));
    // QApplication takes ownership of the style object, so it is not deleted here.
    QApplication::setStyle(new QuickHintStyle);
    app::installProgramIcon();
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::installQtTranslations();
    QFont font = QApplication::font();
    // The families are tried in order, with the platform's default family as the last resort.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);

    platform::WidgetDialogService dialogs;
    // The service points at a local object, so it is uninstalled after exec, before `dialogs` is
    // destroyed on return.
    platform::DialogService::install(&dialogs);

    // What every menu item, bill kind and lookup opens; a mistake in it is
    // shown before anything else.
    if (!platform::guardedCall([] { app::setupProgram(commands::registry()); })) return 1;

    app::StartUp startUp;
    bool ok = false;
    // The environment is read first and the command line may override it: SHOPDESK_SPLASH_MS=2000
    // with --splash-ms 500 gives 500. A trailing --splash-ms with no value is ignored, and a value
    // that is not a number gives 0.
    int splash = qEnvironmentVariableIntValue("SHOPDESK_SPLASH_MS", &ok);
    if (ok) startUp.splashMs = splash;
    const QStringList args = QApplication::arguments();
    const int i = int(args.indexOf(QStringLiteral("--splash-ms")));
    if (i >= 0 && i + 1 < args.size()) startUp.splashMs = args.at(i + 1).toInt();

    // When start-up is abandoned, the program ends with status 0 without entering the message
    // loop.
    if (!startUp.run()) return 0;
    const int rc = QApplication::exec();
    platform::DialogService::install(nullptr);
    return rc;
}
