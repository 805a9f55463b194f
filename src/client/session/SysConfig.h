#pragma once
// SysConfig.ini beside the program: the application server's host (a
// "hostname=" line under any section) and an optional "port=" line.

#include <QString>

namespace platform {
class ServerConnection;
}

namespace session {

QString SysConfigPath();
// The trimmed value of the first "HostName" line (any case, any section).
QString ReadSysConfigHost(const QString& path);
// Writes the host: into the first "HostName" line when the file has one (so
// that the value written is the one read back), else as section [hostname],
// key hostname. Other lines are kept.
bool WriteSysConfigHost(const QString& path, const QString& host);

// Any other setting of this workstation: the trimmed value of the first
// "key=" line (any case, any section), "" when there is none; written into
// that line, else under a section named after the key. Other lines are kept.
QString ReadSysConfigValue(const QString& path, const QString& key);
bool WriteSysConfigValue(const QString& path, const QString& key, const QString& value);

// The address 访问主页 opens: the shop's or its dealer's page, "HomePage=" of
// SysConfig.ini; none by default, and then the item is not shown.
QString HomePageAddress();

// Whether a server answers at host:port, reached as the file's https= and
// certfile= say (without https=: TLS unless the host is this machine), a few
// seconds at most. A server met for the first time with a certificate nothing
// trusts yet is trusted or not by the user (ServerTrust.h).
enum class ServerReply { Answered, Silent, NotTrusted };
ServerReply ReachServer(const QString& path, const QString& host, int port);

// Connects `connection` to the server SysConfig.ini names (written with the
// computer's name when missing). Shows what went wrong and returns false when
// the server cannot be reached.
bool ConnectServer(platform::ServerConnection& connection);

}  // namespace session
