// The server's backup of a busy shop's year (hot copy into a staging file,
// streamed over HTTP) against SQLite's online backup of the same file
// straight to disk.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>

#include "DemoData.h"
#include "HttpJson.h"
#include "TestServer.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a JSON request body from key/value pairs.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

struct Fixture {
    TestServer server;
    QTemporaryDir scratch;
    // The members are constructed in order, so the server exists before the busy-year data is
    // generated into its account 001 file.
    Fixture() { demodata::generate(dbPath(), demodata::busyYear()); }
    std::string dbPath() const { return (server.dataRoot() + u"/data/001/ZrData.mdb"_s).toStdString(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BackupRawSqlite(benchmark::State& state) {
    const std::string target = (fixture().scratch.path() + u"/raw.db"_s).toStdString();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Any copy left by the previous iteration is deleted so the backup always starts on a
        // fresh target. The deletion is timed too.
        QFile::remove(QString::fromStdString(target));
        sqlite3 *src = nullptr, *dst = nullptr;
        sqlite3_open_v2(fixture().dbPath().c_str(), &src, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(target.c_str(), &dst);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        // A page count of -1 copies every page in a single step.
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        sqlite3_close(dst);
        sqlite3_close(src);
        // The copied file's size is added each iteration, so SetBytesProcessed reports throughput
        // over all iterations.
        bytes += QFile(QString::fromStdString(target)).size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BackupRawSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BackupThroughServer(benchmark::State& state) {
    HttpJson admin(fixture().server.port(), "backup");
    std::int64_t bytes = 0;
    for (auto _ : state) {
        HttpReply r = admin.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
        // A refused backup marks the run as failed. The loop still goes on and adds the reply's
        // size.
        if (r.status != 200) state.SkipWithError("backup refused");
        // The reply body is the streamed backup, so its length is counted as the bytes processed.
        bytes += std::int64_t(r.body.size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BackupThroughServer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
