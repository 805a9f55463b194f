// The goods import of 20,000 rows from a workbook (.xlsx), each step the
// window runs (reading included, and from the rows already read), beside
// the same rows written directly into SQLite in one transaction:
//   replace: the demo set's goods, referenced by nothing, are replaced;
//   update:  a shop whose 20,000 goods the ledger refers to gets every row
//            updated by goods code.

#include "DemoData.h"
#include "TestServer.h"
#include "TestSignIn.h"

#include "ImportColumns.h"
#include "import/ImportJob.h"
#include "import/SheetReader.h"
#include "jetsql/Translator.h"
#include "net/ServerConnection.h"
#include "widgets/SheetWriter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

using namespace sheetimport;

namespace {

constexpr int kRows = 20000;

// The template's titles on row 1, then one row per goods item (codes as given).
QString writeWorkbook(const QString& path, const QStringList& codes) {
    platform::SheetWriter sheet;
    int c = 1;
    for (const shopdesk::ImportColumn& col : shopdesk::goodsImportColumns())
        sheet.setText(1, c++, QString::fromUtf8(col.name));
    for (int i = 0; i < codes.size(); ++i) {
        const int r = i + 2;
        sheet.setText(r, 1, codes[i]);
        sheet.setText(r, 2, QStringLiteral("导入货品%1号").arg(i + 1));
        sheet.setText(r, 3, QStringLiteral("%1ml").arg(100 + i % 900));
        sheet.setText(r, 4, QStringLiteral("瓶"));
        sheet.setText(r, 5, QStringLiteral("DRHP"));
        sheet.setText(r, 6, QStringLiteral("69%1").arg(10000000000LL + i));
        sheet.setNumber(r, 7, 1 + i % 8);
        sheet.setNumber(r, 8, 1.5 + i % 100);
        sheet.setNumber(r, 9, 2.25 + i % 100);
        sheet.setNumber(r, 10, 2.5 + i % 100);
        sheet.setNumber(r, 11, 5);
        sheet.setNumber(r, 12, 500);
    }
    QString error;
    if (!sheet.save(path, &error)) throw std::runtime_error(error.toStdString());
    return path;
}

TAryTransInfo pairedMap(const SheetTable& sheet) {
    TAryTransInfo map;
    for (const shopdesk::ImportColumn& col : shopdesk::goodsImportColumns()) {
        TTransInfor info;
        info.Code = QString::fromUtf8(col.code);
        info.Name = QString::fromUtf8(col.name);
        info.DataType = QString::fromUtf8(col.dataType);
        info.Title = info.Name;
        map << info;
    }
    SheetImport::pair(map, SheetImport::titles(sheet));
    return map;
}

struct Shop {
    TestServer server;
    platform::ServerConnection cn;
    QTemporaryDir dir;
    QString path;  // the account set's database
    QString workbook;
    sqlite3* db = nullptr;

    explicit Shop(bool referenced) {
        path = server.dataRoot() + QStringLiteral("/data/001/ZrData.mdb");
        QStringList codes;
        if (referenced) {
            demodata::Scale scale;
            scale.goods = kRows;
            scale.ledgerRows = 100000;
            demodata::generate(path.toStdString(), scale);
        }
        if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
        // the server's functions and collation, which the goods' indexes use
        jetsql::registerFunctions(db);
        if (referenced) {
            sqlite3_stmt* s = nullptr;
            sqlite3_prepare_v2(db, "SELECT BH FROM HP ORDER BY ID DESC LIMIT 20000", -1, &s, nullptr);
            while (sqlite3_step(s) == SQLITE_ROW)
                codes << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            sqlite3_finalize(s);
        } else {
            for (int i = 1; i <= kRows; ++i) codes << QStringLiteral("DR%1").arg(i, 6, 10, QLatin1Char('0'));
        }
        connectAndSignIn(cn, server);
        workbook = writeWorkbook(dir.filePath(QStringLiteral("goods.xlsx")), codes);
    }
    ~Shop() { sqlite3_close(db); }

    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "sqlite error";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }
};

Shop& shop(bool referenced) {
    static std::unique_ptr<Shop> plain, busy;
    auto& s = referenced ? busy : plain;
    if (!s) s = std::make_unique<Shop>(referenced);
    return *s;
}

// Reading, checking, planning and the one server batch, as the window runs them.
void throughTheServer(benchmark::State& state, bool referenced) {
    Shop& s = shop(referenced);
    for (auto _ : state) {
        const SheetTable sheet = SheetReader::read(s.workbook);
        const ImportOutcome outcome =
            ImportJob::run(s.cn, QStringLiteral("hp"), true, referenced, pairedMap(sheet), sheet);
        if (!outcome.stored) state.SkipWithError("the import was not stored");
        benchmark::DoNotOptimize(outcome.plan.statements.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Checking, planning and the one server batch for the rows already read:
// the import's own share, beside the direct write of the same rows.
void fromTheReadSheet(benchmark::State& state, bool referenced) {
    Shop& s = shop(referenced);
    const SheetTable sheet = SheetReader::read(s.workbook);
    for (auto _ : state) {
        const ImportOutcome outcome =
            ImportJob::run(s.cn, QStringLiteral("hp"), true, referenced, pairedMap(sheet), sheet);
        if (!outcome.stored) state.SkipWithError("the import was not stored");
        benchmark::DoNotOptimize(outcome.plan.statements.size());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Reading the workbook alone.
void readWorkbook(benchmark::State& state) {
    Shop& s = shop(false);
    for (auto _ : state) benchmark::DoNotOptimize(SheetReader::read(s.workbook).rowCount());
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The same rows straight into SQLite: one transaction of prepared statements
// bound from the rows already read (replace: delete and insert; update: by code).
void sqliteDirect(benchmark::State& state, bool referenced) {
    Shop& s = shop(referenced);
    const SheetTable sheet = SheetReader::read(s.workbook);
    const char* sql = referenced ? "UPDATE HP SET PM=?2, GG=?3, DW=?4, S1=?5, BARCODE=?6, HPLBID=?7, JJ=?8, JJJ=?9, "
                                   "JQJ=?10, SX=?11, XX=?12 WHERE BH=?1"
                                 : "INSERT INTO HP(ID, BH, PM, GG, DW, S1, BARCODE, HPLBID, JJ, JJJ, JQJ, SX, XX) "
                                   "VALUES (?13, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)";
    for (auto _ : state) {
        s.exec("BEGIN IMMEDIATE");
        if (!referenced) s.exec("DELETE FROM HP");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(s.db, sql, -1, &st, nullptr);
        for (int r = 2; r <= sheet.rowCount(); ++r) {
            for (int c = 1; c <= 6; ++c) {
                const QByteArray text = sheet.cell(r, c).toUtf8();
                sqlite3_bind_text(st, c, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            sqlite3_bind_int(st, 7, sheet.cell(r, 7).toInt());
            for (int c = 8; c <= 12; ++c) sqlite3_bind_double(st, c, sheet.cell(r, c).toDouble());
            if (!referenced) sqlite3_bind_int(st, 13, r - 1);
            if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(s.db));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        s.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(readWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(throughTheServer, replace, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(fromTheReadSheet, replace, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(sqliteDirect, replace, false)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(throughTheServer, update, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(fromTheReadSheet, update, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(sqliteDirect, update, true)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
