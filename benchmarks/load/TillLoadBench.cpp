// Many tills selling at once over HTTP, each on its own connection and
// sign-in: every sale scans its lines (one goods query per code, as the till
// looks goods up), takes a bill number and is paid in cash as one batch with
// its payment row, after which the till reads its empty sale again.
// Reported: sales per second over the whole run and the payment's median and
// 99th percentile (the time from the cashier's "pay" to the empty till), and
// the same for a scan.
//
//   till_load_bench [--servers=URL,URL,...] [--tills=50] [--sales=20] [--lines=8]
//                   [--start=1] [--database=CONNINFO] [--account=001] [Google Benchmark flags]
//
// --servers: the tills are spread over these servers in groups (till i uses
// server i * servers / tills), as a balancer with session affinity or one
// server per group of tills would. The servers must serve the account set
// with goods in it. Without --servers the program makes a data root with
// the shared busy-year demo shop (generated once, then copied from the
// cache) and starts --start servers on it as child processes; with
// --database (a libpq connection string or postgresql:// address) those
// servers keep the account sets in that PostgreSQL database, into which the
// shop is migrated first when the database does not list the set yet.

#include "ChildServer.h"
#include "DemoDataCache.h"
#include "SimulatedTill.h"
#include "accounts/AccountRegistry.h"
#include "accounts/Migrate.h"
#include "data/SqlServices.h"

#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Target {
    QString host;
    int port = 0;
};

struct Options {
    std::vector<Target> servers;
    int tills = 50;
    int sales = 20;  // per till
    int lines = 8;   // per sale
    int start = 1;   // servers started here when none are given
    std::string database;
    QString account = QStringLiteral("001");
};

Options options;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double>& v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * std::size_t(p) / 100)];
}

// Opens `cn` on the server and signs in as the system manager.
void signInAt(platform::ServerConnection& cn, const Target& t, const QString& workstation) {
    cn.setHost(t.host);
    cn.setPort(t.port);
    cn.open();
    QString chosen = options.account;
    cn.connectAct(QString(), chosen, QString(), QString());
    cn.signIn(options.account, QStringLiteral("SYS"), QString(), workstation);
}

// Goods codes and bar codes to scan, read through the first server.
std::vector<QString> goodsCodes(const Target& t) {
    platform::ServerConnection cn;
    signInAt(cn, t, QStringLiteral("load-setup"));
    platform::ClientDataSet goods;
    goods.setConnection(&cn);
    goods.setProviderName(QStringLiteral("pTmp"));
    goods.setPacketRecords(-1);
    goods.setCommandText(QStringLiteral("select top 4000 BH, BARCODE from HP"));
    goods.open();
    std::vector<QString> codes;
    for (goods.first(); !goods.eof(); goods.next()) {
        codes.push_back(goods.value(QStringLiteral("BH")).toString());
        const QString bar = goods.value(QStringLiteral("BARCODE")).toString();
        if (!bar.isEmpty()) codes.push_back(bar);
    }
    goods.close();
    cn.close();
    if (codes.empty()) throw std::runtime_error("the account set has no goods to sell");
    return codes;
}

struct TillResult {
    std::vector<double> pay, scan;
    std::vector<QString> billNos;
    int sales = 0;
    std::string error;
};

