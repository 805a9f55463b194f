// The goods register and the goods picker over 300,000 goods: the first rows
// on screen and the picker's filters by name part and by mnemonic code, each
// beside the same statement run directly on SQLite (as the translator emits it).

#include "DemoDataCache.h"
#include "TestServer.h"
#include "TestSignIn.h"
#include "jetsql/Collation.h"
#include "jetsql/SqliteCatalog.h"
#include "jetsql/Translator.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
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
    return QStringLiteral("select H.*, 0  as Tmp, 10.12 as aZKCL, iif(H.ZT,'是','否') as aZT, '折扣' as aHPSX,  "
                          "L.TypeName as aHPLBMC  from HP H Left outer join Pub_ItemType L on H.HPLBID=L.ItemType "
                          "where 1=1 ") +
           filter + QStringLiteral(" and H.ZT = true  order by H.BH ");
}

struct World {
    TestServer server;
    TData data;
    sqlite3* db = nullptr;

    World() {
        demodata::Scale scale;
        scale.goods = 300000;
        scale.ledgerRows = 20000;
        scale.retailLines = 2000;
        const QString path = server.dataRoot() + QStringLiteral("/data/001/ZrData.mdb");
        demodata::generateCached(path.toStdString(), scale);
        connectAndSignIn(*data.cn, server);
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
        // What the server registers on its own connections.
        jetsql::registerFunctions(db);
        jetsql::registerCollation(db);
        // The server's translation: its catalog knows the integer columns and the search tables.
        translator = std::make_unique<jetsql::Translator>(std::make_shared<jetsql::SqliteCatalog>(db));
    }
    ~World() { sqlite3_close(db); }

    // The engine's statement for a client statement.
    std::string translated(const QString& jet) { return translator->translate(jet.toStdString())->sql; }
    std::unique_ptr<jetsql::Translator> translator;
};

World& world() {
    static auto* w = new World();
    return *w;
}

void clientFirstRows(benchmark::State& state, const QString& sql) {
    ClientDataSet* hp = world().data.Hp;
    hp->setPacketRecords(50);
    hp->setCommandText(sql);
    for (auto _ : state) {
        hp->open();
        benchmark::DoNotOptimize(hp->recordCount());
        state.PauseTiming();
        hp->close();
        state.ResumeTiming();
    }
}

void sqliteFirstRows(benchmark::State& state, const QString& jet) {
    World& w = world();
    const std::string sql = w.translated(jet);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(w.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(w.db));
            return;
        }
        const int columns = sqlite3_column_count(st);
        for (int r = 0; r < 50 && sqlite3_step(st) == SQLITE_ROW; ++r)
            for (int c = 0; c < columns; ++c) benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        sqlite3_finalize(st);
    }
}

const QString kRegister = TfrmHp::ListSql(QString());
const QString kPicker = pickerSql(QString());
const QString kByName = pickerSql(QStringLiteral(" and H.PM like '%薯片12%'"));
const QString kByCode = pickerSql(QStringLiteral(" and H.S1 like '%KSP%'"));

}  // namespace

BENCHMARK_CAPTURE(clientFirstRows, register, kRegister)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, register, kRegister)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, picker, kPicker)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, picker, kPicker)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, picker_name_part, kByName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, picker_name_part, kByName)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(clientFirstRows, picker_mnemonic, kByCode)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(sqliteFirstRows, picker_mnemonic, kByCode)->Unit(benchmark::kMillisecond);

// The engine's plan of each statement (SHOPDESK_PLANS=1).
void printPlan(const char* name, const QString& jet) {
    World& w = world();
    const std::string sql = "EXPLAIN QUERY PLAN " + w.translated(jet);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(w.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return;
    std::fprintf(stderr, "-- %s\n%s\n", name, sql.c_str() + 19);
    while (sqlite3_step(st) == SQLITE_ROW)
        std::fprintf(stderr, "   %d %d %s\n", sqlite3_column_int(st, 0), sqlite3_column_int(st, 1),
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsSet("SHOPDESK_PLANS")) {
        printPlan("register", kRegister);
        printPlan("picker", kPicker);
        printPlan("picker, name part", kByName);
        printPlan("picker, mnemonic code", kByCode);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
