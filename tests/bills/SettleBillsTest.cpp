// Payments to vendors and receipts from customers entered through their
// windows and the real server: the partner's unpaid bills, an amount applied
// oldest first (a return's credit first), the discount, the audit moving the
// balances; what is left unpaid after; an over-payment refused by the window
// and, when two clerks pay the same bill at once, by the server.

#include "BillRoads.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"
#include "bills/BillRefusal.h"
#include "bills/BillStore.h"
#include "bills/TFrmpd.h"
#include "bills/TfrmCgfk.h"
#include "bills/TfrmFykz.h"
#include "bills/TfrmPurIn.h"
#include "bills/TfrmXssk.h"
#include "forms/TFrmGridList.h"
#include "net/ServerError.h"
#include "reports/CashSql.h"
#include "widgets/DataControls.h"

#include "BillKinds.h"

#include <QLineEdit>
#include <sstream>

using namespace Qt::StringLiterals;
using platform::ClientDataSet;

namespace {

const QString kPayments =
    u"select Z.*, switch(FKLX=1,'应付款', FKLX=2,'预付款') as aFKLX, K.BH as aGYSBH, K.MC as aGYSMC, S.MC as "
    "aSFKFSMC, H.MC as aZHMC from CGFKZB Z, GYS K, SFKFS S, ZH H, Z left join K on Z.GYSID = K.ID, Z left join S on "
    "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID order by Z.ID"_s;
const QString kReceipts =
    u"select Z.*, switch(FKLX=1,'应收款', FKLX=2,'预收款') as aFKLX, K.BH as aKHBH, K.MC as aKHMC, S.MC as "
    "aSFKFSMC, H.MC as aZHMC from XSSKZB Z, KH K, SFKFS S, ZH H, Z left join K on Z.KHID = K.ID, Z left join S on "
    "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID order by Z.ID"_s;

const QString kFykzHeaders =
    u"select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S "
    "on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID order by Z.ID"_s;

const QString kReceiptsList =
    u"select Z.*,   switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, "
    "K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, "
    "ZH H, Z inner join K on Z.GYSID = K.ID, Z inner join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z "
    "left join H on Z.ZHID = H.ID  order by Z.DJBH"_s;

}  // namespace

class SettleBills : public BillRoad {
protected:
    void SetUp() override {
        BillRoad::SetUp();
        // vendor 2: two receipts and a return (whose ID is the first receipt's: kinds are told apart by kind)
        server->runTool("001",
                        u"insert into CGSHZB(ID, DJBH, RQ, GYSID, CKID, JE, XFJE, uFlag) values "
                        "(2026030001, 'CS2026030001', #2026-03-01#, 2, 1, 100, 0, 1)"_s);
        server->runTool("001",
                        u"insert into CGSHZB(ID, DJBH, RQ, GYSID, CKID, JE, XFJE, uFlag) values "
                        "(2026030002, 'CS2026030002', #2026-03-05#, 2, 1, 50, 10, 1)"_s);
        server->runTool("001",
                        u"insert into CGTHZB(ID, DJBH, RQ, GYSID, CKID, JE, XFJE, uFlag) values "
                        "(2026030001, 'CT2026030001', #2026-03-03#, 2, 1, 16, 0, 1)"_s);
    }

    static void typeText(QLineEdit* edit, const QString& text) {
        QApplication::setActiveWindow(edit->window());  // back from a picker
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    TfrmCgfk* newPayment() {
        auto* w = open<TfrmCgfk>(data->Cgfkzb, kPayments, BillOpenMode::New);
        pickFrom(u"TfrmVendCust"_s, u"MC"_s, u"洁美日化"_s);
        w->cbPartner->button()->trigger();
        return w;
    }

    // 预付款 / 预收款 chosen in the type box by keyboard.
    static void chooseAdvance(TfrmSettleBill* w) {
        w->cbFklx->setFocus();
        QTest::keyClick(w->cbFklx, Qt::Key_Down);
        w->cbFklx->commit();
    }

    // A payment of `amount` on its first line (the oldest bill), in cash, saved.
    TfrmCgfk* savedPayment(double amount) {
        TfrmCgfk* w = newPayment();
        w->FMxDataSet->first();
        w->FMxDataSet->edit();
        w->FMxDataSet->setValue(u"FKJE"_s, amount);
        w->FZbDataSet->setValue(u"SFKFSID"_s, 1);
        save(w);
        EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
        return w;
    }

    TfrmXssk* newReceipt() {
        auto* w = open<TfrmXssk>(data->Xsskzb, kReceipts, BillOpenMode::New);
        pickFrom(u"TfrmCust"_s, u"MC"_s, u"阳光便利店"_s);
        w->cbPartner->button()->trigger();
        return w;
    }

    // "number unpaid this" of every line.
    static QStringList lines(TfrmSettleBill* w) {
        QStringList out;
        ClientDataSet* d = w->FMxDataSet;
        for (d->first(); !d->eof(); d->next())
            out << u"%1 %2 %3"_s.arg(d->value(u"SRCBillNo"_s).toString())
                       .arg(d->value(u"JE"_s).toDouble() - d->value(u"YFJE"_s).toDouble())
                       .arg(d->value(u"FKJE"_s).toDouble());
        return out;
    }

    void save(TfrmComDj* w) {
        QApplication::setActiveWindow(w);
        w->DBEditBillNo->setFocus();
        QTest::keyClick(w->DBEditBillNo, Qt::Key_S, Qt::ControlModifier);
    }

    double balance(const QString& sql) { return scalar(sql).toDouble(); }

    // The audit (or un-audit) of a stored bill as a client that does not look
    // first sends it: the server's refusal, or "" when it went through.
    enum class Act { Audit, UnAudit };
    QString actAsSent(const char* kind, qint64 id, Act act = Act::Audit) {
        const shopdesk::BillKind& k = shopdesk::billKind(kind);
        ClientDataSet* header = data->tempDataSet();
        header->setCommandText(u"select * from %1 where ID = %2"_s.arg(QLatin1String(k.headerTable)).arg(id));
        header->open();
        ClientDataSet* lines = data->tempDataSet();
        lines->setCommandText(u"select * from %1 where ZBID = %2"_s.arg(QLatin1String(k.lineTable)).arg(id));
        lines->open();
        try {
            BillStore store(BillTablesOf(k, header, lines));
            act == Act::Audit ? void(store.audit()) : store.unAudit();
            return {};
        } catch (const BillRefusal& e) {
            return e.message();
        }
    }
};

TEST_F(SettleBills, APaymentSettlesOldestFirstMovesTheBalancesAndAnUnAuditRestoresThem) {
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 124);
    const double bank = balance(u"select QMJE from ZH where ID = 2"_s);
    TfrmCgfk* w = newPayment();
    ClientDataSet* h = w->FZbDataSet;
    EXPECT_EQ(lines(w), (QStringList{u"CS2026030001 100 0"_s, u"CT2026030001 -16 0"_s, u"CS2026030002 40 0"_s}));

