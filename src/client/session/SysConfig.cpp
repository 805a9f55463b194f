/*
 * Edits SysConfig.ini line by line, keeping lines it does not touch, and connects the client to
 * the server the file names. ReachServer probes an address the user typed, with short timeouts.
 * ConnectServer opens the session's connection from the file, writing the file first when it is
 * missing. Both go through OpenTrusted, so certificate pinning and the first-contact question
 * happen on either path.
 */
#include "SysConfig.h"
#include "KeyLines.h"
#include "ServerTrust.h"
#include "SessionState.h"

#include "data/SqlServices.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

namespace session {

namespace {

int hostLine(const QStringList& lines) { return keyLineOf(lines, QStringLiteral("HostName")); }

// Writes the same way TrustFingerprint does: CRLF after every line, and the old file replaced only
// on commit.
bool writeLines(const QString& path, const QStringList& lines) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    return f.commit();
}

}  // namespace

QString SysConfigPath() { return ProgramFile(QStringLiteral("SysConfig.ini")); }

QString HomePageAddress() { return ReadSysConfigValue(SysConfigPath(), QStringLiteral("HomePage")); }

QString ReadSysConfigHost(const QString& path) {
    const QStringList lines = readKeyLines(path);
    const int i = hostLine(lines);
    if (i < 0) return QString();
    return lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool WriteSysConfigHost(const QString& path, const QString& host) {
    QStringList lines = readKeyLines(path);
    const int i = hostLine(lines);
    if (i >= 0) {
        const int eq = lines[i].indexOf(QLatin1Char('='));
        // Keeps the key as written and replaces only the value: "HostName = old" becomes "HostName
        // =srv".
        lines[i] = lines[i].left(eq + 1) + host;
    } else {
        // A blank separator line is added only when the last line is not already blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        lines << QStringLiteral("[hostname]") << QStringLiteral("hostname=") + host;
    }
    return writeLines(path, lines);
}

QString ReadSysConfigValue(const QString& path, const QString& key) {
    const QStringList lines = readKeyLines(path);
    const int i = keyLineOf(lines, key);
    if (i < 0) return QString();
    return lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1).trimmed();
}

bool WriteSysConfigValue(const QString& path, const QString& key, const QString& value) {
    QStringList lines = readKeyLines(path);
    const int i = keyLineOf(lines, key);
    if (i >= 0) {
        lines[i] = lines[i].left(lines[i].indexOf(QLatin1Char('=')) + 1) + value;
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) lines << QString();
        // The key "port" with value 8080 adds "[port]" and then "port=8080".
        lines << QLatin1Char('[') + key + QLatin1Char(']') << key + QLatin1Char('=') + value;
    }
    return writeLines(path, lines);
}

ServerReply ReachServer(const QString& path, const QString& host, int port) {
    // Reads https= and certfile= with the defaults of HostConfig as fallback.
    const platform::HostConfig config = platform::ServerConnection::readHostConfig(path, platform::HostConfig());
    platform::ServerConnection probe;
    probe.setHost(host);
    probe.setPort(port);
    QString certificate = config.certificateFile;
    // A relative certificate path is resolved against the program folder.
    if (!certificate.isEmpty() && QDir::isRelativePath(certificate)) certificate = ProgramFile(certificate);
    probe.setHttps(config.tlsFor(host), certificate);
    // Short timeouts, so that an address that does not answer comes back Silent within a few
    // seconds.
    probe.setTimeouts(3, 5);
    try {
        if (!OpenTrusted(probe)) return ServerReply::NotTrusted;
    } catch (const std::exception&) {
        return ServerReply::Silent;
    }
    const bool answered = probe.isConnected();
    // The probe is only a test, so it is closed again whether or not it connected.
    probe.close();
    return answered ? ServerReply::Answered : ServerReply::Silent;
}

bool ConnectServer(platform::ServerConnection& connection) {
    const QString path = SysConfigPath();
    // On first run the file is created with this computer's name as host, or the loopback address
    // when the name lookup throws.
    if (!QFile::exists(path)) {
        QString computer;
        try {
            computer = GetLocalComputerName();
        } catch (const std::exception&) {
            computer = QStringLiteral("127.0.0.1");
        }
        WriteSysConfigHost(path, computer);
    }
    platform::HostConfig fallback;
    // The connection's current port is used when the file has no port= line.
    fallback.port = connection.port();
    const platform::HostConfig config = platform::ServerConnection::readHostConfig(path, fallback);
    connection.setHost(config.host);
    connection.setPort(config.port);
    QString certificate = config.certificateFile;
    if (!certificate.isEmpty() && QDir::isRelativePath(certificate)) certificate = ProgramFile(certificate);
    connection.setHttps(config.tlsFor(config.host), certificate);
    // Drops any open connection before the reopen with the host and port from the file.
    connection.close();
    try {
        // False from OpenTrusted returns quietly: the user was already told.
        if (!OpenTrusted(connection)) return false;
    } catch (const std::exception&) {
        platform::DialogService::inform(
            QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！"), ProductTitle(),
            platform::MsgIcon::None);
        return false;
    }
    // open can return without throwing and still leave the connection unconnected; this reports
    // that case.
    if (!connection.isConnected()) {
        connection.close();
        platform::DialogService::inform(QStringLiteral("连接服务器错误！"), ProductTitle(), platform::MsgIcon::None);
        return false;
    }
    return true;
}

}  // namespace session
