// The client data layer against the same work done directly on SQLite:
// opening a 100,000-row goods table in 50-row packets, walking all of it,
// and applying a 1,000-row change log.

#include "TestServer.h"
#include "TestSignIn.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <cstdio>
#include <memory>
#include <stdexcept>

using platform::ClientDataSet;

namespace {

constexpr int kGoods = 100000;

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// One server with the demo account set grown to 100,000 goods, and a client.
struct World {
    // Declared before data, so the server is destroyed after the client that signed into it.
    TestServer server;
    TData data;
    sqlite3* db = nullptr;

    World() {
        // The client signs in first; the server's data file is then opened on a second, direct
        // connection that the raw benchmarks use.
        connectAndSignIn(*data.cn, server);
        const QString path = server.dataRoot() + QStringLiteral("/data/001/ZrData.mdb");
        check(sqlite3_open(path.toUtf8().constData(), &db), db);
        // Waits up to 5 seconds for locks held by the server's own connections instead of failing
        // at once with SQLITE_BUSY.
        sqlite3_busy_timeout(db, 5000);
        // All 100,000 inserts go in one transaction, so the file is committed once rather than
        // once per row.
        check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* st = nullptr;
        // Prepared once and rebound per row. The columns that are the same for every row are
        // literals in the text.
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO HP(ID, BH, HPLBID, PM, GG, DW, HPSXID, JJ, JJJ, JQJ, ZT, S1) "
                                 "VALUES (?, ?, 101, ?, '500ml', '瓶', 1, ?, ?, ?, -1, ?)",
                                 -1, &st, nullptr),
              db);
        for (int i = 0; i < kGoods; ++i) {
            // IDs run from 100000 to 199999: i = 0 gives ID 100000 and code B100000. The update
            // benchmarks touch the first 1,000 of them, IDs 100000 to 100999.
            const int id = 100000 + i;
            char code[32];
            char name[64];
            std::snprintf(code, sizeof code, "B%d", id);
            std::snprintf(name, sizeof name, "测试商品%d", i);
            sqlite3_bind_int(st, 1, id);
            // SQLITE_TRANSIENT because code and name are stack buffers rewritten each pass. The S1
            // literal outlives the statement, so SQLITE_STATIC is enough for it.
            sqlite3_bind_text(st, 2, code, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, name, -1, SQLITE_TRANSIENT);
            // The prices cycle over seven values: i = 10 gives 10 % 7 = 3, so 4.5, 5.5 and 6.0.
            sqlite3_bind_double(st, 4, 1.5 + i % 7);
            sqlite3_bind_double(st, 5, 2.5 + i % 7);
            sqlite3_bind_double(st, 6, 3.0 + i % 7);
            sqlite3_bind_text(st, 7, "CSSP", -1, SQLITE_STATIC);
            check(sqlite3_step(st), db);
            // Reset lets the same statement step again. Every parameter is rebound on the next
            // pass.
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
    ~World() { sqlite3_close(db); }
};

World& world() {
    // Built on first call, outside any timed region, and never freed, so all benchmarks share one
    // server, client and file.
    static auto* w = new World();  // lives for the whole run
    return *w;
}

const char* kGoodsSql = "select * from HP";

// ---------------------------------------------------------------- open: time to the first packet

void BM_ClientOpenFirstPacket(benchmark::State& state) {
    ClientDataSet* hp = world().data.Hp;
    hp->setCommandText(QString::fromLatin1(kGoodsSql));
    for (auto _ : state) {
        // Only the open is timed; the close is paused so that each iteration starts from a closed
        // dataset.
        hp->open();
        benchmark::DoNotOptimize(hp->recordCount());
        state.PauseTiming();
        hp->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ClientOpenFirstPacket)->Unit(benchmark::kMillisecond);

void BM_SqliteFirst50Rows(benchmark::State& state) {
    sqlite3* db = world().db;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, kGoodsSql, -1, &st, nullptr), db);
        const int columns = sqlite3_column_count(st);
        // Reads 50 rows, each column as text, as a counterpart to the client's first 50-row
        // packet. It stops early if the statement yields fewer rows.
        for (int r = 0; r < 50 && sqlite3_step(st) == SQLITE_ROW; ++r)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
}
BENCHMARK(BM_SqliteFirst50Rows)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- walking every row