    typeText(w->edYfje, u"80"_s);  // one amount, applied oldest first after the return's credit
    EXPECT_EQ(lines(w), (QStringList{u"CS2026030001 100 96"_s, u"CT2026030001 -16 -16"_s, u"CS2026030002 40 0"_s}));
    typeText(w->edFkje, u"78"_s);  // paid less: a discount
    EXPECT_DOUBLE_EQ(h->value(u"ZKJE"_s).toDouble(), 2);
    EXPECT_DOUBLE_EQ(h->value(u"ZK"_s).toDouble(), 97.5);
    save(w);
    ASSERT_FALSE(dialogs->messageTexts().isEmpty());  // no method and account yet
    dialogs->clear();
    if (h->state() == platform::DataSetState::Browse) h->edit();
    h->setValue(u"SFKFSID"_s, 2);
    EXPECT_EQ(h->value(u"ZHID"_s).toInt(), 2);
    save(w);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    auditFully(w);
    dialogs->clear();
    const qint64 id = h->value(u"ID"_s).toLongLong();
    EXPECT_EQ(
        scalar(u"select YFJE & '|' & FKJE & '|' & ZKJE & '|' & JE & '|' & uFlag from CGFKZB where ID = %1"_s.arg(id))
            .toString(),
        u"80|78|2|78|1"_s);
    EXPECT_EQ(count(u"select count(*) from CGFK where ZBID = %1"_s.arg(id)), 2);  // the line paying nothing is not kept
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 44);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 2"_s), bank - 78);
    w->close();

    // what is left, and a line never pays more than it owes
    TfrmCgfk* next = newPayment();
    EXPECT_EQ(lines(next), (QStringList{u"CS2026030001 4 0"_s, u"CS2026030002 40 0"_s}));
    next->FMxDataSet->last();
    next->FMxDataSet->edit();
    next->FMxDataSet->setValue(u"FKJE"_s, 41);
    EXPECT_FALSE(dialogs->messageTexts().isEmpty());
    EXPECT_DOUBLE_EQ(next->FMxDataSet->value(u"FKJE"_s).toDouble(), 0);
    next->aCancelExecute();
    next->close();
    dialogs->clear();

    // back to draft: the vendor owes the receipt again
    auto* again = open<TfrmCgfk>(data->Cgfkzb, kPayments, BillOpenMode::Modify);
    ASSERT_TRUE(again->FZbDataSet->locate(u"ID"_s, {id}));
    unAudit(again);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 124);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 2"_s), bank);
}

