/*
 * Defines the process-wide session globals and the helpers that locate program files, build the
 * product title and caption, and reset the globals.
 */
#include "SessionState.h"
#include "Version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString CurrentAccountNo;
QString CurrentAccountName;
QString LoginComputer;
int LoginUserID = 0;
QString LoginUserCode;
QString LoginUserName;
QString LoginUserPassword;
bool LoginMustChangePassword = false;
QString LoginUserGroup;
int DefaultCkID = 0;
QRect ClientArea;

namespace session {

// The comparison uppercases only, so "sys" and "Sys" match but " SYS" does not.
bool IsSysUser(const QString& userCode) { return userCode.toUpper() == QLatin1String("SYS"); }

QString ProgramFolder() {
    // The environment variable wins; a relative value is made absolute from the current directory.
    const QString home = qEnvironmentVariable("SHOPDESK_HOME");
    if (!home.isEmpty()) return QDir(home).absolutePath();
    // Installed by the package (program in /usr/bin, its files in
    // /usr/share/shopdesk): each user's settings go to the user's own folder.
    const QString program = QCoreApplication::applicationDirPath();
    // The help contents in ../share/shopdesk beside the executable mark a package install.
    if (QFileInfo::exists(program + QStringLiteral("/../share/shopdesk/help/index.html"))) {
        const QString own = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        // If the settings location is unknown or cannot be created, the executable's folder is
        // used.
        if (!own.isEmpty() && QDir().mkpath(own)) return own;
    }
    return program;
}

QString ProgramFile(const QString& relativePath) { return QDir(ProgramFolder()).filePath(relativePath); }

QString ProductTitle() { return QStringLiteral("商店管家进销存"); }

QString WindowCaption() { return ProductTitle() + QStringLiteral(" V") + QLatin1String(shopdesk::version()); }

// Puts every global back to the initial value of its definition above.
void ResetSession() {
    CurrentAccountNo.clear();
    CurrentAccountName.clear();
    LoginComputer.clear();
    LoginUserID = 0;
    LoginUserCode.clear();
    LoginUserName.clear();
    LoginUserPassword.clear();
    LoginMustChangePassword = false;
    LoginUserGroup.clear();
    DefaultCkID = 0;
    ClientArea = QRect();
}

}  // namespace session
