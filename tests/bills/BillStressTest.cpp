// Bills under load and under a server that dies: several tills numbering and
// saving at once, and a server killed in the middle of saves and audits.

#include "bills/BillRefusal.h"
#include "bills/BillStore.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "TestServer.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using platform::ClientDataSet;
using platform::ServerConnection;

namespace {

constexpr int kLinesPerBill = 3;

std::unique_ptr<ServerConnection> connectTo(int port) {
    auto c = std::make_unique<ServerConnection>();
    c->setHost(QStringLiteral("127.0.0.1"));
    c->setPort(port);
    c->open();
    QString account = QStringLiteral("001");
    c->connectAct(QString(), account, QString(), QString());
    return c;
}

// One till: its connection and the receipt's header and line sets.
struct Till {
    explicit Till(int port) : cn(connectTo(port)) {
        for (auto [ds, provider, table] : {std::tuple{&header, "pCgshzb", "CGSHZB"}, std::tuple{&lines, "pCgsh", "CGSH"}}) {
            ds->setConnection(cn.get());
            ds->setProviderName(QLatin1String(provider));
            ds->setCommandText(QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(table)));
            ds->open();
        }
    }

    BillTables tables() {
        BillTables t;
        t.header = &header;
        t.lines = &lines;
        t.zbTable = QStringLiteral("CGSHZB");
        t.mxTable = QStringLiteral("CGSH");
        t.zbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
        t.seqField = QStringLiteral("HH");
        return t;
    }

    // Enters a receipt with its number drawn and saves it; returns the number.
    QString saveNewBill() {
        header.emptyDataSet();
        lines.emptyDataSet();
        header.append();
        const QString no = MakeBillNoOn(*cn, QStringLiteral("CS"), QStringLiteral("2008-05-03"), QStringLiteral("CGSH"));
        header.setValue(QStringLiteral("DJBH"), no);
        header.setValue(QStringLiteral("RQ"), QDate(2008, 5, 3));
        header.setValue(QStringLiteral("CKID"), 1);
        header.setValue(QStringLiteral("GYSID"), 1);
        header.setValue(QStringLiteral("uFlag"), 0);
        header.post();
        for (int i = 1; i <= kLinesPerBill; ++i) {
            lines.append();
            lines.setValue(QStringLiteral("HPID"), i);
            lines.setValue(QStringLiteral("SL"), i);
            lines.setValue(QStringLiteral("DJ"), 2.5);
            lines.post();
        }
        BillStore(tables()).save();
        return no;
    }

    void audit(const QString& no) { BillStore(tables()).audit(1, {QStringLiteral("CGSHZB"), no, {}, {}, false}); }
    void unAudit() { BillStore(tables()).unAudit(); }

    int scalar(const QString& sql) {
        ClientDataSet q;
        q.setConnection(cn.get());
        q.setProviderName(QStringLiteral("pTmp"));
        q.setCommandText(sql);
        q.open();
        return q.field(0)->value().toInt();
    }

    std::unique_ptr<ServerConnection> cn;
    ClientDataSet header, lines;
};

// Whole bills only, and ledger rows exactly for the audited ones.
void expectConsistent(Till& t, const std::string& when) {
    EXPECT_EQ(t.scalar("select count(*) from CGSH where ZBID not in (select ID from CGSHZB)"), 0) << when;
    EXPECT_EQ(t.scalar("select count(*) from (select ZBID, count(*) as n from CGSH group by ZBID) where n <> " +
                       QString::number(kLinesPerBill)),
              0)
        << when;
    EXPECT_EQ(t.scalar("select count(*) from CGSHZB where ID not in (select ZBID from CGSH)"), 0) << when;
    EXPECT_EQ(t.scalar("select count(*) from CGSHZB M where uFlag = 1 and " +
                       QString::number(kLinesPerBill) +
                       " <> (select count(*) from Inv_ItemList L where L.DJBH = M.DJBH)"),
              0)
        << when;
    EXPECT_EQ(t.scalar("select count(*) from Inv_ItemList L where L.DJBH not in "
                       "(select DJBH from CGSHZB where uFlag = 1)"),
              0)
        << when;
}

}  // namespace