// A typed settlement amount is what is settled: a return's credit helps the
// bills reach it but never carries the lines past it; more than is owed is
// applied as far as it goes and said in a positive figure. What is paid is 0
// to 100 % of it, and a discount the clerk gave stays when a line changes.
TEST_F(SettleBills, TheTypedAmountIsSettledAndTheDiscountStaysWithinIt) {
    server->runTool("001",
                    u"insert into CGTHZB(ID, DJBH, RQ, GYSID, CKID, JE, XFJE, uFlag) values "
                    "(2026030006, 'CT2026030006', #2026-03-06#, 2, 1, 300, 0, 1)"_s);
    TfrmCgfk* w = newPayment();
    ClientDataSet* h = w->FZbDataSet;
    const struct {
        const char* typed;
        QStringList lines;
        double settled;
        QString said;
    } cases[] = {
        {"50",
         {u"CS2026030001 100 100"_s, u"CT2026030001 -16 -16"_s, u"CS2026030002 40 40"_s, u"CT2026030006 -300 -74"_s},
         50,
         {}},
        {"200",
         {u"CS2026030001 100 100"_s, u"CT2026030001 -16 0"_s, u"CS2026030002 40 40"_s, u"CT2026030006 -300 0"_s},
         140,
         u"结算金额超过未结金额 140.00，多出的部分没有分配。"_s},
        {"-100",
         {u"CS2026030001 100 100"_s, u"CT2026030001 -16 -16"_s, u"CS2026030002 40 40"_s, u"CT2026030006 -300 -224"_s},
         -100,
         {}},
        {"30",
         {u"CS2026030001 100 100"_s, u"CT2026030001 -16 -16"_s, u"CS2026030002 40 40"_s, u"CT2026030006 -300 -94"_s},
         30,
         {}},
    };
    for (const auto& c : cases) {
        dialogs->clear();
        typeText(w->edYfje, QString::fromLatin1(c.typed));
        EXPECT_EQ(lines(w), c.lines) << c.typed;
        EXPECT_DOUBLE_EQ(h->value(u"YFJE"_s).toDouble(), c.settled) << c.typed;
        EXPECT_EQ(dialogs->messageTexts().join(u','), c.said) << c.typed;
    }

    // paid beyond what is settled is a discount below 0 %: refused, the amount kept
    dialogs->clear();
    typeText(w->edFkje, u"45"_s);
    EXPECT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_DOUBLE_EQ(h->value(u"FKJE"_s).toDouble(), 30);
    dialogs->clear();
    typeText(w->edFkje, u"27"_s);
    EXPECT_DOUBLE_EQ(h->value(u"ZKJE"_s).toDouble(), 3);
    // a line changed: the discount stays, the amount paid follows
    w->FMxDataSet->last();
    w->FMxDataSet->edit();
    w->FMxDataSet->setValue(u"FKJE"_s, -90);
    EXPECT_DOUBLE_EQ(h->value(u"YFJE"_s).toDouble(), 34);
    EXPECT_DOUBLE_EQ(h->value(u"FKJE"_s).toDouble(), 31);
    h->setValue(u"SFKFSID"_s, 1);
    save(w);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    auditFully(w);
    const qint64 id = h->value(u"ID"_s).toLongLong();
    EXPECT_EQ(
        scalar(u"select YFJE & '|' & FKJE & '|' & ZKJE & '|' & uFlag from CGFKZB where ID = %1"_s.arg(id)).toString(),
        u"34|31|3|1"_s);
    EXPECT_EQ(count(u"select sum(FKJE) from CGFK where ZBID = %1"_s.arg(id)), 34);
    w->close();
    dialogs->clear();

    // a payment stored paying more than it settles is not audited by the server
    server->runTool("001",
                    u"insert into CGFKZB(ID, DJBH, RQ, GYSID, FKLX, YFJE, FKJE, ZKJE, ZK, JE, SFKFSID, ZHID, uFlag) "
                    "values (2026030902, 'CF2026030902', #2026-03-09#, 2, 1, 4, 6, -2, 150, 6, 1, 1, 0)"_s);
    server->runTool("001",
                    u"insert into CGFK(ZBID, HH, DDID, S1, FKJE) values (2026030902, 1, "
                    "2026030001, 'CGSH', 4)"_s);
    const QString refusal = actAsSent("CGFK", 2026030902);
    EXPECT_TRUE(refusal.contains(u"实付金额 6.00 不在 0 到结算金额 4.00 之间"_s)) << refusal.toStdString();
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = 2026030902"_s), 0);
}

// What the vendor was owed when the set started (期初应付) is a line of its
// own, settled first; once paid it is offered no more, and the server
// refuses a payment that would settle it beyond what it was.
TEST_F(SettleBills, TheOpeningPayableIsSettledFirstAndNeverBeyondIt) {
    server->runTool("001", u"update GYS set QCJE = 30 where ID = 2"_s);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 154);
    TfrmCgfk* w = newPayment();
    EXPECT_EQ(lines(w), (QStringList{u"期初应付 30 0"_s, u"CS2026030001 100 0"_s, u"CT2026030001 -16 0"_s,
                                     u"CS2026030002 40 0"_s}));
    typeText(w->edYfje, u"50"_s);
    EXPECT_EQ(lines(w), (QStringList{u"期初应付 30 30"_s, u"CS2026030001 100 36"_s, u"CT2026030001 -16 -16"_s,
                                     u"CS2026030002 40 0"_s}));
    w->FZbDataSet->setValue(u"SFKFSID"_s, 1);
    save(w);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    auditFully(w);
    const qint64 id = w->FZbDataSet->value(u"ID"_s).toLongLong();
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(id)), 1);
    EXPECT_EQ(scalar(u"select S1 & '|' & DDID & '|' & FKJE from CGFK where ZBID = %1 and HH = 1"_s.arg(id)).toString(),
              u"QC|2|30"_s);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 104);
    w->close();
    dialogs->clear();

    TfrmCgfk* next = newPayment();
    EXPECT_EQ(lines(next), (QStringList{u"CS2026030001 64 0"_s, u"CS2026030002 40 0"_s}));
    next->aCancelExecute();
    next->close();
    dialogs->clear();

    // a client that does not look first: the opening settled once more
    server->runTool("001", QStringList{u"insert into CGFKZB(ID, DJBH, RQ, GYSID, FKLX, YFJE, FKJE, JE, SFKFSID, "
                                       "ZHID, uFlag) values (2026030903, 'CF2026030903', #2026-03-09#, 2, 1, 1, 1, 1, "
                                       "1, 1, 0)"_s,
                                       u"insert into CGFK(ZBID, HH, DDID, S1, FKJE) values (2026030903, 1, 2, 'QC', "
                                       "1)"_s});
    const QString refusal = actAsSent("CGFK", 2026030903);
    EXPECT_TRUE(refusal.contains(u"期初应付 洁美日化 应结 30.00"_s)) << refusal.toStdString();
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = 2026030903"_s), 0);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 104);
}