void BM_ClientWalkAll(benchmark::State& state) {
    ClientDataSet* hp = world().data.Hp;
    hp->setCommandText(QString::fromLatin1(kGoodsSql));
    // range(0) is the packet size: with 50, the 100,000 inserted rows take 2,000 packets; with
    // 1000, 100 packets.
    hp->setPacketRecords(int(state.range(0)));
    double sum = 0;
    for (auto _ : state) {
        hp->open();
        // Looked up after each open, since the open builds the dataset's fields.
        platform::Field* price = hp->fieldByName(QStringLiteral("JQJ"));
        int rows = 0;
        for (hp->first(); !hp->eof(); hp->next()) {
            sum += price->asFloat();
            ++rows;
        }
        // A less-than test rather than an equality test, since HP can hold the demo's own goods
        // besides the inserted ones.
        if (rows < kGoods) state.SkipWithError("short walk");
        state.PauseTiming();
        hp->close();
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(sum);
    // Puts the packet size back to 50 because Hp is shared with the other benchmarks.
    hp->setPacketRecords(50);
    // An iteration-invariant rate multiplies kGoods by the iterations and divides by the elapsed
    // time, giving rows per second.
    state.counters["rows/s"] = benchmark::Counter(double(kGoods), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ClientWalkAll)->Arg(50)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SqliteWalkAll(benchmark::State& state) {
    sqlite3* db = world().db;
    double sum = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, kGoodsSql, -1, &st, nullptr), db);
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            sum += sqlite3_column_double(st, 9);
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["rows/s"] = benchmark::Counter(double(kGoods), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SqliteWalkAll)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a 1,000-row change log

constexpr int kChanges = 1000;

void BM_ClientApply1000Inserts(benchmark::State& state) {
    ClientDataSet* kh = world().data.Kh;
    // A where clause that matches nothing opens KH with its columns but no rows, so every appended
    // row goes into the change log as an insert.
    kh->setCommandText(QStringLiteral("select * from KH where 1=0"));
    for (auto _ : state) {
        state.PauseTiming();
        kh->close();
        kh->open();
        // The appends are untimed, and controls are disabled so that no view refresh runs per row.
        kh->disableControls();
        for (int i = 0; i < kChanges; ++i) {
            kh->append();
            kh->setValue(QStringLiteral("ID"), 500000 + i);
            kh->setValue(QStringLiteral("BH"), QStringLiteral("K%1").arg(i));
            kh->setValue(QStringLiteral("MC"), QStringLiteral("客户%1").arg(i));
            kh->setValue(QStringLiteral("XYED"), 1000.0 + i);
            kh->post();
        }
        kh->enableControls();
        state.ResumeTiming();
        // Only sending the change log is timed. A nonzero return is taken as refused rows, and the
        // benchmark is skipped.
        if (kh->applyUpdates(0) != 0) state.SkipWithError("refused");
        state.PauseTiming();
        // Untimed: removes IDs 500000 to 500999 through the server, so the next iteration can
        // insert the same keys again.
        world().data.cn->execute(QStringLiteral("pTmp"), QStringLiteral("delete from KH where ID >= 500000"));
        state.ResumeTiming();
    }
    kh->close();
}
BENCHMARK(BM_ClientApply1000Inserts)->Unit(benchmark::kMillisecond);

void BM_ClientApply1000Updates(benchmark::State& state) {
    ClientDataSet* hp = world().data.Hp;
    hp->setCommandText(QStringLiteral("select * from HP where ID >= 100000 and ID < 101000"));
    // -1 fetches all 1,000 rows at open, so the editing walk never waits on a packet.
    hp->setPacketRecords(-1);
    double price = 1;
    for (auto _ : state) {
        state.PauseTiming();
        hp->close();
        hp->open();
        hp->disableControls();
        // Raised each round so every update really changes the value: round 1 writes 2, round 2
        // writes 3.
        price += 1;
        for (hp->first(); !hp->eof(); hp->next()) {
            hp->edit();
            hp->setValue(QStringLiteral("JQJ"), price);
            hp->post();
        }
        hp->enableControls();
        state.ResumeTiming();
        if (hp->applyUpdates(0) != 0) state.SkipWithError("refused");
    }
    hp->close();
    hp->setPacketRecords(50);
}
BENCHMARK(BM_ClientApply1000Updates)->Unit(benchmark::kMillisecond);

void BM_SqliteInsert1000(benchmark::State& state) {
    sqlite3* db = world().db;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock before the first insert, waiting under the busy timeout
        // if a server connection holds it.
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT INTO KH(ID, BH, MC, XYED) VALUES (?, ?, ?, ?)", -1, &st, nullptr), db);
        for (int i = 0; i < kChanges; ++i) {
            char bh[32];
            char mc[64];
            std::snprintf(bh, sizeof bh, "K%d", i);
            std::snprintf(mc, sizeof mc, "客户%d", i);
            sqlite3_bind_int(st, 1, 500000 + i);
            sqlite3_bind_text(st, 2, bh, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, mc, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, 1000.0 + i);
            check(sqlite3_step(st), db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
        state.PauseTiming();
        // Runs in autocommit outside the timed part, clearing the keys for the next iteration.
        check(sqlite3_exec(db, "DELETE FROM KH WHERE ID >= 500000", nullptr, nullptr, nullptr), db);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SqliteInsert1000)->Unit(benchmark::kMillisecond);

void BM_SqliteUpdate1000(benchmark::State& state) {
    sqlite3* db = world().db;
    double price = 1;
    for (auto _ : state) {
        // Raised per round, as in the client variant, so every row's value differs from the one
        // stored.
        price += 1;
        check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* st = nullptr;
        check(sqlite3_prepare_v2(db, "UPDATE HP SET JQJ = ? WHERE ID = ?", -1, &st, nullptr), db);
        for (int i = 0; i < kChanges; ++i) {
            sqlite3_bind_double(st, 1, price);
            sqlite3_bind_int(st, 2, 100000 + i);
            check(sqlite3_step(st), db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
}
BENCHMARK(BM_SqliteUpdate1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
