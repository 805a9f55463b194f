// The desktop client: start-up road, then the main window's message loop.

#include "app/StartUp.h"
#include "services/DialogService.h"
#include "widgets/GuardedApplication.h"
#include "widgets/QtTranslations.h"
#include "widgets/WidgetDialogService.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QProxyStyle>

namespace {

// Tool tips come up at once (5 ms).
class QuickHintStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay) return 5;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    platform::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("shopdesk"));
    QApplication::setStyle(new QuickHintStyle);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::installQtTranslations();
    QFont font = QApplication::font();
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);

    platform::WidgetDialogService dialogs;
    platform::DialogService::install(&dialogs);

    app::StartUp startUp;
    bool ok = false;
    int splash = qEnvironmentVariableIntValue("SHOPDESK_SPLASH_MS", &ok);
    if (ok) startUp.splashMs = splash;
    const QStringList args = QApplication::arguments();
    const int i = int(args.indexOf(QStringLiteral("--splash-ms")));
    if (i >= 0 && i + 1 < args.size()) startUp.splashMs = args.at(i + 1).toInt();

    if (!startUp.run()) return 0;
    const int rc = QApplication::exec();
    platform::DialogService::install(nullptr);
    return rc;
}
