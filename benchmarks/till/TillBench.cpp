// The till over 300,000 goods on the real window through the real server:
// code + Enter to the new line painted with the total updated, and the
// payment of a 30-line sale to an empty window, each beside the same
// statements run directly on SQLite (as the translator emits them).
//
// Per-scan times are collected and reported as median and 99th percentile
// (counters "median_ms", "p99_ms"). The payment of an 8-line sale is timed
// with and without its receipt sent to a network receipt printer (a fake one
// on loopback, answering as a printer does), and paid in two ways (by card and
// in cash) with its receipt printed. SHOPDESK_TILL_BENCH_GOODS makes
// the catalogue smaller for a quick run.

#include "BenchShop.h"
#include "FakeReceiptPrinter.h"
#include "KeptSumTriggers.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "pos/TFrmCash.h"
#include "pos/TfrmLsOut.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "session/SessionState.h"
#include "session/SysConfig.h"
#include "widgets/ModalWindowHook.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

demodata::Scale tillScale() {
    demodata::Scale s = demodata::manyGoods();
    const int goods = qEnvironmentVariableIntValue("SHOPDESK_TILL_BENCH_GOODS");
    if (goods > 0) s.goods = goods;
    return s;
}

struct World : BenchShop {
    std::unique_ptr<TGlobal> global;  // reads the company settings: after the sign-in
    std::vector<QString> codes;       // goods codes and bar codes, alternately
    platform::ModalWindowHook hook;
    TfrmLsOut* till = nullptr;

    World() : BenchShop(tillScale(), Data::Fresh) {
        // the raw engine writes as the server does
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select BH, BARCODE from HP order by random() limit 1000", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < 2; ++c)
                codes.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c))));
        sqlite3_finalize(st);

        global = std::make_unique<TGlobal>();
        LoginUserCode = QStringLiteral("SYS");
        LoginUserName = QStringLiteral("系统管理员");
        CurrentAccountNo = QStringLiteral("001");
        DefaultCkID = 1;
        FunctionRight()->AuditNum = 1;
        till = new TfrmLsOut;
        till->resize(1024, 700);
        till->show();
        QApplication::setActiveWindow(till);
        // a second way to pay beside cash: a card into a bank account
        exec(
            "INSERT INTO ZH(ID, MC, YHL, QCJE, QMJE) SELECT 9, '银行卡', -1, 0, 0 "
            "WHERE NOT EXISTS (SELECT 1 FROM ZH WHERE ID = 9); "
            "INSERT INTO SFKFS(ID, MC, ZHID) SELECT 9, '刷卡', 9 WHERE NOT EXISTS (SELECT 1 FROM SFKFS WHERE ID = 9)");
        // the payment dialog is answered at once: its amount is the amount
        // due, in cash, or (twoWays) half of it by card and the rest in cash
        hook.on(
            QStringLiteral("TFrmCash"),
            [this](QWidget* w) {
                auto* cash = static_cast<TFrmCash*>(w);
                const double half = std::floor(cash->Remaining() * 50) / 100;
                if (twoWays && half > 0) {
                    cash->ChooseMethod(cash->ListMethods->count() - 1);
                    cash->EditSs->setText(QString::number(half, 'f', 2));
                    cash->TakeAmount();
                }
                cash->accept();
            },
            false);
    }
    bool twoWays = false;
    void exec(const std::string& sql) { sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    void checkpoint() { exec("PRAGMA wal_checkpoint(TRUNCATE)"); }

    // Code + Enter into the code box, then the window painted.
    void scan(const QString& code, TfrmLsOut* on = nullptr) {
        TfrmLsOut* t = on ? on : till;
        t->RzButtonEdit_HP->setText(code);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(t->RzButtonEdit_HP, &press);
        t->repaint();
    }
    void pay(TfrmLsOut* on = nullptr) {
        TfrmLsOut* t = on ? on : till;
        t->aPay->trigger();
        t->repaint();
    }
    // A second till whose workstation has a receipt printer and a cash drawer.
    TfrmLsOut* printingTill() {
        if (m_printing) return m_printing;
        m_printer = std::make_unique<FakeReceiptPrinter>();
        qputenv("SHOPDESK_HOME", m_home.path().toUtf8());
        const QString ini = session::SysConfigPath();
        session::WriteSysConfigValue(ini, QStringLiteral("ReceiptPrinter"),
                                     QStringLiteral("127.0.0.1:%1").arg(m_printer->port()));
        session::WriteSysConfigValue(ini, QStringLiteral("CashDrawer"), QStringLiteral("1"));
        m_printing = new TfrmLsOut;
        qunsetenv("SHOPDESK_HOME");
        m_printing->resize(1024, 700);
        m_printing->show();
        QApplication::setActiveWindow(m_printing);
        return m_printing;
    }
    int printed() const { return m_printer ? int(m_printer->jobs().size()) : 0; }

private:
    QTemporaryDir m_home;
    std::unique_ptr<FakeReceiptPrinter> m_printer;
    TfrmLsOut* m_printing = nullptr;

public:
    // The sale on screen dropped (no server work but the empty reload).
    void dropSale() { till->aCancelExecute(); }
};

