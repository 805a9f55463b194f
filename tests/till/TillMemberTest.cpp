// A member at the till, keyed as the cashier keys it against a real server:
// the member's discount applies to the sale (lines on it and lines scanned
// after) without any right of the cashier's, and the payment earns the
// member's points, read back from the server.

#include "TillFixture.h"
#include "registers/TfrmVip.h"
#include "widgets/DataGrid.h"

#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

class TillMember : public Till {};

TEST_F(TillMember, TheMembersDiscountAppliesToTheSaleAndThePaymentEarnsPoints) {
    signInCashier();  // may only sell
    server->runAsServer("001",
                        "update VIP set iDiscount = 0.95, cCardType = '普通卡', Pile = 3, AllPile = 10 where ID = 1");
    open();
    scan(u"101001"_s);
    scan(u"101002"_s);
    // F12, Enter on the member
    onModal("TfrmVip", [](QWidget* w) { QTest::keyClick(static_cast<TfrmVip*>(w)->DBGrid1, Qt::Key_Return); });
    press(Qt::Key_F12);
    EXPECT_EQ(till->Label_HJ->text(), u"19"_s);
    scan(u"101001"_s);  // scanned after the member: the member's price too
    EXPECT_EQ(till->Label_HJ->text(), u"28.5"_s);
    pay(u"30"_s);
    ASSERT_EQ(lines(), 0) << "paid";
    EXPECT_EQ(server->scalarAsServer("001", "select VIPID || '|' || F1 from LSKDZB"), "1|0.95");
    EXPECT_EQ(server->scalarAsServer("001", "select group_concat(NSL, ',') from (select NSL from LSKD order by HH)"),
              "0.95,0.95,0.95");
    // 28.50: 28 points
    EXPECT_EQ(server->scalarAsServer("001", "select Pile || '/' || AllPile from VIP where ID = 1"), "31/38");
}

}  // namespace
