// The reports on a busy shop's year (300,000 goods, 1,000,000 ledger rows,
// 200,000 retail lines, 24,000 money bills, 1,200 transfers) through the client and the server, beside the same
// statements run directly on SQLite: time to the first screen of rows (the
// first 50-row packet) and to the footer totals.

#include "BenchShop.h"
#include "dataset/ClientDataSet.h"
#include "reports/TFrmRPTCkMx.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "reports/TFrmRptCGHZ.h"
#include "reports/TFrmRptModal.h"
#include "reports/TFrmRptSzLsz.h"
#include "reports/TFrmRptXSMLHZ.h"
#include "reports/TFrmRptXjyhHZ.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

struct World : BenchShop {
    QString busyGoods;  // the generator sells low IDs most

    World() : BenchShop(demodata::busyYear(), Data::Cached) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select PM from HP where ID = ?", -1, &st, nullptr);
        sqlite3_bind_int(st, 1, counts.firstGoodsId);
        if (sqlite3_step(st) == SQLITE_ROW)
            busyGoods = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
};

World& world() {
    static auto* w = new World();  // lives for the whole run
    return *w;
}

// The stock totals as the window reads them (the goods walked by name), and
// the grouped statement that reads every row at once (print, export; what
// the window showed before).
QString stockTotalsMonth() {
    return TFrmRPTCkkcHz::BuildWalkSql(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"),
                                       QStringLiteral(" CK C "), QString(), QString());
}
QString stockTotalsMonthGrouped() {
    return TFrmRPTCkkcHz::BuildSql(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"), QStringLiteral(" CK C "),
                                   QString());
}
QString stockDetailYear() {
    return TFrmRPTCkMx::BuildSql(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), QStringLiteral(" CK C "),
                                 QStringLiteral(" and A.PM ='") + world().busyGoods + QStringLiteral("'"));
}
QString purchaseSummaryYear() {
    return TFrmRptCGHZ::BuildSql(QStringLiteral(" uFlag=1"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"),
                                 QString());
}
// The cash reports: account totals of the year (every movement up to the
// year's end), and the money journal of one month.
QString accountTotalsYear() { return TFrmRptXjyhHZ::BuildSql(QDate(2025, 1, 1), QDate(2025, 12, 31), 1); }
QString journalMonth() { return TFrmRptSzLsz::BuildSql(QDate(2025, 6, 1), QDate(2025, 6, 30), 1); }
// The gross profit of every warehouse: from the days kept summed, as the
// window reads it without a goods or category filter.
QString grossProfitYear() {
    return TFrmRptXSMLHZ::BuildDaySql(QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"), QString());
}

// What a report's footer sums: the report's rows, or the statement the
// report gives for them.
QString footerSource(QString (*sql)()) {
    if (sql == stockTotalsMonth)
        return TFrmRPTCkkcHz::BuildSumSql(QStringLiteral("2025-06-01"), QStringLiteral("2025-06-30"),
                                          QStringLiteral(" CK C "), QString(), QString());
    if (sql == purchaseSummaryYear)
        return TFrmRptCGHZ::BuildSumSql(QStringLiteral(" uFlag=1"), QStringLiteral("2025-01-01"),
                                        QStringLiteral("2025-12-31"), QString());
    return sql();
}

// The amount columns whose footers the report window sums.
QStringList sumFields(QString (*sql)()) {
    if (sql == stockTotalsMonth || sql == stockTotalsMonthGrouped)
        return {QStringLiteral("JEA"), QStringLiteral("JEB"), QStringLiteral("JEC"), QStringLiteral("JED")};
    if (sql == stockDetailYear) return {QStringLiteral("JEA"), QStringLiteral("JEB")};
    if (sql == purchaseSummaryYear)
        return {QStringLiteral("SL"), QStringLiteral("JEA"), QStringLiteral("JEB"), QStringLiteral("JEC")};
    if (sql == accountTotalsYear)
        return {QStringLiteral("JEA"), QStringLiteral("JEB"), QStringLiteral("JEC"), QStringLiteral("JED")};
    if (sql == journalMonth) return {QStringLiteral("JEA"), QStringLiteral("JEB")};
    return {QStringLiteral("XSJE"), QStringLiteral("CBJE"), QStringLiteral("XSMLJE")};
}

// Through the client as the report window does it: the first screen is the
// report's first 50-row packet; the footer is one sum query over the result.
void throughClient(benchmark::State& state, QString (*sql)(), bool footer) {
    World& w = world();
    platform::ClientDataSet ds;
    ds.setConnection(w.data.cn.get());
    ds.setProviderName(QStringLiteral("pQryPub"));
    ds.setPacketRecords(50);
    const QString text = footer ? TFrmRptModal::FooterSql(footerSource(sql), sumFields(sql)) : sql();
    for (auto _ : state) {
        ds.close();
        ds.setCommandText(text);
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

// Walking every row through the client (what a footer added on the client would cost).
void allRowsThroughClient(benchmark::State& state, QString (*sql)()) {
    World& w = world();
    platform::ClientDataSet ds;
    ds.setConnection(w.data.cn.get());
    ds.setProviderName(QStringLiteral("pQryPub"));
    ds.setPacketRecords(50);
    for (auto _ : state) {
        ds.close();
        ds.setCommandText(sql());
        ds.open();
        ds.fetchAll();
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.counters["rows"] = ds.recordCount();
}

// The same statement, as the server translates it, run on SQLite: the first
// 50 rows, or every row the footer sums.
void rawSqlite(benchmark::State& state, QString (*sql)(), bool footer) {
    World& w = world();
    stepOnEngine(state, w.db, w.translated(footer ? footerSource(sql) : sql()), footer ? 0 : 50);
}

#define REPORT_BENCH(name, fn)                                                                \
    void BM_##name##_FirstScreen_Client(benchmark::State& s) { throughClient(s, fn, false); } \
    void BM_##name##_FirstScreen_Sqlite(benchmark::State& s) { rawSqlite(s, fn, false); }     \
    void BM_##name##_Footer_Client(benchmark::State& s) { throughClient(s, fn, true); }       \
    void BM_##name##_Footer_Sqlite(benchmark::State& s) { rawSqlite(s, fn, true); }           \
    void BM_##name##_AllRows_Client(benchmark::State& s) { allRowsThroughClient(s, fn); }     \
    BENCHMARK(BM_##name##_FirstScreen_Client)->Unit(benchmark::kMillisecond)->UseRealTime();  \
    BENCHMARK(BM_##name##_FirstScreen_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();  \
    BENCHMARK(BM_##name##_Footer_Client)->Unit(benchmark::kMillisecond)->UseRealTime();       \
    BENCHMARK(BM_##name##_Footer_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime();       \
    BENCHMARK(BM_##name##_AllRows_Client)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

REPORT_BENCH(StockTotalsMonth, stockTotalsMonth)
REPORT_BENCH(StockTotalsMonthGrouped, stockTotalsMonthGrouped)
REPORT_BENCH(StockDetailOneGoodsYear, stockDetailYear)
REPORT_BENCH(PurchaseSummaryYear, purchaseSummaryYear)
REPORT_BENCH(GrossProfitSummaryYear, grossProfitYear)
REPORT_BENCH(AccountTotalsYear, accountTotalsYear)
REPORT_BENCH(JournalMonth, journalMonth)

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsSet("SHOPDESK_PLANS")) {
        World& w = world();
        printPlan(w.db, "stock ledger totals, one month", w.translated(stockTotalsMonth()));
        printPlan(w.db, "stock ledger totals, one month: footer", w.translated(footerSource(stockTotalsMonth)));
        printPlan(w.db, "stock ledger totals, one month: every row", w.translated(stockTotalsMonthGrouped()));
        printPlan(w.db, "stock detail ledger, one goods item, one year", w.translated(stockDetailYear()));
        printPlan(w.db, "purchase summary, one year", w.translated(purchaseSummaryYear()));
        printPlan(w.db, "gross profit summary, one year", w.translated(grossProfitYear()));
        printPlan(w.db, "account totals, one year", w.translated(accountTotalsYear()));
        printPlan(w.db, "money journal, one month", w.translated(journalMonth()));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
