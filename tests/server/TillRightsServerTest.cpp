// The till's rights hold on the server, whatever a hand-made client sends: a
// cashier who may only sell pays a sale at the goods' retail prices, and a
// changed price, a discount below the company's limit, a whole-sale
// discount, a return, a deleted line or sale needs its right or a
// supervisor's approval, used once. Every such action is in the log.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <sstream>

#include "HttpJson.h"
#include "TestServer.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

struct Line {
    double quantity = 1, price = 10, discount = 1;
    int srcSeq = 0;  // a return of this line of the sale returned
    int goods = 1;
};

QString saleNo(int no) { return u"PS%1"_s.arg(2026120000 + no); }

// The call a till sends to pay (or hold) sale `no` (PS2026120<no>), a
// return of sale `returnOf` when given.
QJsonObject sale(int no, const std::vector<Line>& lines, const QString& mark = QString(), double saleFactor = 1,
                 const QJsonArray& approvals = {}, const QJsonArray& removed = {}, int returnOf = 0) {
    const qint64 id = 2026120000 + no;
    QJsonArray rows;
    int hh = 0;
    for (const Line& l : lines) {
        QJsonObject values{{u"ZBID"_s, id},       {u"HH"_s, ++hh},    {u"HPID"_s, l.goods},  {u"CKID"_s, 1},
                           {u"SL"_s, l.quantity}, {u"DJ"_s, l.price}, {u"NSL"_s, l.discount}};
        if (l.srcSeq > 0) {
            values.insert(u"SRCNO"_s, saleNo(returnOf));
            values.insert(u"SRCSEQ"_s, l.srcSeq);
        }
        rows.append(values);
    }
    QJsonObject header{{u"ID"_s, id},
                       {u"DJBH"_s, u"PS%1"_s.arg(id)},
                       {u"RQ"_s, u"2026-12-01 10:00:00"_s},
                       {u"CKID"_s, 1},
                       {u"YWY"_s, u"C1"_s},
                       {u"uFlag"_s, 0},
                       {u"F1"_s, saleFactor}};
    if (returnOf > 0) header.insert(u"SrcBillNo"_s, saleNo(returnOf));
    QJsonObject body{
        {u"op"_s, mark.isEmpty() ? u"pay"_s : u"hold"_s}, {u"new"_s, true}, {u"sale"_s, header}, {u"lines"_s, rows}};
    if (!approvals.isEmpty()) body.insert(u"approvals"_s, approvals);
    if (!removed.isEmpty()) body.insert(u"removedLines"_s, removed);
    return body;
}

QJsonObject exec(const QString& sql) { return q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}}); }

QJsonObject deleteSale(int no) {
    const qint64 id = 2026120000 + no;
    return q({{u"items"_s, QJsonArray{q({{u"kind"_s, u"execute"_s},
                                         {u"provider"_s, u"pTmp"_s},
                                         {u"sql"_s, u"delete from LSKD where ZBID = %1"_s.arg(id)}}),
                                      q({{u"kind"_s, u"execute"_s},
                                         {u"provider"_s, u"pTmp"_s},
                                         {u"sql"_s, u"delete from LSKDZB where ID = %1"_s.arg(id)}})}}});
}

