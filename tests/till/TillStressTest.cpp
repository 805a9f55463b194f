// Tills under load and under a server that dies: eight tills selling,
// holding and recalling each other's sales at once, and a server killed in
// the middle of payments. A sale is whole in both tables or absent from both,
// and every line of a paid sale is in the stock ledger exactly once (a held
// sale has none).

#include "TestServer.h"
#include "TestSignIn.h"
#include "bills/BillRefusal.h"
#include "bills/BillStore.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "pos/HeldSales.h"
#include "pos/TillSaleRequest.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using platform::ClientDataSet;
using platform::ServerConnection;

namespace {

constexpr int kLinesPerSale = 3;

// One till: its connection and the sale's header and lines, stored as the
// till window stores them (the server writes and posts the sale it is sent).
struct Till {
    explicit Till(int port) : cn(std::make_unique<ServerConnection>()) {
        connectAndSignIn(*cn, port);
        for (auto [ds, provider] : {std::pair{&header, "pLskdzb"}, std::pair{&lines, "pLskd"}}) {
            ds->setConnection(cn.get());
            ds->setProviderName(QLatin1String(provider));
        }
        load(0);
    }

    BillTables tables() { return BillTablesOf(shopdesk::billKind("LSKD"), &header, &lines); }

    void load(qint64 id) {
        header.close();
        header.setCommandText(QStringLiteral("select * from LSKDZB where ID = %1").arg(id));
        header.open();
        lines.close();
        lines.setCommandText(QStringLiteral("select * from LSKD where ZBID = %1 order by HH").arg(id));
        lines.open();
    }

    // Numbered and sent as the till window sends a sale: held, or paid.
    void store(bool pay) {
        BillStore bill(tables());
        bill.assignHeaderId();
        bill.renumberLines();
        bill.copyHeaderToLines();
        TillSaleSend send;
        send.pay = pay;
        SendTillSale(*cn, header, lines, send);
    }

    void addLine(int goods) {
        lines.append();
        lines.setValue(QStringLiteral("HPID"), goods);
        lines.setValue(QStringLiteral("SL"), 1);
        lines.setValue(QStringLiteral("DJ"), 2.5);
        lines.setValue(QStringLiteral("NSL"), 1);
        lines.post();
    }

    // A new sale of three lines; held (BillType "1") or paid. Returns its number.
    QString sell(bool hold) {
        load(0);
        header.append();
        const QString no =
            MakeBillNoOn(*cn, QStringLiteral("PS"), QStringLiteral("2008-05-03"), QStringLiteral("LSKD"));
        header.setValue(QStringLiteral("DJBH"), no);
        header.setValue(QStringLiteral("RQ"), QDateTime(QDate(2008, 5, 3), QTime(10, 0)));
        header.setValue(QStringLiteral("CKID"), 1);
        header.setValue(QStringLiteral("YWY"), QStringLiteral("till"));
        header.setValue(QStringLiteral("uFlag"), 0);
        if (hold) header.setValue(QStringLiteral("BillType"), QStringLiteral("1"));
        header.post();
        for (int i = 1; i <= kLinesPerSale; ++i) addLine(i);
        store(!hold);
        return no;
    }

    // Recalls some held sale, adds a line and pays it; false when none could be had.
    bool recallAndPay() {
        const qint64 id = scalar(u"select top 1 ID from LSKDZB where BillType = '1' order by ID"_s);
        if (id == 0 || !ClaimHeldSale(*cn, id)) return false;
        load(id);
        if (header.isEmpty()) return false;
        header.edit();  // paid here: no longer on hold
        header.setValue(QStringLiteral("BillType"), QString());
        header.post();
        addLine(4);
        store(true);
        return true;
    }

    qint64 scalar(const QString& sql) {
        ClientDataSet q;
        q.setConnection(cn.get());
        q.setProviderName(QStringLiteral("pTmp"));
        q.setCommandText(sql);
        q.open();
        return q.isEmpty() ? 0 : q.field(0)->value().toLongLong();
    }

