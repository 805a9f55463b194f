// Returns at the till against a real server: the cashier names the paid sale
// by its receipt's number, picks lines and quantities by keyboard, and the
// return is stored as a retail bill of its own with its goods back in stock
// at the cost the sale took them out; what is stored is read back from the
// server.

#include "AnswerRelay.h"
#include "FakeReceiptPrinter.h"
#include "TillFixture.h"
#include "data/SqlServices.h"
#include "pos/TFrmReturn.h"
#include "pos/TFrmSupervisor.h"
#include "printing/GbkText.h"
#include "session/SysConfig.h"

#include <QComboBox>
#include <QTableWidget>
#include <atomic>

using namespace Qt::StringLiterals;
using Fate = AnswerRelay::Fate;

namespace {

// Column of the return dialog's line grid that shows how much of a sale line can still be
// returned.
enum { kLeftColumn = 7 };

}  // namespace

class TillReturn : public Till {
protected:
    // Runs the query on the server as 001 and returns its single value as text. This reads back
    // what the till stored.
    std::string stored(const std::string& sql) { return server->scalarAsServer("001", sql); }

    // Two of 101001 and one of 101002, paid: the sale's number.
    QString sellThree(bool receipt = false) {
        till->EditSL->setText(u"2"_s);
        scan(u"101001"_s);
        scan(u"101002"_s);
        const QString no = billNo();
        pay(u"30"_s, receipt);
        return no;
    }
    // Ctrl+F10, the sale's number and Enter in "退货", `onLines` on the lines
    // found, then Enter from the lines to the refund, to OK, and OK.
    void returnGoods(const QString& sale, std::function<void(TFrmReturn*)> onLines) {
        onModal("TFrmReturn", [sale, onLines](QWidget* w) {
            auto* r = static_cast<TFrmReturn*>(w);
            QTest::keyClicks(r->EditBillNo, sale);
            QTest::keyClick(r->EditBillNo, Qt::Key_Return);
            if (onLines) onLines(r);
            QCoreApplication::processEvents();  // what the dialog told on the way
            // Up to three Enters follow the focus from the lines to the refund, to OK, and OK. Any
            // dialog still open is rejected so the test cannot stay inside the modal.
            for (int i = 0; i < 3 && r->isVisible(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (r->isVisible()) r->reject();
        });
        // The till is made the active window so that Ctrl+F10 reaches it.
        QApplication::setActiveWindow(till);
        QTest::keyClick(till->focusWidget() ? till->focusWidget() : till.data(), Qt::Key_F10, Qt::ControlModifier);
    }
    // The quantity typed on the current line, Enter.
    static void typeQuantity(TFrmReturn* r, const QString& quantity) {
        // Focus is looked up again for each character, so keys go to whichever widget has taken
        // focus after the first one.
        for (const QChar c : quantity) QTest::keyClicks(QApplication::focusWidget(), QString(c));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), r->GridLines) << "back on the lines";
    }
    // Comma-joined numbers of every return bill whose source is this sale, or an empty string when
    // there is none.
    std::string returnOf(const QString& sale) {
        return stored("select ifnull(group_concat(DJBH), '') from LSKDZB where SrcBillNo = '" + sale.toStdString() +
                      "'");
    }
};

