// The same requests through the server with the account set on SQLite and on
// PostgreSQL, beside the same SQL run directly on each engine: a one-row
// query, and the first 50-row packet of a 100,000-row table. The PostgreSQL
// cases need SHOPDESK_TEST_PG (a libpq connection string; scripts/pg_cluster.sh
// starts a throwaway cluster).

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QJsonArray>
#include <memory>

#include "BenchShop.h"
#include "HttpJson.h"
#include "PgTestSchema.h"
#include "TestServer.h"
#include "jetsql/Translator.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

constexpr const char* kOneRow = "select * from HP where ID = 5";

// A large goods table: 100,000 rows, written straight into the file.
void addGoods(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    jetsql::registerFunctions(db);  // the goods' code index is in the server's text order
    sqlite3_exec(db,
                 "with recursive s(v) as (select 1 union all select v + 1 from s where v < 100000) "
                 "insert into HP(ID, BH, PM, GG, DW, JJ, JJJ, JQJ, ZT) "
                 "select 100000 + v, 'B' || v, '货品' || v, '规格', '个', 1.5, 2.5, 3.5, -1 from s",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct Fixture {
    TestServer lite;
    std::unique_ptr<PgTestSchema> pgSchema;  // outlives the PostgreSQL server below
    std::unique_ptr<TestServer> pg;
    Fixture() {
        addGoods(path(lite));
        if (!PgTestSchema::conninfo()) return;
        pg = std::make_unique<TestServer>();
        addGoods(path(*pg));
        pgSchema = serveFromPostgres(*pg);
        PGconn* c = PQconnectdb(pgSchema->location().conninfo.c_str());
        PQclear(PQexec(c, ("ANALYZE " + pgSchema->name() + ".hp").c_str()));
        PQfinish(c);
    }
    ~Fixture() { pg.reset(); }
    static std::string path(TestServer& s) { return (s.dataRoot() + u"/data/001/ZrData.mdb"_s).toStdString(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

TestServer* serverOf(benchmark::State& state, bool postgres) {
    if (!postgres) return &fixture().lite;
    if (!fixture().pg) state.SkipWithError("SHOPDESK_TEST_PG is not set");
    return fixture().pg.get();
}

void chooseDemoSet(HttpJson& c) {
    c.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
}

// The raw engine's loop shared by the benchmarks (every value read by its type).
void rawSqlite(benchmark::State& state, const char* sql, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Fixture::path(fixture().lite).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    stepOnEngine(state, db, sql, rows);
    sqlite3_close(db);
}

void BM_OneRowRawSqlite(benchmark::State& state) { rawSqlite(state, kOneRow, 0); }
BENCHMARK(BM_OneRowRawSqlite);

// The same statement over libpq (its text as the server sends it).
void BM_OneRowRawPostgres(benchmark::State& state) {
    if (!serverOf(state, true)) return;
    const auto location = fixture().pgSchema->location();
    PGconn* c = PQconnectdb(location.conninfo.c_str());
    PQclear(PQexec(c, ("SET search_path TO " + location.schema + ", public").c_str()));
    for (auto _ : state) {
        PGresult* r = PQexecParams(c, "SELECT * FROM hp WHERE id = 5", 0, nullptr, nullptr, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 1));
        PQclear(r);
    }
    PQfinish(c);
}
BENCHMARK(BM_OneRowRawPostgres);

void BM_OneRowThroughServer(benchmark::State& state) {
    TestServer* server = serverOf(state, state.range(0) != 0);
    if (!server) return;
    HttpJson c(server->port(), "one-row");
    chooseDemoSet(c);
    const QJsonObject body = q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, QString::fromLatin1(kOneRow)}});
    for (auto _ : state) benchmark::DoNotOptimize(c.ok("/v1/open", body));
}
BENCHMARK(BM_OneRowThroughServer)->ArgName("postgres")->Arg(0)->Arg(1);

void BM_FirstPacketRawSqlite(benchmark::State& state) { rawSqlite(state, "select * from HP", 50); }
BENCHMARK(BM_FirstPacketRawSqlite);

// A cursor in a read-only transaction, its first 50 rows.
void BM_FirstPacketRawPostgres(benchmark::State& state) {
    if (!serverOf(state, true)) return;
    const auto location = fixture().pgSchema->location();
    PGconn* c = PQconnectdb(location.conninfo.c_str());
    PQclear(PQexec(c, ("SET search_path TO " + location.schema + ", public").c_str()));
    for (auto _ : state) {
        PQclear(PQexec(c, "BEGIN READ ONLY"));
        PQclear(PQexec(c, "DECLARE c NO SCROLL CURSOR FOR SELECT * FROM hp"));
        PGresult* r = PQexec(c, "FETCH 50 FROM c");
        benchmark::DoNotOptimize(PQgetvalue(r, 0, 1));
        PQclear(r);
        PQclear(PQexec(c, "ROLLBACK"));
    }
    PQfinish(c);
}
BENCHMARK(BM_FirstPacketRawPostgres);

void BM_FirstPacketThroughServer(benchmark::State& state) {
    TestServer* server = serverOf(state, state.range(0) != 0);
    if (!server) return;
    HttpJson c(server->port(), "packet");
    chooseDemoSet(c);
    const QJsonObject body = q({{u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP"_s}, {u"packet"_s, 50}});
    for (auto _ : state) {
        auto r = c.ok("/v1/open", body);
        c.ok("/v1/closeCursor", q({{u"cursor"_s, r.value(u"cursor"_s)}}));
    }
}
BENCHMARK(BM_FirstPacketThroughServer)->ArgName("postgres")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