World& world() {
    static auto* w = new World();
    return *w;
}

void report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    state.counters["samples"] = double(ms.size());
}

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// ---------------------------------------------------------------- code + Enter

void BM_ScanOnTheTill(benchmark::State& state) {
    World& w = world();
    std::vector<double> ms, firstOfSale, further;
    std::size_t next = 0;
    int onSale = 0;
    for (auto _ : state) {
        if (onSale == 30) {  // a customer's sale at most 30 lines long
            state.PauseTiming();
            w.dropSale();
            onSale = 0;
            state.ResumeTiming();
        }
        const auto t0 = Clock::now();
        w.scan(w.codes[next++ % w.codes.size()]);
        ms.push_back(since(t0));
        (onSale == 0 ? firstOfSale : further).push_back(ms.back());
        ++onSale;
    }
    w.dropSale();
    report(state, ms);
    // the first goods of a sale also draws the bill number and the server's time
    std::sort(firstOfSale.begin(), firstOfSale.end());
    std::sort(further.begin(), further.end());
    if (!firstOfSale.empty()) state.counters["first_of_sale_median_ms"] = firstOfSale[firstOfSale.size() / 2];
    if (!further.empty()) {
        state.counters["further_median_ms"] = further[further.size() / 2];
        state.counters["further_p99_ms"] = further[std::min(further.size() - 1, further.size() * 99 / 100)];
    }
}
BENCHMARK(BM_ScanOnTheTill)->Unit(benchmark::kMillisecond)->Iterations(600);

// The goods query alone through the server (no window): one round trip.
void BM_ScanQueryThroughServer(benchmark::State& state) {
    World& w = world();
    std::vector<double> ms;
    std::size_t next = 0;
    platform::ClientDataSet* tmp = w.data.Tmp;
    for (auto _ : state) {
        const QString q = QuotedStr(w.codes[next++ % w.codes.size()]);
        const auto t0 = Clock::now();
        tmp->close();
        tmp->setCommandText(QStringLiteral(" select top 1 ID,BH,PM,GG,DW,JJ,JJJ,JQJ from hp where bh=") + q +
                            QStringLiteral(" or BARCODE=") + q + QStringLiteral(" order by iif(bh=") + q +
                            QStringLiteral(",0,1)"));
        tmp->open();
        benchmark::DoNotOptimize(tmp->recordCount());
        ms.push_back(since(t0));
    }
    tmp->close();
    report(state, ms);
}
BENCHMARK(BM_ScanQueryThroughServer)->Unit(benchmark::kMillisecond)->Iterations(600);

void BM_ScanRawSqlite(benchmark::State& state) {
    World& w = world();
    std::vector<double> ms;
    std::size_t next = 0;
    for (auto _ : state) {
        const QString code = w.codes[next++ % w.codes.size()];
        const QString q = QuotedStr(code);
        const std::string sql = w.translated(
            QStringLiteral(" select top 1 ID,BH,PM,GG,DW,JJ,JJJ,JQJ from hp where bh=") + q +
            QStringLiteral(" or BARCODE=") + q + QStringLiteral(" order by iif(bh=") + q + QStringLiteral(",0,1)"));
        const auto t0 = Clock::now();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(w.db, sql.c_str(), -1, &st, nullptr);
        int rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) ++rows;
        sqlite3_finalize(st);
        ms.push_back(since(t0));
        if (rows != 1) state.SkipWithError("a code found no goods");
    }
    report(state, ms);
}
BENCHMARK(BM_ScanRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(600);

// ---------------------------------------------------------------- payment of 30 lines

// With `keptSums` false the triggers of the kept sums (the ledger's months,
// the sale days) are dropped before two untimed sales and made again after
// the last: the payment a cashier waits for, with and without them. Run each
// variant in a process of its own.
void payThirtyOnTheTill(benchmark::State& state, bool keptSums) {
    World& w = world();
    KeptSumsOrNot sums(w.db, {"Inv_ItemList", "LSKD", "LSKDZB"}, keptSums);
    std::vector<double> ms;
    std::size_t next = 0;
    for (int sale = 0; sale < 2; ++sale) {
        for (int i = 0; i < 30; ++i) w.scan(w.codes[next++ % w.codes.size()]);
        w.pay();
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 30; ++i) w.scan(w.codes[next++ % w.codes.size()]);
        w.checkpoint();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        w.pay();
        ms.push_back(since(t0));
        if (w.till->HasLines()) state.SkipWithError("the sale was not paid");
    }
    report(state, ms);
    state.counters["triggers"] = sums.count();
}