// A vendor prepaid 120 delivers: a payment using the prepayment (使用预付款)
// settles the bills from it, moving the payable and the prepayment and no
// account; more than the prepayment holds is refused by the window and by
// the server, and a prepayment already used does not go back to draft.
TEST_F(SettleBills, APrepaymentUsedSettlesBillsWithoutMovingAnAccountAndNeverBeyondIt) {
    const double cash = balance(u"select QMJE from ZH where ID = 1"_s);
    TfrmCgfk* advance = newPayment();
    chooseAdvance(advance);
    typeText(advance->edYfje, u"120"_s);
    advance->FZbDataSet->setValue(u"SFKFSID"_s, 1);
    save(advance);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    auditFully(advance);
    const qint64 advanceId = advance->FZbDataSet->value(u"ID"_s).toLongLong();
    advance->close();
    dialogs->clear();
    EXPECT_DOUBLE_EQ(balance(u"select YXJE from GYS where ID = 2"_s), 120);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 1"_s), cash - 120);

    TfrmCgfk* w = newPayment();
    EXPECT_EQ(w->ckSyjy->text(), u"使用预付款（余额 120.00）"_s);
    typeText(w->edYfje, u"100"_s);
    w->ckSyjy->setFocus();
    QTest::keyClick(w->ckSyjy, Qt::Key_Space);
    EXPECT_TRUE(w->FZbDataSet->value(u"SYJY"_s).toBool());
    save(w);  // no method or account: nothing leaves one
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    auditFully(w);
    const qint64 id = w->FZbDataSet->value(u"ID"_s).toLongLong();
    w->close();
    dialogs->clear();
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(id)), 1);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 24);
    EXPECT_DOUBLE_EQ(balance(u"select YXJE from GYS where ID = 2"_s), 20);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 1"_s), cash - 120);

    // beyond what is left of it
    TfrmCgfk* more = newPayment();
    typeText(more->edYfje, u"24"_s);
    more->FZbDataSet->setValue(u"SYJY"_s, true);
    save(more);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{u"本次使用的预付款 24.00 超过了预付款余额 20.00，不能保存！"_s});
    more->aCancelExecute();
    more->close();
    dialogs->clear();
    server->runTool("001", QStringList{u"insert into CGFKZB(ID, DJBH, RQ, GYSID, FKLX, SYJY, YFJE, FKJE, JE, uFlag) "
                                       "values (2026030904, 'CF2026030904', #2026-03-09#, 2, 1, 1, 24, 24, 24, 0)"_s,
                                       u"insert into CGFK(ZBID, HH, DDID, S1, FKJE) values (2026030904, 1, 2026030002, "
                                       "'CGSH', 24)"_s});
    EXPECT_TRUE(actAsSent("CGFK", 2026030904).contains(u"预付款余额将为 -4.00"_s));
    EXPECT_TRUE(actAsSent("CGFK", advanceId, Act::UnAudit).contains(u"预付款余额将为 -100.00"_s));
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = 2026030904"_s), 0);
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(advanceId)), 1);
    EXPECT_DOUBLE_EQ(balance(u"select YXJE from GYS where ID = 2"_s), 20);
}

// Two clerks pay the same receipt's 100 at once: the window of the second
// says so at its audit, and the server refuses it even when a client skips
// that check.
TEST_F(SettleBills, TwoClerksCannotPayTheSameBillTwice) {
    QList<qint64> ids;
    for (int clerk = 0; clerk < 2; ++clerk) {
        TfrmCgfk* w = savedPayment(100);
        ids << w->FZbDataSet->value(u"ID"_s).toLongLong();
        w->close();
    }
    auto* first = open<TfrmCgfk>(data->Cgfkzb, kPayments, BillOpenMode::Modify);
    ASSERT_TRUE(first->FZbDataSet->locate(u"ID"_s, {ids[0]}));
    auditFully(first);
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(ids[0])), 1);
    dialogs->clear();
    ASSERT_TRUE(first->FZbDataSet->locate(u"ID"_s, {ids[1]}));
    auditFully(first);
    EXPECT_TRUE(dialogs->messageTexts().join(u',').contains(u"已由其他单据结算"_s))
        << dialogs->messageTexts().join(u',').toStdString();
    first->close();
    dialogs->clear();

    // as a client that does not look first
    EXPECT_FALSE(actAsSent("CGFK", ids[1]).isEmpty());
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(ids[1])), 0);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 24);
}

// The bill a saved payment settles is un-audited, then deleted, by someone
// else before the payment's audit: the window names the line and the bill
// and says which; a client that does not look first gets the server's
// reason, naming the bill as well. Nothing is audited.
TEST_F(SettleBills, AnAuditSaysWhyTheBillItSettlesCannotBeSettledNow) {
    TfrmCgfk* w = savedPayment(100);
    const qint64 id = w->FZbDataSet->value(u"ID"_s).toLongLong();
    const struct {
        const char* elsewhere;
        QString window, server;
    } cases[] = {
        {"update CGSHZB set uFlag = 0 where ID = 2026030001",
         u"第1行的单据 CS2026030001 已不是审核的单据，不能审核！"_s,
         u"结算的单据 CS2026030001 不是同一往来单位已审核的单据"_s},
        {"delete from CGSHZB where ID = 2026030001", u"第1行的单据 CS2026030001 已被删除，不能审核！"_s,
         u"结算的单据 CS2026030001（ID 2026030001）已不存在"_s},
    };
    for (const auto& c : cases) {
        server->runTool("001", QString::fromLatin1(c.elsewhere));
        dialogs->clear();
        auditFully(w);
        EXPECT_EQ(dialogs->messageTexts(), QStringList{c.window}) << c.elsewhere;
        const QString refusal = actAsSent("CGFK", id);
        EXPECT_TRUE(refusal.contains(c.server)) << c.elsewhere << ": " << refusal.toStdString();
        EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(id)), 0) << c.elsewhere;
    }
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 1"_s), balance(u"select QCJE from ZH where ID = 1"_s));
}

