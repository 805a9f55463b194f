// Translation time of the longest client statements, cold (cache cleared)
// and cached, beside the time SQLite takes to prepare the translated text;
// and the same statements translated for PostgreSQL, cold.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "jetsql/SqliteCatalog.h"
#include "jetsql/Translator.h"
#include "schema/AccountSchema.h"

namespace {

// The longest SELECT statements of the corpus, longest first.
const std::vector<std::string>& statements() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> v;
        std::ifstream in(JETSQL_CORPUS);
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line.rfind("--", 0) == 0 || line.rfind("=>", 0) == 0) continue;
            const auto first = line.find_first_not_of(' ');
            if (first != std::string::npos &&
                (line.compare(first, 6, "select") == 0 || line.compare(first, 6, "SELECT") == 0))
                v.push_back(line);
        }
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
        // The five longest, and one of about 1 KB.
        std::vector<std::string> picked(v.begin(), v.begin() + std::min<std::size_t>(5, v.size()));
        auto kb = std::min_element(v.begin(), v.end(), [](const auto& a, const auto& b) {
            return std::labs(long(a.size()) - 1024) < std::labs(long(b.size()) - 1024);
        });
        if (kb != v.end()) picked.push_back(*kb);
        return picked;
    }();
    return all;
}

struct Account {
    sqlite3* db = nullptr;
    std::shared_ptr<jetsql::SqliteCatalog> catalog;
    Account() {
        sqlite3_open(":memory:", &db);
        // the goods' code index is in the server's text order: its collation first
        jetsql::registerFunctions(db);
        schema::createAccountTables(db);
        catalog = std::make_shared<jetsql::SqliteCatalog>(db);
    }
    ~Account() { sqlite3_close(db); }
};

Account& account() {
    static Account a;
    return a;
}

void setLabel(benchmark::State& state, const std::string& jet) {
    state.SetLabel(std::to_string(jet.size()) + " bytes");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(jet.size()));
}

void BM_TranslateCold(benchmark::State& state) {
    const std::string& jet = statements().at(std::size_t(state.range(0)));
    jetsql::Translator tr(account().catalog);
    for (auto _ : state) {
        tr.clearCache();
        benchmark::DoNotOptimize(tr.translate(jet));
    }
    setLabel(state, jet);
}

// The same walk writing PostgreSQL text (the catalog answers the same names).
void BM_TranslateColdPostgres(benchmark::State& state) {
    const std::string& jet = statements().at(std::size_t(state.range(0)));
    jetsql::Translator tr(account().catalog, jetsql::Engine::Postgres);
    for (auto _ : state) {
        tr.clearCache();
        benchmark::DoNotOptimize(tr.translate(jet));
    }
    setLabel(state, jet);
}

void BM_TranslateCached(benchmark::State& state) {
    const std::string& jet = statements().at(std::size_t(state.range(0)));
    jetsql::Translator tr(account().catalog);
    tr.translate(jet);
    for (auto _ : state) benchmark::DoNotOptimize(tr.translate(jet));
    setLabel(state, jet);
}

// The engine's own work on the translated statement, for comparison.
void BM_SqlitePrepare(benchmark::State& state) {
    const std::string& jet = statements().at(std::size_t(state.range(0)));
    jetsql::Translator tr(account().catalog);
    const std::string sql = tr.translate(jet)->sql;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(account().db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(account().db));
            break;
        }
        sqlite3_finalize(st);
    }
    setLabel(state, jet);
}

void statementArgs(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < 6; ++i) b->Arg(i);
}

BENCHMARK(BM_TranslateCold)->Apply(statementArgs);
BENCHMARK(BM_TranslateColdPostgres)->Apply(statementArgs);
BENCHMARK(BM_TranslateCached)->Apply(statementArgs);
BENCHMARK(BM_SqlitePrepare)->Apply(statementArgs);

}  // namespace

BENCHMARK_MAIN();
