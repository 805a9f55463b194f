#include "TestServer.h"

#include <QTemporaryDir>
#include <thread>

#include "AccountRegistry.h"
#include "AccountSet.h"
#include "HttpFront.h"
#include "ServerApi.h"
#include "SqliteDb.h"

struct TestServer::Impl {
    QTemporaryDir dir;
    std::unique_ptr<server::AccountRegistry> registry;
    std::unique_ptr<server::ServerApi> api;
    std::unique_ptr<server::HttpFront> front;
    std::thread thread;
    int port = 0;
};

TestServer::TestServer() : TestServer(server::ServerLimits()) {}

TestServer::TestServer(const server::ServerLimits& limits, const std::string& tlsCertificate,
                       const std::string& tlsKey)
    : d(std::make_unique<Impl>()) {
    d->registry = std::make_unique<server::AccountRegistry>(d->dir.path().toStdString());
    d->api = std::make_unique<server::ServerApi>(*d->registry, limits);
    server::HttpOptions options;
    options.port = 0;
    options.threads = 16;
    options.tlsCertificate = tlsCertificate;
    options.tlsKey = tlsKey;
    d->front = std::make_unique<server::HttpFront>(*d->api, options);
    d->port = d->front->bind();
    d->thread = std::thread([this] { d->front->serve(); });
}

TestServer::~TestServer() { stop(); }

void TestServer::stop() {
    if (!d->front) return;
    d->front->stop();
    if (d->thread.joinable()) d->thread.join();
    d->front.reset();
}

void TestServer::start() {
    if (d->front) return;
    server::HttpOptions options;
    options.port = d->port;
    options.threads = 16;
    d->front = std::make_unique<server::HttpFront>(*d->api, options);
    d->front->bind();
    d->thread = std::thread([this] { d->front->serve(); });
}

int TestServer::port() const { return d->port; }
QString TestServer::dataRoot() const { return d->dir.path(); }
server::ServerApi& TestServer::api() { return *d->api; }

void TestServer::runAsServer(const std::string& account, const std::string& sql) {
    auto lease = d->registry->open(account)->acquire();
    lease.db().exec(sql);
}

void TestServer::endAllSignIns() { d->api->auth().signIns().sweep(std::chrono::seconds(0)); }

std::string TestServer::scalarAsServer(const std::string& account, const std::string& sql) {
    auto lease = d->registry->open(account)->acquire();
    server::Statement st(lease.db().handle(), sql);
    return st.step() ? st.columnText(0) : std::string();
}
