// The goods register and the goods picker over 300,000 goods: the first rows
// on screen and the picker's filters by name part and by mnemonic code, each
// beside the same statement run directly on SQLite (as the translator emits it).

#include "BenchShop.h"
#include "dataset/ClientDataSet.h"
#include "registers/TfrmHp.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <memory>
#include <stdexcept>

using platform::ClientDataSet;

namespace {

// The picker's list with one filter condition.
QString pickerSql(const QString& filter) {
    // The filter is spliced between "where 1=1" and the status condition, so it must start with "
    // and ". An empty filter yields "where 1=1  and H.ZT = true  order by H.BH", which is the
    // unfiltered picker list.
    return QStringLiteral(
               "select H.*, 0  as Tmp, 10.12 as aZKCL, iif(H.ZT,'是','否') as aZT, '折扣' as aHPSX,  "
               "L.TypeName as aHPLBMC  from HP H Left outer join Pub_ItemType L on H.HPLBID=L.ItemType "
               "where 1=1 ") +
           filter + QStringLiteral(" and H.ZT = true  order by H.BH ");
}

// One shared world is built from the manyGoods data set with Data::Cached. Both the client and the
// SQLite cases read this same data.
struct World : BenchShop {
    World() : BenchShop(demodata::manyGoods(), Data::Cached) {}
};

World& world() {
    // The world is allocated on the first call and never deleted. The benchmarks and main's plan
    // printing all reuse it for the rest of the process.
    static auto* w = new World();
    return *w;
}

void clientFirstRows(benchmark::State& state, const QString& sql) {
    ClientDataSet* hp = world().data.Hp;
    // The client fetches rows in packets of 50, so open() brings only the first screen. This sets
    // the shared Hp dataset, so it stays in force for every later client case.
    hp->setPacketRecords(50);
    hp->setCommandText(sql);
    for (auto _ : state) {
        hp->open();
        benchmark::DoNotOptimize(hp->recordCount());
        // Closing is left out of the timing, so each iteration measures only open() and its first
        // packet.
        state.PauseTiming();
        hp->close();
        state.ResumeTiming();
    }
}

void sqliteFirstRows(benchmark::State& state, const QString& jet) {
    World& w = world();
    // The statement is first translated the way the server would run it. The 50 matches the
    // client's packet size.
    stepOnEngine(state, w.db, w.translated(jet), 50);
}

// These are built during static initialisation, before main runs. Each one is used by both the
// client and the SQLite case of the same name.
const QString kRegister = TfrmHp::ListSql(QString());
const QString kPicker = pickerSql(QString());
const QString kByName = pickerSql(QStringLiteral(" and H.PM like '%薯片12%'"));
const QString kByCode = pickerSql(QStringLiteral(" and H.S1 like '%KSP%'"));

}  // namespace

// Each capture name is registered twice, once through the client and once straight on SQLite. The
// two results can then be compared side by side.
BENCHMARK_CAPTURE(clientFirstRows, register, kRegister)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, register, kRegister)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, picker, kPicker)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, picker, kPicker)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, picker_name_part, kByName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, picker_name_part, kByName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, picker_mnemonic, kByCode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, picker_mnemonic, kByCode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Query plans are printed only when this variable is set. This builds the world before any
    // benchmark runs.
    if (qEnvironmentVariableIsSet("SHOPDESK_PLANS")) {
        World& w = world();
        printPlan(w.db, "register", w.translated(kRegister));
        printPlan(w.db, "picker", w.translated(kPicker));
        printPlan(w.db, "picker, name part", w.translated(kByName));
        printPlan(w.db, "picker, mnemonic code", w.translated(kByCode));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