// A receipt of money takes the sales' prefix, so a month's first receipt has
// the number of the month's first sale. A sales return copying that sale
// keeps the sale audited; the receipt is no bill's source and goes back to
// draft and is deleted as any other.
TEST_F(SettleBills, AReceiptWithASalesNumberIsNotHeldByTheSalesReturnOfThatSale) {
    server->runTool("001",
                    QStringList{u"insert into XSKDZB(ID, DJBH, RQ, KHID, CKID, JE, XSJE, uFlag) values "
                                "(2026030101, 'XS2026030001', #2026-03-01#, 2, 1, 10, 0, 1)"_s,
                                u"insert into XSTHZB(ID, DJBH, RQ, KHID, CKID, JE, uFlag) values "
                                "(2026030102, 'XT2026030001', #2026-03-02#, 2, 1, 10, 0)"_s,
                                u"insert into XSTH(ZBID, HH, HPID, SL, DJ, DJBH, SRCNO, SRCSEQ) values "
                                "(2026030102, 1, 1, 1, 10, 'XT2026030001', 'XS2026030001', 1)"_s,
                                u"insert into XSSKZB(ID, DJBH, RQ, KHID, FKLX, YFJE, FKJE, JE, SFKFSID, ZHID, "
                                "uFlag) values (2026030103, 'XS2026030001', #2026-03-03#, 2, 2, 30, 30, 30, 1, 1, "
                                "1)"_s});
    auto* w = open<TfrmXssk>(data->Xsskzb, kReceipts, BillOpenMode::Modify);
    ASSERT_TRUE(w->FZbDataSet->locate(u"ID"_s, {2026030103}));
    unAudit(w);
    EXPECT_EQ(count(u"select uFlag from XSSKZB where ID = 2026030103"_s), 0);
    dialogs->queueAnswer(platform::Yes);
    w->aDel->trigger();
    EXPECT_EQ(count(u"select count(*) from XSSKZB where ID = 2026030103"_s), 0);
    w->close();
    dialogs->clear();

    // the sale itself stays while its return copies it
    const QString refusal = actAsSent("XSKD", 2026030101, Act::UnAudit);
    EXPECT_TRUE(refusal.contains(u"引用"_s)) << refusal.toStdString();
    EXPECT_EQ(count(u"select uFlag from XSKDZB where ID = 2026030101"_s), 1);
}

// Ctrl+H on a receipt of goods lists what counting payments settled of it:
// not a draft, not the line of the return that has the receipt's ID; Enter
// opens the payment.
TEST_F(SettleBills, APaymentHistoryListsTheAuditedPaymentsOfThisBillAndOpensOne) {
    QStringList numbers;
    for (const bool audited : {true, false}) {
        TfrmCgfk* w = newPayment();
        for (const auto& [line, amount] : {std::pair{0, 40}, std::pair{1, audited ? -16 : 0}}) {
            w->FMxDataSet->first();
            w->FMxDataSet->moveBy(line);
            w->FMxDataSet->edit();
            w->FMxDataSet->setValue(u"FKJE"_s, amount);
        }
        w->FZbDataSet->setValue(u"SFKFSID"_s, 2);
        save(w);
        ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
        if (audited) auditFully(w);
        numbers << w->FZbDataSet->value(u"DJBH"_s).toString();
        w->close();
        dialogs->clear();
    }
    QStringList listed, opened;
    hook->on(u"TfrmSettledBy"_s, [&](QWidget* shown) {
        auto* list = qobject_cast<TFrmGridList*>(shown);
        ASSERT_NE(list, nullptr);
        ClientDataSet* rows = list->findChild<ClientDataSet*>(u"cdsPayments"_s);
        ASSERT_NE(rows, nullptr);
        for (rows->first(); !rows->eof(); rows->next())
            listed << u"%1 %2 %3"_s.arg(rows->value(u"DJBH"_s).toString())
                          .arg(rows->value(u"FKJE"_s).toDouble())
                          .arg(rows->value(u"aSFKFSMC"_s).toString());
        rows->first();
        QTest::keyClick(list->DBGrid1, Qt::Key_Return);
        list->reject();
    });
    hook->on(u"TfrmCgfk"_s, [&](QWidget* shown) {
        auto* bill = qobject_cast<TfrmComDj*>(shown);
        ASSERT_NE(bill, nullptr);
        opened << bill->FZbDataSet->value(u"DJBH"_s).toString();
        bill->close();
    });
    auto* receipt = open<TfrmPurIn>(data->Cgshzb, kReceiptsList, BillOpenMode::Modify);
    ASSERT_TRUE(receipt->FZbDataSet->locate(u"ID"_s, {2026030001}));
    QApplication::setActiveWindow(receipt);
    receipt->DBEditBillNo->setFocus();
    QTest::keyClick(receipt->DBEditBillNo, Qt::Key_H, Qt::ControlModifier);
    const QString method = scalar(u"select MC from SFKFS where ID = 2"_s).toString();
    EXPECT_EQ(listed, QStringList{u"%1 40 %2"_s.arg(numbers[0], method)});
    EXPECT_EQ(opened, QStringList{numbers[0]});
}

// A customer's advance: no bills settled, the advance and the account move.
TEST_F(SettleBills, AnAdvanceFromACustomerMovesItsAdvanceAndTheAccount) {
    const double cash = balance(u"select QMJE from ZH where ID = 1"_s);
    auto* w = newReceipt();
    chooseAdvance(w);
    EXPECT_EQ(w->FZbDataSet->value(u"FKLX"_s).toInt(), 2);
    EXPECT_TRUE(w->FMxDataSet->isEmpty());
    typeText(w->edYfje, u"30"_s);
    EXPECT_DOUBLE_EQ(w->FZbDataSet->value(u"FKJE"_s).toDouble(), 30);
    w->FZbDataSet->setValue(u"SFKFSID"_s, 1);
    save(w);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    auditFully(w);
    EXPECT_DOUBLE_EQ(balance(u"select YXJE from KH where ID = 2"_s), 30);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 1"_s), cash + 30);
}

