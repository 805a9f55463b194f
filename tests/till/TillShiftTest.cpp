// A cashier's shift at the till, keyed as the cashier keys it against a real
// server: the float when the till is entered, the sales booked to the shift,
// the drawer counted by denomination at "交班" with the X report (nothing
// closed) and the Z report (closed, counts stored), and a new float before
// the next sale. What is stored is read back from the server.

#include "TillFixture.h"
#include "pos/TFrmReturn.h"
#include "pos/TFrmShiftClose.h"
#include "pos/TFrmShiftOpen.h"

#include <QLabel>
#include <QTableWidget>

using namespace Qt::StringLiterals;

namespace {

class ShiftAtTill : public Till {
protected:
    void SetUp() override {
        Till::SetUp();
        signInCashier();
        // the cashiers may take goods back on a sale
        server->runAsServer("001",
                            "update Sys_GroupFuncRight set FuncItems = 'Run,Return' where ObjectName = 'mnuXXKD' and "
                            "UserGroupNo = '收银组'");
        // this workstation's till
        QFile ini(home.filePath(u"SysConfig.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("TillName=前台一号\n");
    }

    std::string stored(const std::string& sql) { return server->scalarAsServer("001", sql); }

    // "开班": the float typed, Enter to OK, Enter.
    void onFloat(const QString& amount) {
        onModal("TFrmShiftOpen", [amount](QWidget* w) {
            auto* open = static_cast<TFrmShiftOpen*>(w);
            EXPECT_EQ(open->focusWidget(), open->EditFloat);
            QTest::keyClick(open->EditFloat, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(open->EditFloat, amount);
            QTest::keyClick(open->EditFloat, Qt::Key_Return);
            QTest::keyClick(open->focusWidget(), Qt::Key_Return);
        });
    }
};

TEST_F(ShiftAtTill, FloatSalesCountAndZReportAreStoredAndTheNextSaleOpensANewShift) {
    open();
    onFloat(u"200"_s);
    ASSERT_TRUE(till->BeginShift());  // as the menu enters the till
    const std::string shift = stored("select ID from LSBC where ZT = 0");
    EXPECT_EQ(stored("select SYJ || '|' || CZY || '|' || BYJ from LSBC"), "前台一号|C1|200.0");

    // two cash sales and one paid by bank transfer (Down to the transfer,
    // Enter takes the amount due, Enter pays)
    scan(u"101001"_s);
    pay(u"10"_s);
    scan(u"101001"_s);
    scan(u"101002"_s);
    pay(u"20"_s);
    scan(u"101002"_s);
    onModal("TFrmCash", [](QWidget* w) {
        auto* cash = static_cast<TFrmCash*>(w);
        QTest::keyClick(cash->focusWidget(), Qt::Key_Down);
        QTest::keyClick(cash->focusWidget(), Qt::Key_Return);
        QTest::keyClick(cash->focusWidget(), Qt::Key_Return);
    });
    press(Qt::Key_F9);
    ASSERT_EQ(stored("select count(*) from LSKDZB where BCID = " + shift), "3");
    EXPECT_EQ(stored("select group_concat(SFKFSID || ':' || JE, ' ') from (select F.* from LSKDFK F, LSKDZB Z "
                     "where F.ZBID = Z.ID and Z.BCID = " +
                     shift + " order by Z.DJBH)"),
              "1:10.0 1:20.0 2:10.0");

    // Ctrl+F9: 2 x 100, 1 x 20, 9 x 1 counted (229 of 230 in cash); the X
    // report and Esc; again with the Z report and Yes
    using Kind = platform::ScriptedDialogService::Kind;
    auto shiftKeys = [this](Qt::Key last) {
        onModal("TFrmShiftClose", [last](QWidget* w) {
            auto* count = static_cast<TFrmShiftClose*>(w);
            EXPECT_EQ(count->focusWidget(), count->EditCount.at(0));
            for (const QString& n : {u"2"_s, u""_s, u"1"_s, u""_s, u""_s, u"9"_s}) {
                QTest::keyClicks(count->focusWidget(), n);
                QTest::keyClick(count->focusWidget(), Qt::Key_Return);
            }
            EXPECT_EQ(count->LabelCash->text(), u"229.00"_s);
            EXPECT_EQ(count->GridFigures->item(0, 2)->text(), u"229.00"_s);
            EXPECT_EQ(count->GridFigures->item(0, 3)->text(), u"-1.00"_s);
            // on past the coins down to 1分, then the bank transfer's slips,
            // counted blind: the box starts empty
            for (int i = 0; i < 5; ++i) QTest::keyClick(count->focusWidget(), Qt::Key_Return);
            ASSERT_EQ(count->EditOther.size(), 1);
            EXPECT_EQ(count->focusWidget(), count->EditOther.first());
            EXPECT_TRUE(count->EditOther.first()->text().isEmpty());
            QTest::keyClicks(count->focusWidget(), u"10"_s);
            QTest::keyClick(count->focusWidget(), Qt::Key_Return);
            EXPECT_EQ(count->focusWidget(), count->btnX);
            if (last == Qt::Key_Z) QTest::keyClick(count->focusWidget(), Qt::Key_Tab);
            QTest::keyClick(count->focusWidget(), Qt::Key_Return);
            if (last == Qt::Key_X) QTest::keyClick(count->focusWidget(), Qt::Key_Escape);
        });
        QApplication::setActiveWindow(till);
        QTest::keyClick(till->focusWidget(), Qt::Key_F9, Qt::ControlModifier);
    };
    shiftKeys(Qt::Key_X);
    ASSERT_EQ(dialogs->prompts(Kind::PrintPreview).size(), 1u);
    EXPECT_EQ(dialogs->prompts(Kind::PrintPreview).back().text, u"我的商店 X报表"_s);
    EXPECT_EQ(stored("select ZT from LSBC"), "0") << "the X report closes nothing";
    EXPECT_EQ(stored("select count(*) from LSBCMX"), "0");

    dialogs->queueAnswer(platform::Yes);  // "确定要交班吗？"
    shiftKeys(Qt::Key_Z);
    ASSERT_EQ(dialogs->prompts(Kind::PrintPreview).size(), 2u);
    EXPECT_EQ(dialogs->prompts(Kind::PrintPreview).back().text, u"我的商店 Z报表（交班）"_s);
    EXPECT_EQ(stored("select group_concat(SFKFSID || ':' || YSJE || '/' || SSJE || '/' || CYJE, ' ') from "
                     "(select * from LSBCMX where ZBID = " +
                     shift + " order by HH)"),
              "1:230.0/229.0/-1.0 2:10.0/10.0/0.0");
    EXPECT_EQ(stored("select ZT || (JSSJ is not null) from LSBC where ID = " + shift), "11");

    // the next sale asks for a new float first
    onFloat(u"50"_s);
    scan(u"101001"_s);
    EXPECT_EQ(lines(), 1);
    pay(u"10"_s);
    EXPECT_EQ(stored("select count(*) || '|' || max(BYJ) from LSBC where ZT = 0"), "1|50.0");
    const std::string next = stored("select ID from LSBC where ZT = 0");
    EXPECT_EQ(stored("select BCID from LSKDZB order by DJBH desc limit 1"), next);

    // a return in cash (Ctrl+F10, the sale's number, Space on its one line)
    // is booked to the open shift and its refund leaves the shift's cash
    const QString sold = QString::fromStdString(stored("select max(DJBH) from LSKDZB"));
    onModal("TFrmReturn", [sold](QWidget* w) {
        auto* r = static_cast<TFrmReturn*>(w);
        QTest::keyClicks(r->EditBillNo, sold);
        QTest::keyClick(r->EditBillNo, Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        for (int i = 0; i < 3 && r->isVisible(); ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QApplication::setActiveWindow(till);
    QTest::keyClick(till->focusWidget(), Qt::Key_F10, Qt::ControlModifier);
    EXPECT_EQ(stored("select BCID || '|' || JE from LSKDZB where SrcBillNo = '" + sold.toStdString() + "'"),
              next + "|-10.0");
    EXPECT_EQ(stored("select sum(F.JE) from LSKDFK F, LSKDZB Z where F.ZBID = Z.ID and Z.BCID = " + next), "0.0")
        << "the sale and its refund, both in the shift";
}

}  // namespace