TEST_F(TillReturn, APartReturnIsABillOfItsOwnWithTheGoodsBackInStockAtTheSalesCostAndAReturnReceipt) {
    FakeReceiptPrinter printer;
    ASSERT_TRUE(session::WriteSysConfigValue(session::SysConfigPath(), u"ReceiptPrinter"_s,
                                             u"127.0.0.1:%1"_s.arg(printer.port())));
    open();
    const QString sale = sellThree(true);
    ASSERT_TRUE(printer.waitForJobs(1));
    // the sale took 101001 out at 6.50 a piece; the stock costs another price now
    server->runAsServer("001", "update LSKD set CBDJ = 6.5 where DJBH = '" + sale.toStdString() +
                                   "' and HH = 1; update HP set JJ = 9 where BH = '101001'");
    // Stock of 101001 as the signed sum of all its inventory movements.
    const std::string stock =
        "select sum(L.Flag * L.SL) from Inv_ItemList L, HP H where H.ID = L.HPID and H.BH = '101001'";
    const double before = std::stod(stored(stock));

    QString left;
    returnGoods(sale, [&left](TFrmReturn* r) {
        left = r->GridLines->item(0, kLeftColumn)->text();
        typeQuantity(r, u"1"_s);
    });
    EXPECT_EQ(left, u"2"_s);
    EXPECT_EQ(lines(), 0) << "stored, the till empty for the next customer";

    const std::string no = returnOf(sale);
    ASSERT_FALSE(no.empty());
    EXPECT_NE(QString::fromStdString(no), sale);
    // One piece at 10 makes the return's total -10. BillType is empty, giving "-10.0|".
    EXPECT_EQ(stored("select JE || '|' || ifnull(BillType, '') from LSKDZB where DJBH = '" + no + "'"), "-10.0|");
    EXPECT_EQ(stored("select group_concat(HH || ':' || SL || 'x' || DJ || '*' || NSL || '@' || CBDJ || ' ' || SRCNO || "
                     "'/' || SRCSEQ) from LSKD where DJBH = '" +
                     no + "'"),
              "1:-1.0x10.0*1.0@6.5 " + sale.toStdString() + "/1");
    // Stock comes back in as a PS movement with Flag 1: 1 x 6.5 = 6.5, not 9.
    EXPECT_EQ(stored("select group_concat(BillType || ' ' || Flag || ' ' || SL || 'x' || DJ || '=' || JE) from "
                     "Inv_ItemList where DJBH = '" +
                     no + "'"),
              "PS 1 1.0x6.5=6.5")
        << "in at the cost the sale took it out";
    EXPECT_DOUBLE_EQ(std::stod(stored(stock)), before + 1);
    // refunded in cash, the register's cash method
    EXPECT_EQ(stored("select group_concat(SFKFSID || ':' || JE || '/' || SSJE || '/' || ZL) from LSKDFK where ZBID = " +
                     std::to_string(BillNoToNumber(QString::fromStdString(no)))),
              "1:-10.0/-10.0/0.0");
    // the sale itself is as it was paid
    EXPECT_EQ(stored("select group_concat(SL) from LSKD where DJBH = '" + sale.toStdString() + "'"), "2.0,1.0");

    // The second job is the return's receipt, carrying its own number and the sale's number.
    ASSERT_TRUE(printer.waitForJobs(2));
    const QString printed = printing::fromGbk(printer.jobs().last());
    for (const QString& expected :
         {u"退货单"_s, u"单号："_s + QString::fromStdString(no), u"原单号："_s + sale, u"-10.00"_s})
        EXPECT_TRUE(printed.contains(expected)) << expected.toStdString() << "\n" << printed.toStdString();
}

TEST_F(TillReturn, TheDialogOffersWhatIsLeftAndRefusesMoreAndSalesThatCannotBeReturned) {
    open();
    const QString sale = sellThree();
    scan(u"101001"_s);
    const QString held = billNo();
    // The held sale is used below to show that an unpaid sale is refused.
    hold();
    returnGoods(sale, [](TFrmReturn* r) { typeQuantity(r, u"1"_s); });
    const QString first = QString::fromStdString(returnOf(sale));
    ASSERT_FALSE(first.isEmpty());

    // An unknown number, the held sale, and the first return typed in lower case. The message
    // names the return in its stored upper case.
    const std::pair<QString, QString> refused[] = {
        {u"PS209901999"_s, u"没有单号为PS209901999的销售单！"_s},
        {held, u"销售单%1是挂单，尚未收款，不能退货！"_s.arg(held)},
        {first.toLower(), u"%1是退货单，不能再退货！"_s.arg(first)},
    };
    QStringList left;
    returnGoods(sale, [&](TFrmReturn* r) {
        for (int row = 0; row < r->GridLines->rowCount(); ++row) left << r->GridLines->item(row, kLeftColumn)->text();
        // more than is left of the line is refused, the line keeps nothing
        typeQuantity(r, u"2"_s);
        QCoreApplication::processEvents();
        EXPECT_EQ(r->Quantities(), (QVector<double>{0, 0}));
        // Space takes all that is left of a line
        QTest::keyClick(r->GridLines, Qt::Key_Space);
        QTest::keyClick(r->GridLines, Qt::Key_Down);
        QTest::keyClick(r->GridLines, Qt::Key_Space);
        EXPECT_EQ(r->Quantities(), (QVector<double>{1, 1}));
        // the sales that cannot be returned are named, and the lines found stay
        for (const auto& [typed, message] : refused) {
            r->EditBillNo->selectAll();
            QTest::keyClicks(r->EditBillNo, typed);
            QTest::keyClick(r->EditBillNo, Qt::Key_Return);
            EXPECT_EQ(dialogs->messageTexts().last(), message);
            EXPECT_EQ(r->GridLines->rowCount(), 0);
        }
        // Finding the sale again loads its lines afresh, and all that is left is taken once more:
        // 1 and 1.
        r->EditBillNo->selectAll();
        QTest::keyClicks(r->EditBillNo, sale);
        QTest::keyClick(r->EditBillNo, Qt::Key_Return);
        QTest::keyClick(r->GridLines, Qt::Key_Space);
        QTest::keyClick(r->GridLines, Qt::Key_Down);
        QTest::keyClick(r->GridLines, Qt::Key_Space);
    });
    EXPECT_EQ(left, (QStringList{u"1"_s, u"1"_s}));
    EXPECT_TRUE(dialogs->messageTexts().contains(u"第1行101001最多可退1！"_s))
        << dialogs->messageTexts().join(u'\n').toStdString();
    EXPECT_EQ(stored("select group_concat(SRCSEQ || ':' || SL) from (select SRCSEQ, SL from LSKD where SRCNO = '" +
                     sale.toStdString() + "' order by DJBH, HH)"),
              "1:-1.0,1:-1.0,2:-1.0");

    // all returned: the sale is refused as such and nothing more is stored
    returnGoods(sale, nullptr);
    EXPECT_TRUE(dialogs->messageTexts().contains(u"销售单%1的货品已全部退货！"_s.arg(sale)));
    EXPECT_EQ(stored("select count(*) from LSKDZB where SrcBillNo = '" + sale.toStdString() + "'"), "2");
}

