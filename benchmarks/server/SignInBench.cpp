// What checking a sign-in token costs (every signed-in call checks one): in
// the server's memory, kept in a file beside the registry (account sets in
// files: answered from memory, the file written at most once a minute) and in the registry schema of
// PostgreSQL (servers sharing a database), beside a whole signed-in one-row
// call through a server on PostgreSQL. The PostgreSQL cases need
// SHOPDESK_TEST_PG (scripts/pg_cluster.sh).

#include <benchmark/benchmark.h>

#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>

#include "ChildServer.h"
#include "HttpJson.h"
#include "PgTestDatabase.h"
#include "PgTestSchema.h"
#include "accounts/AccountRegistry.h"
#include "accounts/FileSignInStore.h"
#include "accounts/PgSignInStore.h"
#include "api/SignIns.h"

using namespace Qt::StringLiterals;

namespace {

server::SignedInUser cashier() {
    server::SignedInUser u;
    u.account = "001";
    u.userId = 1;
    u.userCode = u.userName = "SYS";
    u.sys = true;
    u.workstation = "till";
    return u;
}

// One database, registry and server for every PostgreSQL case.
struct PgShop {
    PgTestDatabase pg;
    QTemporaryDir root;
    std::unique_ptr<server::AccountRegistry> registry;
    std::unique_ptr<ChildServer> server;
    PgShop() {
        registry = std::make_unique<server::AccountRegistry>(root.path().toStdString(), pg.conninfo());
        server = std::make_unique<ChildServer>(root.path().toStdString(), ChildServer::StopBy::Kill, 4, pg.conninfo());
    }
};

PgShop* pgShop(benchmark::State& state) {
    if (!PgTestSchema::conninfo()) {
        state.SkipWithError("SHOPDESK_TEST_PG is not set");
        return nullptr;
    }
    static PgShop shop;
    return &shop;
}

void BM_TokenCheckInMemory(benchmark::State& state) {
    server::SignIns signIns;
    const std::string token = signIns.start(cashier(), "");
    for (auto _ : state) benchmark::DoNotOptimize(signIns.find(token));
}
BENCHMARK(BM_TokenCheckInMemory);

void BM_TokenCheckKeptInAFile(benchmark::State& state) {
    QTemporaryDir root;
    server::SignIns signIns(std::make_unique<server::FileSignInStore>(root.path().toStdString() + "/signins.db"));
    const std::string token = signIns.start(cashier(), "");
    for (auto _ : state) benchmark::DoNotOptimize(signIns.find(token));
}
BENCHMARK(BM_TokenCheckKeptInAFile);

void BM_TokenCheckOnPostgres(benchmark::State& state) {
    PgShop* shop = pgShop(state);
    if (!shop) return;
    server::SignIns signIns(std::make_unique<server::PgSignInStore>(shop->registry->registry()));
    const std::string token = signIns.start(cashier(), "");
    for (auto _ : state) benchmark::DoNotOptimize(signIns.find(token));
    signIns.end(token);
}
BENCHMARK(BM_TokenCheckOnPostgres);

void BM_OneRowOnPostgresThroughServer(benchmark::State& state) {
    PgShop* shop = pgShop(state);
    if (!shop) return;
    HttpJson till(shop->server->port(), "one-row");
    const QJsonObject body{
        {u"provider"_s, u"pHp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, u"select * from HP where ID = 5"_s}};
    for (auto _ : state) benchmark::DoNotOptimize(till.ok("/v1/open", body));
}
BENCHMARK(BM_OneRowOnPostgresThroughServer);

}  // namespace

BENCHMARK_MAIN();