class TillRightsServer : public ::testing::Test {
protected:
    void SetUp() override {
        // a cashier who may only sell, a supervisor who holds every till
        // item, goods 1 at 10.00 and the lowest free line discount 0.8
        server.runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('收银组', '', 1), ('主管组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '收银组', '0501', 'mnuXXKD', 'Run', '2026-01-01');"
            "insert into Sys_GroupFuncRight values ('SD', '主管组', '0501', 'mnuXXKD', "
            "'Run,PriceChange,LineDiscount,SaleDiscount,Refund,RemoveLine,RemoveSale,Return', '2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '收银员', '收银组', '');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'M1', '主管', '主管组', 'm1pw');"
            "update HP set JQJ = 10 where ID = 1;"
            "update CompanyInfo set fMinDiscount = 0.8;");
        cashier.signIn("001", "C1");
        for (HttpJson* c : {&cashier, &admin})
            c->ok("/v1/method",
                  q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
        server.runAsServer("001", "delete from AppLog");
    }

    std::string count(const std::string& sql) { return server.scalarAsServer("001", "select count(*) from " + sql); }
    std::string log() {
        return server.scalarAsServer("001", "select group_concat(CZ, ';') from (select CZ from AppLog order by rowid)");
    }
    QString approve(const char* action, int sale, const char* user = "M1", const char* password = "m1pw",
                    int* status = nullptr) {
        const HttpReply r = cashier.post("/v1/tillApproval", q({{u"user"_s, QLatin1String(user)},
                                                                {u"password"_s, QLatin1String(password)},
                                                                {u"action"_s, QLatin1String(action)},
                                                                {u"sale"_s, u"PS%1"_s.arg(2026120000 + sale)},
                                                                {u"goods"_s, 1}}));
        if (status) *status = r.status;
        return r.json.value(u"approval"_s).toString();
    }

    TestServer server;
    HttpJson cashier{server.port(), "cashier", HttpJson::SignIn::None};
    HttpJson admin{server.port(), "admin"};
};

TEST_F(TillRightsServer, ACashierWhoMayOnlySellIsRefusedEveryOtherActionAndNothingIsStored) {
    // selling is allowed: the retail price, a discount within the limit, a
    // held sale with any price (judged when it is paid)
    cashier.ok("/v1/tillSale", sale(1, {{1, 10, 1}, {2, 10, 0.9}}));
    cashier.ok("/v1/tillSale", sale(2, {{1, 0.01, 1}}, u"1"_s));
    EXPECT_EQ(count("LSKDZB"), "2");

    struct Attempt {
        const char* what;
        const char* path;
        QJsonObject body;
        int status = 403;  // 409: the sale is paid, nobody writes it so
    };
    const Attempt attempts[] = {
        {"a price of 0.01", "/v1/tillSale", sale(11, {{1, 0.01, 1}})},
        {"a price above the retail price", "/v1/tillSale", sale(12, {{1, 12, 1}})},
        {"a discount above 1 (a higher price)", "/v1/tillSale", sale(13, {{1, 10, 1.5}})},
        {"a line discount below the limit", "/v1/tillSale", sale(14, {{1, 10, 0.5}})},
        {"a whole-sale discount", "/v1/tillSale", sale(15, {{1, 10, 0.95}}, QString(), 0.95)},
        {"a return by a negative quantity", "/v1/tillSale", sale(16, {{-1, 10, 1}})},
        {"a deleted line reported with the payment", "/v1/tillSale",
         sale(17, {{1, 10, 1}}, QString(), 1, {}, QJsonArray{q({{u"goods"_s, 1}})})},
        {"a held sale paid by a statement", "/v1/execute",
         exec(u"update LSKDZB set BillType = '' where ID = 2026120002"_s)},
        {"a price written by a statement", "/v1/execute", exec(u"update LSKD set DJ = 0.01 where ZBID = 2026120001"_s),
         409},
        {"a paid sale's lines deleted", "/v1/execute", exec(u"delete from LSKD where ZBID = 2026120001"_s), 409},
        {"a paid sale taken back on hold", "/v1/execute",
         exec(u"update LSKDZB set BillType = '1' where ID = 2026120001"_s), 409},
        {"lines written without naming their sale", "/v1/execute", exec(u"update LSKD set DJ = 0.01"_s)},
        {"a sale named beside an OR", "/v1/execute",
         exec(u"update LSKD set DJ = 0.01 where ZBID = 2026120002 or ZBID = 2026120001"_s)},
        {"a paid sale deleted", "/v1/batch", deleteSale(1), 409},
        {"an approval that was never issued", "/v1/tillSale",
         sale(18, {{1, 8, 1}}, QString(), 1, QJsonArray{u"forged"_s})},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        const std::string before = server.scalarAsServer(
            "001",
            "select (select count(*) || ifnull(sum(ID), 0) from LSKDZB) || '/' || "
            "(select group_concat(ZBID || ':' || SL || 'x' || DJ || '*' || NSL, ';') from LSKD) || '/' || "
            "(select ifnull(group_concat(BillType, ';'), '') from LSKDZB) || '/' || (select count(*) from AppLog)");
        const HttpReply r = cashier.post(a.path, a.body);
        EXPECT_EQ(r.status, a.status) << r.body;
        EXPECT_EQ(r.json.value(u"code"_s).toString(), a.status == 403 ? u"forbidden"_s : u"row_changed"_s);
        EXPECT_EQ(
            server.scalarAsServer(
                "001",
                "select (select count(*) || ifnull(sum(ID), 0) from LSKDZB) || '/' || "
                "(select group_concat(ZBID || ':' || SL || 'x' || DJ || '*' || NSL, ';') from LSKD) || '/' || "
                "(select ifnull(group_concat(BillType, ';'), '') from LSKDZB) || '/' || (select count(*) from AppLog)"),
            before);
    }
    // the message names what is missing, for the cashier
    const HttpReply r = cashier.post("/v1/tillSale", sale(11, {{1, 0.01, 1}}));
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"没有改价的权限"_s), -1) << r.body;
    // the line discount within the limit is logged all the same
    EXPECT_EQ(log(), "单品折扣 101001 0.9");
}

