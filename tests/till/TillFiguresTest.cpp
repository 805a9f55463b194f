// The till's figures and its sales against a real server: a held sale that a
// failed recall keeps, a payment whose answer is lost, amounts in cents,
// discounts on discounts, and the till's own warehouse.

#include "AnswerRelay.h"
#include "TillFixture.h"
#include "data/ValueHelpers.h"
#include "pos/HeldSales.h"
#include "pos/TFrmModify.h"
#include "pos/TFrmZk.h"
#include "pos/TfrmLskdWork.h"
#include "registers/TFrmSelectPrice.h"
#include "session/SysConfig.h"
#include "widgets/DataControls.h"
#include "widgets/TableSource.h"

#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QTabBar>
#include <atomic>

using namespace Qt::StringLiterals;
using Fate = AnswerRelay::Fate;

class TillFigures : public Till {
protected:
    // The till's connection goes through the relay from here on.
    void throughRelay(AnswerRelay& relay) {
        data->cn->close();
        connectAndSignIn(*data->cn, relay.port());
        data->cn->setTimeouts(5, 3);
    }
    // The price entry answered with `price`, typed.
    void enterPrice(const QString& price) {
        onModal("TFrmSelectPrice", [price](QWidget* w) {
            auto* entry = static_cast<TFrmSelectPrice*>(w);
            entry->cbPrice->lineEdit()->selectAll();
            QTest::keyClicks(entry->cbPrice->lineEdit(), price);
            entry->btnOk->click();
        });
    }
    QString mark(const QString& no) {
        return scalar(u"select BillType from LSKDZB where DJBH = '"_s + no + u"'"_s).toString();
    }
};

TEST(TillMoney, AmountsRoundToCentsHalvesAwayFromZero) {
    const std::pair<double, double> cases[] = {{8.991, 8.99},   {1.005, 1.01}, {2.675, 2.68}, {0.125, 0.13},
                                               {-0.125, -0.13}, {9.995, 10.0}, {18.0, 18.0},  {9.99 * 0.855, 8.54}};
    for (const auto& [amount, cents] : cases) EXPECT_DOUBLE_EQ(RoundCents(amount), cents) << amount;
}

TEST_F(TillFigures, ARecallThatCannotLoadLeavesTheSaleHeldAndALeftSaleCanBeTakenAgain) {
    AnswerRelay relay(server->port(), std::chrono::milliseconds(0));
    throughRelay(relay);
    open();
    scan(u"101001"_s);
    const QString no = billNo();
    hold();
    ASSERT_EQ(mark(no), u"1"_s);

    // the sale's own load fails: nothing was taken
    const std::string load = "where Z.ID=" + std::to_string(BillNoToNumber(no));
    relay.setJudge([load](const std::string& path, const std::string& body) {
        return path == "/v1/open" && body.find(load) != std::string::npos ? Fate::Refuse : Fate::Pass;
    });
    recall();
    relay.setJudge(nullptr);
    EXPECT_EQ(mark(no), u"1"_s);
    EXPECT_TRUE(till->FZbDataSet->isEmpty());

    // taken by a till that then died: listed as taken, and taken again after a question
    recall();
    ASSERT_EQ(billNo(), no);
    EXPECT_EQ(mark(no), u"2"_s);
    delete till.data();
    open();
    QString shownState;
    onModal("TFrmQd", [&shownState](QWidget* w) {
        auto* qd = static_cast<TFrmQd*>(w);
        shownState = qd->cdsHeld->value(u"aZT"_s).toString();
        QTest::keyClick(qd->DBGrid1, Qt::Key_Return);
    });
    dialogs->queueAnswer(platform::Yes);
    press(Qt::Key_F4);
    EXPECT_EQ(shownState, u"已取出"_s);
    EXPECT_TRUE(dialogs->messageTexts().contains(TakeLeftSaleQuestion()));
    ASSERT_EQ(billNo(), no);
    pay(u"10"_s);
    EXPECT_EQ(mark(no), u""_s);
    EXPECT_EQ(ledgerRows(no), 1);
}

