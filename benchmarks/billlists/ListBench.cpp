// The purchase receipts list over a year of 100,000 receipts: the time until
// the first rows are on screen for a day, a month and every date, and the
// footer's sum, each beside the same statement stepped directly on SQLite (as
// the translator emits it, with the server's functions and collation).

#include "DemoData.h"
#include "TestServer.h"
#include "TestSignIn.h"
#include "jetsql/Collation.h"
#include "jetsql/SqliteCatalog.h"
#include "jetsql/Translator.h"

#include "bills/ListDateRange.h"
#include "bills/TfrmPurInWork.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <cstdio>
#include <memory>
#include <stdexcept>

using platform::ClientDataSet;

namespace {

struct World {
    TestServer server;
    TData data;
    std::unique_ptr<TGlobal> global;
    sqlite3* db = nullptr;
    std::int64_t receipts = 0;

    World() {
        demodata::Scale scale;
        scale.goods = 1000;
        scale.linesPerBill = 1;
        scale.retailLines = 0;
        // purchase receipts take 40% of the other ledger rows: 100,000 receipts
        scale.ledgerRows = 245000;
        const QString path = server.dataRoot() + QStringLiteral("/data/001/ZrData.mdb");
        demodata::generate(path.toStdString(), scale);
        connectAndSignIn(*data.cn, server);
        global = std::make_unique<TGlobal>();
        FunctionRight()->AuditNum = 1;
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
        jetsql::registerFunctions(db);
        jetsql::registerCollation(db);
        translator = std::make_unique<jetsql::Translator>(std::make_shared<jetsql::SqliteCatalog>(db));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from CGSHZB", -1, &st, nullptr);
        if (sqlite3_step(st) == SQLITE_ROW) receipts = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    ~World() { sqlite3_close(db); }

    std::string translated(const QString& jet) { return translator->translate(jet.toStdString())->sql; }
    std::unique_ptr<jetsql::Translator> translator;
};

World& world() {
    static auto* w = new World();
    return *w;
}

enum Range { Day, Month, Every };

// The list window set to a range, shown once.
TfrmPurInWork& list(Range range) {
    static TfrmPurInWork* w = nullptr;
    if (!w) {
        world();
        ListTodayOverride() = QDate(2025, 6, 16);
        w = new TfrmPurInWork;
        w->show();
        QApplication::processEvents();
    }
    w->CheckBox1->setChecked(range != Every);
    w->dtpRqa->setDate(range == Month ? QDate(2025, 6, 1) : QDate(2025, 6, 16));
    w->dtpRqb->setDate(range == Month ? QDate(2025, 6, 30) : QDate(2025, 6, 16));
    return *w;
}

void clientFirstRows(benchmark::State& state, Range range) {
    TfrmPurInWork& w = list(range);
    for (auto _ : state) {
        w.OpenDataSet();  // the query sent, the first packet in the grid
        benchmark::DoNotOptimize(w.DBGrid1->model()->rowCount());
        state.PauseTiming();
        QApplication::processEvents();  // the footer's sum runs here, outside the figure
        state.ResumeTiming();
    }
    state.counters["rows"] = w.FDataSet->recordCount();
    state.counters["receipts"] = double(world().receipts);
}

void clientFooter(benchmark::State& state, Range range) {
    TfrmPurInWork& w = list(range);
    w.OpenDataSet();
    QApplication::processEvents();
    for (auto _ : state) w.SumFooter();
}

void sqliteFirstRows(benchmark::State& state, Range range) {
    World& wd = world();
    const std::string sql = wd.translated(list(range).ListSql());
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(wd.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(wd.db));
            return;
        }
        const int columns = sqlite3_column_count(st);
        for (int r = 0; r < 50 && sqlite3_step(st) == SQLITE_ROW; ++r)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
}

void sqliteFooter(benchmark::State& state, Range range) {
    World& wd = world();
    QString jet = list(range).ListSql();
    jet.chop(QStringLiteral(" order by Z.ID").size());
    const std::string sql = wd.translated(QStringLiteral("select sum(T.JE) as JE from (") + jet + QStringLiteral(") T"));
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(wd.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(wd.db));
            return;
        }
        if (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_double(st, 0));
        sqlite3_finalize(st);
    }
}

}  // namespace

BENCHMARK_CAPTURE(clientFirstRows, day, Day)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, day, Day)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, month, Month)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, month, Month)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, every_date, Every)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, every_date, Every)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFooter, every_date, Every)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFooter, every_date, Every)->Unit(benchmark::kMillisecond);

// SHOPDESK_EXPLAIN=1 prints each statement as the engine runs it, with its plan.
void explain() {
    World& wd = world();
    for (Range r : {Day, Month, Every}) {
        const std::string sql = wd.translated(list(r).ListSql());
        std::printf("%s\n", sql.c_str());
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(wd.db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) != SQLITE_OK) continue;
        while (sqlite3_step(st) == SQLITE_ROW) std::printf("  %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
    }
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    platform::DialogService::instance();
    if (qEnvironmentVariableIsSet("SHOPDESK_EXPLAIN")) {
        explain();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