TEST_F(TillRightsServer, ASupervisorsApprovalHoldsForOneActionOfOneSaleOnce) {
    int status = 0;
    // the server checks the password and the supervisor's own right
    EXPECT_TRUE(approve("PriceChange", 1, "M1", "wrong", &status).isEmpty());
    EXPECT_EQ(status, 403);
    EXPECT_TRUE(approve("PriceChange", 1, "C1", "", &status).isEmpty());
    EXPECT_EQ(status, 403);
    EXPECT_EQ(count("ServerTillApproval"), "0");

    const QString price = approve("PriceChange", 1);
    ASSERT_FALSE(price.isEmpty());
    // a second changed line is a second action: one approval does not cover it
    EXPECT_EQ(cashier.post("/v1/tillSale", sale(1, {{1, 8, 1}, {1, 8, 1}}, QString(), 1, QJsonArray{price})).status,
              403);
    cashier.ok("/v1/tillSale", sale(1, {{1, 8, 1}, {1, 10, 1}}, QString(), 1, QJsonArray{price}));
    EXPECT_EQ(count("LSKD where ZBID = 2026120001 and DJ = 8"), "1");

    // used: refused on another sale and on the same one
    const HttpReply again = cashier.post("/v1/tillSale", sale(2, {{1, 8, 1}}, QString(), 1, QJsonArray{price}));
    EXPECT_EQ(again.status, 403);
    EXPECT_NE(again.json.value(u"error"_s).toString().indexOf(u"已经用过"_s), -1) << again.body;
    EXPECT_EQ(count("LSKDZB where ID = 2026120002"), "0");
    // an approval for one sale does not serve another
    const QString other = approve("PriceChange", 3);
    EXPECT_EQ(cashier.post("/v1/tillSale", sale(2, {{1, 8, 1}}, QString(), 1, QJsonArray{other})).status, 403);

    // a return, a whole-sale discount and deleting a held sale, each approved
    const QString refund = approve("Refund", 4);
    cashier.ok("/v1/tillSale", sale(4, {{-1, 10, 1}}, QString(), 1, QJsonArray{refund}));
    const QString discount = approve("SaleDiscount", 5);
    cashier.ok("/v1/tillSale", sale(5, {{1, 10, 0.9}}, QString(), 0.9, QJsonArray{discount}));
    cashier.ok("/v1/tillSale", sale(6, {{1, 10, 1}}, u"1"_s));
    const QString removal = approve("RemoveSale", 6);
    QJsonObject del = deleteSale(6);
    del.insert(u"approvals"_s, QJsonArray{removal});
    cashier.ok("/v1/batch", del);
    EXPECT_EQ(count("LSKDZB where ID = 2026120006"), "0");

    // who approved what for whom, and each action, in the log; the refused
    // approvals too, under the cashier who asked
    EXPECT_EQ(log(),
              "授权失败 改价 PS2026120001 主管M1;授权失败 改价 PS2026120001 主管C1;"
              "授权改价 给C1 PS2026120001;改价 101001 10.00→8.00;授权改价 给C1 PS2026120003;"
              "授权退货 给C1 PS2026120004;退货 PS2026120004 101001;授权整单折扣 给C1 PS2026120005;"
              "整单折扣 PS2026120005 0.9;授权删除整单 给C1 PS2026120006;删除整单 PS2026120006");
    EXPECT_EQ(server.scalarAsServer("001",
                                    "select group_concat(distinct uName) from AppLog where CZ like '授权%' and "
                                    "CZ not like '授权失败%'"),
              "主管");
    EXPECT_EQ(server.scalarAsServer("001", "select group_concat(distinct uName) from AppLog where CZ like '授权失败%'"),
              "收银员");
}

