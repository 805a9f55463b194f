// Stock ledger totals, stock detail ledger and stock alarm list: the figures
// of the fixture month, by hand.

#include "DemoData.h"
#include "ReportFixture.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "reports/FilterCombo.h"
#include "reports/StockFilter.h"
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
        // 乐事薯片: 20 in, 5 moved between warehouses (neither in nor out over
        // every warehouse), 1 short at the stock take, 1 sold.
        // 雪碧: 3 sold at the till (ledger amounts without the discount). 海飞丝's
        // draft and the April receipt do not count.
        {"whole company",
         false,
         "所有",
         {{u"可口可乐"_s, 100.0, 150.0, 50.0, 80.0, 40.0, 82.0, 110.0, 148.0},
          {u"乐事薯片原味"_s, 0.0, 0.0, 19.0, 79.8, 1.0, 6.5, 18.0, 73.3},
          {u"雪碧"_s, 0.0, 0.0, 0.0, 0.0, 3.0, 30.0, -3.0, -30.0}},
         150.0,
         159.8,
         118.5,
         191.3},
        // A parent category takes in its direct sub-categories (饮料 under 食品饮料).
        {"category 食品饮料",
         false,
         "食品饮料",
         {{u"可口可乐"_s, 100.0, 150.0, 50.0, 80.0, 40.0, 82.0, 110.0, 148.0},
          {u"乐事薯片原味"_s, 0.0, 0.0, 19.0, 79.8, 1.0, 6.5, 18.0, 73.3}},
         150.0,
         159.8,
         88.5,
         221.3},
        {"category 休闲食品",
         false,
         "休闲食品",
         {{u"乐事薯片原味"_s, 0.0, 0.0, 19.0, 79.8, 1.0, 6.5, 18.0, 73.3}},
         0.0,
         79.8,
         6.5,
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
                         sum(u"M.RQ < #a#"_s, u"M.JE * M.Flag"_s) +
                         // over every warehouse a transfer is neither received nor issued
                         sum(u"M.Flag = 1 and M.RQ >= #a# and M.BillType <> 'CKDB'"_s, u"M.SL"_s) +
                         sum(u"M.Flag = 1 and M.RQ >= #a# and M.BillType <> 'CKDB'"_s, u"M.JE"_s) +
                         sum(u"M.Flag = -1 and M.RQ >= #a# and M.BillType <> 'CKDB'"_s, u"M.SL"_s) +
                         sum(u"M.Flag = -1 and M.RQ >= #a# and M.BillType <> 'CKDB'"_s, u"M.JE"_s) +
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

// Every row of a statement through the client: the listed fields, numbers as
// the report shows them (quantities to the thousandth, amounts to the cent).
std::vector<std::string> shownRows(platform::ServerConnection* cn, const QString& sql, const QStringList& fields) {
    platform::ClientDataSet ds;
    ds.setConnection(cn);
    ds.setProviderName(u"pQryPub"_s);
    ds.setPacketRecords(50);
    ds.setCommandText(sql);
    ds.open();
    ds.fetchAll();
    std::vector<std::string> out;
    for (ds.first(); !ds.eof(); ds.next()) {
        QStringList r;
        for (const QString& f : fields) {
            const QVariant v = ds.value(f);
            QString shown = f.startsWith(u"JE"_s)   ? QString::number(v.toDouble(), 'f', 2)
                            : f.startsWith(u"SL"_s) ? QString::number(v.toDouble(), 'f', 3)
                                                    : v.toString();
            // a sum that came out a hair below zero in one order of adding
            if (shown.startsWith(u'-') && shown.count(u'0') == shown.size() - 2) shown.remove(0, 1);
            r << shown;
        }
        out.push_back(r.join(u' ').toStdString());
    }
    ds.close();
    return out;
}

// On a generated year the goods walked by name give the rows of the grouped
// statement, in the same order, and the footer's statement sums to their
// amounts, over any dates, warehouse scope and filter. The two add the same
// values in another order, so figures are compared as shown, to the cent.
// Goods whose quantities are all zero are dropped with their amounts: one
// with an amount and no quantity in June, one whose stock went to zero
// leaving a cent.
TEST_F(StockReportsTest, WalkedTotalsAreTheGroupedTotals) {
    demodata::Scale scale;
    scale.goods = 300;
    scale.ledgerRows = 6000;
    scale.retailLines = 600;
    demodata::generate((server->dataRoot() + u"/data/001/ZrData.mdb"_s).toStdString(), scale);
    const QString ledger = u"insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID) values "_s;
    exec(ledger + u"(#2025-06-10#,'KCTZ',1,'TZ2025060001',16,1,0,0,3.5,1)"_s);
    exec(ledger + u"(#2025-02-10#,'CS',1,'CS2025029001',20,1,4,2.5025,10.01,1)"_s);
    exec(ledger + u"(#2025-02-11#,'XS',-1,'XS2025029001',20,1,4,2.5,10,1)"_s);
    const QString firstWarehouse = GetSqlValue(u"select MC from CK where ID = 1"_s).toString();

    const QStringList fields = {u"ID"_s,  u"SLA"_s, u"JEA"_s, u"SLB"_s, u"JEB"_s,
                                u"SLC"_s, u"JEC"_s, u"SLD"_s, u"JED"_s};
    const QStringList amounts = {u"JEA"_s, u"JEB"_s, u"JEC"_s, u"JED"_s};
    const struct {
        const char *a, *b;
        QString warehouses, stock, goods;
    } cases[] = {
        {"2025-06-01", "2025-06-30", u" CK C "_s, QString(), QString()},
        {"2025-06-10", "2025-08-20", u" CK C "_s, u" and C.MC ="_s + QuotedStr(firstWarehouse), QString()},
        {"2025-06-30", "2025-06-05", u"(select * from CK where ID <> 1) C"_s, QString(), QString()},
        {"2025-03-01", "2025-03-31", u" CK C "_s, QString(), ItemTypeFragment(u"食品饮料"_s)},
        {"2025-01-01", "2025-12-31", u" CK C "_s, QString(), u" and A.PM ='可口可乐'"_s},
    };
    for (const auto& c : cases) {
        const QString a = QLatin1String(c.a), b = QLatin1String(c.b);
        SCOPED_TRACE((a + u" .. "_s + b + c.warehouses + c.stock + c.goods).toStdString());
        const std::vector<std::string> grouped =
            shownRows(data->cn.get(), TFrmRPTCkkcHz::BuildSql(a, b, c.warehouses, c.stock + c.goods), fields);
        const QString walk = TFrmRPTCkkcHz::BuildWalkSql(a, b, c.warehouses, c.stock, c.goods);
        const std::vector<std::string> walked = shownRows(data->cn.get(), walk, fields);
        EXPECT_EQ(walked, grouped);
        EXPECT_FALSE(walked.empty());
        for (const std::string& r : walked) EXPECT_FALSE(r.rfind("16 ", 0) == 0 || r.rfind("20 ", 0) == 0) << r;

        // the sums of the rows, as the server adds them up
        const QString sums = TFrmRPTCkkcHz::BuildSumSql(a, b, c.warehouses, c.stock, c.goods);
        EXPECT_EQ(shownRows(data->cn.get(), TFrmRptModal::FooterSql(sums, amounts), amounts),
                  shownRows(data->cn.get(), TFrmRptModal::FooterSql(walk, amounts), amounts));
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
