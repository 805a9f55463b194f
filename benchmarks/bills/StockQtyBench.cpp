// The stock of one goods item in one warehouse (GetStockQty, the sum of the
// ledger's signed quantities up to a date) on a busy shop's year: 300,000
// goods, 1,000,000 ledger rows. Through the client and the server over
// loopback, beside the same statement (as the server translates it) stepped
// directly on SQLite. The statement text carries the goods, the warehouse and
// the date as literals, as the client builds it, so every call of another
// goods item is a statement the server has not seen yet.

#include "BenchShop.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QString>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct World : BenchShop {
    std::vector<std::pair<int, int>> pairs;  // goods, warehouse with ledger rows, busiest first

    World() : BenchShop(demodata::busyYear(), Data::Fresh) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "select HPID, CKID, count(*) as n from Inv_ItemList group by HPID, CKID "
                           "order by n desc limit 200",
                           -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) pairs.emplace_back(sqlite3_column_int(st, 0), sqlite3_column_int(st, 1));
        sqlite3_finalize(st);
        if (pairs.empty()) throw std::runtime_error("no ledger rows");
        const std::string busiest =
            "select count(*) from Inv_ItemList where HPID = " + std::to_string(pairs.front().first) +
            " and CKID = " + std::to_string(pairs.front().second);
        std::fprintf(stderr, "busiest goods item: %lld rows in warehouse %d\n", scalar(busiest.c_str()),
                     pairs.front().second);
    }
};

World& world() {
    static auto* w = new World();  // lives for the whole run
    return *w;
}

const QString kDate = QStringLiteral("2025-12-31");

// The client's statement, as GetStockQty builds it.
QString stockSql(int goods, int warehouse) { return StockQtySql(goods, kDate, warehouse); }

// range(0): 0 = always the busiest goods item, 1 = a different one each call.
void ThroughServer(benchmark::State& state) {
    World& w = world();
    platform::ClientDataSet* ds = w.data.Tmp;
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = state.range(0) == 0 ? w.pairs.front() : w.pairs[i++ % w.pairs.size()];
        benchmark::DoNotOptimize(GetStockQty(p.first, kDate, p.second, *ds));
    }
}

// The engine's own work: prepare, step, finalize (translated beforehand).
void RawSqlite(benchmark::State& state) {
    World& w = world();
    std::vector<std::string> statements;
    for (const auto& p : w.pairs) statements.push_back(w.translated(stockSql(p.first, p.second)));
    size_t i = 0;
    for (auto _ : state) {
        const std::string& sql = state.range(0) == 0 ? statements.front() : statements[i++ % statements.size()];
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(w.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(w.db));
            return;
        }
        double qty = 0;
        if (sqlite3_step(st) == SQLITE_ROW) qty = sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(qty);
    }
}

void PrintPlan(benchmark::State& state) {
    World& w = world();
    for (auto _ : state) {}
    const auto& p = w.pairs.front();
    printPlan(w.db, "stock of the busiest goods item", w.translated(stockSql(p.first, p.second)));
}

}  // namespace

BENCHMARK(PrintPlan)->Iterations(1);
BENCHMARK(ThroughServer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(RawSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
