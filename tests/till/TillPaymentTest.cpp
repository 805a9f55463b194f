// A sale's payments at the till, keyed as the cashier keys them and read back
// from the server: each amount with its method and account, the change, the
// sale and its ledger rows stored in one batch.

#include "AnswerRelay.h"
#include "TillFixture.h"
#include "bills/BillRefusal.h"
#include "bills/BillStore.h"
#include "dataset/ClientDataSet.h"
#include "pos/TFrmCash.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

class TillPayment : public Till {
protected:
    // The relay drops the answers of the next `n` sale calls (a save and the
    // connection's resend of it), counting them in `lost`.
    static void loseNextBatches(AnswerRelay& relay, std::atomic<int>& lost, int n) {
        relay.setJudge([&lost, n](const std::string& path, const std::string&) {
            if (path != "/v1/tillSale" || lost >= n) return AnswerRelay::Fate::Pass;
            ++lost;
            return AnswerRelay::Fate::LoseAnswer;
        });
    }
    // The stored payments of sale `no` as "XH:method:account:kept:tendered:change;...".
    QString payments(const QString& no) {
        return QString::fromStdString(server->scalarAsServer(
            "001",
            "select ifnull(group_concat(XH || ':' || SFKFSID || ':' || ZHID || ':' || JE || ':' || SSJE || ':' || "
            "ZL, ';'), '') from (select F.* from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and Z.DJBH = '" +
                no.toStdString() + "' order by F.XH)"));
    }
};

TEST_F(TillPayment, ACashSaleStoresItsPaymentWithTheSaleAndDeletingTheSaleTakesItAlong) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();
    pay(u"50"_s);
    EXPECT_EQ(lines(), 0);
    // the register's cash method and its cash account; 20 kept of 50, 30 change
    EXPECT_EQ(payments(no), u"1:1:1:20.0:50.0:30.0"_s);
    EXPECT_EQ(count(u"select count(*) from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and F.ID = Z.ID * 100 + 1 and "
                    "Z.DJBH = '%1' and Z.JE = 20"_s.arg(no)),
              1);
    EXPECT_EQ(ledgerRows(no), 2);

    // a paid sale is never deleted from the retail list: it stays with its
    // payments and ledger rows (a return takes it back)
    platform::ClientDataSet header;
    header.setConnection(data->cn.get());
    header.setProviderName(u"pTmp"_s);
    header.setCommandText(u"select * from LSKDZB where DJBH = '%1'"_s.arg(no));
    header.setUpdateTable(u"LSKDZB"_s);
    header.open();
    EXPECT_THROW(BillStore(BillTablesOf(shopdesk::billKind("LSKD"), &header)).deleteBill(), BillRefusal);
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1'"_s.arg(no)), 1);
    EXPECT_EQ(count(u"select count(*) from LSKDFK"_s), 1);
    EXPECT_EQ(ledgerRows(no), 2);
}

