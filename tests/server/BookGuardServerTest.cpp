// The books belong to the server's own calls, whoever the caller is: no raw
// statement, change log or batch item writes the stock ledger, moves a bill's
// audit counter, or changes an audited bill or a paid sale, not even SYS's;
// drafts and registers stay writable, and a paid sale's ledger rows are the
// server's.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <sstream>

#include "HttpJson.h"
#include "RequestBodies.h"
#include "TestServer.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

using namespace requestbodies;

QJsonObject execItem(const QString& sql) {
    return q({{u"kind"_s, u"execute"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}});
}

QJsonObject applyItem(const QString& table, const QJsonObject& change) {
    QJsonObject item = apply(table, change);
    item.insert(u"kind"_s, u"apply"_s);
    return item;
}

QJsonObject batch(const QJsonArray& items) { return q({{u"items"_s, items}}); }

// The bills of the fixture.
constexpr qint64 kSale = 2026120001;     // a paid retail sale, PS2026120001
constexpr qint64 kAudited = 2026110001;  // an audited purchase receipt
constexpr qint64 kPayment = 2026110002;  // an audited payment of 100.00 to a vendor
constexpr qint64 kDraft = 2026110003;    // a draft purchase receipt
constexpr qint64 kHeld = 2026120002;     // a held retail sale
constexpr qint64 kWaiting = 2026120008;  // a retail sale held from the start

// The till's call that stores sale `id` with one line of goods 1 (paid
// unless `mark` says held).
QJsonObject saleCall(qint64 id, double quantity, const QString& mark = QString()) {
    const QJsonObject line{{u"ZBID"_s, id},
                           {u"HH"_s, 1},
                           {u"HPID"_s, 1},
                           {u"CKID"_s, 1},
                           {u"SL"_s, quantity},
                           {u"DJ"_s, 10},
                           {u"NSL"_s, 1},
                           {u"DJBH"_s, u"PS%1"_s.arg(id)},
                           {u"RQ"_s, u"2026-12-01 10:00:00"_s}};
    const QJsonObject header{{u"ID"_s, id},
                             {u"DJBH"_s, u"PS%1"_s.arg(id)},
                             {u"RQ"_s, u"2026-12-01 10:00:00"_s},
                             {u"CKID"_s, 1},
                             {u"YWY"_s, u"C1"_s},
                             {u"uFlag"_s, 0},
                             {u"BillType"_s, mark}};
    return tillSale(batch({applyItem(u"LSKD"_s, insertRow(line)), applyItem(u"LSKDZB"_s, insertRow(header))}));
}

struct Attempt {
    const char* what;
    const char* path;
    QJsonObject body;
    int status;
    const char* message;  // a part of the refusal's text
};

