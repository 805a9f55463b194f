/*
 * Sets up the benchmark shop and the helpers that run statements straight on SQLite. The
 * constructor registers the server's data folder for removal at exit and generates the account set
 * into its file, using generateCached or generate according to the kind. It then signs the
 * client's data module in and opens the same file directly with the server's functions, collation
 * and a translator. The translator reads its catalog from that connection, so it is built last.
 * stepOnEngine and printPlan take any open connection: one steps a statement's rows inside a
 * benchmark loop, the other prints its query plan.
 */
#include "BenchShop.h"

#include "DemoDataCache.h"
#include "TestSignIn.h"
#include "jetsql/Collation.h"
#include "jetsql/SqliteCatalog.h"
#include "jetsql/Translator.h"
#include "net/ServerConnection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// Shops made for a whole run are never destroyed (the Qt objects they hold
// would outlive the application), so their data folders (half a gigabyte for
// the busy year) are removed when the program exits.
std::vector<std::string>& foldersToRemove() {
    // removeAtExit registers the exit handler before its first call here, so a plain
    // function-local static would be destroyed before removeFolders runs.
    static auto* folders = new std::vector<std::string>();  // never destroyed: read by the exit handler
    return *folders;
}

void removeFolders() {
    for (const std::string& folder : foldersToRemove()) {
        std::error_code ignored;
        // The error_code overload keeps a missing or locked folder from throwing inside the exit
        // handler; such folders are left behind.
        std::filesystem::remove_all(folder, ignored);
    }
}

void removeAtExit(const std::string& folder) {
    static std::once_flag registered;
    // The handler is registered once however many shops are made, while every shop appends its own
    // folder.
    std::call_once(registered, [] { std::atexit(removeFolders); });
    foldersToRemove().push_back(folder);
}

}  // namespace

BenchShop::BenchShop(const demodata::Scale& scale, Data kind) {
    // Registered before generation, so the folder is still removed at exit if a later step throws.
    removeAtExit(server.dataRoot().toStdString());
    const std::string path = (server.dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toStdString();
    std::fprintf(stderr, "generating the shop ...\n");
    counts = kind == Data::Cached ? demodata::generateCached(path, scale) : demodata::generate(path, scale);
    connectAndSignIn(*data.cn, server);
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open the account set's file");
    // Waits up to 10 seconds for the server's locks instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    // What the server registers on its own connections.
    jetsql::registerFunctions(db);
    // Translated statements may call these functions and this collation, so they must exist on
    // this connection before such statements are prepared here.
    jetsql::registerCollation(db);
    m_translator = std::make_unique<jetsql::Translator>(std::make_shared<jetsql::SqliteCatalog>(db));
}

BenchShop::~BenchShop() { sqlite3_close(db); }

std::string BenchShop::translated(const QString& jet) const { return m_translator->translate(jet.toStdString())->sql; }

long long BenchShop::scalar(const char* sql) const {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
    // Gives 0 when there is no row, when the step fails, and when the first column is NULL.
    const long long value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return value;
}

void stepOnEngine(benchmark::State& state, sqlite3* db, const std::string& sql, int rows) {
    long stepped = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        // The statement is prepared inside the timed loop, so preparation counts in each
        // iteration. A failure marks the benchmark as errored and leaves the "rows" counter unset.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            return;
        }
        // Reset on each iteration, so the counter reports the rows of the last iteration.
        stepped = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // every value read as its type, as a reader of the rows would
            const int columns = sqlite3_column_count(st);
            for (int c = 0; c < columns; ++c) {
                // Each column is read by its storage type; text and blobs both go through
                // sqlite3_column_text.
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(st, c)); break;
                case SQLITE_NULL: break;
                default: benchmark::DoNotOptimize(sqlite3_column_text(st, c)); break;
                }
            }
            // With rows 0 the incremented count never equals it, so every row is read; with rows 5
            // the loop stops after the fifth.
            if (++stepped == rows) break;
        }
        sqlite3_finalize(st);
    }
    state.counters["rows"] = static_cast<double>(stepped);
}

void printPlan(sqlite3* db, const char* name, const std::string& sql) {
    const std::string explain = "EXPLAIN QUERY PLAN " + sql;
    sqlite3_stmt* st = nullptr;
    // A statement that fails to prepare prints nothing at all.
    if (sqlite3_prepare_v2(db, explain.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
    std::fprintf(stderr, "-- %s\n%s\n", name, sql.c_str());
    while (sqlite3_step(st) == SQLITE_ROW)
        std::fprintf(stderr, "   %d %d %s\n", sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}