// An advance is of a partner: without one the window refuses to save it, and
// the server refuses to audit one stored without (money out for nobody).
TEST_F(SettleBills, AnAdvanceWithoutAPartnerIsNeitherSavedNorAudited) {
    const double cash = balance(u"select QMJE from ZH where ID = 1"_s);
    auto* w = open<TfrmXssk>(data->Xsskzb, kReceipts, BillOpenMode::New);
    chooseAdvance(w);
    typeText(w->edYfje, u"30"_s);
    w->FZbDataSet->setValue(u"SFKFSID"_s, 1);
    save(w);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{u"客户不能为空！"_s});
    EXPECT_EQ(count(u"select count(*) from XSSKZB"_s), 0);

    server->runTool("001",
                    u"insert into XSSKZB(ID, DJBH, RQ, FKLX, YFJE, FKJE, JE, SFKFSID, ZHID, uFlag) values "
                    "(2026030901, 'XS2026030901', #2026-03-09#, 2, 30, 30, 30, 1, 1, 0)"_s);
    EXPECT_EQ(actAsSent("XSSK", 2026030901), u"客户不能为空，单据没有审核！"_s);
    EXPECT_EQ(count(u"select uFlag from XSSKZB where ID = 2026030901"_s), 0);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 1"_s), cash);
}

// A receipt from a customer entered by keyboard: the method chosen in its
// box and saved with Ctrl+S from there shows in the list's row with its
// account at once; the sale it settles then stays audited.
TEST_F(SettleBills, AReceiptSavedFromTheMethodBoxShowsItsMethodAndHoldsTheSaleItSettles) {
    server->runTool("001",
                    u"insert into XSKDZB(ID, DJBH, RQ, KHID, CKID, JE, XSJE, uFlag) values "
                    "(2026030101, 'XS2026030001', #2026-03-01#, 2, 1, 60, 0, 1)"_s);
    auto* w = newReceipt();
    w->FMxDataSet->first();
    ASSERT_EQ(w->FMxDataSet->value(u"SRCBillNo"_s).toString(), u"XS2026030001"_s);
    typeText(w->edYfje, u"60"_s);
    QApplication::setActiveWindow(w);
    w->lcSfkfs->setFocus();
    QTest::keyClick(w->lcSfkfs, Qt::Key_Down);
    const qint64 method = w->FZbDataSet->value(u"SFKFSID"_s).toLongLong();
    ASSERT_GT(method, 0);
    QTest::keyClick(w->lcSfkfs, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const qint64 id = w->FZbDataSet->value(u"ID"_s).toLongLong();
    ASSERT_GT(id, 0);
    EXPECT_EQ(count(u"select SFKFSID from XSSKZB where ID = %1"_s.arg(id)), method);
    EXPECT_EQ(w->FZbDataSet->value(u"aSFKFSMC"_s).toString(),
              scalar(u"select MC from SFKFS where ID = %1"_s.arg(method)).toString());
    EXPECT_EQ(w->FZbDataSet->value(u"aZHMC"_s).toString(),
              scalar(u"select H.MC from ZH H, XSSKZB Z where H.ID = Z.ZHID and Z.ID = %1"_s.arg(id)).toString());
    auditFully(w);
    const QString number = w->FZbDataSet->value(u"DJBH"_s).toString();
    w->close();
    dialogs->clear();

    const QString refusal = actAsSent("XSKD", 2026030101, Act::UnAudit);
    EXPECT_TRUE(refusal.contains(u"收款单 "_s + number)) << refusal.toStdString();
    EXPECT_EQ(count(u"select uFlag from XSKDZB where ID = 2026030101"_s), 1);
}

// Ctrl+H on a payment's line opens the bill it settles, read-only: a return's
// line opens the return, though its ID is a receipt's too.
TEST_F(SettleBills, ALineOpensTheBillItSettles) {
    TfrmCgfk* w = newPayment();
    QStringList opened;
    for (const QString& window : {u"TfrmPurIn"_s, u"TfrmPurOut"_s}) {
        hook->on(window, [&opened](QWidget* shown) {
            auto* bill = qobject_cast<TfrmComDj*>(shown);
            ASSERT_NE(bill, nullptr);
            opened << bill->FZbDataSet->value(u"DJBH"_s).toString();
            bill->close();
        });
    }
    for (const int line : {1, 2}) {
        w->FMxDataSet->first();
        if (line == 2) w->FMxDataSet->next();
        QApplication::setActiveWindow(w);
        w->DBGrid1->setFocus();
        QTest::keyClick(w->DBGrid1, Qt::Key_H, Qt::ControlModifier);
    }
    EXPECT_EQ(opened, (QStringList{u"CS2026030001"_s, u"CT2026030001"_s}));
    w->aCancelExecute();
}

// While an audited payment settles a receipt, the receipt stays audited and
// stored: its window names the payment, and the server refuses the un-audit
// or the delete a client sends without looking first, by change log or by
// statement. No statement audits a payment, the administrator's neither.
TEST_F(SettleBills, ASettledBillStaysAndAStatementAuditCannotPayItTwice) {
    QList<qint64> ids;
    QStringList numbers;
    for (int clerk = 0; clerk < 2; ++clerk) {
        TfrmCgfk* w = savedPayment(100);
        ids << w->FZbDataSet->value(u"ID"_s).toLongLong();
        numbers << w->FZbDataSet->value(u"DJBH"_s).toString();
        w->close();
    }
    auto* first = open<TfrmCgfk>(data->Cgfkzb, kPayments, BillOpenMode::Modify);
    ASSERT_TRUE(first->FZbDataSet->locate(u"ID"_s, {ids[0]}));
    auditFully(first);
    first->close();
    dialogs->clear();
    ASSERT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(ids[0])), 1);
    const QString receipt = u"select uFlag from CGSHZB where ID = 2026030001"_s;

    // the second payment audited by a plain statement would pay the receipt
    // twice: no statement audits a bill
    try {
        Data->cn->execute(u"pTmp"_s, u"update CGFKZB set uFlag = 1 where ID = %1"_s.arg(ids[1]));
        ADD_FAILURE() << "a statement audited a payment";
    } catch (const platform::ServerError& e) {
        EXPECT_EQ(e.status(), 403) << e.message().toStdString();
    }
    EXPECT_EQ(count(u"select uFlag from CGFKZB where ID = %1"_s.arg(ids[1])), 0);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 24);

    // the receipt's window
    auto* w = open<TfrmPurIn>(data->Cgshzb, kReceiptsList, BillOpenMode::Modify);
    ASSERT_TRUE(w->FZbDataSet->locate(u"ID"_s, {2026030001}));
    unAudit(w);
    ASSERT_EQ(dialogs->messageTexts().size(), 1);
    EXPECT_TRUE(dialogs->messageTexts().first().contains(u"付款单 "_s + numbers[0]))
        << dialogs->messageTexts().first().toStdString();
    w->close();
    EXPECT_EQ(count(receipt), 1);

    // a client that does not look first
    struct Attempt {
        const char* what;
        std::function<void(ClientDataSet*)> change;  // null: the statement below
        const char* statement;
    } attempts[] = {
        {"un-audit by change log",
         [](ClientDataSet* d) {
             d->edit();
             d->setValue(u"uFlag"_s, 0);
             d->post();
         },
         ""},
        {"delete by change log", [](ClientDataSet* d) { d->deleteRecord(); }, ""},
        {"un-audit by statement", nullptr, "update CGSHZB set uFlag = 0 where ID = 2026030001"},
        {"delete by statement", nullptr, "delete from CGSHZB where ID = 2026030001"},
    };
    for (const Attempt& a : attempts) {
        bool refused = false;
        try {
            if (a.change) {
                ClientDataSet* d = data->tempDataSet();
                d->setCommandText(u"select * from CGSHZB where ID = 2026030001"_s);
                d->open();
                a.change(d);
                refused = d->applyUpdates(0) > 0;
            } else {
                Data->cn->execute(u"pTmp"_s, QString::fromUtf8(a.statement));
            }
        } catch (const platform::ServerError& e) {
            // the audit counter is the acts' own (403); an audited bill stays as it is (409)
            refused = e.status() == 409 || e.status() == 403;
            EXPECT_TRUE(e.message().contains(u"审核"_s)) << a.what << ": " << e.message().toStdString();
        }
        EXPECT_TRUE(refused) << a.what;
        EXPECT_EQ(count(receipt), 1) << a.what;
    }
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 24);

    // once the payment is back to draft the receipt may go back too
    auto* payment = open<TfrmCgfk>(data->Cgfkzb, kPayments, BillOpenMode::Modify);
    ASSERT_TRUE(payment->FZbDataSet->locate(u"ID"_s, {ids[0]}));
    unAudit(payment);
    payment->close();
    dialogs->clear();
    auto* again = open<TfrmPurIn>(data->Cgshzb, kReceiptsList, BillOpenMode::Modify);
    ASSERT_TRUE(again->FZbDataSet->locate(u"ID"_s, {2026030001}));
    unAudit(again);
    again->close();
    dialogs->clear();
    EXPECT_EQ(count(receipt), 0);
}

