/*
 * Finds the HTML help page for a topic and shows it in one help window shared by the whole
 * process. ShowHelp resolves the file through HelpBookFile and falls back to the contents page,
 * then reuses the open window or creates a new one. A window's topic comes from its own or an
 * owner's helpTopic property, else from its class; AddHelpKey sets that property and binds F1.
 */
#include "HelpBook.h"

#include "SessionState.h"
#include "THelpWindow.h"
#include "services/DialogService.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>

namespace {

// The QPointer turns null when the help window is destroyed, for example together with its parent,
// so ShowHelp then builds a new one.
QPointer<THelpWindow>& openWindow() {
    static QPointer<THelpWindow> window;
    return window;
}

}  // namespace

QString HelpBookFile(const QString& topic) {
    // An empty topic gives "help/index.html"; the topic "bills" gives "help/bills.html".
    const QString page = QStringLiteral("help/%1.html").arg(topic.isEmpty() ? QStringLiteral("index") : topic);
    // The configured program folder first, then the folder of the program
    // itself, then where the client package installs the pages.
    for (const QString& candidate :
         {session::ProgramFile(page), QCoreApplication::applicationDirPath() + u'/' + page,
          QCoreApplication::applicationDirPath() + QStringLiteral("/../share/shopdesk/") + page}) {
        // The first existing file wins. The absolute path lets the caller split it into folder and
        // page name.
        if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).absoluteFilePath();
    }
    return QString();
}

bool ShowHelp(const QString& topic) {
    QString file = HelpBookFile(topic);
    if (file.isEmpty()) file = HelpBookFile();
    if (file.isEmpty()) {
        platform::DialogService::instance().error(
            QStringLiteral("找不到帮助文件 %1").arg(session::ProgramFile(QStringLiteral("help/index.html"))));
        return false;
    }
    QPointer<THelpWindow>& window = openWindow();
    if (!window) {
        // Owned by the window it was asked from, so that it goes with the program's windows.
        window = new THelpWindow(QFileInfo(file).absolutePath(), QApplication::activeWindow());
    }
    window->showPage(QFileInfo(file).fileName());
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

QString HelpTopicOf(const QWidget* window) {
    // Most specific first: the administration windows are registers too.
    static const struct {
        const char* className;
        const char* topic;
    } families[] = {{"TfrmSysUser", "admin"},      {"TfrmLog", "admin"},        {"TfrmPopedom", "admin"},
                    {"TfrmZTManager", "admin"},    {"TSystemSetFrm", "admin"},  {"TfrmLsOut", "till"},
                    {"TFrmCash", "money"},         {"TfrmComDj", "bills"},      {"TfrmComDczl", "bills"},
                    {"TFrmRptModal", "reports"},   {"TFrmTranExcel", "import"}, {"TfrmComJbzl", "registers"},
                    {"TTreeModelFrm", "registers"}};
    // Walks up the parent chain. At each level the explicit property beats the class table, and a
    // nearer window beats an owner further up.
    for (const QWidget* w = window; w != nullptr; w = w->parentWidget()) {
        const QVariant own = w->property("helpTopic");
        if (own.isValid()) return own.toString();
        // inherits matches by the class name known to the meta-object system, so a subclass of a
        // listed class matches as well.
        for (const auto& f : families)
            if (w->inherits(f.className)) return QLatin1String(f.topic);
    }
    return QString();
}

void AddHelpKey(QWidget* window, const QString& topic) {
    // The property is stored on the window so that HelpTopicOf, asked for the window or any of its
    // children, finds it.
    window->setProperty("helpTopic", topic);
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // The topic is captured by value. The shortcut is a child of the window and goes away with it;
    // its default window context makes F1 fire wherever the focus is inside that window.
    QObject::connect(key, &QShortcut::activated, window, [topic] { ShowHelp(topic); });
}