// What the server stored for the sales paid: every sale with its own number,
// its header, one ledger row per line and its payment row. Empty when all is
// there.
std::string checkStored(const std::vector<QString>& billNos) {
    std::set<QString> distinct(billNos.begin(), billNos.end());
    if (distinct.size() != billNos.size()) return "two sales got the same bill number";
    platform::ServerConnection cn;
    signInAt(cn, options.servers.front(), QStringLiteral("load-check"));
    platform::ClientDataSet count;
    count.setConnection(&cn);
    count.setProviderName(QStringLiteral("pTmp"));
    for (std::size_t at = 0; at < billNos.size(); at += 200) {
        QStringList quoted;
        for (std::size_t i = at; i < std::min(billNos.size(), at + 200); ++i)
            quoted << QLatin1Char('\'') + billNos[i] + QLatin1Char('\'');
        const QString in = quoted.join(QLatin1Char(','));
        for (const auto& [table, each] :
             {std::pair{QStringLiteral("LSKDZB"), 1}, std::pair{QStringLiteral("Inv_ItemList"), options.lines}}) {
            count.close();
            count.setCommandText(QStringLiteral("select count(*) as n from %1 where DJBH in (%2)").arg(table, in));
            count.open();
            const int expected = int(quoted.size()) * each;
            if (count.value(QStringLiteral("n")).toInt() != expected)
                return QStringLiteral("%1 holds %2 rows of %3 sales, not %4")
                    .arg(table)
                    .arg(count.value(QStringLiteral("n")).toInt())
                    .arg(quoted.size())
                    .arg(expected)
                    .toStdString();
        }
        QStringList ids;
        for (std::size_t i = at; i < std::min(billNos.size(), at + 200); ++i)
            ids << QString::number(BillNoToNumber(billNos[i]));
        count.close();
        count.setCommandText(
            QStringLiteral("select count(*) as n from LSKDFK where ZBID in (%1)").arg(ids.join(QLatin1Char(','))));
        count.open();
        if (count.value(QStringLiteral("n")).toInt() != ids.size())
            return QStringLiteral("LSKDFK holds %1 payment rows of %2 sales")
                .arg(count.value(QStringLiteral("n")).toInt())
                .arg(ids.size())
                .toStdString();
    }
    cn.close();
    return {};
}

void BM_TillsSelling(benchmark::State& state) {
    const std::vector<QString> codes = goodsCodes(options.servers.front());
    for (auto _ : state) {
        const int tills = options.tills;
        std::vector<TillResult> results(tills);
        std::mutex m;
        std::condition_variable cv;
        int ready = 0;
        bool go = false;
        Clock::time_point began;
        std::vector<std::thread> threads;
        for (int i = 0; i < tills; ++i) {
            threads.emplace_back([&, i] {
                TillResult& r = results[i];
                std::unique_ptr<SimulatedTill> till;
                try {
                    const Target& t = options.servers[std::size_t(i) * options.servers.size() / tills];
                    till = std::make_unique<SimulatedTill>(t.host, t.port, options.account,
                                                           QStringLiteral("till%1").arg(i + 1));
                } catch (const std::exception& e) {
                    r.error = e.what();
                }
                {
                    std::unique_lock lock(m);
                    ++ready;
                    cv.notify_all();
                    cv.wait(lock, [&] { return go; });
                }
                if (!till) return;
                std::mt19937 random(unsigned(i) + 1);
                std::uniform_int_distribution<std::size_t> pick(0, codes.size() - 1);
                try {
                    for (int s = 0; s < options.sales; ++s) {
                        for (int l = 0; l < options.lines; ++l) {
                            const auto t0 = Clock::now();
                            till->scan(codes[pick(random)]);
                            r.scan.push_back(ms(Clock::now() - t0));
                        }
                        const auto t0 = Clock::now();
                        till->pay();
                        r.pay.push_back(ms(Clock::now() - t0));
                        r.billNos.push_back(till->lastBillNo());
                        ++r.sales;
                    }
                } catch (const std::exception& e) {
                    r.error = e.what();
                }
            });
        }
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return ready == tills; });
            began = Clock::now();
            go = true;
            cv.notify_all();
        }
        for (auto& t : threads) t.join();
        const double seconds = ms(Clock::now() - began) / 1000;
        state.SetIterationTime(seconds);

        std::vector<double> pay, scan;
        std::vector<QString> billNos;
        int sales = 0, failed = 0;
        for (const TillResult& r : results) {
            pay.insert(pay.end(), r.pay.begin(), r.pay.end());
            scan.insert(scan.end(), r.scan.begin(), r.scan.end());
            sales += r.sales;
            billNos.insert(billNos.end(), r.billNos.begin(), r.billNos.end());
            if (!r.error.empty()) {
                if (failed++ == 0) std::fprintf(stderr, "a till stopped: %s\n", r.error.c_str());
            }
        }
        if (failed) state.SkipWithError("tills stopped on errors");
        if (const std::string wrong = checkStored(billNos); !wrong.empty()) {
            std::fprintf(stderr, "the sales are not stored as paid: %s\n", wrong.c_str());
            state.SkipWithError("the sales are not stored as paid");
        }
        state.counters["servers"] = double(options.servers.size());
        state.counters["tills"] = tills;
        state.counters["sales"] = sales;
        state.counters["sales_per_s"] = sales / seconds;
        state.counters["pay_median_ms"] = percentile(pay, 50);
        state.counters["pay_p99_ms"] = percentile(pay, 99);
        state.counters["scan_median_ms"] = percentile(scan, 50);
        state.counters["scan_p99_ms"] = percentile(scan, 99);
    }
}