TEST_F(TillRightsServer, TheAdministratorsMayDoEveryTillActionAndItIsLogged) {
    admin.ok("/v1/tillSale", sale(1, {{-1, 7, 0.5}}, QString(), 1, {}, QJsonArray{q({{u"goods"_s, 1}})}));
    EXPECT_EQ(log(),
              "退货 PS2026120001 101001;改价 101001 10.00→7.00;单品折扣 101001 0.5;删除单品 PS2026120001 101001");
    // existing groups that sold keep selling only; the administrators' group holds every item
    EXPECT_EQ(server.scalarAsServer("001",
                                    "select FuncItems from Sys_GroupFuncRight where ObjectName = 'mnuXXKD' and "
                                    "UserGroupNo = '系统管理组'"),
              "Run,PriceChange,LineDiscount,SaleDiscount,Refund,RemoveLine,RemoveSale,Return,AllSales");
    EXPECT_EQ(server.scalarAsServer("001",
                                    "select group_concat(FuncItemName, ',') from (select FuncItemName from "
                                    "Sys_FuncItem where ObjectType = 'Till' order by IndexNo)"),
              "使用,改价,单品折扣,整单折扣,退货,删除单品,删除整单,原单退货,全部销售");
    // nobody writes the approvals but the server
    EXPECT_EQ(cashier
                  .post("/v1/execute", exec(u"insert into ServerTillApproval(ID, Action, Sale, Goods, Cashier, Used) "
                                            "values ('x', 'PriceChange', 'PS2026120009', 0, 7, 0)"_s))
                  .status,
              403);
}