// A bookkeeper's month by keyboard on the payment, receipt and expense
// windows: the vendor and customer start with opening amounts; the vendor
// delivered twice (one paid 10 at delivery) and took a return; a
// prepayment, a payment from it, a partial payment with a discount, a
// receipt, an expense. The balances, each account's cash ledger and the
// check agree with the figures worked out by hand.
TEST_F(SettleBills, ABookkeepersMonthAgreesWithTheFiguresWorkedOutByHand) {
    server->runTool("001",
                    QStringList{u"update GYS set QCJE = 50 where ID = 2"_s, u"update KH set QCJE = 80 where ID = 2"_s,
                                u"insert into XSKDZB(ID, DJBH, RQ, KHID, CKID, JE, XSJE, uFlag) values "
                                "(2026030101, 'XS2026030001', #2026-03-02#, 2, 1, 60, 0, 1)"_s});
    // by hand: vendor 50 + 100 + (50 - 10) - 16; customer 80 + 60
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 174);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from KH where ID = 2"_s), 140);
    const double cash = balance(u"select QMJE from ZH where ID = 1"_s);
    const double bank = balance(u"select QMJE from ZH where ID = 2"_s);

    const auto chooseMethod = [](TfrmComDj* w, platform::DBLookupComboBox* box, const QString& name) {
        QApplication::setActiveWindow(w);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        for (int i = 0; i < box->count() && box->currentText() != name; ++i) QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), name);
    };
    const auto saveAndAudit = [&](TfrmComDj* w) {
        save(w);
        ASSERT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
        EXPECT_FALSE(w->aUnAudit->isEnabled());  // a saved draft has no audit to undo
        auditFully(w);
        ASSERT_EQ(w->FZbDataSet->value(u"uFlag"_s).toInt(), 1);
        w->close();
        dialogs->clear();
    };

    // a prepayment of 30 in cash
    TfrmCgfk* prepay = newPayment();
    chooseAdvance(prepay);
    typeText(prepay->edYfje, u"30"_s);
    chooseMethod(prepay, prepay->lcSfkfs, u"现金"_s);
    saveAndAudit(prepay);
    // 30 settled from the prepayment: the opening first, the return's credit helping
    TfrmCgfk* fromAdvance = newPayment();
    typeText(fromAdvance->edYfje, u"30"_s);
    fromAdvance->ckSyjy->setFocus();
    QTest::keyClick(fromAdvance->ckSyjy, Qt::Key_Space);
    EXPECT_EQ(lines(fromAdvance), (QStringList{u"期初应付 50 46"_s, u"CS2026030001 100 0"_s, u"CT2026030001 -16 -16"_s,
                                               u"CS2026030002 40 0"_s}));
    saveAndAudit(fromAdvance);
    // 70 settled by bank transfer, 68 paid: a discount of 2
    TfrmCgfk* partial = newPayment();
    typeText(partial->edYfje, u"70"_s);
    typeText(partial->edFkje, u"68"_s);
    EXPECT_EQ(lines(partial), (QStringList{u"期初应付 4 4"_s, u"CS2026030001 100 66"_s, u"CS2026030002 40 0"_s}));
    chooseMethod(partial, partial->lcSfkfs, u"银行转帐"_s);
    saveAndAudit(partial);
    // 100 received in cash: the opening receivable first
    auto* receipt = newReceipt();
    typeText(receipt->edYfje, u"100"_s);
    chooseMethod(receipt, receipt->lcSfkfs, u"现金"_s);
    saveAndAudit(receipt);
    // an expense of 15 in cash
    auto* expense = open<TfrmFykz>(data->Fykzzb, kFykzHeaders, BillOpenMode::New);
    chooseMethod(expense, expense->lcSfkfs, u"现金"_s);
    if (expense->FMxDataSet->state() != platform::DataSetState::Insert) expense->aInsert->trigger();
    expense->FMxDataSet->setValue(u"aBH"_s, u"Z01"_s);
    expense->FMxDataSet->setValue(u"JE"_s, 15);
    expense->FMxDataSet->post();
    saveAndAudit(expense);

    EXPECT_DOUBLE_EQ(balance(u"select QMJE from GYS where ID = 2"_s), 74);  // 174 - 30 - 70
    EXPECT_DOUBLE_EQ(balance(u"select YXJE from GYS where ID = 2"_s), 0);   // 30 paid in, 30 used
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from KH where ID = 2"_s), 40);   // 140 - 100
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 1"_s), cash - 30 + 100 - 15);
    EXPECT_DOUBLE_EQ(balance(u"select QMJE from ZH where ID = 2"_s), bank - 68);
    EXPECT_DOUBLE_EQ(balance(u"select sum(FKJE) from CGFK where S1 = 'QC'"_s), 50);
    EXPECT_DOUBLE_EQ(balance(u"select sum(FKJE) from XSSK where S1 = 'QC'"_s), 80);
    // each account's cash ledger moves it from its opening to its balance
    for (const int account : {1, 2}) {
        platform::ClientDataSet* moves = data->tempDataSet();
        moves->setCommandText(CashMovementSql(account, std::nullopt, QDate::currentDate().addDays(1), 1));
        moves->open();
        double moved = 0;
        for (; !moves->eof(); moves->next())
            moved += moves->value(u"JEA"_s).toDouble() - moves->value(u"JEB"_s).toDouble();
        EXPECT_NEAR(moved, balance(u"select QMJE - QCJE from ZH where ID = %1"_s.arg(account)), 0.005)
            << "account " << account;
    }
    std::ostringstream out, err;
    EXPECT_EQ(server::runCheckCommand(server->api().registry(), "001", out, err), 0) << out.str() << err.str();
}