TEST_F(TillFigures, APaymentWhoseAnswerIsLostTwiceIsStoredOnceWhenPaidAgain) {
    AnswerRelay relay(server->port(), std::chrono::milliseconds(3600));
    throughRelay(relay);
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    const QString no = billNo();
    std::atomic<int> lost{0};
    relay.setJudge([&lost](const std::string& path, const std::string&) {
        if (path != "/v1/tillSale" || lost >= 2) return Fate::Pass;
        ++lost;
        return Fate::LoseAnswer;
    });
    pay(u"20"_s);
    EXPECT_EQ(lost, 2) << "the automatic retry lost its answer too";
    EXPECT_EQ(lines(), 2) << "the sale stays on screen";
    EXPECT_EQ(billNo(), no);
    ASSERT_FALSE(dialogs->messageTexts().isEmpty());
    EXPECT_TRUE(dialogs->messageTexts().last().startsWith(u"没有收到服务器的应答"_s));

    pay(u"20"_s);  // F9 again: the same payment
    EXPECT_EQ(lines(), 0);
    EXPECT_TRUE(till->FZbDataSet->isEmpty());
    EXPECT_EQ(count(u"select count(*) from LSKDZB where DJBH = '"_s + no + u"'"_s), 1);
    EXPECT_EQ(count(u"select count(*) from LSKD where DJBH = '"_s + no + u"'"_s), 2);
    EXPECT_EQ(ledgerRows(no), 2);

    // the next sale is a new request
    scan(u"101001"_s);
    pay(u"10"_s);
    EXPECT_EQ(lines(), 0);
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s), 2);
}

TEST_F(TillFigures, LineAmountsAreCentsAndTheSaleDiscountMultipliesALinesOwn) {
    ExecSql(u"update HP set JQJ = 9.99 where BH = '101001'"_s);
    open();
    scan(u"101001"_s);
    onModal("TFrmModify", [](QWidget* w) {
        auto* m = static_cast<TFrmModify*>(w);
        m->EditNSL->setFocus();
        m->EditNSL->selectAll();
        QTest::keyClicks(m->EditNSL, u"0.9"_s);
        m->btnOk->click();
    });
    press(Qt::Key_F5);
    EXPECT_EQ(till->Label_HJ->text(), u"8.99"_s);
    scan(u"101002"_s);
    EXPECT_EQ(till->Label_HJ->text(), u"18.99"_s);

    onModal("TFrmZk", [](QWidget* w) {
        auto* zk = static_cast<TFrmZk*>(w);
        zk->EditZk->selectAll();
        QTest::keyClicks(zk->EditZk, u"0.95"_s);
        QTest::keyClick(zk->EditZk, Qt::Key_Return);
        QTest::keyClick(zk->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F6);
    // 9.99 x 0.9 x 0.95 = 8.54145 -> 8.54; 10 x 0.95 = 9.50
    EXPECT_EQ(till->Label_HJ->text(), u"18.04"_s);

    const QString no = billNo();
    pay(u"20"_s, true);
    const QString where = u" where DJBH = '"_s + no + u"'"_s;
    EXPECT_EQ(count(u"select count(*) from LSKDZB"_s + where + u" and abs(JE - 18.04) < 0.000001"_s), 1);
    EXPECT_EQ(count(u"select count(*) from LSKD"_s + where + u" and abs(NSL - 0.855) < 0.000001"_s), 1);
    EXPECT_EQ(count(u"select count(*) from LSKD"_s + where + u" and abs(NSL - 0.95) < 0.000001"_s), 1);
    const platform::SimpleTable receipt = till->FLastReceipt.Table();
    QStringList texts;
    for (int r = 0; r < receipt.rowCount(); ++r) texts << receipt.text(r, 0) + u"="_s + receipt.text(r, 4);
    EXPECT_TRUE(texts.contains(u"合计=18.04"_s)) << texts.join(u' ').toStdString();
}

TEST_F(TillFigures, TheTillSellsFromItsOwnWarehouseChosenByKeyboardAndKept) {
    ExecSql(u"insert into CK (ID, MC, XH) values (97, '九七仓', 97)"_s);
    const int lowest = count(u"select min(ID) from CK"_s);
    DefaultCkID = 97;  // the till does not follow the main window's guess
    open();
    EXPECT_EQ(till->DBLookupCK->currentData().toInt(), lowest);
    scan(u"101001"_s);
    EXPECT_EQ(till->FZbDataSet->value(u"CKID"_s).toInt(), lowest);

    // Alt+W, End, Enter: the last warehouse, for this sale and the next ones
    QTest::keyClick(till->RzButtonEdit_HP, Qt::Key_W, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), till->DBLookupCK);
    QTest::keyClick(till->DBLookupCK, Qt::Key_End);
    QTest::keyClick(till->DBLookupCK, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), till->RzButtonEdit_HP);
    EXPECT_EQ(till->DBLookupCK->currentData().toInt(), 97);
    const QString first = billNo();
    pay(u"10"_s);
    scan(u"101002"_s);
    const QString second = billNo();
    pay(u"10"_s);
    for (const QString& no : {first, second}) {
        EXPECT_EQ(count(u"select CKID from LSKDZB where DJBH = '"_s + no + u"'"_s), 97) << no.toStdString();
        EXPECT_EQ(count(u"select count(*) from Inv_ItemList where CKID = 97 and DJBH = '"_s + no + u"'"_s), 1);
    }

    // a setting of this workstation: the next start of the till sells from it too
    delete till.data();
    EXPECT_EQ(session::ReadSysConfigValue(session::SysConfigPath(), u"TillCKID"_s), u"97"_s);
    DefaultCkID = lowest;
    open();
    EXPECT_EQ(till->DBLookupCK->currentData().toInt(), 97);
    scan(u"101001"_s);
    EXPECT_EQ(till->FZbDataSet->value(u"CKID"_s).toInt(), 97);
}

