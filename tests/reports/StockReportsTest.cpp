// Stock ledger totals, stock detail ledger and stock alarm list: the figures
// of the fixture month, by hand.

#include "ReportFixture.h"

#include "data/SqlServices.h"
#include "reports/FilterCombo.h"
#include "reports/TFrmRPTCkMx.h"
#include "reports/TFrmRPTCkkcBj.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "rights/TSystemFunctionRight.h"

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QVariantList>;
const QStringList kTotals = {u"PM"_s, u"SLA"_s, u"JEA"_s, u"SLB"_s, u"JEB"_s, u"SLC"_s, u"JEC"_s, u"SLD"_s, u"JED"_s};

// Rounds money to cents so that sums of doubles compare exactly.
Rows rounded(Rows rows) {
    for (auto& r : rows)
        for (auto& v : r)
            if (v.typeId() == QMetaType::Double) v = qRound64(v.toDouble() * 1000) / 1000.0;
    return rows;
}

class StockReportsTest : public ReportFixture {};

TEST_F(StockReportsTest, LedgerTotalsPerGoodsItem) {
    // 雪碧's category is gone: it still counts, only no category takes it in.
    exec(QStringLiteral("update HP set HPLBID = 999 where ID = 2"));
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
        {"whole company",
         false,
         "所有",
         {{u"可口可乐"_s, 100.0, 150.0, 50.0, 80.0, 40.0, 82.0, 110.0, 148.0},
          {u"乐事薯片原味"_s, 0.0, 0.0, 24.0, 100.8, 6.0, 27.5, 18.0, 73.3},
          {u"雪碧"_s, 0.0, 0.0, 0.0, 0.0, 3.0, 30.0, -3.0, -30.0}},
         150.0,
         180.8,
         139.5,
         191.3},
        // A parent category takes in its direct sub-categories (饮料 under 食品饮料).
        {"category 食品饮料",
         false,
         "食品饮料",
         {{u"可口可乐"_s, 100.0, 150.0, 50.0, 80.0, 40.0, 82.0, 110.0, 148.0},
          {u"乐事薯片原味"_s, 0.0, 0.0, 24.0, 100.8, 6.0, 27.5, 18.0, 73.3}},
         150.0,
         180.8,
         109.5,
         221.3},
        {"category 休闲食品",
         false,
         "休闲食品",
         {{u"乐事薯片原味"_s, 0.0, 0.0, 24.0, 100.8, 6.0, 27.5, 18.0, 73.3}},
         0.0,
         100.8,
         27.5,
         73.3},
        {"unknown category", false, "没有的类别", {}, 0, 0, 0, 0},
        // The shop's department sees only its warehouse 门店仓.
        {"shop warehouse only",
         true,
         "所有",
         {{u"乐事薯片原味"_s, 0.0, 0.0, 4.0, 16.8, 1.0, 6.5, 3.0, 10.3},
          {u"雪碧"_s, 0.0, 0.0, 0.0, 0.0, 3.0, 30.0, -3.0, -30.0}},
         0.0,
         16.8,
         36.5,
         -19.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.shopUser) signInShopUser();
        TFrmRPTCkkcHz report;
        report.CombItemType->setEditText(QString::fromUtf8(c.category));
        run(report);
        EXPECT_TRUE(dialogs->prompts().isEmpty());
        EXPECT_EQ(rounded(rows(report, kTotals)), c.expected);
        EXPECT_NEAR(footer(report, u"JEA"_s), c.jea, 1e-9);
        EXPECT_NEAR(footer(report, u"JEB"_s), c.jeb, 1e-9);
        EXPECT_NEAR(footer(report, u"JEC"_s), c.jec, 1e-9);
        EXPECT_NEAR(footer(report, u"JED"_s), c.jed, 1e-9);
    }
}

// The opening balance comes from the months' sums and the ledger rows of the
// first day's month: over any dates the totals are those of the whole ledger
// summed row by row (first day mid-month, across months, after or before
// every movement, the dates the wrong way round).
TEST_F(StockReportsTest, LedgerTotalsOfAnyDatesAreThoseOfTheWholeLedger) {
    const auto figures = [](double v) { return QString::number(v, 'f', 3); };
    for (const auto& [from, to] : std::vector<std::pair<QDate, QDate>>{{{2025, 3, 1}, {2025, 3, 31}},
                                                                       {{2025, 3, 10}, {2025, 3, 31}},
                                                                       {{2025, 3, 26}, {2025, 4, 30}},
                                                                       {{2025, 5, 1}, {2025, 5, 31}},
                                                                       {{2025, 3, 31}, {2025, 3, 20}},
                                                                       {{2025, 1, 1}, {2025, 1, 31}}}) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString() + " .. " + to.toString(Qt::ISODate).toStdString());
        const QString a = from.toString(Qt::ISODate), b = to.toString(Qt::ISODate);
        const auto sum = [&](const QString& when, const QString& e) {
            return u"sum(iif(%1, %2, 0)) & ' ' & "_s.arg(when, e).replace(u"#a#"_s, u"#"_s + a + u"#"_s);
        };
        QStringList expected;
        SqlToStrings(expected,
                     u"select A.PM & ' ' & "_s + sum(u"M.RQ < #a#"_s, u"M.SL * M.Flag"_s) +
                         sum(u"M.RQ < #a#"_s, u"M.JE * M.Flag"_s) + sum(u"M.Flag = 1 and M.RQ >= #a#"_s, u"M.SL"_s) +
                         sum(u"M.Flag = 1 and M.RQ >= #a#"_s, u"M.JE"_s) +
                         sum(u"M.Flag = -1 and M.RQ >= #a#"_s, u"M.SL"_s) +
                         sum(u"M.Flag = -1 and M.RQ >= #a#"_s, u"M.JE"_s) +
                         u"sum(M.SL * M.Flag) & ' ' & sum(M.JE * M.Flag) from Inv_ItemList M, HP A, CK C "
                         "where M.HPID = A.ID and M.CKID = C.ID and M.RQ <= #"_s +
                         b + u"# group by A.PM"_s,
                     *data->Tmp);
        QStringList want;
        for (const QString& line : expected) {
            QStringList parts = line.split(u' ');
            for (int i = 1; i < parts.size(); ++i) parts[i] = figures(parts[i].toDouble());
            // goods whose quantities are all zero are left out
            if (parts[1] != figures(0) || parts[3] != figures(0) || parts[5] != figures(0) || parts[7] != figures(0))
                want << parts.join(u' ');
        }
        TFrmRPTCkkcHz report;
        report.show();
        report.dtpRqa->setDate(from);
        report.dtpRqb->setDate(to);
        report.btnFind->click();
        QStringList got;
        for (const QVariantList& r : rows(report, kTotals)) {
            QStringList parts{r[0].toString()};
            for (int i = 1; i < r.size(); ++i) parts << figures(r[i].toDouble());
            got << parts.join(u' ');
        }
        want.sort();
        got.sort();
        EXPECT_EQ(got, want);
        if (from == QDate(2025, 5, 1)) {
            EXPECT_FALSE(got.isEmpty());  // openings alone
        }
    }
}

