#pragma once
// Runs a real application server in the test process on a random loopback
// port, with a fresh temporary data root holding the demo account set "001".

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

namespace server {
class HttpFront;
class ServerApi;
struct HttpOptions;
struct ServerLimits;
}  // namespace server

class TestServer {
public:
    TestServer();
    // A server with limits of its own (short ones keep limit tests quick);
    // with a certificate and its key (PEM files) it speaks HTTPS.
    explicit TestServer(const server::ServerLimits& limits, const std::string& tlsCertificate = {},
                        const std::string& tlsKey = {});
    // A server with HTTP settings of its own (its port is always chosen anew).
    TestServer(const server::ServerLimits& limits, const server::HttpOptions& http);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // The server goes away (connections refused) and comes back on the same
    // port with the same data and sessions.
    void stop();
    void start();
    // As a new server process on the same data root and port: nothing kept
    // in memory (sessions, cursors, sign-ins not stored) survives.
    // `whileDown` runs between the old server's end and the new one's start.
    void restart(const std::function<void()>& whileDown = {});

    int port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString dataRoot() const;
    server::ServerApi& api();
    server::HttpFront& front();

    // Runs a statement on the account set's database as the server itself
    // (fixtures only: for rows no client may write, such as a plain-text password).
    void runAsServer(const std::string& account, const std::string& sql);
    // A statement (client SQL) through the server's own tool, as
    // `shopdesk-server sql` runs it: what the server keeps from it (balances,
    // month sums) follows as for a client's write, and the books' guards let
    // it pass. Fixtures only: for bills planted audited or paid. Throws with
    // the tool's message when it fails.
    void runTool(const std::string& account, const QString& sql);
    // Statements in one batch (one transaction) of the same tool.
    void runTool(const std::string& account, const QStringList& statements);
    // The first column of the first row, read as the server itself ("" when none).
    std::string scalarAsServer(const std::string& account, const std::string& sql);
    // Ends every sign-in, as twelve idle hours would.
    void endAllSignIns();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
