// The till as a cashier whose group may only sell, against a real server:
// every action beyond selling is refused with a message that offers a
// supervisor's approval, the supervisor's code and password are checked by
// the server, and what is stored and logged is read back from the server.

#include "TillFixture.h"
#include "pos/TFrmModify.h"
#include "pos/TFrmSupervisor.h"
#include "pos/TFrmZk.h"
#include "widgets/DataControls.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

class TillCashier : public Till {
protected:
    void SetUp() override {
        Till::SetUp();
        signInCashier();
    }

    std::string stored(const std::string& sql) { return server->scalarAsServer("001", sql); }

    // F5 on the current line: the field typed over, Enter through to OK.
    void modify(const char* field, const QString& value) {
        onModal("TFrmModify", [field, value](QWidget* w) {
            auto* m = static_cast<TFrmModify*>(w);
            QLineEdit* edit = QLatin1String(field) == QLatin1String("DJ")    ? static_cast<QLineEdit*>(m->EditDJ)
                              : QLatin1String(field) == QLatin1String("NSL") ? static_cast<QLineEdit*>(m->EditNSL)
                                                                             : static_cast<QLineEdit*>(m->EditSL);
            edit->selectAll();
            QTest::keyClicks(edit, value);
            m->btnOk->click();
        });
        press(Qt::Key_F5);
    }
    void discountSale(const QString& factor) {
        onModal("TFrmZk", [factor](QWidget* w) {
            auto* zk = static_cast<TFrmZk*>(w);
            zk->EditZk->selectAll();
            QTest::keyClicks(zk->EditZk, factor);
            zk->btnOk->click();
        });
        press(Qt::Key_F6);
    }
    // "主管授权": the code, Enter, the password, Enter to OK, Enter.
    void supervisor(const QString& user, const QString& password) {
        onModal("TFrmSupervisor", [user, password](QWidget* w) {
            auto* s = static_cast<TFrmSupervisor*>(w);
            EXPECT_EQ(s->focusWidget(), s->EditUser);
            QTest::keyClicks(s->EditUser, user);
            QTest::keyClick(s->EditUser, Qt::Key_Return);
            EXPECT_EQ(s->focusWidget(), s->EditPassword);
            QTest::keyClicks(s->EditPassword, password);
            QTest::keyClick(s->EditPassword, Qt::Key_Return);
            QTest::keyClick(s->focusWidget(), Qt::Key_Return);
        });
    }
};

TEST_F(TillCashier, EveryActionBeyondSellingIsRefusedUnlessApprovedAndTheSaleIsStoredAsSold) {
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    ASSERT_EQ(lines(), 2);
    struct Attempt {
        const char* what;
        std::function<void()> keys;
        const char* message;  // the question shown, "" when the till allows it
    };
    const Attempt attempts[] = {
        {"a price of 0.01", [this] { modify("DJ", u"0.01"_s); },
         "您没有改价的权限（101002 10.00→0.01）。\n是否请主管授权？"},
        {"a line discount below the limit", [this] { modify("NSL", u"0.5"_s); },
         "您没有单品折扣的权限（101002 0.5）。\n是否请主管授权？"},
        {"a return on the line", [this] { modify("SL", u"-1"_s); }, "您没有退货的权限（101002）。\n是否请主管授权？"},
        {"a whole-sale discount", [this] { discountSale(u"0.9"_s); },
         "您没有整单折扣的权限（0.9）。\n是否请主管授权？"},
        {"a return scanned",
         [this] {
             till->EditSL->setText(u"-1"_s);
             scan(u"101001"_s);
         },
         "您没有退货的权限（101001）。\n是否请主管授权？"},
        {"a line deleted", [this] { press(Qt::Key_F7); }, "您没有删除单品的权限（101002）。\n是否请主管授权？"},
        {"the sale deleted", [this] { press(Qt::Key_F8); }, "您没有删除整单的权限（"},
        {"a line discount within the limit", [this] { modify("NSL", u"0.9"_s); }, ""},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        dialogs->clear();
        if (*a.message) dialogs->queueAnswer(platform::No);  // no supervisor at hand
        till->RzButtonEdit_HP->clear();
        till->EditSL->setText(u"1"_s);
        a.keys();
        if (*a.message)
            EXPECT_TRUE(dialogs->messageTexts().value(0).startsWith(QString::fromUtf8(a.message)))
                << dialogs->messageTexts().join(u'|').toStdString();
        else
            EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(lines(), 2);
        EXPECT_EQ(till->focusWidget(), till->RzButtonEdit_HP);
    }
    EXPECT_EQ(till->Label_HJ->text(), u"19"_s);  // 10 + 10 x 0.9
    pay(u"19"_s);
    ASSERT_EQ(lines(), 0);
    // as sold: retail prices, positive quantities, no sale discount; the free
    // line discount logged
    EXPECT_EQ(stored("select group_concat(SL || 'x' || DJ || '*' || NSL, ';') from (select * from LSKD order by HH)"),
              "1.0x10.0*1.0;1.0x10.0*0.9");
    EXPECT_EQ(stored("select F1 || '/' || JE from LSKDZB"), "1.0/19.0");
    EXPECT_EQ(log(), "单品折扣 101002 0.9");
}

