// Bills through the server beside the same statements run directly on
// SQLite: saving a 50-line bill, saving a stored one again with one line
// changed, the final audit of a 1,000-line bill, and the bill window's first
// paint with 200 lines.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QDate>
#include <tuple>

#include "DemoData.h"
#include "DemoDataCache.h"
#include "KeptSumTriggers.h"
#include "TestBill.h"
#include "TestServer.h"
#include "TestSignIn.h"
#include "bills/BillStore.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "session/SessionState.h"

namespace {

using platform::ClientDataSet;

struct Fixture {
    TestServer server;
    std::unique_ptr<platform::ServerConnection> cn;
    sqlite3* raw = nullptr;
    int nextBill = 1;

    int goods = 900;    // the goods a draft's lines cycle through
    int goodsStep = 1;  // from one line's goods to the next

    // A small shop (1,000 goods, 10,000 ledger rows), or the busy year of the
    // reports (300,000 goods, 1,000,000 ledger rows, kept between runs).
    explicit Fixture(bool busy = false) {
        if (busy) {
            const demodata::Counts c = demodata::generateCached(dbPath(), demodata::busyYear());
            goods = int(c.goods);
            goodsStep = 331;  // lines of goods spread over the catalogue, as a real receipt's
        } else {
            demodata::generate(dbPath(), demodata::Scale());
        }
        cn = std::make_unique<platform::ServerConnection>();
        connectAndSignIn(*cn, server);
        // The raw engine as the server runs it: WAL, full sync.
        sqlite3_open(dbPath().c_str(), &raw);
        sqlite3_busy_timeout(raw, 10000);
        sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    std::string dbPath() const { return (server.dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toStdString(); }

    // A fresh bill number of a month no generated bill uses.
    QString newBillNo() { return QStringLiteral("CS2031%1").arg(nextBill++, 6, 10, QLatin1Char('0')); }

    void exec(const std::string& sql) { sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr); }
    // Outside the timed part: the write-ahead log folded back, so that no
    // timed commit pays for a checkpoint the set-up caused.
    void checkpoint() { exec("PRAGMA wal_checkpoint(TRUNCATE)"); }

    // A stored draft receipt with `lines` lines, written straight into the file.
    void storeDraft(const QString& no, int lines) {
        const std::string id = QString::number(BillNoToNumber(no)).toStdString();
        exec("BEGIN");
        exec("insert into CGSHZB(ID, DJBH, RQ, CKID, GYSID, uFlag, JE) values (" + id + ", '" + no.toStdString() +
             "', '2031-01-05', 1, 1, 0, 0)");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw,
                           "insert into CGSH(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DJBH) "
                           "values (?, ?, '2031-01-05', 1, ?, 2, 3.5, 0, ?)",
                           -1, &st, nullptr);
        for (int i = 1; i <= lines; ++i) {
            sqlite3_bind_int64(st, 1, BillNoToNumber(no));
            sqlite3_bind_int(st, 2, i);
            sqlite3_bind_int(st, 3, 1 + (i * goodsStep) % goods);
            sqlite3_bind_text(st, 4, no.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        exec("COMMIT");
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

Fixture& busyFixture() {
    static Fixture f(true);
    return f;
}

BillTables receiptTables(ClientDataSet& h, ClientDataSet& d) {
    return BillTablesOf(shopdesk::billKind("CGSH"), &h, &d);
}

void openEmpty(ClientDataSet& ds, const char* provider, const char* table) {
    ds.setConnection(fixture().cn.get());
    ds.setProviderName(QLatin1String(provider));
    ds.setCommandText(QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(table)));
    ds.open();
}

// ---------------------------------------------------------------- save of 50 lines

// `asBatch`: as the batch older clients send (a statement of its own that
// changes nothing makes the store send one).
void save50Lines(benchmark::State& state, bool asBatch) {
    Fixture& f = fixture();
    ClientDataSet h, d;
    openEmpty(h, "pCgshzb", "CGSHZB");
    openEmpty(d, "pCgsh", "CGSH");
    for (auto _ : state) {
        state.PauseTiming();
        h.emptyDataSet();
        d.emptyDataSet();
        h.append();
        h.setValue(QStringLiteral("DJBH"), f.newBillNo());
        h.setValue(QStringLiteral("RQ"), QDate(2031, 1, 5));
        h.setValue(QStringLiteral("CKID"), 1);
        h.setValue(QStringLiteral("GYSID"), 1);
        h.setValue(QStringLiteral("uFlag"), 0);
        h.post();
        for (int i = 1; i <= 50; ++i) {
            d.append();
            d.setValue(QStringLiteral("HPID"), i);
            d.setValue(QStringLiteral("SL"), 2);
            d.setValue(QStringLiteral("DJ"), 3.5);
            d.setValue(QStringLiteral("NSL"), 0);
            d.post();
        }
        f.checkpoint();
        state.ResumeTiming();
        BillTables t = receiptTables(h, d);
        if (asBatch) t.saveStatements << QStringLiteral("update CGSHZB set BZ = BZ where ID = 1");
        BillStore(t).save();  // key, numbering, copies, one call
    }
}
void BM_Save50LinesThroughServer(benchmark::State& state) { save50Lines(state, false); }
BENCHMARK(BM_Save50LinesThroughServer)->Unit(benchmark::kMillisecond);
void BM_Save50LinesAsBatch(benchmark::State& state) { save50Lines(state, true); }
BENCHMARK(BM_Save50LinesAsBatch)->Unit(benchmark::kMillisecond);

void BM_Save50LinesRawSqlite(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.checkpoint();
        state.ResumeTiming();
        const QString no = f.newBillNo();
        const std::string id = QString::number(BillNoToNumber(no)).toStdString();
        f.exec("BEGIN IMMEDIATE");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(f.raw,
                           "insert into CGSH(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DJBH) "
                           "values (?, ?, '2031-01-05', 1, ?, 2, 3.5, 0, ?)",
                           -1, &st, nullptr);
        const QByteArray noText = no.toUtf8();
        for (int i = 1; i <= 50; ++i) {
            sqlite3_bind_int64(st, 1, BillNoToNumber(no));
            sqlite3_bind_int(st, 2, i);
            sqlite3_bind_int(st, 3, i);
            sqlite3_bind_text(st, 4, noText.constData(), -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        f.exec("insert into CGSHZB(ID, DJBH, RQ, CKID, GYSID, uFlag, JE) values (" + id + ", '" + noText.toStdString() +
               "', '2031-01-05', 1, 1, 0, 350)");
        f.exec("COMMIT");
    }
}
BENCHMARK(BM_Save50LinesRawSqlite)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- re-save of a stored 50-line draft, one line changed

// The window's store on a stored draft: one line's quantity changed, then
// saved (the server writes that line and the header). `asBatch`: the save
// carries a statement of its own (one that changes nothing), so it goes as
// the batch that deletes and writes every line, as older clients send it.
void reSave50LinesOneChanged(benchmark::State& state, bool asBatch) {
    Fixture& f = fixture();
    const QString no = f.newBillNo();
    const qint64 id = BillNoToNumber(no);
    f.storeDraft(no, 50);
    ClientDataSet h, d;
    for (auto [ds, provider, sql] :
         {std::tuple{&h, "pCgshzb", QStringLiteral("select * from CGSHZB where ID = %1").arg(id)},
          std::tuple{&d, "pCgsh", QStringLiteral("select * from CGSH where ZBID = %1 order by HH").arg(id)}}) {
        ds->setConnection(f.cn.get());
        ds->setProviderName(QLatin1String(provider));
        ds->setCommandText(sql);
        ds->open();
    }
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // each pass over the lines gives every line another quantity
        d.setRecNo(1 + round % 50);
        d.edit();
        d.setValue(QStringLiteral("SL"), 3 + round++ / 50 % 2);
        d.post();
        f.checkpoint();
        state.ResumeTiming();
        BillTables t = receiptTables(h, d);
        if (asBatch) t.saveStatements << QStringLiteral("update CGSHZB set BZ = BZ where ID = %1").arg(id);
        BillStore(t).save();
    }
}
void BM_ReSave50LinesOneChangedThroughServer(benchmark::State& state) { reSave50LinesOneChanged(state, false); }
BENCHMARK(BM_ReSave50LinesOneChangedThroughServer)->Unit(benchmark::kMillisecond);
void BM_ReSave50LinesOneChangedAsBatch(benchmark::State& state) { reSave50LinesOneChanged(state, true); }
BENCHMARK(BM_ReSave50LinesOneChangedAsBatch)->Unit(benchmark::kMillisecond);

// The same writes straight into the file: the line, and the header's
// version and total from its lines.
void BM_ReSave50LinesOneChangedRawSqlite(benchmark::State& state) {
    Fixture& f = fixture();
    const QString no = f.newBillNo();
    const qint64 id = BillNoToNumber(no);
    f.storeDraft(no, 50);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.checkpoint();
        state.ResumeTiming();
        f.exec("BEGIN IMMEDIATE");
        sqlite3_stmt* line = nullptr;
        sqlite3_prepare_v2(f.raw, "update CGSH set SL = ? where ZBID = ? and HH = ?", -1, &line, nullptr);
        sqlite3_bind_int(line, 1, 3 + round / 50 % 2);
        sqlite3_bind_int64(line, 2, id);
        sqlite3_bind_int(line, 3, 1 + round++ % 50);
        sqlite3_step(line);
        sqlite3_finalize(line);
        sqlite3_stmt* header = nullptr;
        sqlite3_prepare_v2(f.raw,
                           "update CGSHZB set uVersion = uVersion + 1, JE = round(coalesce((select sum(SL * DJ * "
                           "(NSL / 100 + 1)) from CGSH where ZBID = ?1), 0), 2) where ID = ?1 and uFlag = 0",
                           -1, &header, nullptr);
        sqlite3_bind_int64(header, 1, id);
        sqlite3_step(header);
        sqlite3_finalize(header);
        f.exec("COMMIT");
    }
}
BENCHMARK(BM_ReSave50LinesOneChangedRawSqlite)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- final audit of 1,000 lines

// The month sums' cost: with `keptSums` false the ledger's triggers are
// dropped before the first audit and made again after the last. Three
// untimed audits come first in both variants, so that no timed audit pays
// for the server's connections reading the changed schema. Run each variant
// in a process of its own: the fixture is shared and grows by every audit.
// A stored draft of 1,000 lines, its header opened as the bill window has it.
BillTables draftToAudit(Fixture& f, ClientDataSet& h, QString& no) {
    no = f.newBillNo();
    f.storeDraft(no, 1000);
    h.close();
    h.setCommandText(QStringLiteral("select * from CGSHZB where ID = %1").arg(BillNoToNumber(no)));
    h.open();
    return BillTablesOf(shopdesk::billKind("CGSH"), &h);
}

void auditThroughServer(benchmark::State& state, Fixture& f, bool keptSums) {
    KeptSumsOrNot sums(f.raw, {"Inv_ItemList"}, keptSums);  // the month sums
    ClientDataSet h;
    h.setConnection(f.cn.get());
    h.setProviderName(QStringLiteral("pCgshzb"));
    QString no;
    for (int i = 0; i < 3; ++i) BillStore(draftToAudit(f, h, no)).audit();
    for (auto _ : state) {
        state.PauseTiming();
        const BillTables t = draftToAudit(f, h, no);
        f.checkpoint();
        state.ResumeTiming();
        BillStore(t).audit();  // counter and 1,000 ledger rows
    }
    state.counters["triggers"] = sums.count();
}

void BM_Audit1000LinesThroughServer(benchmark::State& state) { auditThroughServer(state, fixture(), true); }
BENCHMARK(BM_Audit1000LinesThroughServer)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Audit1000LinesThroughServerWithoutMonthSums(benchmark::State& state) {
    auditThroughServer(state, fixture(), false);
}
BENCHMARK(BM_Audit1000LinesThroughServerWithoutMonthSums)->Unit(benchmark::kMillisecond)->Iterations(20);

// The audit's statements straight into the file, with and without the month
// sums: the same statements, the same commit.
void auditRawOnce(Fixture& f, bool timed, benchmark::State* state) {
    if (state) state->PauseTiming();
    const QString no = f.newBillNo();
    f.storeDraft(no, 1000);
    const std::string id = QString::number(BillNoToNumber(no)).toStdString();
    const std::string quoted = "'" + no.toStdString() + "'";
    f.checkpoint();
    if (state && timed) state->ResumeTiming();
    f.exec("BEGIN IMMEDIATE");
    f.exec("update CGSHZB set uFlag = uFlag where ID = " + id + " and uFlag = 0");
    f.exec("update CGSHZB set uFlag = 1 where ID = " + id);
    f.exec(
        "insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1) "
        "select D.RQ,'CS',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.GYSID,M.YWY,M.CKID,M.CGLX "
        "from CGSHZB M,CGSH D where M.ID=D.ZBID and M.DJBH=" +
        quoted);
    f.exec("COMMIT");
}

void auditRaw(benchmark::State& state, Fixture& f, bool keptSums) {
    KeptSumsOrNot sums(f.raw, {"Inv_ItemList"}, keptSums);  // the month sums
    for (int i = 0; i < 3; ++i) auditRawOnce(f, false, nullptr);
    for (auto _ : state) auditRawOnce(f, true, &state);
    state.counters["triggers"] = sums.count();
}

void BM_Audit1000LinesRawSqlite(benchmark::State& state) { auditRaw(state, fixture(), true); }
BENCHMARK(BM_Audit1000LinesRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Audit1000LinesRawSqliteWithoutMonthSums(benchmark::State& state) { auditRaw(state, fixture(), false); }
BENCHMARK(BM_Audit1000LinesRawSqliteWithoutMonthSums)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same on the busy year: the ledger's indexes and the months are large,
// and a receipt's goods are spread over 300,000.
void BM_Audit1000LinesThroughServerBusyYear(benchmark::State& state) { auditThroughServer(state, busyFixture(), true); }
BENCHMARK(BM_Audit1000LinesThroughServerBusyYear)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Audit1000LinesThroughServerBusyYearWithoutMonthSums(benchmark::State& state) {
    auditThroughServer(state, busyFixture(), false);
}
BENCHMARK(BM_Audit1000LinesThroughServerBusyYearWithoutMonthSums)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Audit1000LinesRawSqliteBusyYear(benchmark::State& state) { auditRaw(state, busyFixture(), true); }
BENCHMARK(BM_Audit1000LinesRawSqliteBusyYear)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Audit1000LinesRawSqliteBusyYearWithoutMonthSums(benchmark::State& state) {
    auditRaw(state, busyFixture(), false);
}
BENCHMARK(BM_Audit1000LinesRawSqliteBusyYearWithoutMonthSums)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---------------------------------------------------------------- first paint with 200 lines

QApplication& app() {
    static int argc = 1;
    static char name[] = "bills_bench";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

void BM_BillWindowFirstPaint200Lines(benchmark::State& state) {
    Fixture& f = fixture();
    app();
    TData data;
    connectAndSignIn(*data.cn, f.server);
    TGlobal global;
    LoginUserCode = QStringLiteral("SYS");
    const QString no = f.newBillNo();
    f.storeDraft(no, 200);
    for (auto _ : state) {
        // opened from a list holding this bill, as a user opens it
        data.Cgshzb->close();
        data.Cgshzb->setCommandText(QStringLiteral("select * from CGSHZB where ID = %1").arg(BillNoToNumber(no)));
        data.Cgshzb->open();
        auto* w = new TestBill;
        w->FOpenMode = BillOpenMode::Modify;
        w->show();
        benchmark::DoNotOptimize(w->grab());  // lays out and paints every control once
        state.PauseTiming();
        w->close();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BillWindowFirstPaint200Lines)->Unit(benchmark::kMillisecond);

// The 200 lines read directly, for comparison.
void BM_Read200LinesRawSqlite(benchmark::State& state) {
    Fixture& f = fixture();
    const QString no = f.newBillNo();
    f.storeDraft(no, 200);
    const std::string sql =
        "select D.*, H.BH as aBH, H.PM as aPM from CGSH D left join HP H on D.HPID = H.ID "
        "where D.ZBID = " +
        QString::number(BillNoToNumber(no)).toStdString() + " order by D.HH";
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(f.raw, sql.c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        sqlite3_finalize(st);
    }
}
BENCHMARK(BM_Read200LinesRawSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