// A return is a sale of its own that names the sale it takes goods back from
// (SrcBillNo, and each line SRCNO/SRCSEQ): it needs its right or an
// approval, and whatever a client sends, the sale is a paid one, the goods
// and price are those sold and the returns of a line never exceed it.
TEST_F(TillRightsServer, AReturnNeedsItsRightAndNeverTakesBackMoreThanWasSoldOrAtAnotherPrice) {
    cashier.ok("/v1/tillSale", sale(1, {{2, 10, 1}, {1, 10, 0.9}}));
    cashier.ok("/v1/tillSale", sale(2, {{1, 10, 1}}, u"1"_s));  // held

    const HttpReply refused = cashier.post("/v1/tillSale", sale(3, {{-1, 10, 1, 1}}, QString(), 1, {}, {}, 1));
    EXPECT_EQ(refused.status, 403);
    EXPECT_NE(refused.json.value(u"error"_s).toString().indexOf(u"没有原单退货的权限"_s), -1) << refused.body;
    const QString approval = approve("Return", 3);
    cashier.ok("/v1/tillSale", sale(3, {{-1, 10, 1, 1}}, QString(), 1, QJsonArray{approval}, {}, 1));
    EXPECT_EQ(log(), "单品折扣 101001 0.9;授权原单退货 给C1 PS2026120003;原单退货 PS2026120003 PS2026120001");

    // from here the cashier holds the right: what the server holds to is the sale
    server.runAsServer("001", "update Sys_GroupFuncRight set FuncItems = 'Run,Return' where UserGroupNo = '收银组'");
    struct Attempt {
        const char* what;
        const char* path;
        QJsonObject body;
        const char* message;
        int status = 403;  // 409: a paid sale, which nobody writes so
    };
    const Attempt attempts[] = {
        {"more than is left of a line", "/v1/tillSale", sale(4, {{-2, 10, 1, 1}}, QString(), 1, {}, {}, 1),
         "退货数量超过可退数量：销售单PS2026120001第1行101001售出2，已退3（含本单）"},
        {"the rest twice on one return", "/v1/tillSale",
         sale(4, {{-1, 10, 1, 1}, {-1, 10, 1, 1}}, QString(), 1, {}, {}, 1), "已退3"},
        {"a held sale", "/v1/tillSale", sale(4, {{-1, 10, 1, 1}}, QString(), 1, {}, {}, 2), "是挂单"},
        {"an unknown sale", "/v1/tillSale", sale(4, {{-1, 10, 1, 1}}, QString(), 1, {}, {}, 9),
         "没有单号为PS2026120009"},
        {"a line the sale does not have", "/v1/tillSale", sale(4, {{-1, 10, 1, 3}}, QString(), 1, {}, {}, 1), "第3行"},
        {"other goods than those sold", "/v1/tillSale", sale(4, {{-1, 10, 1, 1, 2}}, QString(), 1, {}, {}, 1), "第1行"},
        {"a higher price", "/v1/tillSale", sale(4, {{-1, 12, 1, 1}}, QString(), 1, {}, {}, 1), "单价和折扣"},
        {"without the line's discount", "/v1/tillSale", sale(4, {{-1, 10, 1, 2}}, QString(), 1, {}, {}, 1),
         "单价和折扣"},
        {"goods sold on a return", "/v1/tillSale", sale(4, {{-1, 10, 1, 1}, {1, 10, 1}}, QString(), 1, {}, {}, 1),
         "只能退销售单"},
        {"a return of a return", "/v1/tillSale", sale(4, {{-1, 10, 1, 1}}, QString(), 1, {}, {}, 3), "是退货单"},
        {"a paid return that no longer names its sale", "/v1/execute",
         exec(u"update LSKDZB set SrcBillNo = '' where ID = 2026120003"_s), "已收款", 409},
    };
    const std::string state =
        "select (select count(*) || ifnull(sum(ID), 0) || group_concat(ifnull(SrcBillNo, '-')) from LSKDZB) || '/' || "
        "(select group_concat(ZBID || ':' || SL || 'x' || DJ || '*' || NSL, ';') from LSKD) || '/' || "
        "(select count(*) from AppLog)";
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        const std::string before = server.scalarAsServer("001", state);
        const HttpReply r = cashier.post(a.path, a.body);
        EXPECT_EQ(r.status, a.status) << r.body;
        EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(QString::fromUtf8(a.message)), -1) << r.body;
        EXPECT_EQ(server.scalarAsServer("001", state), before);
    }

    // what is left: the last of line 1 and line 2 at its discount; then nothing
    cashier.ok("/v1/tillSale", sale(4, {{-1, 10, 1, 1}, {-1, 10, 0.9, 2}}, QString(), 1, {}, {}, 1));
    EXPECT_EQ(cashier.post("/v1/tillSale", sale(5, {{-1, 10, 0.9, 2}}, QString(), 1, {}, {}, 1)).status, 403);
    EXPECT_EQ(count("LSKD where SRCNO = 'PS2026120001'"), "3");
}

// The payments of sale `no`: each {method, account, kept, tendered, change},
// stored as the till stores them, after the sale's lines and header.
struct Payment {
    int method, account;
    double kept, tendered, change;
};
// The call of a sale stored already (recalled): not new.
QJsonObject storedAgain(QJsonObject body) {
    body.remove(u"new"_s);
    return body;
}

// The sale's call with its payments.
QJsonObject paid(QJsonObject body, const std::vector<Payment>& payments) {
    QJsonArray rows;
    for (const Payment& p : payments)
        rows.append(q({{u"method"_s, p.method},
                       {u"account"_s, p.account},
                       {u"kept"_s, p.kept},
                       {u"tendered"_s, p.tendered},
                       {u"change"_s, p.change}}));
    body.insert(u"payments"_s, rows);
    return body;
}

