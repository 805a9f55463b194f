// Purchase detail and summary, gross profit summary and detail, member
// purchases and the monthly analysis: the fixture month's figures by hand.

#include "ReportFixture.h"

#include "reports/FilterCombo.h"
#include "reports/TFrmRptCGHZ.h"
#include "reports/TFrmRptCGMX.h"
#include "reports/TFrmRptXSMLHZ.h"
#include "reports/TFrmRptXSMLMX.h"
#include "reports/TFrmRptXSVIPMX.h"
#include "reports/TFrm_Static_Month.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

using Rows = QList<QVariantList>;

Rows rounded(Rows rows) {
    for (auto& r : rows)
        for (auto& v : r)
            if (v.typeId() == QMetaType::Double) v = qRound64(v.toDouble() * 1000) / 1000.0;
    return rows;
}

class TradeReportsTest : public ReportFixture {
protected:
    // A member's sale of 5 雪碧 on hold: not sold until it is paid.
    void holdSale() {
        exec(
            QStringLiteral("insert into LSKDZB(ID,DJBH,RQ,CKID,JE,CZY,uFlag,VIPID,YWY,BillType) values "
                           "(2025030003,'PS2025030003',#2025-03-25 12:00:00#,2,50,'SYS',0,1,'张伟','1')"));
        exec(
            QStringLiteral("insert into LSKD(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
                           "(2025030003,1,#2025-03-25#,2,2,5,10,1,'PS2025030003')"));
    }
};

TEST_F(TradeReportsTest, PurchaseReportsCountAuditedReceiptsAndReturns) {
    // The draft receipt of 海飞丝 is left out; the return counts negative.
    // 乐事 lost its category and still counts.
    exec(QStringLiteral("update HP set HPLBID = 999 where ID = 7"));
    TFrmRptCGMX detail;
    run(detail);
    Rows got =
        rounded(rows(detail, {u"LX"_s, u"DH"_s, u"PM"_s, u"SL"_s, u"DJ"_s, u"NSL"_s, u"JEA"_s, u"JEB"_s, u"JEC"_s}));
    std::sort(got.begin(), got.end(), [](const QVariantList& x, const QVariantList& y) {
        return x[1].toString() + x[2].toString() < y[1].toString() + y[2].toString();
    });
    EXPECT_EQ(got, (Rows{{u"挂帐采购"_s, u"CS2025030001"_s, u"乐事薯片原味"_s, 20.0, 4.2, 0.0, 84.0, 0.0, 84.0},
                         {u"挂帐采购"_s, u"CS2025030001"_s, u"可口可乐"_s, 50.0, 1.6, 13.0, 80.0, 10.4, 90.4},
                         {u"采购退货"_s, u"CT2025030001"_s, u"可口可乐"_s, -10.0, 1.6, 13.0, -16.0, -2.08, -18.08}}));
    EXPECT_NEAR(footer(detail, u"JEA"_s), 148.0, 1e-9);
    EXPECT_NEAR(footer(detail, u"JEB"_s), 8.32, 1e-9);
    EXPECT_NEAR(footer(detail, u"JEC"_s), 156.32, 1e-9);

    TFrmRptCGHZ summary;
    run(summary);
    EXPECT_EQ(rounded(rows(summary, {u"PM"_s, u"SL"_s, u"JEA"_s, u"JEB"_s, u"JEC"_s})),
              (Rows{{u"可口可乐"_s, 40.0, 64.0, 8.32, 72.32}, {u"乐事薯片原味"_s, 20.0, 84.0, 0.0, 84.0}}));
    EXPECT_NEAR(footer(summary, u"SL"_s), 60.0, 1e-9);
    EXPECT_NEAR(footer(summary, u"JEC"_s), 156.32, 1e-9);

    // Filters by vendor and goods; a second audit level leaves the bills out.
    TFrmRptCGHZ filtered;
    filtered.CombVendor->setEditText(QStringLiteral("华联食品批发"));
    filtered.CombItem->setEditText(QStringLiteral("可口可乐"));
    run(filtered);
    EXPECT_EQ(rounded(rows(filtered, {u"PM"_s, u"SL"_s})), (Rows{{u"可口可乐"_s, 40.0}}));
    FunctionRight()->AuditNum = 2;
    TFrmRptCGHZ twoLevels;
    run(twoLevels);
    EXPECT_TRUE(rows(twoLevels, {u"PM"_s}).isEmpty());
}

