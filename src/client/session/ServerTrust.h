#pragma once
// The servers this workstation trusts by their certificate: for each
// host:port the SHA-256 fingerprint the user accepted at first contact, kept
// in TrustedServers.ini beside SysConfig.ini, one "host:port=AB:CD:..." line
// each. A server whose certificate the system store already trusts needs no
// entry.

#include <QString>

namespace platform {
class ServerConnection;
}

namespace session {

QString TrustedServersPath();
// The fingerprint trusted for host:port ("" when none); host without regard to case.
QString TrustedFingerprint(const QString& path, const QString& host, int port);
// Keeps `fingerprint` for host:port, replacing an entry of that address; other lines are kept.
bool TrustFingerprint(const QString& path, const QString& host, int port, const QString& fingerprint);
// The fingerprint as shown to a person: its 32 pairs in two lines.
QString FingerprintLines(const QString& fingerprint);

// Opens `connection` (host, port and TLS already set) with the fingerprint
// trusted for its address. At first contact with a server whose certificate
// nothing here trusts, the user sees its fingerprint and is asked once;
// accepted, it is kept and the connection opened. A certificate other than
// the trusted one is refused with a message that says what to do. False
// when the server is not trusted (the user was told); other failures throw
// as ServerConnection::open does.
bool OpenTrusted(platform::ServerConnection& connection);

}  // namespace session