// The empty line a bill offers for the next goods item is no line: an
// expense saved with it and a new stock take's F8 (载入库存) are not stopped
// by its empty required cell.
TEST_F(SettleBills, AnUntouchedEmptyLineBlocksNeitherASaveNorTheStockLoad) {
    auto* expense = open<TfrmFykz>(data->Fykzzb, kFykzHeaders, BillOpenMode::New);
    expense->FZbDataSet->setValue(u"SFKFSID"_s, 1);
    ClientDataSet* d = expense->FMxDataSet;
    if (d->state() != platform::DataSetState::Insert) expense->aInsert->trigger();
    d->setValue(u"aBH"_s, u"Z01"_s);
    d->setValue(u"JE"_s, 15);
    d->post();
    QApplication::setActiveWindow(expense);
    expense->DBGrid1->setFocus();
    QTest::keyClick(expense->DBGrid1, Qt::Key_Down);  // the next, empty line
    save(expense);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u',').toStdString();
    const qint64 id = expense->FZbDataSet->value(u"ID"_s).toLongLong();
    EXPECT_EQ(count(u"select count(*) from FYKZ where ZBID = %1"_s.arg(id)), 1);
    expense->close();
    dialogs->clear();

    auto* take = open<TFrmpd>(data->Kcpdzb,
                              u"select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z left join C on Z.CKID = C.ID "
                              "order by Z.DJBH"_s,
                              BillOpenMode::New, [](TFrmpd* w) { w->SetBillKind(u"KCPD"_s); });
    if (take->FZbDataSet->value(u"CKID"_s).toInt() <= 0) take->FZbDataSet->setValue(u"CKID"_s, 1);
    QApplication::setActiveWindow(take);
    take->DBGrid1->setFocus();
    QTest::keyClick(take->DBGrid1, Qt::Key_F8);
    EXPECT_FALSE(dialogs->messageTexts().join(u',').contains(u"未录入"_s))
        << dialogs->messageTexts().join(u',').toStdString();
    take->aCancelExecute();
    take->close();
    dialogs->clear();
}