    std::unique_ptr<ServerConnection> cn;
    ClientDataSet header, lines;
};

// Whole sales only, and the ledger holding each line of a paid sale exactly
// once and nothing of a held one.
void expectWholeSales(Till& t, const std::string& when) {
    EXPECT_EQ(t.scalar(u"select count(*) from LSKD where ZBID not in (select ID from LSKDZB)"_s), 0) << when;
    EXPECT_EQ(t.scalar(u"select count(*) from LSKDZB where ID not in (select ZBID from LSKD)"_s), 0) << when;
    EXPECT_EQ(t.scalar(u"select count(*) from (select ZBID, count(*) as n from LSKD group by ZBID) where n < "_s +
                       QString::number(kLinesPerSale) + u" or n > "_s + QString::number(kLinesPerSale + 1)),
              0)
        << when;
    EXPECT_EQ(t.scalar(u"select count(*) from LSKDZB M where iif(M.BillType in ('1','2'), 0, "
                       "(select count(*) from LSKD D where D.ZBID = M.ID)) <> "
                       "(select count(*) from Inv_ItemList L where L.DJBH = M.DJBH)"_s),
              0)
        << when;
    EXPECT_EQ(t.scalar(u"select count(*) from Inv_ItemList where DJBH not in (select DJBH from LSKDZB)"_s), 0) << when;
    EXPECT_EQ(t.scalar(u"select count(*) from LSKD D, LSKDZB M where D.ZBID = M.ID and (M.BillType is null or "
                       "M.BillType = '')"_s),
              t.scalar(u"select count(*) from Inv_ItemList"_s))
        << when;
}

}  // namespace

TEST(TillStress, EightTillsSellHoldAndRecallAtOnceWithoutLosingOrDoublingASale) {
    TestServer server;
    constexpr int kTills = 8, kSales = 100;
    std::atomic<int> failures{0}, held{0}, recalled{0};
    std::vector<std::thread> tills;
    for (int i = 0; i < kTills; ++i)
        tills.emplace_back([&, i] {
            try {
                Till till(server.port());
                for (int s = 0; s < kSales; ++s) {
                    const bool hold = (s + i) % 4 == 0;
                    till.sell(hold);
                    if (hold) ++held;
                    if (s % 3 == 1 && till.recallAndPay()) ++recalled;
                }
            } catch (const std::exception& e) {
                ++failures;
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : tills) t.join();
    ASSERT_EQ(failures, 0);

    Till check(server.port());
    EXPECT_EQ(check.scalar(u"select count(*) from LSKDZB"_s), kTills * kSales);
    EXPECT_EQ(check.scalar(u"select count(*) from (select distinct DJBH from LSKDZB)"_s), kTills * kSales);
    EXPECT_EQ(check.scalar(u"select MaxNo from MaxBillNo where TableName = 'LSKD200805'"_s), kTills * kSales + 1);
    EXPECT_GT(recalled, 0);
    EXPECT_EQ(check.scalar(u"select count(*) from LSKDZB where BillType = '1'"_s), held - recalled);
    EXPECT_EQ(check.scalar(u"select count(*) from LSKDZB where BillType = '2'"_s), 0);
    EXPECT_EQ(check.scalar(u"select count(*) from LSKD"_s), kTills * kSales * kLinesPerSale + recalled);
    expectWholeSales(check, "after the load");
}

#ifndef _WIN32  // killing the server mid-write needs fork()
#include "KillDuringWrites.h"

TEST(TillStress, ServerKilledDuringPaymentsLeavesEverySaleWholeOrAbsent) {
    QTemporaryDir dir;
    killDuringWrites<Till>(
        dir.path().toStdString(), 20081206, 5,
        [](Till& till, const std::string& when, int answered) {
            expectWholeSales(till, when);
            EXPECT_GE(till.scalar(u"select count(*) from LSKDZB"_s), answered) << when;
        },
        [](Till& till, int step) {
            till.sell(step % 3 == 0);
            if (step % 3 == 2) till.recallAndPay();
        });
}
#endif  // _WIN32
