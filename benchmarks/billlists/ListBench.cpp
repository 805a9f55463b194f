// The purchase receipts list over a year of 100,000 receipts: the time until
// the first rows are on screen for a day, a month and every date, and the
// footer's sum, each beside the same statement stepped directly on SQLite (as
// the translator emits it, with the server's functions and collation).

#include "BenchShop.h"

#include "bills/ListDateRange.h"
#include "bills/TfrmPurInWork.h"
#include "dataset/ClientDataSet.h"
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

demodata::Scale receiptsYear() {
    demodata::Scale scale;
    scale.goods = 1000;
    scale.linesPerBill = 1;
    scale.retailLines = 0;
    // purchase receipts take 40% of the other ledger rows: 100,000 receipts
    scale.ledgerRows = 245000;
    return scale;
}

struct World : BenchShop {
    std::unique_ptr<TGlobal> global;
    std::int64_t receipts = 0;

    World() : BenchShop(receiptsYear(), Data::Fresh) {
        global = std::make_unique<TGlobal>();
        FunctionRight()->AuditNum = 1;
        receipts = scalar("select count(*) from CGSHZB");
    }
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
    stepOnEngine(state, wd.db, wd.translated(list(range).ListSql()), 50);
}

void sqliteFooter(benchmark::State& state, Range range) {
    World& wd = world();
    QString jet = list(range).ListSql();
    jet.chop(QStringLiteral(" order by Z.ID").size());
    stepOnEngine(state, wd.db,
                 wd.translated(QStringLiteral("select sum(T.JE) as JE from (") + jet + QStringLiteral(") T")), 0);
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
    for (Range r : {Day, Month, Every}) printPlan(wd.db, "purchase receipts", wd.translated(list(r).ListSql()));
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