// The payment dialog by keys: Down to the bank transfer, 15 and Enter; the
// rest in cash, 10 and Enter (5 change); Enter pays. A card amount above what
// is due is refused, and Esc leaves the sale unpaid with nothing stored.
TEST_F(TillPayment, ASaleByTransferAndCashWithChangeStoresEachPaymentWithTheSaleAndItsLedger) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();

    // Esc after an amount: nothing is paid
    onModal("TFrmCash", [](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        QTest::keyClick(cash->EditSs, Qt::Key_2, Qt::ControlModifier);  // the method by its number
        QTest::keyClicks(cash->EditSs, u"5"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        EXPECT_EQ(cash->GridPayments->rowCount(), 1);
        QTest::keyClick(cash->EditSs, Qt::Key_Escape);
    });
    press(Qt::Key_F9);
    EXPECT_EQ(lines(), 2) << "the sale stays on screen";
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1'"_s.arg(no)), 0);
    EXPECT_EQ(count(u"select count(*) from LSKDFK"_s), 0);

    QStringList seen;
    onModal("TFrmCash", [&seen](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        EXPECT_EQ(cash->ListMethods->currentItem()->text(), u"1  现金"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Down);
        EXPECT_EQ(cash->ListMethods->currentItem()->text(), u"2  银行转帐"_s);
        QTest::keyClicks(cash->EditSs, u"25"_s);  // more than is due, and no change by transfer
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        EXPECT_EQ(cash->GridPayments->rowCount(), 0);
        QTest::keyClicks(cash->EditSs, u"15"_s);  // the refused amount was selected: typed over
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        seen << cash->EditWf->text() << cash->ListMethods->currentItem()->text() << cash->EditSs->text();
        QTest::keyClicks(cash->EditSs, u"10"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        seen << cash->EditWf->text() << cash->EditZl->text();
        EXPECT_EQ(cash->focusWidget(), cash->btnOk);
        QTest::keyClick(cash->focusWidget(), Qt::Key_Return);
    });
    dialogs->clear();
    press(Qt::Key_F9);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{u"银行转帐最多收20：只有现金可以找零！"_s});
    EXPECT_EQ(seen, (QStringList{u"5"_s, u"1  现金"_s, u"5"_s, u"0"_s, u"5"_s}));
    EXPECT_EQ(lines(), 0);
    // each amount into its method's account, with the sale whole and its ledger rows
    EXPECT_EQ(payments(no), u"1:2:2:15.0:15.0:0.0;2:1:1:5.0:10.0:5.0"_s);
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1' and JE = 20"_s.arg(no)), 1);
    EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '%1'"_s.arg(no)), 2);
    EXPECT_EQ(ledgerRows(no), 2);
}

