// The shared demo-data generator: what it writes must look like a year the
// system itself could have produced, read through the real server.

#include "DataFixture.h"
#include "DemoData.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"
#include "data/SqlServices.h"

#include <sstream>

using namespace Qt::StringLiterals;

namespace {

class DemoDataTest : public DataFixture {
protected:
    demodata::Counts grow(const demodata::Scale& scale) {
        return demodata::generate((server->dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toStdString(), scale);
    }
    qint64 count(const QString& sql) { return scalar(sql).toLongLong(); }
};

TEST_F(DemoDataTest, LedgerFollowsThePostedBills) {
    demodata::Scale s;
    s.goods = 200;
    s.ledgerRows = 3000;
    s.retailLines = 500;
    s.draftPercent = 10;
    const auto c = grow(s);

    EXPECT_EQ(c.ledgerRows, 3000);
    EXPECT_EQ(count(u"select count(*) from Inv_ItemList"_s), 3000);
    EXPECT_EQ(count(u"select count(*) from LSKD where ZBID >= 2025010001"_s), 500);
    EXPECT_EQ(count(u"select count(*) from Inv_ItemList where BillType = 'PS'"_s), 500);
    EXPECT_EQ(count(u"select count(*) from HP"_s), 25 + 200);  // on top of the demo catalogue

    // One ledger row per line of a fully audited bill, none for a draft.
    const struct {
        const char* header;
        const char* lines;
        const char* billType;
        int rowsPerLine;
    } kinds[] = {{"CGSHZB", "CGSH", "CS", 1}, {"CGTHZB", "CGTH", "CT", 1},   {"XSKDZB", "XSKD", "XS", 1},
                 {"XSTHZB", "XSTH", "XT", 1}, {"CKDBZB", "CKDB", "CKDB", 2}, {"KCPDZB", "KCPD", "KCPD", 1},
                 {"LLZB", "LL", "LL", 1},     {"TLZB", "TL", "TL", 1},       {"CPJCZB", "CPJC", "CJ", 1}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.header);
        const QString posted = QStringLiteral("select count(*) from %1 Z, %2 D where Z.ID = D.ZBID and Z.uFlag = 1")
                                   .arg(QLatin1String(k.header), QLatin1String(k.lines));
        EXPECT_GT(count(posted), 0);
        EXPECT_EQ(count(posted) * k.rowsPerLine,
                  count(QStringLiteral("select count(*) from Inv_ItemList where BillType = '%1'")
                            .arg(QLatin1String(k.billType))));
        EXPECT_EQ(
            count(QStringLiteral("select count(*) from %1 Z, Inv_ItemList L where Z.DJBH = L.DJBH and Z.uFlag = 0")
                      .arg(QLatin1String(k.header))),
            0);
        // The header's key is its number's digits, and the lines repeat the number.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 Z, %2 D where Z.ID = D.ZBID and "
                                       "(D.DJBH <> Z.DJBH or Z.ID <> val(mid(Z.DJBH, 3)))")
                            .arg(QLatin1String(k.header), QLatin1String(k.lines))),
                  0);
    }
    // A transfer moves stock between warehouses without changing the total.
    EXPECT_EQ(count(u"select count(*) from (select DJBH, HH, sum(Flag * SL) as N from Inv_ItemList "
                    "where BillType = 'CKDB' group by DJBH, HH) T where T.N <> 0"_s),
              0);

    // Bills made afterwards continue the numbering.
    const QString next = MakeBillNo(QStringLiteral("CS"), QStringLiteral("2025-12-31"), QStringLiteral("CGSH"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from CGSHZB where DJBH = '%1'").arg(next)), 0);
    EXPECT_TRUE(next.startsWith(QStringLiteral("CS202512")));
}

TEST_F(DemoDataTest, MoneyBillsAndTransfersLookAsTheSystemWouldWriteThem) {
    demodata::Scale s;
    s.goods = 100;
    s.ledgerRows = 1000;
    s.retailLines = 100;
    s.moneyBills = 400;
    s.transfers = 30;
    grow(s);

    // Shares of the money bills; expenses and other income add up their lines.
    const struct {
        const char* header;
        const char* lines;
        int bills;
    } kinds[] = {{"CGFKZB", nullptr, 140}, {"XSSKZB", nullptr, 140}, {"FYKZZB", "FYKZ", 80}, {"QTSRZB", "QTSR", 40}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.header);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(QLatin1String(k.header))), k.bills);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where ID <> val(mid(DJBH, 3)) or ZHID is null")
                            .arg(QLatin1String(k.header))),
                  0);
        if (!k.lines) continue;
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 Z where abs(Z.JE - (select sum(JE) from %2 M where "
                                       "M.ZBID = Z.ID)) > 0.005")
                            .arg(QLatin1String(k.header), QLatin1String(k.lines))),
                  0);
    }
    // Purchases and sales paid at once record the amount paid, the others none.
    EXPECT_GT(count(u"select count(*) from CGSHZB where CGLX = 1 and XFJE = JE"_s), 0);
    EXPECT_EQ(count(u"select count(*) from CGSHZB where CGLX = 2 and XFJE is not null"_s), 0);
    EXPECT_GT(count(u"select count(*) from XSKDZB where XSLX = 1 and XSJE = JE"_s), 0);
    // Transfers go from one account to another.
    EXPECT_EQ(count(u"select count(*) from YHCKQK"_s), 30);
    EXPECT_EQ(count(u"select count(*) from YHCKQK where ZCZHID = ZRZHID or JE <= 0"_s), 0);

    const QString next = MakeBillNo(QStringLiteral("KZ"), QStringLiteral("2025-12-31"), QStringLiteral("FYKZ"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from FYKZZB where DJBH = '%1'").arg(next)), 0);
}

// A generated year is one the server could have kept: every kept sum and
// balance agrees with its bills, and stock leaves at its cost, which the
// sales' lines record.
TEST_F(DemoDataTest, AGeneratedYearPassesTheCheckWithStockLeavingAtItsCost) {
    demodata::Scale s;
    s.goods = 150;
    s.ledgerRows = 3000;
    s.retailLines = 400;
    s.moneyBills = 200;
    s.transfers = 20;
    grow(s);

    std::ostringstream out, err;
    EXPECT_EQ(server::runCheckCommand(server->api().registry(), "001", out, err), 0) << out.str() << err.str();
    EXPECT_EQ(out.str().find("difference(s)"), std::string::npos) << out.str();

    // posted sales and retail sales cost what their ledger rows took out
    for (const char* lines : {"XSKD", "XSTH", "LSKD"}) {
        SCOPED_TRACE(lines);
        const QString posted =
            QStringLiteral("from %1 D, Inv_ItemList L where L.DJBH = D.DJBH and L.HH = D.HH").arg(QLatin1String(lines));
        EXPECT_GT(count(u"select count(*) "_s + posted), 0);
        EXPECT_EQ(count(u"select count(*) "_s + posted + u" and (D.CBDJ is null or abs(L.DJ - D.CBDJ) > 0.000001)"_s),
                  0);
    }
    // stock leaves at cost, not at the price it was sold for
    EXPECT_EQ(count(u"select count(*) from Inv_ItemList L, LSKD D where L.BillType = 'PS' and L.DJBH = D.DJBH and "
                    "L.HH = D.HH and abs(L.DJ - D.DJ) < 0.000001"_s),
              0);
}

}  // namespace
