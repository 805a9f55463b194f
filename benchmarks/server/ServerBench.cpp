// Requests through the server against the same work done directly on SQLite.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QJsonArray>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "HttpJson.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"
#include "jetsql/Translator.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// Recursive CTE loop: v runs from 1 to 100000, so rows get IDs 100001 to 200000. For example, v=1
// gives ID 100001, BH 'B1'. The rows are written into the running server's account 001 file once,
// on first use.
struct Fixture {
    TestServer server;
    Fixture() {
        // A large goods table: 100,000 rows, written straight into the file.
        sqlite3* db = nullptr;
        sqlite3_open(dbPath().c_str(), &db);
        // Waits up to 10 s whenever the file is locked, instead of failing the insert at once.
        sqlite3_busy_timeout(db, 10000);
        jetsql::registerFunctions(db);  // the goods' code index is in the server's text order
        sqlite3_exec(db,
                     "with recursive s(v) as (select 1 union all select v + 1 from s where v < 100000) "
                     "insert into HP(ID, BH, PM, GG, DW, JJ, JJJ, JQJ, ZT) "
                     "select 100000 + v, 'B' || v, '货品' || v, '规格', '个', 1.5, 2.5, 3.5, -1 from s",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string dbPath() const { return (server.dataRoot() + u"/data/001/ZrData.mdb"_s).toStdString(); }
};

// Built once, on the first call; every benchmark in this file shares the same server and data.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_OneRowRawSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    for (auto _ : state) {
        // Prepared each time, as the server prepares each request's statement.
        sqlite3_prepare_v2(db, "select * from HP where ID = 5", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        // The statement is finalized inside the loop, so each prepare starts fresh and nothing
        // leaks across iterations.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_OneRowRawSqlite);

void BM_OneRowThroughServer(benchmark::State& state) {
    HttpJson c(fixture().server.port(), "one-row");
    // Account 001 is chosen once on this connection, outside the timed loop. The timed open body
    // can then omit the account.
    c.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    const QJsonObject body = q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP where ID = 5"_s}});
    for (auto _ : state) benchmark::DoNotOptimize(c.ok("/v1/open", body));
}
BENCHMARK(BM_OneRowThroughServer);

// The server's own work for the same request, without HTTP.
void BM_OneRowServerApiInProcess(benchmark::State& state) {
    // A registry over the same data root as the running server. Calling the API directly times the
    // request handling without HTTP.
    server::AccountRegistry registry(fixture().server.dataRoot().toStdString());
    server::ServerApi api(registry);
    // There is no connection-level account choice here, so the account is named in the body.
    const QJsonObject body =
        q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP where ID = 5"_s}});
    for (auto _ : state) benchmark::DoNotOptimize(api.call("/v1/open", server::Caller{"bench", {}, true}, body));
}
BENCHMARK(BM_OneRowServerApiInProcess);

// The same request from 8 threads at once, in process: the server core's own concurrency.
void BM_ServerApi8Threads(benchmark::State& state) {
    server::AccountRegistry registry(fixture().server.dataRoot().toStdString());
    server::ServerApi api(registry);
    const QJsonObject body =
        q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select ID, BH from HP where ID = 3"_s}});
    // Each iteration makes 8 × 500 = 4000 calls.
    constexpr int kThreads = 8, kEach = 500;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kEach; ++i)
                    benchmark::DoNotOptimize(api.call("/v1/open", server::Caller{"t", {}, true}, body));
            });
        // Threads are joined inside the iteration, so thread start-up and join are part of the
        // measured time.
        for (auto& th : threads) th.join();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kEach);
}
BENCHMARK(BM_ServerApi8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstPacketOf100kRaw(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(fixture().dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select * from HP", -1, &st, nullptr);
        // Stops after 50 rows, or earlier if the table runs out, matching the server's 50-row
        // packet.
        for (int i = 0; i < 50 && sqlite3_step(st) == SQLITE_ROW; ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_FirstPacketOf100kRaw);

void BM_FirstPacketOf100kThroughServer(benchmark::State& state) {
    HttpJson c(fixture().server.port(), "packet");
    c.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    const QJsonObject body = q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP"_s}, {u"packet"_s, 50}});
    for (auto _ : state) {
        auto r = c.ok("/v1/open", body);
        // The cursor the open returned is closed each iteration. That extra request is timed along
        // with the open.
        c.ok("/v1/closeCursor", q({{u"cursor"_s, r.value(u"cursor"_s)}}));
    }
}
BENCHMARK(BM_FirstPacketOf100kThroughServer)->Unit(benchmark::kMillisecond);

// Small requests from 8 clients at once; items/s is requests per second.
void BM_SmallRequests8Clients(benchmark::State& state) {
    constexpr int kClients = 8;
    const int perClient = 500;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kClients; ++t)
            threads.emplace_back([&, t] {
                HttpJson c(fixture().server.port(), "load-" + std::to_string(t));
                // Here the account is given in every body, because no ConnectAct is sent on these
                // connections.
                const QJsonObject body = q({{u"account"_s, u"001"_s},
                                            {u"provider"_s, u"pHp"_s},
                                            {u"sql"_s, u"select ID, BH from HP where ID = 3"_s}});
                for (int i = 0; i < perClient; ++i) c.ok("/v1/open", body);
            });
        for (auto& th : threads) th.join();
    }
    // 8 clients × 500 requests give 4000 items per iteration, so items/s reads as requests per
    // second.
    state.SetItemsProcessed(state.iterations() * kClients * perClient);
}
BENCHMARK(BM_SmallRequests8Clients)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