TEST_F(TillReturn, AReturnWhoseAnswerIsLostIsStoredOnceWhenF9IsPressedAgain) {
    // Till traffic goes through a relay to the server, so its answers can be dropped.
    AnswerRelay relay(server->port(), std::chrono::milliseconds(3600));
    data->cn->close();
    connectAndSignIn(*data->cn, relay.port());
    data->cn->setTimeouts(5, 3);
    open();
    const QString sale = sellThree();
    std::atomic<int> lost{0};
    // Loses the answer to the first two /v1/tillSale requests and passes everything after them.
    relay.setJudge([&lost](const std::string& path, const std::string&) {
        if (path != "/v1/tillSale" || lost >= 2) return Fate::Pass;
        ++lost;
        return Fate::LoseAnswer;
    });
    returnGoods(sale, [](TFrmReturn* r) { typeQuantity(r, u"2"_s); });
    // After two lost answers the till reports no answer and keeps the return on screen unstored.
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(lines(), 1) << "the return stays on screen";
    EXPECT_TRUE(dialogs->messageTexts().last().startsWith(u"没有收到服务器的应答"_s));

    // F9 sends it again. A single return bill (no comma), a single line of -2 and a single stock
    // row show it was stored once.
    press(Qt::Key_F9);
    EXPECT_EQ(lines(), 0);
    const std::string no = returnOf(sale);
    EXPECT_EQ(no.find(','), std::string::npos) << no;
    EXPECT_EQ(stored("select count(*) || '/' || sum(SL) from LSKD where SRCNO = '" + sale.toStdString() + "'"),
              "1/-2.0");
    EXPECT_EQ(stored("select count(*) from Inv_ItemList where DJBH = '" + no + "'"), "1");
}

TEST_F(TillReturn, ACashierWithoutTheReturnRightNeedsASupervisorAndNothingIsStoredWithout) {
    signInCashier();
    open();
    const QString sale = sellThree();
    const std::string returned = "select count(*) from LSKDZB where SrcBillNo = '" + sale.toStdString() + "'";

    // The answer to the supervisor prompt is No, so the return is given up and the till's bill is
    // empty.
    dialogs->queueAnswer(platform::No);
    returnGoods(sale, [](TFrmReturn* r) { typeQuantity(r, u"1"_s); });
    EXPECT_TRUE(dialogs->messageTexts().contains(u"您没有原单退货的权限（%1）。\n是否请主管授权？"_s.arg(sale)));
    EXPECT_EQ(stored(returned), "0");
    EXPECT_TRUE(till->FZbDataSet->isEmpty()) << "given up";

    // Yes, then supervisor M1 signs in within the prompt that follows.
    dialogs->queueAnswer(platform::Yes);
    onModal("TFrmSupervisor", [](QWidget* w) {
        auto* s = static_cast<TFrmSupervisor*>(w);
        QTest::keyClicks(s->EditUser, u"M1"_s);
        QTest::keyClicks(s->EditPassword, u"m1pw"_s);
        s->btnOk->click();
    });
    returnGoods(sale, [](TFrmReturn* r) { typeQuantity(r, u"1"_s); });
    EXPECT_EQ(stored(returned), "1");
    const std::string no = returnOf(sale);
    // The log holds the grant to C1 and then the return, both naming the new return bill.
    EXPECT_EQ(log(), "授权原单退货 给C1 " + no + ";原单退货 " + no + " " + sale.toStdString());
}