TEST_F(StockReportsTest, DetailLedgerListsEveryMovementOfThePeriod) {
    TFrmRPTCkMx report;
    run(report);
    const Rows got =
        rounded(rows(report, {u"RQ"_s, u"DJBH"_s, u"LX"_s, u"PM"_s, u"SLA"_s, u"JEA"_s, u"SLB"_s, u"JEB"_s}));
    ASSERT_EQ(got.size(), 10);
    EXPECT_EQ(got.first(),
              (QVariantList{QDate(2025, 3, 5), u"CS2025030001"_s, u"采购收货"_s, u"可口可乐"_s, 50.0, 80.0, 0.0, 0.0}));
    auto find = [&](const char* number, double sla, double slb) {
        return std::count_if(got.begin(), got.end(), [&](const QVariantList& r) {
            return r[1] == QString::fromUtf8(number) && r[4].toDouble() == sla && r[6].toDouble() == slb;
        });
    };
    EXPECT_EQ(find("CT2025030001", 0, 10), 1);
    EXPECT_EQ(find("DB2025030001", 5, 0), 1);   // into the receiving warehouse
    EXPECT_EQ(find("DB2025030001", 0, 5), 1);   // out of the sending one
    EXPECT_EQ(find("PD2025030001", -1, 0), 1);  // a shortage posts a negative receipt
    // Retail sales are named as such.
    for (const auto& r : got) {
        if (r[1].toString().startsWith(QLatin1String("PS"))) {
            EXPECT_EQ(r[2].toString(), QStringLiteral("零售"));
        }
    }
    EXPECT_NEAR(footer(report, u"JEA"_s), 180.8, 1e-9);
    EXPECT_NEAR(footer(report, u"JEB"_s), 139.5, 1e-9);

    signInShopUser();
    TFrmRPTCkMx shop;
    run(shop);
    EXPECT_EQ(rows(shop, {u"DJBH"_s}).size(), 5);  // transfer in, stock take, three retail lines
}

TEST_F(StockReportsTest, AlarmListUsesCompanyStockOfAllDates) {
    // Limits only where set: 雪碧 is at -3, 农夫山泉 got 5 in April (minimum
    // 10 each); 可口可乐 (110) is within 10..500; 乐事 (18) and the goods that
    // never moved have no limits, but 德芙 (never moved, 0) must keep 2.
    exec(QStringLiteral("update HP set SX = 0, XX = null"));
    exec(QStringLiteral("update HP set SX = 10 where BH in ('101001', '101002', '101003')"));
    exec(QStringLiteral("update HP set XX = 500 where BH = '101001'"));
    exec(QStringLiteral("update HP set SX = 2 where BH = '102003'"));
    for (bool shop : {false, true}) {
        SCOPED_TRACE(shop ? "shop user" : "SYS");
        if (shop) signInShopUser();
        TFrmRPTCkkcBj report;
        run(report);
        Rows got = rows(report, {u"PM"_s, u"Qty"_s});
        std::sort(got.begin(), got.end(),
                  [](const QVariantList& x, const QVariantList& y) { return x[1].toDouble() < y[1].toDouble(); });
        EXPECT_EQ(got, (Rows{{u"雪碧"_s, -3.0}, {u"德芙巧克力"_s, 0.0}, {u"农夫山泉矿泉水"_s, 5.0}}));
        EXPECT_FALSE(report.DBGrid1->hasFooter());
    }
    exec(QStringLiteral("update HP set XX = 15 where BH = '102001'"));  // more than its maximum
    TFrmRPTCkkcBj report;
    report.CombItem->setEditText(QStringLiteral("乐事薯片原味"));
    run(report);
    EXPECT_EQ(rows(report, {u"PM"_s, u"Qty"_s}), (Rows{{u"乐事薯片原味"_s, 18.0}}));
}

}  // namespace