class BookGuardServer : public ::testing::Test {
protected:
    void SetUp() override {
        // a cashier who may only sell, a purchase clerk with every right of
        // the purchase receipt, goods 1 sold at 10.00 and bought at 4.00
        server.runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('收银组', '', 1), ('采购组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '收银组', '0501', 'mnuXXKD', 'Run', '2026-01-01');"
            "insert into Sys_GroupFuncRight values ('SD', '采购组', '0401', 'mnuCgsh', "
            "'Insert,Delete,Auditing1,UnAudit', '2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '收银员', '收银组', '');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'P1', '采购员', '采购组', '');"
            "update HP set JQJ = 10, JJ = 4 where ID = 1;"
            // an audited receipt with its ledger row, an audited payment whose
            // amounts move no balance, a draft receipt
            "insert into CGSHZB(ID, DJBH, RQ, CKID, JE, uFlag) values "
            "(2026110001, 'CS2026110001', '2026-11-01', 1, 0, 1), (2026110003, 'CS2026110003', '2026-11-02', 1, 0, 0);"
            "insert into CGSH(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DJBH) values "
            "(2026110001, 1, '2026-11-01', 1, 1, 5, 4, 0, 'CS2026110001'), "
            "(2026110003, 1, '2026-11-02', 1, 1, 3, 4, 0, 'CS2026110003');"
            "insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "
            "('2026-11-01', 'CS', 1, 'CS2026110001', 1, 1, 5, 4, 20, 1);"
            "insert into CGFKZB(ID, DJBH, RQ, FKLX, JE, YFJE, FKJE, uFlag) values "
            "(2026110002, 'CF2026110002', '2026-11-01', 1, 0, 0, 0, 1);"
            "insert into CGFK(ZBID, HH, RQ, JE, YFJE, DJBH) values (2026110002, 1, '2026-11-01', 100, 100, "
            "'CF2026110002');");
        for (HttpJson* c : {&cashier, &clerk}) c->signIn("001", c == &cashier ? "C1" : "P1");
        for (HttpJson* c : {&cashier, &clerk, &admin})
            c->ok("/v1/method",
                  q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
        cashier.ok("/v1/tillSale", saleCall(kSale, 2));
        cashier.ok("/v1/tillSale", saleCall(kWaiting, 1, u"1"_s));
    }

    // Every row the attempts aim at, as the server reads it.
    std::string stored() {
        return server.scalarAsServer(
            "001",
            "select (select group_concat(ID || ':' || uFlag || ':' || ifnull(JE, ''), ';') from CGSHZB)"
            " || '|' || (select group_concat(ZBID || ':' || HH || ':' || SL, ';') from CGSH)"
            " || '|' || (select group_concat(ID || ':' || uFlag, ';') from CGFKZB)"
            " || '|' || (select group_concat(ZBID || ':' || JE, ';') from CGFK)"
            " || '|' || (select group_concat(ID || DJBH || RQ || ifnull(JE, '') || ifnull(YWY, '') || "
            "ifnull(BillType, '-'), ';') from LSKDZB)"
            " || '|' || (select group_concat(ZBID || ':' || SL || ':' || DJ || ':' || ifnull(CBDJ, ''), ';') from LSKD)"
            " || '|' || (select count(*) from LSKDFK)"
            " || '|' || (select group_concat(DJBH || ':' || BillType || ':' || Flag * SL || ':' || JE, ';') from "
            "(select * from Inv_ItemList order by DJBH))"
            " || '|' || (select group_concat(HPID || ':' || SL || ':' || JE, ';') from Inv_ItemMonth)");
    }

    std::string check() {
        std::ostringstream out, err;
        const int code = server::runCheckCommand(server.api().registry(), "001", out, err);
        return code == 0 ? std::string() : out.str() + err.str();
    }

    TestServer server;
    HttpJson cashier{server.port(), "cashier", HttpJson::SignIn::None};
    HttpJson clerk{server.port(), "clerk", HttpJson::SignIn::None};
    HttpJson admin{server.port(), "admin"};
};

TEST_F(BookGuardServer, NoCallerWritesTheLedgerTheAuditCounterAnAuditedBillOrAPaidSale) {
    const QString audited = QString::number(kAudited), payment = QString::number(kPayment),
                  draft = QString::number(kDraft), sale = QString::number(kSale);
    const std::vector<Attempt> attempts{
        {"the ledger emptied", "/v1/execute", exec(u"delete from Inv_ItemList"_s), 403, "库存帐"},
        {"a ledger row by change log", "/v1/apply",
         apply(u"Inv_ItemList"_s, insertRow({{u"RQ"_s, u"2026-12-01"_s},
                                             {u"BillType"_s, u"CS"_s},
                                             {u"Flag"_s, 1},
                                             {u"DJBH"_s, u"X"_s},
                                             {u"HPID"_s, 1},
                                             {u"SL"_s, 99},
                                             {u"CKID"_s, 1}})),
         403, "库存帐"},
        {"a ledger row changed in a batch", "/v1/batch",
         batch({execItem(u"update Inv_ItemList set SL = 99 where DJBH = 'CS2026110001'"_s)}), 403, "库存帐"},
        {"a draft audited by statement", "/v1/execute", exec(u"update CGSHZB set uFlag = 1 where ID = "_s + draft), 403,
         "审核标志"},
        {"an audit undone by change log", "/v1/apply",
         apply(u"CGSHZB"_s, updateRow({{u"ID"_s, kAudited}}, {{u"uFlag"_s, 0}})), 403, "审核标志"},
        {"a new bill stored audited", "/v1/execute",
         exec(u"insert into CGSHZB(ID, DJBH, RQ, uFlag) values (2026110009, 'CS2026110009', #2026-11-09#, 1)"_s), 403,
         "审核标志"},
        {"an audited bill's total", "/v1/execute", exec(u"update CGSHZB set JE = 1 where ID = "_s + audited), 409,
         "已审核"},
        {"an audited payment's line", "/v1/apply",
         apply(u"CGFK"_s, updateRow({{u"ZBID"_s, kPayment}, {u"HH"_s, 1}}, {{u"JE"_s, 500}})), 409, "已审核"},
        {"a line added to an audited bill", "/v1/batch",
         batch({applyItem(u"CGSH"_s, insertRow({{u"ZBID"_s, kAudited}, {u"HH"_s, 2}, {u"HPID"_s, 1}, {u"SL"_s, 1}}))}),
         409, "已审核"},
        {"a draft's lines moved onto an audited bill", "/v1/execute",
         exec(u"update CGSH set ZBID = %1 where ZBID = %2"_s.arg(audited, draft)), 409, "已审核"},
        {"an audited bill deleted", "/v1/batch",
         batch({execItem(u"delete from CGSH where ZBID = "_s + audited),
                execItem(u"delete from CGSHZB where ID = "_s + audited)}),
         409, "已审核"},
        {"an audited payment deleted by change log", "/v1/apply", apply(u"CGFKZB"_s, deleteRow({{u"ID"_s, kPayment}})),
         409, "已审核"},
        {"a paid sale's total", "/v1/execute", exec(u"update LSKDZB set JE = 1 where ID = "_s + sale), 409, "已收款"},
        {"a paid sale's date, number and cashier", "/v1/apply",
         apply(u"LSKDZB"_s,
               updateRow({{u"ID"_s, kSale}},
                         {{u"RQ"_s, u"2026-11-30 10:00:00"_s}, {u"DJBH"_s, u"PS2026129999"_s}, {u"YWY"_s, u"M1"_s}})),
         409, "已收款"},
        {"a paid sale's line cost", "/v1/batch", batch({execItem(u"update LSKD set CBDJ = 0 where ZBID = "_s + sale)}),
         409, "已收款"},
        {"a payment added to a paid sale", "/v1/execute",
         exec(u"insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values (%1, %2, 1, 1, 1, 20, 20, 0)"_s
                  .arg(kSale * 100 + 1)
                  .arg(kSale)),
         403, "收银台"},
        {"a paid sale deleted", "/v1/batch",
         batch({execItem(u"delete from LSKD where ZBID = "_s + sale),
                execItem(u"delete from LSKDZB where ID = "_s + sale)}),
         409, "已收款"},
        {"a sale stored paid by a batch, not the till's call", "/v1/batch",
         batch({applyItem(u"LSKD"_s, insertRow({{u"ZBID"_s, 2026120007},
                                                {u"HH"_s, 1},
                                                {u"HPID"_s, 1},
                                                {u"CKID"_s, 1},
                                                {u"SL"_s, 1},
                                                {u"DJ"_s, 10},
                                                {u"NSL"_s, 1}})),
                applyItem(u"LSKDZB"_s, insertRow({{u"ID"_s, 2026120007},
                                                  {u"DJBH"_s, u"PS2026120007"_s},
                                                  {u"RQ"_s, u"2026-12-01 10:00:00"_s},
                                                  {u"CKID"_s, 1},
                                                  {u"YWY"_s, u"C1"_s},
                                                  {u"uFlag"_s, 0}}))}),
         403, ""},  // the clerk, who may not sell, is refused by the rights first
        {"a held sale paid by change log", "/v1/apply",
         apply(u"LSKDZB"_s, updateRow({{u"ID"_s, kWaiting}}, {{u"BillType"_s, QJsonValue::Null}})), 403,
         ""},  // the clerk, who may not sell, is refused by the rights first
        {"a held sale's payments by change log", "/v1/apply",
         apply(u"LSKDFK"_s, insertRow({{u"ID"_s, kWaiting * 100 + 1},
                                       {u"ZBID"_s, kWaiting},
                                       {u"XH"_s, 1},
                                       {u"SFKFSID"_s, 1},
                                       {u"ZHID"_s, 1},
                                       {u"JE"_s, 10},
                                       {u"SSJE"_s, 10},
                                       {u"ZL"_s, 0}})),
         403, "收银台"},
        {"lines of no bill named", "/v1/execute", exec(u"update CGSH set SL = 0 where SL > 0"_s), 403, "指明"},
        {"a sale's lines named by something else", "/v1/execute", exec(u"delete from LSKD where HH = 1"_s), 403,
         "指明"},
    };
    ASSERT_EQ(check(), "");
    for (HttpJson* who : {&cashier, &clerk, &admin})
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(std::string(who == &cashier ? "cashier: " : who == &clerk ? "clerk: " : "SYS: ") + a.what);
            const std::string before = stored();
            const HttpReply r = who->post(a.path, a.body);
            EXPECT_EQ(r.status, a.status) << r.body;
            EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(QString::fromUtf8(a.message)), -1) << r.body;
            EXPECT_EQ(stored(), before);
        }
    EXPECT_EQ(check(), "");
}

