// A till's shifts are kept by the server: the expected amounts are the
// server's sums of the shift's payments, the counts and differences are
// stored with the closing in one step, a closed shift takes no more sales,
// and a cashier reaches no shift but the own, by the shift call or by a
// hand-made statement.

#include <gtest/gtest.h>

#include <QJsonArray>

#include "HttpJson.h"
#include "RequestBodies.h"
#include "TestServer.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// The batch a till sends to pay sale PS2026120<no> of one line at 10.00 in shift `shift`.
QJsonObject paidSale(int no, double quantity, qint64 shift, const QString& mark = QString()) {
    const qint64 id = 2026120000 + no;
    const QJsonObject line{{u"ZBID"_s, id},     {u"HH"_s, 1},  {u"HPID"_s, 1}, {u"CKID"_s, 1},
                           {u"SL"_s, quantity}, {u"DJ"_s, 10}, {u"NSL"_s, 1}};
    const QJsonObject header{{u"ID"_s, id},
                             {u"DJBH"_s, u"PS%1"_s.arg(id)},
                             {u"RQ"_s, u"2026-12-01 10:00:00"_s},
                             {u"CKID"_s, 1},
                             {u"YWY"_s, u"C1"_s},
                             {u"uFlag"_s, 0},
                             {u"BillType"_s, mark},
                             {u"F1"_s, 1},
                             {u"JE"_s, quantity * 10},
                             {u"BCID"_s, shift}};
    auto apply = [](const char* table, const QJsonObject& values) {
        return q({{u"kind"_s, u"apply"_s},
                  {u"provider"_s, u"pTmp"_s},
                  {u"table"_s, QLatin1String(table)},
                  {u"changes"_s, QJsonArray{q({{u"op"_s, u"insert"_s}, {u"values"_s, values}})}}});
    };
    return requestbodies::tillSale(q({{u"items"_s, QJsonArray{apply("LSKD", line), apply("LSKDZB", header)}}}));
}

QJsonObject shiftCall(const QString& op, std::initializer_list<QPair<QString, QJsonValue>> more = {}) {
    QJsonObject body = q(more);
    body.insert(u"op"_s, op);
    return body;
}

class TillShiftServer : public ::testing::Test {
protected:
    void SetUp() override {
        // two cashiers of a group that may sell, a clerk who may not; cash
        // (account 1), bank transfer and bank card on the bank account 2;
        // goods 1 at 10.00. The retail payments table as the till writes it.
        server.runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('收银组', '', 1), ('库管组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '收银组', '0501', 'mnuXXKD', 'Run', '2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '收银员一', '收银组', '');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (9, 'C2', '收银员二', '收银组', '');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (10, 'K1', '库管', '库管组', '');"
            "insert into SFKFS(ID, MC, ZHID) values (3, '银行卡', 2);"
            "update HP set JQJ = 10 where ID = 1;"
            "create table if not exists LSKDFK (ID integer, ZBID integer, XH integer, SFKFSID integer, "
            "ZHID integer, JE double, SSJE double, ZL double)");
        for (auto [client, user] : {std::pair{&c1, "C1"}, std::pair{&c2, "C2"}, std::pair{&clerk, "K1"}}) {
            client->signIn("001", user);
            client->ok("/v1/method",
                       q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
        }
    }

    std::string stored(const std::string& sql) { return server.scalarAsServer("001", sql); }
    qint64 open(HttpJson& who, double cashFloat) {
        return who.ok("/v1/tillShift", shiftCall(u"open"_s, {{u"till"_s, u"TILL-1"_s}, {u"float"_s, cashFloat}}))
            .value(u"shift"_s)
            .toInteger();
    }
    // A payment row of sale `no` as the till's payment writes it.
    void payment(int no, int xh, int method, double amount) {
        server.runAsServer("001", "insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values (" +
                                      std::to_string(no * 10 + xh) + ", " + std::to_string(2026120000 + no) + ", " +
                                      std::to_string(xh) + ", " + std::to_string(method) + ", 1, " +
                                      std::to_string(amount) + ", " + std::to_string(amount) + ", 0)");
    }