// Pressed again after a lost answer, the dialog shows the payments sent and
// sends them unchanged under the same request: one set of rows.
TEST_F(TillPayment, PaymentsInTwoWaysWhoseAnswerIsLostAreStoredOnceWhenPaidAgain) {
    AnswerRelay relay(server->port(), std::chrono::milliseconds(3600));
    data->cn->close();
    connectAndSignIn(*data->cn, relay.port());
    data->cn->setTimeouts(5, 3);
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();
    std::atomic<int> lost{0};
    loseNextBatches(relay, lost, 2);
    onModal("TFrmCash", [](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        QTest::keyClick(cash->EditSs, Qt::Key_Down);
        QTest::keyClicks(cash->EditSs, u"15"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        QTest::keyClicks(cash->EditSs, u"10"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        QTest::keyClick(cash->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F9);
    ASSERT_EQ(lost, 2);
    EXPECT_EQ(lines(), 2) << "the sale stays on screen";

    int shown = 0;
    onModal("TFrmCash", [&shown](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        shown = cash->GridPayments->rowCount();
        QTest::keyClicks(cash->EditSs, u"20"_s);  // the amounts sent cannot be changed
        EXPECT_EQ(cash->focusWidget(), cash->btnOk);
        QTest::keyClick(cash->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F9);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(payments(no), u"1:2:2:15.0:15.0:0.0;2:1:1:5.0:10.0:5.0"_s);
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1'"_s.arg(no)), 1);
}

// A hold whose answer is lost may have stored the sale. Held again or paid,
// the sale on screen takes the held copy's place in one batch; when another
// till took that copy meanwhile, the cashier is told and nothing is stored.
TEST_F(TillPayment, ASaleWhoseHoldWasNotAnsweredIsHeldAgainOrPaidOnce) {
    AnswerRelay relay(server->port(), std::chrono::milliseconds(3600));
    data->cn->close();
    connectAndSignIn(*data->cn, relay.port());
    data->cn->setTimeouts(5, 3);
    open();
    enum class Then { HoldAgain, Pay, PayAfterAnotherTillTookIt };
    for (const Then then : {Then::HoldAgain, Then::Pay, Then::PayAfterAnotherTillTookIt}) {
        SCOPED_TRACE(int(then));
        scan(u"101001"_s);
        scan(u"101002"_s);
        const QString no = billNo();
        std::atomic<int> lost{0};
        loseNextBatches(relay, lost, 2);
        hold();  // the hold and its resend, neither answered
        ASSERT_EQ(lost, 2);
        ASSERT_EQ(lines(), 2) << "the sale stays on screen";
        ASSERT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1' and BillType = '1'"_s.arg(no)), 1);
        scan(u"101001"_s);  // the cashier goes on
        dialogs->clear();
        switch (then) {
        case Then::HoldAgain:
            hold();
            EXPECT_EQ(lines(), 0);
            EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1' and BillType = '1'"_s.arg(no)), 1);
            EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '%1'"_s.arg(no)), 3);
            EXPECT_EQ(ledgerRows(no), 0);
            break;
        case Then::Pay:
            pay(u"100"_s);
            EXPECT_EQ(lines(), 0);
            EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1' and nz(BillType, '') = ''"_s.arg(no)), 1);
            EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1'"_s.arg(no)), 1);
            EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '%1'"_s.arg(no)), 3);
            EXPECT_EQ(payments(no), u"1:1:1:30.0:100.0:70.0"_s);
            EXPECT_EQ(ledgerRows(no), 3);
            break;
        case Then::PayAfterAnotherTillTookIt:
            server->runTool("001", u"update LSKDZB set BillType = '2' where DJBH = '%1'"_s.arg(no));
            press(Qt::Key_F9);
            EXPECT_EQ(dialogs->messageTexts(), QStringList{u"此挂单已被其他收银台取走！"_s});
            EXPECT_EQ(lines(), 3) << "the sale stays on screen";
            EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '%1'"_s.arg(no)), 2);
            EXPECT_EQ(payments(no), QString());
            break;
        }
    }
}

// A sale of goods brought back (a negative total) pays the money back whole,
// by cash unless another method is chosen: the money out is stored too.
TEST_F(TillPayment, ANegativeTotalIsPaidBackWholeAndStored) {
    open();
    till->EditSL->setText(u"-1"_s);
    scan(u"101001"_s);
    const QString no = billNo();
    onModal("TFrmCash", [](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        EXPECT_EQ(cash->focusWidget(), cash->btnOk);
        QTest::keyClick(cash->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F9);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(payments(no), u"1:1:1:-10.0:-10.0:0.0"_s);
}

// OK pressed with an amount typed but not taken with Enter: an amount that
// covers the rest is taken as Enter would take it, one short of it is refused;
// what the dialog took is what is stored.
TEST_F(TillPayment, OkWithAnAmountTypedButNotTakenStoresWhatTheDialogTook) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();
    QStringList shown;
    const auto taken = [&shown](TFrmCash* cash) {
        shown.clear();
        for (int r = 0; r < cash->GridPayments->rowCount(); ++r)
            shown << cash->GridPayments->item(r, 0)->text() + u':' + cash->GridPayments->item(r, 1)->text() + u':' +
                         cash->GridPayments->item(r, 2)->text() + u':' + cash->GridPayments->item(r, 3)->text();
    };
    // short: refused, and nothing paid once given up
    onModal("TFrmCash", [&taken](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        QTest::keyClicks(cash->EditSs, u"12"_s);
        QTest::mouseClick(cash->btnOk, Qt::LeftButton);
        taken(cash);
        EXPECT_TRUE(cash->isVisible());
        cash->reject();
    });
    dialogs->clear();
    press(Qt::Key_F9);
    EXPECT_EQ(dialogs->messageTexts(), QStringList{u"实收金额不足！"_s});
    EXPECT_TRUE(shown.isEmpty()) << shown.join(u';').toStdString();
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '%1'"_s.arg(no)), 0);

    // 15 by transfer with Enter, then 50 typed in cash and OK: the rest taken with its change
    onModal("TFrmCash", [&taken](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        QTest::keyClick(cash->EditSs, Qt::Key_Down);
        QTest::keyClicks(cash->EditSs, u"15"_s);
        QTest::keyClick(cash->EditSs, Qt::Key_Return);
        QTest::keyClicks(cash->EditSs, u"50"_s);
        QTest::mouseClick(cash->btnOk, Qt::LeftButton);
        taken(cash);
    });
    press(Qt::Key_F9);
    EXPECT_EQ(shown, (QStringList{u"银行转帐:15.00:15.00:0.00"_s, u"现金:5.00:50.00:45.00"_s}));
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(payments(no), u"1:2:2:15.0:15.0:0.0;2:1:1:5.0:50.0:45.0"_s);
}

}  // namespace