TEST(BillStress, EightTillsSavingAtOnceGetDistinctNumbersAndWholeBills) {
    TestServer server;
    constexpr int kTills = 8, kBills = 100;
    std::atomic<int> failures{0};
    std::vector<std::thread> tills;
    for (int i = 0; i < kTills; ++i)
        tills.emplace_back([&] {
            try {
                Till till(server.port());
                for (int b = 0; b < kBills; ++b) till.audit(till.saveNewBill());
            } catch (const std::exception& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : tills) t.join();
    ASSERT_EQ(failures, 0);

    Till check(server.port());
    EXPECT_EQ(check.scalar("select count(*) from CGSHZB"), kTills * kBills);
    EXPECT_EQ(check.scalar("select count(*) from (select distinct DJBH from CGSHZB)"), kTills * kBills);
    EXPECT_EQ(check.scalar("select MaxNo from MaxBillNo where TableName = 'CGSH200805'"), kTills * kBills + 1);
    EXPECT_EQ(check.scalar("select count(*) from CGSH"), kTills * kBills * kLinesPerBill);
    EXPECT_EQ(check.scalar("select count(*) from Inv_ItemList"), kTills * kBills * kLinesPerBill);
    expectConsistent(check, "after the load");
}

#ifndef _WIN32  // killing the server mid-write needs fork()
#include "AccountRegistry.h"
#include "HttpFront.h"
#include "ServerApi.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A server in a child process on the data root; its port comes back through the pipe.
pid_t startServer(const std::string& root, int& port) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        server::AccountRegistry registry(root);
        server::ServerApi api(registry);
        server::HttpOptions options;
        options.port = 0;
        options.threads = 4;
        server::HttpFront front(api, options);
        const int bound = front.bind();
        if (write(fds[1], &bound, sizeof bound) != sizeof bound) _exit(1);
        close(fds[1]);
        front.serve();
        _exit(0);
    }
    close(fds[1]);
    port = 0;
    if (read(fds[0], &port, sizeof port) != sizeof port) port = 0;
    close(fds[0]);
    return child;
}

}  // namespace

TEST(BillStress, ServerKilledDuringSavesAndAuditsLeavesBillsWholeOrAbsent) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }  // template and demo set, before any child exists

    std::mt19937 random(20081205);
    std::uniform_int_distribution<int> delay(40, 500);
    int done = 0;
    for (int round = 0; round < 5; ++round) {
        int port = 0;
        const pid_t child = startServer(root, port);
        ASSERT_GT(child, 0);
        ASSERT_GT(port, 0);
        {
            Till till(port);
            expectConsistent(till, "after restart " + std::to_string(round));
            std::atomic<bool> killed{false};
            std::thread killer([child, &killed, ms = delay(random)] {
                std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                killed = true;
                kill(child, SIGKILL);
            });
            try {
                for (int b = 0;; ++b) {  // until the server is gone
                    const QString no = till.saveNewBill();
                    till.audit(no);
                    if (b % 3 == 2) till.unAudit();
                    ++done;
                }
            } catch (const platform::ServerError& e) {
                EXPECT_TRUE(e.isTransportError()) << e.what();
            } catch (const BillRefusal& e) {
                // a save or audit the dying server could not answer
                EXPECT_TRUE(killed) << "round " << round << ": " << e.what();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "round " << round << ": " << e.what();
            }
            killer.join();
        }
        int status = 0;
        waitpid(child, &status, 0);
    }

    int port = 0;
    const pid_t child = startServer(root, port);
    ASSERT_GT(child, 0);
    {
        Till till(port);
        expectConsistent(till, "at the end");
        EXPECT_GE(till.scalar("select count(*) from CGSHZB"), done);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}
#endif  // _WIN32
