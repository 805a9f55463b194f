// A small shop's month through the real windows, one goods item (可口可乐:
// purchase price 1.60, sales price 2.20, retail price 2.50): its reports
// agree with each other and with figures worked out by hand.
//
// Stock leaves at its cost (1.60, the only price it came in at):
//
//   purchase receipt   100 x 1.60 into 总仓              +100   160.00
//   purchase return     10 at cost                       -10    16.00
//   sale                20 x 2.20, at cost               -20    32.00
//   retail sale          3 x 2.50 at 0.9, paid           -3     4.80 at cost, 6.75 paid
//   held sale            5 x 2.50                        none (not sold)
//   stock take          book 67, counted 65              -2    -3.20 at cost (posted as a receipt)
//   transfer            10 at cost 总仓 -> 门店仓          -10/+10 16.00 each
//
// In (receipts, the stock take, the transfer in): 108, 172.80. Out (return,
// sale, retail, transfer out): 43, 68.80. End: 65, 104.00 (65 at 1.60).
// Purchases: 90, 144.00. Gross profit: 3 sold, 6.75 - 4.80 = 1.95.

#include "BillRoads.h"
#include "bills/TFrmpd.h"
#include "bills/TfrmPurIn.h"
#include "bills/TfrmPurOut.h"
#include "bills/TfrmSalOunt.h"
#include "bills/TfrmStockdb.h"
#include "pos/TFrmCash.h"
#include "pos/TFrmZk.h"
#include "pos/TfrmLsOut.h"
#include "reports/TFrmRPTCkMx.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "reports/TFrmRptCGHZ.h"
#include "reports/TFrmRptModal.h"
#include "reports/TFrmRptXSMLHZ.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

using platform::ClientDataSet;
using Rows = QList<QVariantList>;

namespace {

QString withWarehouse(const QString& table) {
    return QStringLiteral("select Z.*, C.MC as aCKMC from %1 Z, CK C, Z left join C on Z.CKID = C.ID order by Z.DJBH")
        .arg(table);
}

const QString kReceipts = QStringLiteral(
    "select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as "
    "aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z left join K "
    "on Z.GYSID = K.ID, Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on "
    "Z.ZHID = H.ID  order by Z.DJBH");
const QString kReturns = QStringLiteral(
    "select Z.*, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC from CGTHZB Z, GYS K, CK C, Z left join K on "
    "Z.GYSID = K.ID, Z left join C on Z.CKID = C.ID order by Z.DJBH");
const QString kSales = QStringLiteral(
    "select Z.*, switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX, K.BH as aKHBH, K.MC as "
    "aKHMC, C.MC as aCKMC, H.MC as aZHMC from XSKDZB Z,KH K,CK C, ZH H, Z left join K on Z.KHID = K.ID, Z left "
    "join C on Z.CKID = C.ID, Z left join H on Z.ZHID = H.ID order by Z.DJBH");

Rows rounded(Rows rows) {
    for (auto& r : rows)
        for (auto& v : r)
            if (v.typeId() == QMetaType::Double) v = qRound64(v.toDouble() * 1000) / 1000.0;
    return rows;
}

}  // namespace

class GoldenMonth : public BillRoad {
protected:
    // Saves the bill as entered and audits it to the last level.
    void saveAndAudit(TfrmComDj* w) {
        w->aSave->trigger();
        ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
        auditFully(w);
        dialogs->clear();
        w->close();
    }
    // The report over this month, all warehouses.
    void run(TFrmRptModal& report) {
        report.show();
        const QDate today = QDate::currentDate();
        report.dtpRqa->setDate(QDate(today.year(), today.month(), 1));
        report.dtpRqb->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
        report.btnFind->click();
    }
    static Rows rows(TFrmRptModal& report, const QStringList& fields) {
        Rows out;
        ClientDataSet* ds = report.cdsQry;
        for (ds->first(); !ds->eof(); ds->next()) {
            QVariantList row;
            for (const QString& f : fields) row << ds->value(f);
            out << row;
        }
        return out;
    }
    static double footer(TFrmRptModal& report, const QString& field) {
        return report.DBGrid1->footerSum(report.DBGrid1->findColumn(field));
    }
    // F6 or F9 on the till, answering its dialog with `typed` and Enter twice.
    void tillKey(TfrmLsOut* till, int key, const char* dialog, const QString& typed) {
        hook->on(QLatin1String(dialog), [typed](QWidget* w) {
            QApplication::setActiveWindow(w);
            auto* edit = w->focusWidget() ? qobject_cast<QLineEdit*>(w->focusWidget()) : nullptr;
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, typed);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        });
        QApplication::setActiveWindow(till);
        QTest::keyClick(till->RzButtonEdit_HP, Qt::Key(key));
    }
    void scan(TfrmLsOut* till, int quantity) {
        QApplication::setActiveWindow(till);
        till->EditSL->setText(QString::number(quantity));
        QTest::keyClicks(till->RzButtonEdit_HP, u"101001"_s);
        QTest::keyClick(till->RzButtonEdit_HP, Qt::Key_Return);
    }
};