// What a draft's save sends: the version guard, the lines replaced, the
// header and its total from the lines; a new draft; a register; the till's
// held sale deleted with its ledger rows, and a held sale paid.
TEST_F(BookGuardServer, DraftsRegistersAndTheTillStayWritable) {
    const QString draft = QString::number(kDraft);
    clerk.ok(
        "/v1/batch",
        batch({execItem(u"update CGSHZB set uVersion = 1 where ID = %1 and uFlag = 0"_s.arg(draft)),
               execItem(u"delete from CGSH where ZBID = "_s + draft),
               applyItem(
                   u"CGSH"_s,
                   insertRow(
                       {{u"ZBID"_s, kDraft}, {u"HH"_s, 1}, {u"HPID"_s, 1}, {u"SL"_s, 6}, {u"DJ"_s, 4}, {u"NSL"_s, 0}})),
               applyItem(u"CGSHZB"_s, updateRow({{u"ID"_s, kDraft}}, {{u"BZ"_s, u"改过"_s}})),
               execItem(u"update CGSHZB set JE = round(nz((select sum(SL * DJ * (NSL / 100 + 1)) from CGSH "
                        "where ZBID = %1), 0), 2) where ID = %1"_s.arg(draft)),
               // a copied line's guard: every column set to itself
               execItem(u"update CGSH set SL = SL where DJBH = 'CS2026110001' and HH = 1 and SL < 0"_s)}));
    clerk.ok("/v1/apply", apply(u"CGSHZB"_s, insertRow({{u"ID"_s, 2026110004},
                                                        {u"DJBH"_s, u"CS2026110004"_s},
                                                        {u"RQ"_s, u"2026-11-04"_s},
                                                        {u"uFlag"_s, 0}})));
    admin.ok("/v1/execute", exec(u"update HP set PM = '新名' where ID = 1"_s));
    EXPECT_EQ(server.scalarAsServer("001", "select JE || BZ from CGSHZB where ID = 2026110003"), "24.0改过");
    // a draft's line names its goods: none, or goods 0 (a code that found none), is refused
    for (const QJsonValue& goods : {QJsonValue(0), QJsonValue(QJsonValue::Null)}) {
        const auto r = clerk.post(
            "/v1/apply",
            apply(u"CGSH"_s, insertRow({{u"ZBID"_s, kDraft}, {u"HH"_s, 2}, {u"HPID"_s, goods}, {u"SL"_s, 1}})));
        EXPECT_EQ(r.status, 400);
        EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"没有货品"_s), -1);
    }
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from CGSH where ZBID = 2026110003"), "1");
    EXPECT_EQ(server.scalarAsServer("001", "select uFlag from CGSHZB where ID = 2026110004"), "0");

    // held, then deleted: a held sale has no ledger rows to take along
    cashier.ok("/v1/tillSale", saleCall(kHeld, 1, u"1"_s));
    admin.ok("/v1/batch", batch({execItem(u"delete from LSKD where ZBID = 2026120002"_s),
                                 execItem(u"delete from LSKDZB where ID = 2026120002"_s)}));
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from LSKDZB where ID = 2026120002"), "0");
    // held again, then paid: the server posts it
    cashier.ok("/v1/tillSale", saleCall(kHeld, 1, u"1"_s));
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from Inv_ItemList where DJBH = 'PS2026120002'"), "0");
    // paid by the till's call only: a statement that would pay it is refused
    EXPECT_EQ(
        cashier.post("/v1/batch", batch({execItem(u"update LSKDZB set BillType = '' where ID = 2026120002"_s)})).status,
        403);
    QJsonObject recalled = saleCall(kHeld, 1);
    recalled.remove(u"new"_s);
    cashier.ok("/v1/tillSale", recalled);
    EXPECT_EQ(server.scalarAsServer("001",
                                    "select (Flag * SL) || ':' || JE from Inv_ItemList where DJBH = "
                                    "'PS2026120002'"),
              "-1.0:4.0");
    EXPECT_EQ(check(), "");
}

