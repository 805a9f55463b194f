/*
 * Builds a whole server in the test process: an AccountRegistry over a temporary data root, a
 * ServerApi over that registry and the limits, and an HttpFront over the API, served on a thread
 * of its own. Impl keeps the HTTP options and limits, so stop and start can rebuild only the front
 * and restart can rebuild the registry and API too. The order is fixed: the front needs the API
 * and the API needs the registry, so they are built in that order and torn down in reverse.
 */
#include "TestServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "CommandLine.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "api/Auth.h"
#include "api/ServerApi.h"
#include "db/DbConnection.h"
#include "http/HttpFront.h"

// Members are destroyed in reverse order, so front goes before api, api before registry, and the
// temporary folder last; the destructor first calls stop to join the thread.
struct TestServer::Impl {
    QTemporaryDir dir;
    std::unique_ptr<server::AccountRegistry> registry;
    std::unique_ptr<server::ServerApi> api;
    std::unique_ptr<server::HttpFront> front;
    std::thread thread;
    server::HttpOptions options;
    server::ServerLimits limits;
    int port = 0;
};

namespace {
server::HttpOptions tlsOptions(const std::string& tlsCertificate, const std::string& tlsKey) {
    server::HttpOptions options;
    options.threads = 16;
    options.tlsCertificate = tlsCertificate;
    options.tlsKey = tlsKey;
    return options;
}
}  // namespace

TestServer::TestServer() : TestServer(server::ServerLimits()) {}

TestServer::TestServer(const server::ServerLimits& limits, const std::string& tlsCertificate, const std::string& tlsKey)
    : TestServer(limits, tlsOptions(tlsCertificate, tlsKey)) {}

TestServer::TestServer(const server::ServerLimits& limits, const server::HttpOptions& http)
    : d(std::make_unique<Impl>()) {
    d->registry = std::make_unique<server::AccountRegistry>(d->dir.path().toStdString());
    d->limits = limits;
    d->api = std::make_unique<server::ServerApi>(*d->registry, limits);
    d->options = http;
    // Port 0 makes bind pick a free port; the chosen port is stored back in options, so a later
    // start binds the same one.
    d->options.port = 0;
    d->front = std::make_unique<server::HttpFront>(*d->api, d->options);
    d->port = d->front->bind();
    d->options.port = d->port;
    // The thread runs serve until stop is called on the front.
    d->thread = std::thread([this] { d->front->serve(); });
}

TestServer::~TestServer() { stop(); }

// Does nothing when already stopped; the front is stopped before the join, since the join waits
// for serve to return, and the reset tells start that a new front is needed.
void TestServer::stop() {
    if (!d->front) return;
    d->front->stop();
    if (d->thread.joinable()) d->thread.join();
    d->front.reset();
}

void TestServer::start() {
    if (d->front) return;
    d->front = std::make_unique<server::HttpFront>(*d->api, d->options);
    // The returned port is not needed: options already names the first one.
    d->front->bind();
    d->thread = std::thread([this] { d->front->serve(); });
}

// The API is dropped before the registry it refers to, and whileDown runs while nothing holds the
// data root open.
void TestServer::restart(const std::function<void()>& whileDown) {
    stop();
    d->api.reset();
    d->registry.reset();
    if (whileDown) whileDown();
    d->registry = std::make_unique<server::AccountRegistry>(d->dir.path().toStdString());
    d->api = std::make_unique<server::ServerApi>(*d->registry, d->limits);
    start();
}

int TestServer::port() const { return d->port; }
QString TestServer::dataRoot() const { return d->dir.path(); }
server::ServerApi& TestServer::api() { return *d->api; }
server::HttpFront& TestServer::front() { return *d->front; }

// The lease stays held while the statement runs.
void TestServer::runAsServer(const std::string& account, const std::string& sql) {
    auto lease = d->registry->open(account)->acquire();
    lease.db().exec(sql);
}

void TestServer::runTool(const std::string& account, const QString& sql) {
    std::ostringstream out, err;
    // A nonzero result throws with the tool's error text and the statement.
    if (server::runSqlCommand(*d->api, account, sql.toStdString(), out, err) != 0)
        throw std::runtime_error(err.str() + " (" + sql.toStdString() + ")");
}

void TestServer::runTool(const std::string& account, const QStringList& statements) {
    const server::Caller tool{"test-tool", {}, true};
    // Chooses the account set first, then sends all the statements as one batch.
    d->api->call("/v1/method", tool,
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("ConnectAct")},
                             {QStringLiteral("args"),
                              QJsonArray{QString(), QString::fromStdString(account), QString(), QString()}}});
    QJsonArray items;
    for (const QString& sql : statements)
        items.append(QJsonObject{{QStringLiteral("kind"), QStringLiteral("execute")},
                                 {QStringLiteral("provider"), QStringLiteral("pTmp")},
                                 {QStringLiteral("sql"), sql}});
    d->api->call("/v1/batch", tool, QJsonObject{{QStringLiteral("items"), items}});
}

// Sweeping with a zero age ends every sign-in at once.
void TestServer::endAllSignIns() { d->api->auth().signIns().sweep(std::chrono::seconds(0)); }

std::string TestServer::scalarAsServer(const std::string& account, const std::string& sql) {
    auto lease = d->registry->open(account)->acquire();
    auto st = lease.db().prepareOnce(sql);
    // No row gives an empty string.
    return st->step() ? st->columnText(0) : std::string();
}