    TestServer server;
    HttpJson c1{server.port(), "c1", HttpJson::SignIn::None};
    HttpJson c2{server.port(), "c2", HttpJson::SignIn::None};
    HttpJson clerk{server.port(), "clerk", HttpJson::SignIn::None};
};

TEST_F(TillShiftServer, ZReportStoresExpectedCountedAndDifferenceAndClosesTheShift) {
    const qint64 shift = open(c1, 200);
    ASSERT_GT(shift, 0);
    EXPECT_EQ(open(c1, 500), shift) << "an open shift is kept, float and all";
    // two cash sales, a card sale, a sale paid half in cash and half by
    // card, one stored before payments were recorded (cash), a refund in
    // cash; a held sale and another shift's sale do not count
    c1.ok("/v1/tillSale", paidSale(1, 3, shift));
    c1.ok("/v1/tillSale", paidSale(2, 2, shift));
    c1.ok("/v1/tillSale", paidSale(3, 5, shift));
    c1.ok("/v1/tillSale", paidSale(4, 4, shift));
    c1.ok("/v1/tillSale", paidSale(5, 1.5, shift));
    c1.ok("/v1/tillSale", paidSale(6, 9, shift, u"1"_s));
    const qint64 other = open(c2, 0);
    c2.ok("/v1/tillSale", paidSale(7, 8, other));
    payment(1, 1, 1, 30);
    payment(2, 1, 1, 20);
    payment(3, 1, 3, 50);
    payment(4, 1, 1, 25);
    payment(4, 2, 3, 15);
    payment(6, 1, 1, 90);
    payment(7, 1, 1, 80);
    server.runAsServer("001",
                       "insert into LSKDZB(ID, DJBH, RQ, CKID, JE, uFlag, BCID) values "
                       "(2026120008, 'PS2026120008', '2026-12-01 11:00:00', 1, -10, 0, " +
                           std::to_string(shift) + ")");
    payment(8, 1, 1, -10);

    // 200 + 30 + 20 + 25 + 15 (no payment rows) - 10 in cash, 50 + 15 by card
    const QJsonObject figures = c1.ok("/v1/tillShift", shiftCall(u"figures"_s, {{u"shift"_s, shift}}));
    const QJsonArray methods = figures.value(u"methods"_s).toArray();
    ASSERT_EQ(methods.size(), 2);
    EXPECT_EQ(methods.at(0)[u"name"_s].toString(), u"现金"_s);
    EXPECT_DOUBLE_EQ(methods.at(0)[u"expected"_s].toDouble(), 280);
    EXPECT_DOUBLE_EQ(methods.at(1)[u"expected"_s].toDouble(), 65);
    EXPECT_EQ(stored("select count(*) from LSBCMX"), "0") << "figures read nothing into the tables";

    // counted short by 1.00 in cash
    const QJsonArray counted{q({{u"method"_s, 1}, {u"amount"_s, 279}}), q({{u"method"_s, 3}, {u"amount"_s, 65}})};
    const QJsonObject closed =
        c1.ok("/v1/tillShift", shiftCall(u"close"_s, {{u"shift"_s, shift}, {u"counted"_s, counted}}));
    EXPECT_DOUBLE_EQ(closed[u"methods"_s].toArray().at(0)[u"difference"_s].toDouble(), -1);
    EXPECT_EQ(stored("select group_concat(SFKFSID || ':' || YSJE || '/' || SSJE || '/' || CYJE, ' ') from "
                     "(select * from LSBCMX where ZBID = " +
                     std::to_string(shift) + " order by HH)"),
              "1:280.0/279.0/-1.0 3:65.0/65.0/0.0");
    EXPECT_EQ(stored("select ZT || '|' || SYJ || '|' || CZY || '|' || BYJ || '|' || (JSSJ is not null) from LSBC "
                     "where ID = " +
                     std::to_string(shift)),
              "1|TILL-1|C1|200.0|1");

    // closed: no second Z, no more sales in it, the till opens a new one
    EXPECT_EQ(c1.post("/v1/tillShift", shiftCall(u"close"_s, {{u"shift"_s, shift}, {u"counted"_s, counted}})).status,
              409);
    EXPECT_EQ(stored("select count(*) from LSBCMX where ZBID = " + std::to_string(shift)), "2");
    EXPECT_EQ(c1.post("/v1/tillSale", paidSale(9, 1, shift)).status, 403);
    EXPECT_EQ(stored("select count(*) from LSKDZB where ID = 2026120009"), "0");
    EXPECT_EQ(c1.ok("/v1/tillShift", shiftCall(u"current"_s, {{u"till"_s, u"TILL-1"_s}}))[u"shift"_s].toInteger(), 0);
    EXPECT_GT(open(c1, 100), shift);
    // the closed shift reads back as stored
    const QJsonObject again = c1.ok("/v1/tillShift", shiftCall(u"figures"_s, {{u"shift"_s, shift}}));
    EXPECT_DOUBLE_EQ(again[u"methods"_s].toArray().at(0)[u"counted"_s].toDouble(), 279);
}