TEST_F(TillRightsServer, ASalesPaymentsMustMakeItsTotalAndGiveChangeOnlyInCash) {
    // cash (method 1, account 1) and a card (method 9, a bank account 9)
    server.runAsServer("001",
                       "insert into ZH(ID, MC, YHL, QCJE, QMJE) values (9, '银行卡', -1, 0, 0);"
                       "insert into SFKFS(ID, MC, ZHID) values (9, '刷卡', 9)");
    const auto payments = [this] {
        return server.scalarAsServer("001",
                                     "select ifnull(group_concat(ZBID || ':' || XH || ':' || SFKFSID || ':' || JE || "
                                     "':' || SSJE || ':' || ZL, ';'), '') from (select * from LSKDFK order by ID)");
    };
    // 20.00 due: 15 by card, 5 kept of a 10 in cash
    cashier.ok("/v1/tillSale", paid(sale(1, {{1, 10, 1}, {1, 10, 1}}), {{9, 9, 15, 15, 0}, {1, 1, 5, 10, 5}}));
    EXPECT_EQ(payments(), "2026120001:1:9:15.0:15.0:0.0;2026120001:2:1:5.0:10.0:5.0");

    struct Attempt {
        const char* what;
        QJsonObject body;
        int status = 403;  // 409: the sale is paid, nobody writes it so
    } attempts[] = {
        {"payments short of the total", paid(sale(2, {{1, 10, 1}}), {{1, 1, 9.99, 9.99, 0}})},
        {"payments beyond the total", paid(sale(2, {{1, 10, 1}}), {{1, 1, 10, 10, 0}, {9, 9, 1, 1, 0}})},
        {"change from a card", paid(sale(2, {{1, 10, 1}}), {{9, 9, 10, 20, 10}})},
        {"kept other than tendered less change", paid(sale(2, {{1, 10, 1}}), {{1, 1, 10, 20, 5}})},
        {"payments of a held sale", paid(sale(2, {{1, 10, 1}}, u"1"_s), {{1, 1, 10, 10, 0}}), 400},
        {"payments written by a statement",
         exec(u"insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values (202612000201, 2026120002, 1, 1, "
              "1, 10, 10, 0)"_s)},
        {"a paid sale paid again", storedAgain(paid(sale(1, {{1, 10, 1}, {1, 10, 1}}), {{9, 9, 20, 20, 0}})), 409},
        {"a paid sale's payments written by a statement",
         exec(u"update LSKDFK set SFKFSID = 9 where ZBID = 2026120001"_s)},
        {"payments written without naming their sale", exec(u"update LSKDFK set JE = 0"_s)},
    };
    for (const Attempt& a : attempts) {
        SCOPED_TRACE(a.what);
        const HttpReply r = cashier.post(a.body.contains(u"op"_s) ? "/v1/tillSale" : "/v1/execute", a.body);
        EXPECT_EQ(r.status, a.status) << r.body;
        EXPECT_EQ(count("LSKDZB"), "1");
        EXPECT_EQ(payments(), "2026120001:1:9:15.0:15.0:0.0;2026120001:2:1:5.0:10.0:5.0");
    }
    const HttpReply r = cashier.post("/v1/tillSale", paid(sale(2, {{1, 10, 1}}), {{1, 1, 9.99, 9.99, 0}}));
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"收款合计 9.99 与销售单 PS2026120002 的金额 10.00 不符"_s),
              -1)
        << r.body;

    // the paid sale stays with its payments, whatever approval comes along
    const QString removal = approve("RemoveSale", 1);
    QJsonObject whole = deleteSale(1);
    whole.insert(u"approvals"_s, QJsonArray{removal});
    EXPECT_EQ(cashier.post("/v1/batch", whole).status, 409);
    EXPECT_EQ(payments(), "2026120001:1:9:15.0:15.0:0.0;2026120001:2:1:5.0:10.0:5.0");
}