// The till sends lines and header only; the ledger rows are the server's, the
// sold line at the moving-average cost of the stock it leaves, the returned
// line back in at the cost its sale recorded.
TEST_F(BookGuardServer, APaidSalesLedgerRowsAndCostsAreDerivedByTheServer) {
    // 5 in at 4.00, of which the fixture's sale took 2 at 4.00; 3 more in at
    // 6.00 make the average 5.00
    server.runTool("001", QStringList{
                              u"insert into CGSHZB(ID, DJBH, RQ, GYSID, CKID, CGLX, JE, XFJE, uFlag) values "
                              "(2026110005, 'CS2026110005', #2026-11-05#, 1, 1, 0, 18, 18, 1)"_s,
                              u"insert into CGSH(ZBID, HH, RQ, CKID, HPID, SL, DJ, DJBH) values "
                              "(2026110005, 1, #2026-11-05#, 1, 1, 3, 6, 'CS2026110005')"_s,
                              u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) "
                              "values (#2026-11-05#, 'CS', 1, 'CS2026110005', 1, 1, 3, 6, 18, 1)"_s,
                          });
    EXPECT_EQ(server.scalarAsServer("001", "select CBDJ from LSKD where ZBID = 2026120001"), "4.0");
    EXPECT_EQ(server.scalarAsServer("001",
                                    "select group_concat(Flag || ':' || SL || ':' || DJ || ':' || JE) from "
                                    "Inv_ItemList where DJBH = 'PS2026120001'"),
              "-1:2.0:4.0:8.0");
    const qint64 next = 2026120003;
    cashier.ok("/v1/tillSale", saleCall(next, 2));
    EXPECT_EQ(server.scalarAsServer("001", "select CBDJ from LSKD where ZBID = 2026120003"), "5.0");
    EXPECT_EQ(server.scalarAsServer("001", "select Flag * SL * DJ from Inv_ItemList where DJBH = 'PS2026120003'"),
              "-10.0");
    EXPECT_EQ(check(), "");
}

}  // namespace