TEST_F(GoldenMonth, TheReportsOfAMonthAgreeWithEachOtherAndWithTheFiguresByHand) {
    const QString cola = u"101001"_s;
    ExecSql(u"update HP set JJ = 1.6, JJJ = 2.2, JQJ = 2.5 where BH = '101001'"_s);

    auto* receipt = open<TfrmPurIn>(data->Cgshzb, kReceipts, BillOpenMode::New);
    data->Cgshzb->setValue(u"GYSID"_s, 1);
    data->Cgshzb->setValue(u"aGYSMC"_s, u"华联食品批发"_s);
    data->Cgshzb->setValue(u"YWY"_s, u"张伟"_s);
    enterLine(receipt, cola, 100);
    saveAndAudit(receipt);

    auto* giveBack = open<TfrmPurOut>(data->Cgthzb, kReturns, BillOpenMode::New);
    data->Cgthzb->setValue(u"GYSID"_s, 1);
    data->Cgthzb->setValue(u"aGYSMC"_s, u"华联食品批发"_s);
    data->Cgthzb->setValue(u"YWY"_s, u"张伟"_s);
    enterLine(giveBack, cola, 10);
    saveAndAudit(giveBack);

    auto* sale = open<TfrmSalOunt>(data->Xskdzb, kSales, BillOpenMode::New);
    data->Xskdzb->setValue(u"KHID"_s, 1);
    data->Xskdzb->setValue(u"aKHMC"_s, u"零售客户"_s);
    data->Xskdzb->setValue(u"YWY"_s, u"张伟"_s);
    enterLine(sale, cola, 20);
    saveAndAudit(sale);

    auto* till = new TfrmLsOut;
    windows.append(till);
    till->show();
    QApplication::setActiveWindow(till);
    scan(till, 3);
    tillKey(till, Qt::Key_F6, "TFrmZk", u"0.9"_s);
    ASSERT_EQ(till->Label_HJ->text(), u"6.75"_s);
    tillKey(till, Qt::Key_F9, "TFrmCash", u"10"_s);
    scan(till, 5);
    dialogs->queueAnswer(platform::Yes);
    QApplication::setActiveWindow(till);
    QTest::keyClick(till->RzButtonEdit_HP, Qt::Key_F3);  // held, not sold
    ASSERT_EQ(count(u"select count(*) from LSKDZB"_s), 2);
    till->close();
    dialogs->clear();

    auto* take = open<TFrmpd>(data->Kcpdzb, withWarehouse(u"KCPDZB"_s), BillOpenMode::New,
                              [](TFrmpd* w) { w->SetBillKind(u"KCPD"_s); });
    enterLine(take, cola, 65);
    ASSERT_DOUBLE_EQ(data->Kcpd->value(u"F1"_s).toDouble(), 67);
    saveAndAudit(take);

    auto* transfer = open<TfrmStockdb>(
        data->Ckdbzb,
        u"select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z left join DC on Z.DCCID = DC.ID, Z "
        "left join DR on Z.DRCID = DR.ID order by Z.DJBH"_s,
        BillOpenMode::New, [](TfrmStockdb* w) { w->SetBillKind(u"ckdb"_s); });
    data->Ckdbzb->setValue(u"DCCID"_s, 1);
    data->Ckdbzb->setValue(u"DRCID"_s, 2);
    data->Ckdbzb->setValue(u"JSR"_s, u"张伟"_s);
    enterLine(transfer, cola, 10);
    saveAndAudit(transfer);

    // stock totals over every warehouse: opening, in, out, end; the transfer
    // of 10 (16.00) between two of them is neither received nor issued
    TFrmRPTCkkcHz totals;
    run(totals);
    EXPECT_EQ(rounded(rows(totals, {u"PM"_s, u"SLA"_s, u"SLB"_s, u"JEB"_s, u"SLC"_s, u"JEC"_s, u"SLD"_s, u"JED"_s})),
              (Rows{{u"可口可乐"_s, 0.0, 98.0, 156.8, 33.0, 52.8, 65.0, 104.0}}));
    EXPECT_NEAR(footer(totals, u"JED"_s), 104.0, 1e-9);
    EXPECT_NEAR(footer(totals, u"JEB"_s), 156.8, 1e-9);

    // stock detail: every movement once, the transfer's two rows among them
    TFrmRPTCkMx detail;
    run(detail);
    EXPECT_EQ(rows(detail, {u"DJBH"_s}).size(), 7);
    EXPECT_NEAR(footer(detail, u"JEA"_s), 172.8, 1e-9);
    EXPECT_NEAR(footer(detail, u"JEB"_s), 68.8, 1e-9);
    double in = 0, out = 0;
    for (const QVariantList& r : rows(detail, {u"SLA"_s, u"SLB"_s})) {
        in += r[0].toDouble();
        out += r[1].toDouble();
    }
    EXPECT_DOUBLE_EQ(in, 108);
    EXPECT_DOUBLE_EQ(out, 43);

    // purchases less returns
    TFrmRptCGHZ purchases;
    run(purchases);
    EXPECT_EQ(rounded(rows(purchases, {u"PM"_s, u"SL"_s, u"JEC"_s})), (Rows{{u"可口可乐"_s, 90.0, 144.0}}));

    // gross profit of what was paid
    TFrmRptXSMLHZ profit;
    run(profit);
    EXPECT_EQ(rounded(rows(profit, {u"SL"_s, u"XSJE"_s, u"CBJE"_s, u"XSMLJE"_s})), (Rows{{3.0, 6.75, 4.8, 1.95}}));
}