// A return's refund goes back in cash or by a method the sale was paid with,
// by that method never more than the sale was paid so.
TEST_F(TillRightsServer, ARefundGoesBackInCashOrByTheSalesOwnMethodsNeverBeyondWhatItPaid) {
    server.runAsServer("001",
                       "insert into ZH(ID, MC, YHL, QCJE, QMJE) values (9, '银行卡', -1, 0, 0), (8, '储值', -1, 0, 0);"
                       "insert into SFKFS(ID, MC, ZHID) values (9, '刷卡', 9), (8, '会员储值', 8);"
                       "update Sys_GroupFuncRight set FuncItems = 'Run,Return' where UserGroupNo = '收银组'");
    cashier.ok("/v1/tillSale", paid(sale(1, {{2, 10, 1}}), {{9, 9, 15, 15, 0}, {1, 1, 5, 5, 0}}));
    auto giveBack = [](int no, double quantity, const std::vector<Payment>& refund) {
        return paid(sale(no, {{quantity, 10, 1, 1}}, QString(), 1, {}, {}, 1), refund);
    };
    const std::pair<const char*, QJsonObject> refused[] = {
        {"by a method the sale was not paid with", giveBack(2, -1, {{8, 8, -10, -10, 0}})},
        {"more by card than the card paid", giveBack(2, -2, {{9, 9, -20, -20, 0}})},
        {"money taken in on a return", giveBack(2, -1, {{9, 9, -20, -20, 0}, {1, 1, 10, 10, 0}})},
    };
    for (const auto& [what, body] : refused) {
        SCOPED_TRACE(what);
        EXPECT_EQ(cashier.post("/v1/tillSale", body).status, 403);
        EXPECT_EQ(count("LSKDZB"), "1");
    }
    cashier.ok("/v1/tillSale", giveBack(2, -1, {{9, 9, -10, -10, 0}}));
    // the card has 5 left to give back: the second return takes the rest in cash
    const HttpReply r = cashier.post("/v1/tillSale", giveBack(3, -1, {{9, 9, -10, -10, 0}}));
    EXPECT_EQ(r.status, 403);
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"以刷卡收款15.00，退款20.00（含本单）"_s), -1) << r.body;
    cashier.ok("/v1/tillSale", giveBack(3, -1, {{9, 9, -5, -5, 0}, {1, 1, -5, -5, 0}}));
    EXPECT_EQ(server.scalarAsServer("001",
                                    "select group_concat((ZBID % 100) || ':' || SFKFSID || ':' || JE) from "
                                    "(select * from LSKDFK order by ZBID, XH)"),
              "1:9:15.0,1:1:5.0,2:9:-10.0,3:9:-5.0,3:1:-5.0");
}

TEST_F(TillRightsServer, ACompanyThatRefusesToSellBeyondStockRefusesItAtPayment) {
    server.runAsServer("001",
                       "update CompanyInfo set fStockMode = 1;"
                       "insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, SL, CKID) "
                       "values ('2026-11-01', 'CS', 1, 'CS2026110001', 1, 2, 1)");
    const HttpReply r = admin.post("/v1/tillSale", sale(1, {{2, 10, 1}, {1, 10, 1}}));
    EXPECT_EQ(r.status, 403) << r.body;
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"库存不足"_s), -1) << r.body;
    EXPECT_EQ(count("LSKDZB"), "0");
    // within stock; a held sale is judged when it is paid
    cashier.ok("/v1/tillSale", sale(1, {{2, 10, 1}}));
    cashier.ok("/v1/tillSale", sale(2, {{5, 10, 1}}, u"1"_s));
    EXPECT_EQ(cashier.post("/v1/execute", exec(u"update LSKDZB set BillType = '' where ID = 2026120002"_s)).status,
              403);
}

// A paid sale that a return takes goods back from stays as the return
// names it, whoever asks: stored, paid and under its number; a change of it
// is held to what its returns took.
TEST_F(TillRightsServer, APaidSaleWithReturnsStaysPaidAndStoredWhateverTheCallersRights) {
    admin.ok("/v1/tillSale", sale(1, {{2, 10, 1}}));
    admin.ok("/v1/tillSale", sale(2, {{-1, 10, 1, 1}}, QString(), 1, {}, {}, 1));
    const struct {
        const char* what;
        const char* path;
        QJsonObject body;
        int status;
        const char* message;
    } attempts[] = {
        {"deleted", "/v1/batch", deleteSale(1), 409, "已收款"},
        {"taken back on hold", "/v1/execute", exec(u"update LSKDZB set BillType = '1' where ID = 2026120001"_s), 409,
         "已收款"},
        {"given another number", "/v1/execute",
         exec(u"update LSKDZB set DJBH = 'PS2026129999' where ID = 2026120001"_s), 409, "已收款"},
        {"sold less than was returned", "/v1/execute", exec(u"update LSKD set SL = 0.5 where ZBID = 2026120001"_s), 409,
         "已收款"},
    };
    const std::string state =
        "select (select group_concat(ID || ':' || DJBH || ':' || ifnull(BillType, ''), ';') from LSKDZB) || '/' || "
        "(select group_concat(ZBID || ':' || SL, ';') from LSKD)";
    const std::string before = server.scalarAsServer("001", state);
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.what);
        const HttpReply r = admin.post(a.path, a.body);
        EXPECT_EQ(r.status, a.status) << r.body;
        EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(QString::fromUtf8(a.message)), -1) << r.body;
        EXPECT_EQ(server.scalarAsServer("001", state), before);
    }
}

