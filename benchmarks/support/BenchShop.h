#pragma once
// A shop for the benchmarks: a server on loopback holding a generated account
// set, the client's data module signed in to it, and the account set's file
// opened directly as the server opens it (its functions and collation, the
// server's translation), so that every figure has the raw engine beside it.

#include "DemoData.h"
#include "TestServer.h"
#include "data/TData.h"

#include <memory>
#include <string>

class QString;
struct sqlite3;
namespace benchmark {
class State;
}
namespace jetsql {
class Translator;
}

class BenchShop {
public:
    // Cached: the generated shop is kept on disk between runs (for benchmarks
    // that only read); Fresh: generated for this run (for those that write).
    enum class Data { Cached, Fresh };

    BenchShop(const demodata::Scale& scale, Data data);
    ~BenchShop();
    BenchShop(const BenchShop&) = delete;
    BenchShop& operator=(const BenchShop&) = delete;

    TestServer server;
    TData data;  // signed in as SYS of "001"
    demodata::Counts counts;
    sqlite3* db = nullptr;  // the account set's file, read and written directly

    // The engine's statement for a client statement, as the server translates it.
    std::string translated(const QString& jet) const;
    // The first column of the first row of a statement on the raw engine, 0 when none.
    long long scalar(const char* sql) const;

private:
    std::unique_ptr<jetsql::Translator> m_translator;
};

// The raw engine's share of a figure: prepare, step up to `rows` rows (0 for
// all) reading every column, finalize; the rows stepped go to the counter "rows".
void stepOnEngine(benchmark::State& state, sqlite3* db, const std::string& sql, int rows);

// The engine's plan of a statement, to stderr.
void printPlan(sqlite3* db, const char* name, const std::string& sql);
