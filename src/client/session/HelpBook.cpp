#include "HelpBook.h"

#include "SessionState.h"
#include "services/DialogService.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QUrl>

QString HelpBookFile() {
    // The configured program folder first, then the folder of the program itself.
    for (const QString& candidate : {session::ProgramFile(QStringLiteral("help/index.html")),
                                     QCoreApplication::applicationDirPath() + QStringLiteral("/help/index.html")}) {
        if (QFileInfo(candidate).isFile()) return QFileInfo(candidate).absoluteFilePath();
    }
    return QString();
}

bool ShowHelp(const QString& topic) {
    const QString file = HelpBookFile();
    if (file.isEmpty()) {
        platform::DialogService::instance().error(
            QStringLiteral("找不到帮助文件 %1").arg(session::ProgramFile(QStringLiteral("help/index.html"))));
        return false;
    }
    QUrl url = QUrl::fromLocalFile(file);
    if (!topic.isEmpty()) url.setFragment(topic);
    if (!platform::DialogService::instance().openUrl(url.toString())) {
        platform::DialogService::instance().error(QStringLiteral("无法打开帮助文件 %1").arg(file));
        return false;
    }
    return true;
}