// The till's payments move their accounts' balances as they are written,
// and the check finds the balances equal to the bills after a mixed day,
// and a balance written behind their back.
TEST_F(TillRightsServer, TillPaymentsKeepTheAccountsBalancesAndTheCheckFindsThemEqual) {
    server.runAsServer(
        "001",
        "insert into ZH(ID, MC, YHL, QCJE, QMJE) values (9, '银行卡', -1, 100, 100);"
        "insert into SFKFS(ID, MC, ZHID) values (9, '刷卡', 9);"
        "update ZH set QCJE = 50, QMJE = 50 where ID = 1;"
        "update Sys_GroupFuncRight set FuncItems = 'Run,Return,RemoveSale' where UserGroupNo = '收银组'");
    const auto balances = [this] {
        return server.scalarAsServer("001",
                                     "select group_concat(ID || ':' || QMJE, ';') from "
                                     "(select ID, QMJE from ZH where ID in (1, 9) order by ID)");
    };
    const auto check = [this](std::string* printed) {
        std::ostringstream out, err;
        const int code = server::runCheckCommand(server.api().registry(), "001", out, err);
        *printed = out.str() + err.str();
        return code;
    };
    // paid two ways (15 by card, 5 kept of 10 in cash), its payments saved
    // again as they were (an answer lost)
    const std::vector<Payment> twoWays{{9, 9, 15, 15, 0}, {1, 1, 5, 10, 5}};
    QJsonObject first = paid(sale(1, {{2, 10, 1}}), twoWays);
    first.insert(u"requestId"_s, u"till-1"_s);
    cashier.ok("/v1/tillSale", first);
    cashier.ok("/v1/tillSale", first);
    EXPECT_EQ(balances(), "1:55.0;9:115.0");
    // a return refunded by the sale's methods; a sale held, then deleted
    cashier.ok("/v1/tillSale",
               paid(sale(2, {{-1, 10, 1, 1}}, QString(), 1, {}, {}, 1), {{9, 9, -7, -7, 0}, {1, 1, -3, -3, 0}}));
    cashier.ok("/v1/tillSale", sale(3, {{1, 10, 1}}, u"1"_s));
    cashier.ok("/v1/batch", deleteSale(3));
    // a paid sale, which stays with its payments
    cashier.ok("/v1/tillSale", paid(sale(4, {{1, 10, 1}}), {{1, 1, 10, 10, 0}}));
    EXPECT_EQ(balances(), "1:62.0;9:108.0");
    EXPECT_EQ(cashier.post("/v1/batch", deleteSale(4)).status, 409);
    EXPECT_EQ(balances(), "1:62.0;9:108.0");
    // a balance an administrator writes is put right as the bills make it
    admin.ok("/v1/execute", exec(u"update ZH set QMJE = 0 where ID = 9"_s));
    EXPECT_EQ(balances(), "1:62.0;9:108.0");

    // the calls here send no ledger rows: "bill postings" finds the sales
    std::string printed;
    check(&printed);
    EXPECT_NE(printed.find("balances: no difference"), std::string::npos) << printed;
    server.runAsServer("001", "update ZH set QMJE = QMJE + 1 where ID = 9");
    EXPECT_EQ(check(&printed), 1) << printed;
    EXPECT_NE(printed.find("ZH ID 9 QMJE: stored 109.00, from the bills 108.00"), std::string::npos) << printed;
}

}  // namespace