TEST(TillRefund, ByTheSalesPaymentsItIsSharedInProportionToTheCent) {
    // Only id and name are printed. Cash is method 1 and the card is method 9.
    TillPaymentMethod cash{1, 1, u"现金"_s, true}, card{9, 9, u"刷卡"_s, false};
    // Builds a payment that has only the amount the sale kept.
    auto kept = [](const TillPaymentMethod& m, double amount) {
        TillPayment p;
        p.method = m;
        p.kept = amount;
        return p;
    };
    struct Case {
        const char* what;
        double refund;
        QVector<TillPayment> paid;
        bool inCash;
        const char* rows;  // method:amount
    } cases[] = {
        {"a third each way", -10, {kept(card, 20), kept(cash, 10)}, false, "9:-6.67,1:-3.33"},
        {"a cent goes to the first", -0.01, {kept(card, 15), kept(cash, 5)}, false, "9:-0.01"},
        {"in cash when asked", -10, {kept(card, 20), kept(cash, 10)}, true, "1:-10.00"},
        {"in cash where the sale kept nothing", -10, {}, false, "1:-10.00"},
        {"the whole sale back", -30, {kept(card, 20), kept(cash, 10)}, false, "9:-20.00,1:-10.00"},
    };
    for (const Case& c : cases) {
        QStringList rows;
        for (const TillPayment& p : RefundPayments(c.refund, c.paid, &cash, c.inCash)) {
            // Each refund row hands over exactly what it keeps, with no change.
            EXPECT_EQ(p.tendered, p.kept) << c.what;
            EXPECT_EQ(p.change, 0) << c.what;
            rows << u"%1:%2"_s.arg(p.method.id).arg(p.kept, 0, 'f', 2);
        }
        EXPECT_EQ(rows.join(u','), QString::fromLatin1(c.rows)) << c.what;
    }
    // Asked to refund in cash with no cash method given, it returns no rows.
    EXPECT_TRUE(RefundPayments(-10, {}, nullptr, true).isEmpty()) << "no cash method to pay it";
}

TEST_F(TillReturn, ChosenSoTheRefundGoesBackByTheSalesOwnPayments) {
    // Adds a card account and a card payment method with id 9, so the sale can be shown as partly
    // paid by card.
    server->runAsServer("001",
                        "insert into ZH(ID, MC, YHL, QCJE, QMJE) values (9, '银行卡', -1, 0, 0);"
                        "insert into SFKFS(ID, MC, ZHID) values (9, '刷卡', 9)");
    open();
    const QString sale = sellThree();
    // paid 20 by card and 10 in cash
    const std::string id = std::to_string(BillNoToNumber(sale));
    // Replaces the sale's payment rows with two: 20 by card and 10 in cash.
    server->runAsServer("001", "delete from LSKDFK where ZBID = " + id +
                                   "; insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values (" + id +
                                   "01, " + id + ", 1, 9, 9, 20, 20, 0), (" + id + "02, " + id +
                                   ", 2, 1, 1, 10, 10, 0)");
    returnGoods(sale, [](TFrmReturn* r) {
        typeQuantity(r, u"1"_s);
        // Enter moves from the lines to the refund choice. Down picks the sale's own payments
        // instead of cash.
        QTest::keyClick(r->GridLines, Qt::Key_Return);  // on to the refund
        EXPECT_EQ(QApplication::focusWidget(), r->ComboRefund);
        QTest::keyClick(r->ComboRefund, Qt::Key_Down);
        EXPECT_FALSE(r->RefundInCash());
    });
    const std::string no = returnOf(sale);
    ASSERT_FALSE(no.empty());
    // A -10 refund over 20 card and 10 cash, ordered by payment row: -6.67 and -3.33.
    EXPECT_EQ(stored("select group_concat(SFKFSID || ':' || JE) from (select * from LSKDFK where ZBID = " +
                     std::to_string(BillNoToNumber(QString::fromStdString(no))) + " order by XH)"),
              "9:-6.67,1:-3.33");
}

// OK pressed while a quantity is still being typed on a line: the quantity
// the line shows is the one returned, not the one it had before.
TEST_F(TillReturn, OkWhileAQuantityIsTypedReturnsTheQuantityTyped) {
    open();
    const QString sale = sellThree();
    onModal("TFrmReturn", [sale](QWidget* w) {
        auto* r = static_cast<TFrmReturn*>(w);
        QTest::keyClicks(r->EditBillNo, sale);
        QTest::keyClick(r->EditBillNo, Qt::Key_Return);
        // Space fills in all that is left, 2. Typing 1 then overwrites it in the editor that stays
        // open.
        QTest::keyClick(r->GridLines, Qt::Key_Space);  // all that is left of line 1: 2
        QTest::keyClicks(QApplication::focusWidget(), u"1"_s);
        // OK is clicked while the 1 is still in the editor. Only -1 must be stored, not -2.
        QTest::mouseClick(r->btnOk, Qt::LeftButton);
        if (r->isVisible()) r->reject();
    });
    QApplication::setActiveWindow(till);
    QTest::keyClick(till->focusWidget() ? till->focusWidget() : till.data(), Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(stored("select ifnull(group_concat(SRCSEQ || ':' || SL), '') from LSKD where SRCNO = '" +
                     sale.toStdString() + "'"),
              "1:-1.0");
}
