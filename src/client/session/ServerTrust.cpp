/*
 * Pins server certificates by SHA-256 fingerprint per host:port in TrustedServers.ini. OpenTrusted
 * sets the stored pin on the connection before opening it. On UntrustedCertificate, a changed
 * certificate is refused with instructions. An unknown one is shown to the user, saved through
 * TrustFingerprint if accepted, pinned, and the connection opened again. The file is read through
 * KeyLines and rewritten whole.
 */
#include "ServerTrust.h"
#include "KeyLines.h"
#include "SessionState.h"

#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace session {

namespace {

// The host is trimmed and lowercased, and the port is always included, so two servers on one host
// get separate entries. For example, host "Srv " and 8443 give "srv:8443".
QString addressKey(const QString& host, int port) {
    return host.trimmed().toLower() + QLatin1Char(':') + QString::number(port);
}

// The text shows both fingerprints and the exact line prefix the user must delete.
QString changedText(const QString& host, int port, const QString& trusted, const QString& presented,
                    const QString& store) {
    return QStringLiteral(
               "服务器 %1:%2 出示的证书与本机信任的不同，连接已拒绝，没有向它发送任何内容（也没有发送密码）。\n\n"
               "本机信任的指纹 (SHA-256)：\n%3\n\n服务器现在的指纹：\n%4\n\n"
               "可能有人冒充这台服务器，也可能服务器换了证书。请服务器管理员在服务器上运行\n"
               "    shopdesk-server --data 数据目录 fingerprint\n"
               "核对它显示的指纹与上面“服务器现在的指纹”是否一致。一致时，删除本机文件\n%5\n"
               "中以“%6=”开头的一行，再重新连接并确认新的指纹；不一致时不要连接，请检查网络。")
        .arg(host)
        .arg(port)
        .arg(FingerprintLines(trusted), FingerprintLines(presented), store, addressKey(host, port));
}

QString firstContactText(const QString& host, int port, const QString& presented) {
    return QStringLiteral(
               "第一次连接服务器 %1:%2，它出示的证书尚未受本机信任。\n\n证书指纹 (SHA-256)：\n%3\n\n"
               "请与服务器管理员核对：服务器启动时显示这个指纹，也可以在服务器上运行\n"
               "    shopdesk-server --data 数据目录 fingerprint\n"
               "查看。两者完全一致才可信任；信任后本机记住它，证书改变时拒绝连接。\n\n信任此服务器？")
        .arg(host)
        .arg(port)
        .arg(FingerprintLines(presented));
}

}  // namespace

QString TrustedServersPath() { return ProgramFile(QStringLiteral("TrustedServers.ini")); }

QString TrustedFingerprint(const QString& path, const QString& host, int port) {
    const QStringList lines = readKeyLines(path);
    const int i = keyLineOf(lines, addressKey(host, port));
    if (i < 0) return QString();
    // Takes everything after the first '=' and uppercases it, so a fingerprint stored in lowercase
    // reads the same.
    return lines[i].mid(lines[i].indexOf(QLatin1Char('=')) + 1).trimmed().toUpper();
}

bool TrustFingerprint(const QString& path, const QString& host, int port, const QString& fingerprint) {
    QStringList lines = readKeyLines(path);
    const QString key = addressKey(host, port);
    // The line is always written with the normalised key, even when it replaces a line whose key
    // had other letter case.
    const QString line = key + QLatin1Char('=') + fingerprint;
    const int i = keyLineOf(lines, key);
    if (i >= 0) {
        lines[i] = line;
    } else {
        // A comment line starting with ';' is added only when the file is empty or missing.
        if (lines.isEmpty())
            lines << QStringLiteral("; 本机信任的服务器证书：服务器:端口=SHA-256 指纹。删除一行，下次连接时重新确认。");
        lines << line;
    }
    // QSaveFile writes a temporary file and replaces the old one only on commit, so a failed write
    // leaves the old file as it was. Lines end in CRLF, including the last.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write((lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8());
    return f.commit();
}

QString FingerprintLines(const QString& fingerprint) {
    const QStringList pairs = fingerprint.split(QLatin1Char(':'));
    // 32 pairs split as 16 and 16. Sixteen pairs or fewer come back unchanged, and every pair past
    // the sixteenth goes on the second line.
    if (pairs.size() <= 16) return fingerprint;
    return pairs.mid(0, 16).join(QLatin1Char(':')) + QLatin1Char('\n') + pairs.mid(16).join(QLatin1Char(':'));
}

bool OpenTrusted(platform::ServerConnection& connection) {
    const QString store = TrustedServersPath();
    const QString host = connection.host();
    const int port = connection.port();
    // Without TLS an empty pin is set.
    connection.setPinnedCertificate(connection.https() ? TrustedFingerprint(store, host, port) : QString());
    try {
        connection.open();
        return true;
    } catch (const platform::UntrustedCertificate& e) {
        // A pin existed and differs. There is no way to accept the new certificate here; the user
        // must delete the line by hand.
        if (e.changed()) {
            platform::DialogService::inform(changedText(host, port, e.pinned(), e.presented(), store), ProductTitle(),
                                            platform::MsgIcon::Warning);
            return false;
        }
        if (platform::DialogService::ask(firstContactText(host, port, e.presented()), ProductTitle(),
                                         platform::MsgIcon::Question, platform::Yes | platform::No,
                                         platform::No) != platform::Yes)
            return false;
        // If the fingerprint cannot be saved, the server is not trusted even for this session.
        if (!TrustFingerprint(store, host, port, e.presented())) {
            platform::DialogService::inform(QStringLiteral("无法写入文件 %1，服务器没有被信任。").arg(store),
                                            ProductTitle(), platform::MsgIcon::Warning);
            return false;
        }
        // The accepted fingerprint is pinned, and the open is retried outside the catch; that
        // second open throws as open does.
        connection.setPinnedCertificate(e.presented());
    }
    connection.open();
    return true;
}

}  // namespace session
