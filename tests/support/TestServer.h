#pragma once
// Runs a real application server in the test process on a random loopback
// port, with a fresh temporary data root holding the demo account set "001".

#include <QString>
#include <memory>

namespace server {
struct ServerLimits;
}

class TestServer {
public:
    TestServer();
    // A server with limits of its own (short ones keep limit tests quick).
    explicit TestServer(const server::ServerLimits& limits);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // The server goes away (connections refused) and comes back on the same
    // port with the same data and sessions.
    void stop();
    void start();

    int port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    QString dataRoot() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
