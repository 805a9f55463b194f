// Stock ledger totals, stock detail ledger and stock alarm list: the figures
// of the fixture month, by hand.

#include "ReportFixture.h"

#include "reports/FilterCombo.h"
#include "reports/TFrmRPTCkMx.h"
#include "reports/TFrmRPTCkkcBj.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "rights/TSystemFunctionRight.h"

namespace {

using Rows = QList<QVariantList>;
const QStringList kTotals = {"PM", "SLA", "JEA", "SLB", "JEB", "SLC", "JEC", "SLD", "JED"};

// Rounds money to cents so that sums of doubles compare exactly.
Rows rounded(Rows rows) {
    for (auto& r : rows)
        for (auto& v : r)
            if (v.typeId() == QMetaType::Double) v = qRound64(v.toDouble() * 1000) / 1000.0;
    return rows;
}

class StockReportsTest : public ReportFixture {};

TEST_F(StockReportsTest, LedgerTotalsPerGoodsItem) {
    struct Case {
        const char* name;
        bool shopUser;
        const char* category;
        Rows expected;
        double jea, jeb, jec, jed;
    } cases[] = {
        // 可口可乐: 100 bought in February; 50 in, 10 returned and 30 sold in March.
        // 乐事薯片: 20 in, 5 moved between warehouses, 1 short at the stock take, 1 sold.
        // 雪碧: 3 sold at the till (ledger amounts without the discount). 海飞丝's
        // draft and the April receipt do not count.
        {"whole company", false, "所有",
         {{"可口可乐", 100.0, 150.0, 50.0, 80.0, 40.0, 82.0, 110.0, 148.0},
          {"乐事薯片原味", 0.0, 0.0, 24.0, 100.8, 6.0, 27.5, 18.0, 73.3},
          {"雪碧", 0.0, 0.0, 0.0, 0.0, 3.0, 30.0, -3.0, -30.0}},
         150.0, 180.8, 139.5, 191.3},
        // A parent category takes in its direct sub-categories (饮料 under 食品饮料).
        {"category 食品饮料", false, "食品饮料",
         {{"可口可乐", 100.0, 150.0, 50.0, 80.0, 40.0, 82.0, 110.0, 148.0},
          {"乐事薯片原味", 0.0, 0.0, 24.0, 100.8, 6.0, 27.5, 18.0, 73.3},
          {"雪碧", 0.0, 0.0, 0.0, 0.0, 3.0, 30.0, -3.0, -30.0}},
         150.0, 180.8, 139.5, 191.3},
        {"category 休闲食品", false, "休闲食品", {{"乐事薯片原味", 0.0, 0.0, 24.0, 100.8, 6.0, 27.5, 18.0, 73.3}},
         0.0, 100.8, 27.5, 73.3},
        {"unknown category", false, "没有的类别", {}, 0, 0, 0, 0},
        // The shop's department sees only its warehouse 门店仓.
        {"shop warehouse only", true, "所有",
         {{"乐事薯片原味", 0.0, 0.0, 4.0, 16.8, 1.0, 6.5, 3.0, 10.3},
          {"雪碧", 0.0, 0.0, 0.0, 0.0, 3.0, 30.0, -3.0, -30.0}},
         0.0, 16.8, 36.5, -19.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shopUser) signInShopUser();
        TFrmRPTCkkcHz report;
        report.CombItemType->setEditText(QString::fromUtf8(c.category));
        run(report);
        EXPECT_TRUE(dialogs->prompts().isEmpty());
        EXPECT_EQ(rounded(rows(report, kTotals)), c.expected);
        EXPECT_NEAR(footer(report, "JEA"), c.jea, 1e-9);
        EXPECT_NEAR(footer(report, "JEB"), c.jeb, 1e-9);
        EXPECT_NEAR(footer(report, "JEC"), c.jec, 1e-9);
        EXPECT_NEAR(footer(report, "JED"), c.jed, 1e-9);
    }
}

TEST_F(StockReportsTest, DetailLedgerListsEveryMovementOfThePeriod) {
    TFrmRPTCkMx report;
    run(report);
    const Rows got = rounded(rows(report, {"RQ", "DJBH", "LX", "PM", "SLA", "JEA", "SLB", "JEB"}));
    ASSERT_EQ(got.size(), 10);
    EXPECT_EQ(got.first(), (QVariantList{QDate(2025, 3, 5), "CS2025030001", "采购收货", "可口可乐", 50.0, 80.0, 0.0, 0.0}));
    auto find = [&](const char* number, double sla, double slb) {
        return std::count_if(got.begin(), got.end(), [&](const QVariantList& r) {
            return r[1] == QString::fromUtf8(number) && r[4].toDouble() == sla && r[6].toDouble() == slb;
        });
    };
    EXPECT_EQ(find("CT2025030001", 0, 10), 1);
    EXPECT_EQ(find("DB2025030001", 5, 0), 1);   // into the receiving warehouse
    EXPECT_EQ(find("DB2025030001", 0, 5), 1);   // out of the sending one
    EXPECT_EQ(find("PD2025030001", -1, 0), 1);  // a shortage posts a negative receipt
    // Retail sales have no type name in this ledger.
    for (const auto& r : got) {
        if (r[1].toString().startsWith(QLatin1String("PS"))) {
            EXPECT_EQ(r[2].toString(), QString());
        }
    }
    EXPECT_NEAR(footer(report, "JEA"), 180.8, 1e-9);
    EXPECT_NEAR(footer(report, "JEB"), 139.5, 1e-9);

    signInShopUser();
    TFrmRPTCkMx shop;
    run(shop);
    EXPECT_EQ(rows(shop, {"DJBH"}).size(), 5);  // transfer in, stock take, three retail lines
}

TEST_F(StockReportsTest, AlarmListUsesCompanyStockOfAllDates) {
    // Demo goods keep between 10 and 500. 雪碧 is at -3, 农夫山泉 got 5 in April;
    // 可口可乐 (110) and 乐事 (18) are within, goods without movements are not listed.
    for (bool shop : {false, true}) {
        SCOPED_TRACE(shop ? "shop user" : "SYS");
        if (shop) signInShopUser();
        TFrmRPTCkkcBj report;
        run(report);
        Rows got = rows(report, {"PM", "Qty"});
        std::sort(got.begin(), got.end(), [](const QVariantList& x, const QVariantList& y) { return x[1].toDouble() < y[1].toDouble(); });
        EXPECT_EQ(got, (Rows{{"雪碧", -3.0}, {"农夫山泉矿泉水", 5.0}}));
        EXPECT_FALSE(report.DBGrid1->hasFooter());
    }
    exec(QStringLiteral("update HP set XX = 0 where ID = 7"));  // a maximum of 0: any stock is too much
    TFrmRPTCkkcBj report;
    report.CombItem->setEditText(QStringLiteral("乐事薯片原味"));
    run(report);
    EXPECT_EQ(rows(report, {"PM", "Qty"}), (Rows{{"乐事薯片原味", 18.0}}));
}

}  // namespace
