// A member's benefits at the till, held by the server: the member's own
// discount needs no right of the cashier, and the points move in the
// payment's batch by the server alone: earned at one per yuan or the card
// type's rate, taken back by a return, never written by a cashier.

#include <gtest/gtest.h>

#include <QJsonArray>

#include "HttpJson.h"
#include "RequestBodies.h"
#include "TestServer.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

struct Line {
    double quantity = 1, discount = 1;
};

// The batch a till sends to pay sale PS2026120<no> of member `member`, its
// lines of goods 1 at 10.00.
QJsonObject memberSale(int no, int member, double saleFactor, const std::vector<Line>& lines,
                       const QString& mark = QString()) {
    const qint64 id = 2026120000 + no;
    QJsonArray changes;
    int hh = 0;
    for (const Line& l : lines)
        changes.append(q({{u"op"_s, u"insert"_s},
                          {u"values"_s, q({{u"ZBID"_s, id},
                                           {u"HH"_s, ++hh},
                                           {u"HPID"_s, 1},
                                           {u"CKID"_s, 1},
                                           {u"SL"_s, l.quantity},
                                           {u"DJ"_s, 10},
                                           {u"NSL"_s, l.discount}})}}));
    const QJsonObject header{{u"ID"_s, id},
                             {u"DJBH"_s, u"PS%1"_s.arg(id)},
                             {u"RQ"_s, u"2026-12-01 10:00:00"_s},
                             {u"CKID"_s, 1},
                             {u"uFlag"_s, 0},
                             {u"BillType"_s, mark},
                             {u"F1"_s, saleFactor},
                             {u"VIPID"_s, member}};
    auto apply = [](const char* table, const QJsonArray& c) {
        return q({{u"kind"_s, u"apply"_s},
                  {u"provider"_s, u"pTmp"_s},
                  {u"table"_s, QLatin1String(table)},
                  {u"changes"_s, c}});
    };
    return requestbodies::tillSale(
        q({{u"items"_s, QJsonArray{apply("LSKD", changes),
                                   apply("LSKDZB", QJsonArray{q({{u"op"_s, u"insert"_s}, {u"values"_s, header}})})}}}));
}

class MemberPointsServer : public ::testing::Test {
protected:
    void SetUp() override {
        // a cashier who may sell and take returns; member 1 with 0.95 off on
        // a card type without a rate of its own, member 2 on a points card
        // that earns 2 points per yuan
        server.runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('收银组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '收银组', '0501', 'mnuXXKD', 'Run,Refund', '2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '收银员', '收银组', '');"
            "update HP set JQJ = 10 where ID = 1;"
            "update VIP set iDiscount = 0.95, cCardType = '普通卡', Pile = 0, AllPile = 0 where ID = 1;"
            "insert into VIP(ID, VIPCardID, VIPName, iDiscount, cCardType, Pile, AllPile, IsClose) "
            "values (2, 'V0002', '王芳', 1, '积分卡', 5, 5, 0);"
            "insert into Pub_Project(ItemType, TypeName, ParentCode, ZT) values (901, '会员卡类型', 0, 0);"
            "insert into Pub_Project(ItemType, TypeName, ParentCode, ZT, F1) values (902, '积分卡', 901, 0, 2)");
        cashier.signIn("001", "C1");
        cashier.ok("/v1/method",
                   q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    }
    std::string points(int member) {
        return server.scalarAsServer("001",
                                     "select Pile || '/' || AllPile from VIP where ID = " + std::to_string(member));
    }

    TestServer server;
    HttpJson cashier{server.port(), "cashier", HttpJson::SignIn::None};
};

TEST_F(MemberPointsServer, TheMembersDiscountIsFreeAndPointsMoveWithPaymentsAndReturns) {
    // two lines at 0.95: 19.00, 19 points; a held sale earns nothing yet
    cashier.ok("/v1/tillSale", memberSale(1, 1, 0.95, {{1, 0.95}, {1, 0.95}}));
    EXPECT_EQ(points(1), "19/19");
    cashier.ok("/v1/tillSale", memberSale(2, 1, 0.95, {{3, 0.95}}, u"1"_s));
    EXPECT_EQ(points(1), "19/19");
    // paid later: 28.50, 28 points
    QJsonObject later = memberSale(2, 1, 0.95, {{3, 0.95}});
    later.remove(u"new"_s);  // the held sale, recalled and paid
    cashier.ok("/v1/tillSale", later);
    EXPECT_EQ(points(1), "47/47");
    // a return of one at 0.95: 9.50 back, 9 points back
    cashier.ok("/v1/tillSale", memberSale(3, 1, 0.95, {{-1, 0.95}}));
    EXPECT_EQ(points(1), "38/38");
    // the points card: 2 per yuan
    cashier.ok("/v1/tillSale", memberSale(4, 2, 1, {{1.5, 1}}));
    EXPECT_EQ(points(2), "35/35");

    // below the member's discount is the cashier's discount, and a cashier writes no points
    EXPECT_EQ(cashier.post("/v1/tillSale", memberSale(5, 1, 0.9, {{1, 0.9}})).status, 403);
    EXPECT_EQ(cashier
                  .post("/v1/execute",
                        q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"update VIP set Pile = 999 where ID = 1"_s}}))
                  .status,
              403);
    EXPECT_EQ(points(1), "38/38");
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from LSKDZB where ID = 2026120005"), "0");
}

}  // namespace
