// Bills under load and under a server that dies: several tills numbering and
// saving at once, and a server killed in the middle of saves and audits.

#include "TestServer.h"
#include "TestSignIn.h"
#include "bills/BillRefusal.h"
#include "bills/BillStore.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using platform::ClientDataSet;
using platform::ServerConnection;

namespace {

// Every bill saved here has exactly this many lines, and expectConsistent treats any other count
// as a broken bill, so both depend on this one value.
constexpr int kLinesPerBill = 3;

// One till: its connection and the receipt's header and line sets.
struct Till {
    // Each till opens its own connection and signs in with it, so threads in the load test never
    // share a connection or a data set.
    explicit Till(int port) : cn(std::make_unique<ServerConnection>()) {
        connectAndSignIn(*cn, port);
        for (auto [ds, provider, table] :
             {std::tuple{&header, "pCgshzb", "CGSHZB"}, std::tuple{&lines, "pCgsh", "CGSH"}}) {
            ds->setConnection(cn.get());
            ds->setProviderName(QLatin1String(provider));
            // The filter matches no row, so each set opens empty but already carries the table's
            // fields, ready for append.
            ds->setCommandText(QStringLiteral("select * from %1 where 1=0").arg(QLatin1String(table)));
            ds->open();
        }
    }

    // The tables are built from whatever header and lines hold at the moment, so each BillStore
    // made from them acts on the bill most recently entered.
    BillTables tables() { return BillTablesOf(shopdesk::billKind("CGSH"), &header, &lines); }

    // Enters a receipt with its number drawn and saves it; returns the number.
    QString saveNewBill() {
        // Emptying both sets first keeps rows of the previous bill out of this save.
        header.emptyDataSet();
        lines.emptyDataSet();
        header.append();
        // The number is drawn through the server before the header is posted, which is what lets
        // concurrent tills be checked for duplicates.
        const QString no =
            MakeBillNoOn(*cn, QStringLiteral("CS"), QStringLiteral("2008-05-03"), QStringLiteral("CGSH"));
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
        // The save is expected to store header and lines together; expectConsistent fails if only
        // part of a bill is stored.
        BillStore(tables()).save();
        return no;
    }

    // The number argument is not used: audit acts on the bill still held in header and lines,
    // which is the one just saved.
    void audit(const QString&) { BillStore(tables()).audit(); }
    void unAudit() { BillStore(tables()).unAudit(); }

    // Returns the first field of the first row as an int; every caller passes a count or a single
    // number.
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
    // Lines whose header is missing.
    EXPECT_EQ(t.scalar(u"select count(*) from CGSH where ZBID not in (select ID from CGSHZB)"_s), 0) << when;
    // Bills whose line count differs from kLinesPerBill.
    EXPECT_EQ(t.scalar(u"select count(*) from (select ZBID, count(*) as n from CGSH group by ZBID) where n <> "_s +
                       QString::number(kLinesPerBill)),
              0)
        << when;
    EXPECT_EQ(t.scalar(u"select count(*) from CGSHZB where ID not in (select ZBID from CGSH)"_s), 0) << when;
    // Audited headers whose ledger rows do not number kLinesPerBill.
    EXPECT_EQ(t.scalar(u"select count(*) from CGSHZB M where uFlag = 1 and "_s + QString::number(kLinesPerBill) +
                       u" <> (select count(*) from Inv_ItemList L where L.DJBH = M.DJBH)"_s),
              0)
        << when;
    // Ledger rows belonging to no audited bill; unaudited drafts must have none.
    EXPECT_EQ(t.scalar(u"select count(*) from Inv_ItemList L where L.DJBH not in "
                       "(select DJBH from CGSHZB where uFlag = 1)"_s),
              0)
        << when;
}

}  // namespace

TEST(BillStress, EightTillsSavingAtOnceGetDistinctNumbersAndWholeBills) {
    TestServer server;
    constexpr int kTills = 8, kBills = 100;
    // Exceptions are caught inside each thread, because one escaping a std::thread ends the whole
    // process; the atomic counter gathers failures from all eight.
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
    // ASSERT stops here, so the totals below are never compared after a till has failed.
    ASSERT_EQ(failures, 0);

    Till check(server.port());
    EXPECT_EQ(check.scalar(u"select count(*) from CGSHZB"_s), kTills * kBills);
    EXPECT_EQ(check.scalar(u"select count(*) from (select distinct DJBH from CGSHZB)"_s), kTills * kBills);
    // The counter ends one above the bills drawn: 8 tills × 100 bills = 800 numbers, leaving MaxNo
    // at 801.
    EXPECT_EQ(check.scalar(u"select MaxNo from MaxBillNo where TableName = 'CGSH200805'"_s), kTills * kBills + 1);
    // 800 bills × 3 lines = 2400 rows, and every bill was audited, so the ledger holds the same
    // 2400.
    EXPECT_EQ(check.scalar(u"select count(*) from CGSH"_s), kTills * kBills * kLinesPerBill);
    EXPECT_EQ(check.scalar(u"select count(*) from Inv_ItemList"_s), kTills * kBills * kLinesPerBill);
    expectConsistent(check, "after the load");
}

#ifndef _WIN32  // killing the server mid-write needs fork()
#include "KillDuringWrites.h"

TEST(BillStress, ServerKilledDuringSavesAndAuditsLeavesBillsWholeOrAbsent) {
    QTemporaryDir dir;
    killDuringWrites<Till>(
        dir.path().toStdString(), 20081205, 5,
        [](Till& till, const std::string& when, int answered) {
            expectConsistent(till, when);
            // At least as many headers as answered saves must survive the kill.
            EXPECT_GE(till.scalar(u"select count(*) from CGSHZB"_s), answered) << when;
        },
        [](Till& till, int step) {
            till.audit(till.saveNewBill());
            // Steps 2, 5, 8 and so on un-audit the bill just audited, so a kill may also land
            // during an un-audit.
            if (step % 3 == 2) till.unAudit();
        });
}
#endif  // _WIN32