TEST_F(TillShiftServer, ACashierReachesNoShiftButTheOwn) {
    const qint64 shift = open(c1, 100);
    const QJsonObject close = shiftCall(
        u"close"_s, {{u"shift"_s, shift}, {u"counted"_s, QJsonArray{q({{u"method"_s, 1}, {u"amount"_s, 0}})}}});
    struct Attempt {
        const char* what;
        HttpJson* who;
        const char* path;
        QJsonObject body;
    };
    auto exec = [](const QString& sql) { return q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}}); };
    const Attempt attempts[] = {
        {"another cashier closes it", &c2, "/v1/tillShift", close},
        {"another cashier reads it", &c2, "/v1/tillShift", shiftCall(u"figures"_s, {{u"shift"_s, shift}})},
        {"another cashier books a sale to it", &c2, "/v1/tillSale", paidSale(1, 1, shift)},
        {"a user without the till opens a shift", &clerk, "/v1/tillShift",
         shiftCall(u"open"_s, {{u"till"_s, u"TILL-2"_s}, {u"float"_s, 0}})},
        {"the own cashier closes it by a statement", &c1, "/v1/execute",
         exec(u"update LSBC set ZT = 1 where ID = %1"_s.arg(shift))},
        {"another cashier writes its counts by a statement", &c2, "/v1/execute",
         exec(u"insert into LSBCMX(ZBID, HH, SFKFSID, YSJE, SSJE, CYJE) values (%1, 1, 1, 0, 0, 0)"_s.arg(shift))},
        {"a change log of the shift table", &c1, "/v1/apply",
         q({{u"provider"_s, u"pTmp"_s},
            {u"table"_s, u"LSBC"_s},
            {u"changes"_s, QJsonArray{q({{u"op"_s, u"insert"_s},
                                         {u"values"_s, q({{u"ID"_s, 99}, {u"UserID"_s, 7}, {u"ZT"_s, 0}})}})}}})},
    };
    for (const Attempt& a : attempts) {
        const HttpReply r = a.who->post(a.path, a.body);
        EXPECT_EQ(r.status, 403) << a.what;
    }
    EXPECT_EQ(stored("select ZT || '|' || BYJ from LSBC where ID = " + std::to_string(shift)), "0|100.0");
    EXPECT_EQ(stored("select count(*) from LSBC"), "1");
    EXPECT_EQ(stored("select count(*) from LSBCMX"), "0");
    EXPECT_EQ(stored("select count(*) from LSKDZB"), "0");
    // the own cashier closes it
    EXPECT_EQ(c1.post("/v1/tillShift", close).status, 200);
}

}  // namespace

// The float lies in the drawer with the till's cash: the method called 现金
// on a cash account, even where another cash-account method comes first.
TEST_F(TillShiftServer, TheFloatBelongsToTheMethodTheTillTakesCashWith) {
    server.runAsServer("001",
                       "update SFKFS set MC = '零钱' where ID = 1;"
                       "insert into SFKFS(ID, MC, ZHID) values (4, '现金', 1)");
    const qint64 shift = open(c1, 100);
    const QJsonArray methods =
        c1.ok("/v1/tillShift", shiftCall(u"figures"_s, {{u"shift"_s, shift}})).value(u"methods"_s).toArray();
    ASSERT_FALSE(methods.isEmpty());
    EXPECT_EQ(methods.at(0)[u"name"_s].toString(), u"现金"_s);
    EXPECT_DOUBLE_EQ(methods.at(0)[u"expected"_s].toDouble(), 100);
}
