#pragma once
// What a server must hold before it listens beyond its own machine: every
// account set's users who hold rights sign in with a password, and the
// connection is encrypted (a certificate of its own, made once when none is
// given). On loopback nothing crosses a network and none of this is asked.

#include <iosfwd>
#include <string>
#include <vector>

namespace server {

class AccountRegistry;

// "127.0.0.1" (any 127.x.y.z), "::1", "[::1]" and "localhost".
bool isLoopback(const std::string& host);

// One line per listed account set and user that holds rights (SYS, or a
// group with rights) without a password: "account set 001: user SYS has no
// password". Empty when every such user has one.
std::vector<std::string> usersWithoutPassword(AccountRegistry& registry);

struct ServerCertificate {
    std::string certificatePath, keyPath;
    std::string fingerprint;  // SHA-256 of the certificate, as "AB:CD:..."
    bool made = false;        // made now (first start)
};

// The certificate under `dataRoot`/tls (server.crt, server.key): made on the
// first call, self-signed for `host`, and the same one ever after, so that
// clients that pinned it keep trusting this server. Throws
// std::runtime_error when it cannot be made or read.
ServerCertificate ownCertificate(const std::string& dataRoot, const std::string& host);

// `shopdesk-server --data DIR [--tls-cert FILE] fingerprint`: prints the
// SHA-256 fingerprint of the certificate the server serves with (the given
// one, else its own under DIR/tls), for comparing with what a workstation
// shows at first contact. Makes nothing; exit 1 when there is none yet.
int runFingerprintCommand(const std::string& dataRoot, const std::string& tlsCertificate, std::ostream& out,
                          std::ostream& err);

}  // namespace server