// A quantity and a price changed together, the price refused for want of
// a supervisor: the price goes back, the quantity typed stays, and the sale
// is stored so.
TEST_F(TillCashier, ARefusedPriceTakesBackThePriceButNotTheQuantityTypedWithIt) {
    open();
    scan(u"101002"_s);
    onModal("TFrmModify", [](QWidget* w) {
        auto* m = static_cast<TFrmModify*>(w);
        m->EditSL->selectAll();
        QTest::keyClicks(m->EditSL, u"3"_s);
        m->EditDJ->selectAll();
        QTest::keyClicks(m->EditDJ, u"0.01"_s);
        m->btnOk->click();
    });
    dialogs->queueAnswer(platform::No);  // no supervisor at hand
    press(Qt::Key_F5);
    ASSERT_TRUE(dialogs->messageTexts().value(0).startsWith(u"您没有改价的权限"_s))
        << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(till->Label_HJ->text(), u"30"_s);
    pay(u"30"_s);
    EXPECT_EQ(stored("select SL || 'x' || DJ from LSKD"), "3.0x10.0");
}

TEST_F(TillCashier, ASupervisorsCodeAndPasswordAllowOneActionCheckedByTheServer) {
    open();
    scan(u"101001"_s);
    // a wrong password is refused by the server and the line stays
    dialogs->queueAnswer(platform::Yes);
    supervisor(u"M1"_s, u"wrong"_s);
    modify("DJ", u"8"_s);
    EXPECT_EQ(dialogs->messageTexts().value(1), u"主管授权失败：主管密码错误！"_s);
    EXPECT_EQ(till->FMxDataSet->value(u"DJ"_s).toDouble(), 10.0);
    // the supervisor's code and password: allowed, back in the code box
    dialogs->clear();
    dialogs->queueAnswer(platform::Yes);
    supervisor(u"M1"_s, u"m1pw"_s);
    modify("DJ", u"8"_s);
    EXPECT_EQ(till->FMxDataSet->value(u"DJ"_s).toDouble(), 8.0);
    EXPECT_EQ(till->focusWidget(), till->RzButtonEdit_HP);
    pay(u"8"_s);
    ASSERT_EQ(lines(), 0);
    EXPECT_EQ(stored("select group_concat(DJ) from LSKD"), "8.0");
    // the refused approval is in the log too, under the cashier who asked
    const std::string no = stored("select DJBH from LSKDZB");
    EXPECT_EQ(log(), "授权失败 改价 " + no + " 主管M1;授权改价 给C1 " + no + ";改价 101001 10.00→8.00");
    EXPECT_EQ(stored("select Used || Approver || Cashier from ServerTillApproval"), "1M17");
}

// Selling beyond the stock on hand of the sale's warehouse: by default the
// till warns beside the total and sells on; a company that refuses it gets
// the line refused.
TEST_F(Till, BeyondStockTheTillWarnsOrRefusesByTheCompanysRule) {
    server->runAsServer("001",
                        "insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, SL, CKID) "
                        "select '2026-01-01', 'CS', 1, 'CS2026010001', ID, 1, 1 from HP where BH = '101001'");
    open();
    scan(u"101001"_s);
    EXPECT_TRUE(till->LabelStock->text().isEmpty());
    scan(u"101001"_s);
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(till->LabelStock->text(), u"库存不足：101001 现有库存 1，本单数量 2。"_s);
    EXPECT_TRUE(dialogs->messageTexts().isEmpty());
    till->aCancelExecute();
    delete till.data();

    server->runAsServer("001", "update CompanyInfo set fStockMode = 1");
    open();
    scan(u"101001"_s);
    scan(u"101001"_s);
    EXPECT_EQ(lines(), 1);
    EXPECT_EQ(dialogs->messageTexts().value(0), u"库存不足：101001 现有库存 1，本单数量 2。\n不能超出库存销售！"_s);
    EXPECT_EQ(till->focusWidget(), till->RzButtonEdit_HP);
}

}  // namespace