void BM_PayThirtyLinesOnTheTill(benchmark::State& state) { payThirtyOnTheTill(state, true); }
BENCHMARK(BM_PayThirtyLinesOnTheTill)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PayThirtyLinesOnTheTillWithoutKeptSums(benchmark::State& state) { payThirtyOnTheTill(state, false); }
BENCHMARK(BM_PayThirtyLinesOnTheTillWithoutKeptSums)->Unit(benchmark::kMillisecond)->Iterations(30);

// ---------------------------------------------------------------- payment of 8 lines, receipt or not

void payEightLines(benchmark::State& state, bool printed, bool twoWays = false) {
    World& w = world();
    w.twoWays = twoWays;
    const auto cashOnly = qScopeGuard([&w] { w.twoWays = false; });
    TfrmLsOut* till = printed ? w.printingTill() : w.till;
    std::vector<double> ms;
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 8; ++i) w.scan(w.codes[next++ % w.codes.size()], till);
        w.checkpoint();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        w.pay(till);
        ms.push_back(since(t0));
        if (till->HasLines()) state.SkipWithError("the sale was not paid");
    }
    if (printed && w.printed() < int(ms.size()) - 1) state.SkipWithError("receipts missing at the printer");
    report(state, ms);
}

void BM_PayEightLinesOnTheTill(benchmark::State& state) { payEightLines(state, false); }
BENCHMARK(BM_PayEightLinesOnTheTill)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_PayEightLinesWithReceiptPrinted(benchmark::State& state) { payEightLines(state, true); }
BENCHMARK(BM_PayEightLinesWithReceiptPrinted)->Unit(benchmark::kMillisecond)->Iterations(40);

// Half by card, the rest in cash, the receipt printed.
void BM_PayEightLinesTwoWaysWithReceiptPrinted(benchmark::State& state) { payEightLines(state, true, true); }
BENCHMARK(BM_PayEightLinesTwoWaysWithReceiptPrinted)->Unit(benchmark::kMillisecond)->Iterations(40);

// The payment's statements straight into the file; with `keptSums` false the
// triggers of the kept sums are dropped for the timed part, which gives what
// keeping them costs a sale.
void payThirtyRaw(benchmark::State& state, bool keptSums) {
    World& w = world();
    std::vector<double> ms;
    static int sale = 0;                                                 // numbers stay distinct across both variants
    KeptSumTriggers triggers(w.db, {"Inv_ItemList", "LSKD", "LSKDZB"});  // month sums, sale days
    for (auto _ : state) {
        state.PauseTiming();
        if (!keptSums) triggers.drop();
        w.checkpoint();
        const QString no = QStringLiteral("PS2031%1").arg(++sale, 6, 10, QLatin1Char('0'));
        const std::string id = QString::number(BillNoToNumber(no)).toStdString();
        const std::string quoted = "'" + no.toStdString() + "'";
        const std::string post = w.translated(
            QStringLiteral(
                " insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)"
                "  select D.RQ,'PS',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.KHID,M.YWY,M.CKID,M.XSLX"
                " from LSKDZB M,LSKD D     where M.ID=D.ZBID   and M.DJBH=") +
            QString::fromStdString(quoted));
        state.ResumeTiming();
        const auto t0 = Clock::now();
        w.exec("BEGIN IMMEDIATE");
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            w.db, "insert into LSKD(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values (?,?,'2031-01-05',1,?,1,9.5,1,?)", -1,
            &st, nullptr);
        for (int i = 1; i <= 30; ++i) {
            sqlite3_bind_int64(st, 1, BillNoToNumber(no));
            sqlite3_bind_int(st, 2, i);
            sqlite3_bind_int(st, 3, i * 997 % 300000 + 1);
            sqlite3_bind_text(st, 4, no.toUtf8().constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        w.exec("insert into LSKDZB(ID,DJBH,RQ,CKID,YWY,CZY,JE,uFlag) values (" + id + "," + quoted +
               ",'2031-01-05 10:00:00',1,'SYS','SYS',285,0)");
        w.exec("delete from Inv_ItemList where DJBH = " + quoted);
        w.exec(post);
        w.exec("COMMIT");
        // the empty window: header and lines of sale 0
        for (const char* sql : {"select * from LSKDZB where ID = 0", "select * from LSKD where ZBID = 0"}) {
            sqlite3_prepare_v2(w.db, sql, -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) {}
            sqlite3_finalize(st);
        }
        ms.push_back(since(t0));
        if (!keptSums) {
            state.PauseTiming();
            triggers.make();
            state.ResumeTiming();
        }
    }
    state.counters["triggers"] = triggers.count();
    report(state, ms);
}

void BM_PayThirtyLinesRawSqlite(benchmark::State& state) { payThirtyRaw(state, true); }
BENCHMARK(BM_PayThirtyLinesRawSqlite)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_PayThirtyLinesRawSqliteWithoutKeptSums(benchmark::State& state) { payThirtyRaw(state, false); }
BENCHMARK(BM_PayThirtyLinesRawSqliteWithoutKeptSums)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