bool takeOption(const std::string& arg, const char* name, std::string& value) {
    const std::string prefix = std::string("--") + name + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    value = arg.substr(prefix.size());
    return true;
}

Target parseTarget(const std::string& text) {
    const QUrl url(QString::fromStdString(text));
    if (!url.isValid() || url.host().isEmpty() || url.scheme() != QLatin1String("http"))
        throw std::runtime_error("not a server address (http://host:port): " + text);
    return Target{url.host(), url.port(platform::ServerConnection::DefaultPort)};
}

// Our own options out of argv, the rest left for Google Benchmark.
void readOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string v;
        if (takeOption(arg, "servers", v)) {
            for (const QString& part : QString::fromStdString(v).split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.servers.push_back(parseTarget(part.trimmed().toStdString()));
        } else if (takeOption(arg, "tills", v)) {
            options.tills = std::max(1, std::stoi(v));
        } else if (takeOption(arg, "sales", v)) {
            options.sales = std::max(1, std::stoi(v));
        } else if (takeOption(arg, "lines", v)) {
            options.lines = std::max(1, std::stoi(v));
        } else if (takeOption(arg, "start", v)) {
            options.start = std::max(1, std::stoi(v));
        } else if (takeOption(arg, "database", v)) {
            options.database = v;
        } else if (takeOption(arg, "account", v)) {
            options.account = QString::fromStdString(v);
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        readOptions(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "till_load_bench: %s\n", e.what());
        return 2;
    }
    // Servers of our own: the data root made and filled before any thread
    // exists, then the servers forked.
    QTemporaryDir root;
    std::vector<std::unique_ptr<ChildServer>> children;
    if (options.servers.empty()) {
        const std::string dir = root.path().toStdString();
        std::string file;
        {
            server::AccountRegistry registry(dir);
            file = registry.databasePath(options.account.toStdString());
        }
        demodata::generateCached(file, demodata::busyYear());
        if (!options.database.empty()) {
            bool listed = false;
            {
                server::AccountRegistry pg(dir, options.database, false);
                listed = pg.isListed(options.account.toStdString());
            }
            if (!listed && server::runMigrateCommand(dir, options.database, "to-postgresql",
                                                     options.account.toStdString(), std::cout, std::cerr) != 0)
                return 1;
        }
        for (int i = 0; i < options.start; ++i) {
            children.push_back(std::make_unique<ChildServer>(dir, ChildServer::StopBy::Kill, 16, options.database));
            if (children.back()->port() <= 0) {
                std::fprintf(stderr, "till_load_bench: a server did not start\n");
                return 1;
            }
            options.servers.push_back(Target{QStringLiteral("127.0.0.1"), children.back()->port()});
        }
    }
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_TillsSelling", BM_TillsSelling)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kSecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