TEST_F(TradeReportsTest, GrossProfitValuesCostAtTheLatestPurchasePrice) {
    // Retail: 雪碧 2 x 10 at 0.9 and 1 x 10, 乐事 1 x 6.5; cost 雪碧 1.60, 乐事 4.20.
    // A sale on hold is not sold yet; 乐事 lost its category and still counts.
    holdSale();
    exec(QStringLiteral("update HP set HPLBID = 999 where ID = 7"));
    TFrmRptXSMLHZ summary;
    run(summary);
    EXPECT_EQ(rounded(rows(summary, {u"RQ"_s, u"SL"_s, u"XSJE"_s, u"CBJE"_s, u"XSMLJE"_s})),
              (Rows{{QDate(2025, 3, 25), 4.0, 34.5, 9.0, 25.5}}));
    EXPECT_NEAR(footer(summary, u"XSMLJE"_s), 25.5, 1e-9);

    TFrmRptXSMLMX detail;
    run(detail);
    // The detail agrees with the summary: the amount after the discount.
    EXPECT_EQ(rounded(rows(detail, {u"DH"_s, u"HH"_s, u"PM"_s, u"NSL"_s, u"XSJE"_s, u"CBJE"_s, u"XSMLJE"_s})),
              (Rows{{u"PS2025030001"_s, 1, u"雪碧"_s, 0.9, 18.0, 3.2, 14.8},
                    {u"PS2025030001"_s, 2, u"乐事薯片原味"_s, 1.0, 6.5, 4.2, 2.3},
                    {u"PS2025030002"_s, 1, u"雪碧"_s, 1.0, 10.0, 1.6, 8.4}}));
    EXPECT_NEAR(footer(detail, u"SL"_s), 4.0, 1e-9);
    EXPECT_NEAR(footer(detail, u"XSJE"_s), 34.5, 1e-9);

    // A new purchase price changes the cost of past sales; filters narrow the lines.
    exec(QStringLiteral("update HP set JJ = 2 where ID = 2"));
    TFrmRptXSMLMX again;
    again.CombItemType->setEditText(QStringLiteral("饮料"));
    again.CombStock->setEditText(QStringLiteral("门店仓"));
    run(again);
    EXPECT_EQ(rounded(rows(again, {u"DH"_s, u"CBJE"_s})), (Rows{{u"PS2025030001"_s, 4.0}, {u"PS2025030002"_s, 2.0}}));
}

TEST_F(TradeReportsTest, MemberPurchasesListOnlySalesToCardHolders) {
    holdSale();
    TFrmRptXSVIPMX report;
    run(report);
    EXPECT_EQ(rounded(rows(report, {u"VIPCardID"_s, u"PM"_s, u"SL"_s, u"XSJE"_s})),
              (Rows{{u"V0001"_s, u"雪碧"_s, 2.0, 18.0}, {u"V0001"_s, u"乐事薯片原味"_s, 1.0, 6.5}}));
    EXPECT_NEAR(footer(report, u"XSJE"_s), 24.5, 1e-9);
    EXPECT_FALSE(report.DBGrid1->column(report.DBGrid1->findColumn(QStringLiteral("CBJE"))).visible);

    exec(QStringLiteral("update VIP set VIPCardID = '' where ID = 1"));
    TFrmRptXSVIPMX noCard;
    run(noCard);
    EXPECT_TRUE(rows(noCard, {u"PM"_s}).isEmpty());
}

TEST_F(TradeReportsTest, MonthlyAnalysisPivotsAmountsByMonth) {
    const MonthAnalysis purchases{QStringLiteral("月采购分析"),
                                  QStringLiteral("( select b.* from cgshzb  a , cgsh b,  CK C  where a.CKID = C.ID and "
                                                 "a.id=b.zbid and a.uflag =1)"),
                                  QStringLiteral("hpid"),
                                  QStringLiteral("物品名称"),
                                  QStringLiteral("rq"),
                                  QStringLiteral("sl"),
                                  QStringLiteral("sl*dj"),
                                  QStringLiteral("hp"),
                                  QStringLiteral("id"),
                                  QStringLiteral("pm")};
    TFrm_Static_Month report(purchases);
    report.show();
    EXPECT_EQ(report.windowTitle(), QStringLiteral("月采购分析"));
    EXPECT_FALSE(report.dtpRqa->isVisible());
    report.edtYear->setText(QStringLiteral("2025"));
    report.btnFind->click();
    // 可口可乐: 150 in February, 80 in March; 乐事: 84 in March; 农夫山泉: 4.5 in April.
    const Rows got = rounded(rows(report, {u"keyid"_s, u"Amount2"_s, u"Amount3"_s, u"Amount4"_s, u"AllAmount"_s}));
    EXPECT_EQ(got, (Rows{{u"可口可乐"_s, 150.0, 80.0, QVariant(), 230.0},
                         {u"乐事薯片原味"_s, QVariant(), 84.0, QVariant(), 84.0},
                         {u"农夫山泉矿泉水"_s, QVariant(), QVariant(), 4.5, 4.5}}));

    // The year is a number or nothing runs.
    report.edtYear->setText(QStringLiteral("20'5"));
    report.btnFind->click();
    EXPECT_EQ(dialogs->messageTexts().value(0), QStringLiteral("年份输入错误！"));
}

}  // namespace