// A sale counts once it is paid: the retail list marks a held sale, totals it
// apart from the paid ones and lists it as not audited; a paid sale is
// audited.
TEST_F(TillFigures, TheRetailListMarksHeldSalesAndTotalsOnlyPaidOnes) {
    open();
    scan(u"101001"_s);
    const QString paid = billNo();
    pay(u"10"_s);
    scan(u"101002"_s);
    scan(u"101002"_s);
    const QString held = billNo();
    hold();
    delete till.data();

    TfrmLskdWork list;
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_EQ(list.FDataSet->recordCount(), 2);
    QHash<QString, QString> state;
    for (list.FDataSet->first(); !list.FDataSet->eof(); list.FDataSet->next())
        state.insert(list.FDataSet->value(u"DJBH"_s).toString(), list.FDataSet->value(u"aZT"_s).toString());
    EXPECT_EQ(state.value(held), u"挂单"_s);
    EXPECT_EQ(state.value(paid), u""_s);
    list.DBGrid1->refreshFooter();
    EXPECT_DOUBLE_EQ(list.DBGrid1->footerSum(list.DBGrid1->findColumn(u"aSKJE"_s)), 10);
    EXPECT_DOUBLE_EQ(list.DBGrid1->footerSum(list.DBGrid1->findColumn(u"aGDJE"_s)), 20);

    const std::pair<int, QString> tabs[] = {{1, held}, {2, paid}};  // not audited, audited
    for (const auto& [tab, no] : tabs) {
        list.TabStatus->setCurrentIndex(tab);
        ASSERT_EQ(list.FDataSet->recordCount(), 1) << tab;
        EXPECT_EQ(list.FDataSet->value(u"DJBH"_s).toString(), no) << tab;
    }
}

// Goods without a retail price are never sold for nothing: the cashier
// enters the price, with its decimal point.
TEST_F(TillFigures, GoodsWithoutARetailPriceAskForOne) {
    ExecSql(u"update HP set JQJ = 0 where BH = '101003'"_s);
    open();
    enterPrice(u"3.5"_s);
    scan(u"101003"_s);
    ASSERT_EQ(lines(), 1);
    EXPECT_DOUBLE_EQ(till->FMxDataSet->value(u"DJ"_s).toDouble(), 3.5);
    EXPECT_EQ(till->Label_HJ->text(), u"3.5"_s);

    // the entry cancelled: no line
    onModal("TFrmSelectPrice", [](QWidget* w) { static_cast<TFrmSelectPrice*>(w)->btnCancel->click(); });
    scan(u"101003"_s);
    EXPECT_EQ(lines(), 1);
}
