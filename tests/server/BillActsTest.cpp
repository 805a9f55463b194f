// The acts on a stored bill, as a hand-made client meets them: the server
// reads the bill as stored, derives its ledger rows and balances, checks the
// caller's right and the bill's state, and refuses anything else with a
// message for the user, storing nothing.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>
#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

#include "BillActCall.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "RequestBodies.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

namespace act = shopdesk::bills;

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

QJsonObject actOn(const char* kind, qint64 id, QLatin1StringView what, int flag, int version = -1) {
    QJsonObject body{{act::kKind, QLatin1String(kind)}, {act::kId, id}, {act::kAct, what}, {act::kFlag, flag}};
    if (version >= 0) body.insert(act::kVersion, version);
    return body;
}

class BillActs : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    void SetUp() override {
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        client = std::make_unique<HttpJson>(server.port());
        client->ok("/v1/method",
                   q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    }

    void run(const QString& sql) { client->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}})); }

    // The rows of a query, each as its cells joined by commas, rows by ';'.
    std::string rows(const QString& sql) {
        const QJsonArray found =
            client->ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}})).value(u"rows"_s).toArray();
        QStringList out;
        for (const QJsonValue& r : found) {
            QStringList cells;
            for (const QJsonValue& v : r.toArray())
                cells << (v.isString() ? v.toString()
                          : v.isNull() ? u"null"_s
                                       : QString::number(v.toDouble(), 'g', 15));
            out << cells.join(u',');
        }
        return out.join(u';').toStdString();
    }

    std::string ledger(const QString& billNo) {
        return rows(u"select BillType, Flag, CKID, SL from Inv_ItemList where DJBH = '%1' order by HH, Flag desc"_s.arg(
            billNo));
    }

    // A bill of two lines: goods 1, 5 at 2 (book quantity 5); goods 2, 3 at 4 (book quantity 1).
    void enterBill(const QString& header, const QString& lines, qint64 id, const QString& no, const QString& columns,
                   const QString& values) {
        run(u"insert into %1(ID, DJBH, RQ, uFlag%2) values (%3, '%4', #2008-05-03#, 0%5)"_s.arg(
            header, columns.isEmpty() ? u""_s : u", "_s + columns, QString::number(id), no,
            values.isEmpty() ? u""_s : u", "_s + values));
        if (lines.isEmpty()) return;
        for (const char* line : {"1, 1, 5, 2, 5", "2, 2, 3, 4, 1"})
            run(u"insert into %1(ZBID, HH, HPID, SL, DJ, F1, RQ, DJBH) values (%2, %3, #2008-05-03#, '%4')"_s.arg(
                lines, QString::number(id), QLatin1String(line), no));
    }

    // A purchase receipt of vendor 1 worth `amount`, paid nothing at the time.
    void enterPurchase(qint64 id, double amount) {
        const QString no = u"CS%1"_s.arg(id);
        run(u"insert into CGSHZB(ID, DJBH, RQ, GYSID, CKID, CGLX, ZHID, JE, XFJE, uFlag) values "
            "(%1, '%2', #2008-05-03#, 1, 1, 0, 1, %3, 0, 0)"_s.arg(QString::number(id), no, QString::number(amount)));
        run(u"insert into CGSH(ZBID, HH, HPID, SL, DJ, RQ, DJBH) values (%1, 1, 1, 1, %2, #2008-05-03#, '%3')"_s.arg(
            QString::number(id), QString::number(amount), no));
    }

    // A payment to vendor 1 of `amount` settling purchase receipt `bill`.
    void enterPayment(qint64 id, qint64 bill, double amount) {
        run(u"insert into CGFKZB(ID, DJBH, RQ, GYSID, FKLX, ZHID, FKJE, YFJE, uFlag) values "
            "(%1, 'FK%1', #2008-05-04#, 1, 1, 1, %2, %2, 0)"_s.arg(QString::number(id), QString::number(amount)));
        run(u"insert into CGFK(ZBID, HH, DDID, S1, FKJE, DJBH) values (%1, 1, %2, 'CGSH', %3, 'FK%1')"_s.arg(
            QString::number(id), QString::number(bill), QString::number(amount)));
    }

    HttpReply post(const QJsonObject& body) { return client->post(act::kActRoute, body); }

    int checkFindsNothing() {
        std::ostringstream out, err;
        const int code = server::runCheckCommand(server.api().registry(), "001", out, err);
        EXPECT_EQ(code, 0) << out.str() << err.str();
        return code;
    }

    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    std::unique_ptr<HttpJson> client;
};

INSTANTIATE_TEST_SUITE_P(Engines, BillActs, bothEngines(), engineParamName);

struct PostingCase {
    const char* name;
    const char* kind;
    const char* header;  // header table
    const char* lines;   // line table, "" for none
    const char* billNo;
    const char* columns;  // extra header columns and their values
    const char* values;
    const char* expected;  // BillType,Flag,CKID,SL rows in line order
};

// Each ledger rule, with what it reads from the stored header (a stock
// bill's kind, the transfer's kind, the change type).
const PostingCase kPostingCases[] = {
    {"TradeIn", "CGSH", "CGSHZB", "CGSH", "CS2008050001", "GYSID, CKID, CGLX", "1, 1, 0", "CS,1,1,5;CS,1,1,3"},
    {"TradeOut", "XSKD", "XSKDZB", "XSKD", "XS2008050002", "KHID, CKID", "1, 1", "XS,-1,1,5;XS,-1,1,3"},
    {"Staff", "LL", "LLZB", "LL", "LW2008050001", "CKID, JSR", "2, '李娜'", "LW,-1,2,5;LW,-1,2,3"},
    {"Warehouse", "CPJC", "CPJCZB", "CPJC", "SJ2008050001", "CKID", "1", "SJ,1,1,5;SJ,1,1,3"},
    {"StockTakeDifference", "KCPD", "KCPDZB", "KCPD", "PD2008050001", "CKID, BillType", "1, 'KCPD'", "KCPD,1,1,2"},
    {"StockTakeKeptInAnOlderColumn", "KCPD", "KCPDZB", "KCPD", "PD2008050003", "CKID, CZY", "1, 'KCPD'", "KCPD,1,1,2"},
    {"StockAdjustment", "KCPD", "KCPDZB", "KCPD", "PD2008050002", "CKID, BillType", "1, 'KCTZ'",
     "KCTZ,1,1,5;KCTZ,1,1,3"},
    {"Transfer", "CKDB", "CKDBZB", "CKDB", "DB2008050001", "DCCID, DRCID, DBTYPE", "1, 2, 'CKDB'",
     "CKDB,1,2,5;CKDB,-1,1,5;CKDB,1,2,3;CKDB,-1,1,3"},
    {"OtherChangeIn", "QTKCBD", "QTKCBDZB", "QTKCBD", "QB2008050001", "CKID, QTKCBDLXID", "1, 1", "QB,1,1,5;QB,1,1,3"},
    {"OtherChangeOut", "QTKCBD", "QTKCBDZB", "QTKCBD", "QB2008050002", "CKID, QTKCBDLXID", "1, 2",
     "QB,-1,1,5;QB,-1,1,3"},
    {"MoneyBillPostsNothing", "FYKZ", "FYKZZB", "", "KZ2008050001", "", "", ""},
};

TEST_P(BillActs, EachLedgerRulePostsTheLinesOnAuditAndUnAuditTakesThemOut) {
    for (const PostingCase& c : kPostingCases) {
        SCOPED_TRACE(c.name);
        const QString no = QLatin1String(c.billNo);
        const qint64 id = 2008050000 + no.right(1).toInt() + 10 * (&c - kPostingCases);
        enterBill(QLatin1String(c.header), QLatin1String(c.lines), id, no, QString::fromUtf8(c.columns),
                  QString::fromUtf8(c.values));
        const QJsonObject audited = client->ok(act::kActRoute, actOn(c.kind, id, act::kActAudit, 0, 0));
        EXPECT_EQ(audited.value(act::kFlag).toInt(), 1);
        EXPECT_EQ(audited.value(act::kVersion).toInt(), 1);
        EXPECT_EQ(ledger(no), c.expected);
        const QJsonObject back = client->ok(act::kActRoute, actOn(c.kind, id, act::kActUnaudit, 1, 1));
        EXPECT_EQ(back.value(act::kFlag).toInt(), 0);
        EXPECT_EQ(back.value(act::kVersion).toInt(), 2);
        EXPECT_EQ(ledger(no), "");
        for (const QString& line : {u"审核 "_s + no, u"反审核 "_s + no})
            EXPECT_EQ(rows(u"select count(*) from AppLog where CZ = '%1'"_s.arg(line)), "1") << line.toStdString();
    }
    checkFindsNothing();
}

// A line stored without goods (a code that found none) posts no ledger row:
// the audit is refused naming the line, and nothing of it is stored.
TEST_P(BillActs, ALineWithoutGoodsStopsTheAuditNamingTheLine) {
    enterPurchase(2008050001, 10);
    run(u"insert into CGSH(ZBID, HH, HPID, SL, DJ, RQ, DJBH) values (2008050001, 2, 0, 1, 0, #2008-05-03#, "
        "'CS2008050001')"_s);
    const HttpReply r = post(actOn("CGSH", 2008050001, act::kActAudit, 0, 0));
    EXPECT_EQ(r.status, 409);
    EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(u"第2行没有货品"_s), -1)
        << r.json.value(u"error"_s).toString().toStdString();
    EXPECT_EQ(rows(u"select uFlag from CGSHZB where ID = 2008050001"_s), "0");
    EXPECT_EQ(ledger(u"CS2008050001"_s), "");
}

TEST_P(BillActs, AStaleReadingIsRefusedAndChangesNothing) {
    enterPurchase(2008050001, 10);
    const auto stored = [&] {
        return rows(u"select uFlag, uVersion from CGSHZB where ID = 2008050001"_s) + "|" + ledger(u"CS2008050001"_s) +
               "|" + rows(u"select count(*) from AppLog where CZ like '审核%'"_s);
    };
    const std::string before = stored();
    const struct {
        const char* what;
        QJsonObject body;
    } stale[] = {
        {"audited elsewhere", actOn("CGSH", 2008050001, act::kActAudit, 1, 0)},
        {"saved elsewhere", actOn("CGSH", 2008050001, act::kActAudit, 0, 3)},
        {"gone", actOn("CGSH", 2008050009, act::kActAudit, 0, 0)},
        {"not audited", actOn("CGSH", 2008050001, act::kActUnaudit, 1)},
    };
    for (const auto& s : stale) {
        SCOPED_TRACE(s.what);
        const HttpReply r = post(s.body);
        EXPECT_EQ(r.status, 409) << r.body;
        EXPECT_EQ(r.json.value(u"code"_s).toString(), u"row_changed"_s);
        EXPECT_EQ(r.json.value(u"error"_s).toString(),
                  u"本单据已被其他用户修改、审核或删除，请重新打开本单据后再操作！"_s);
        EXPECT_EQ(stored(), before);
    }
    // a request sent again after a lost answer is applied once
    QJsonObject once = actOn("CGSH", 2008050001, act::kActAudit, 0, 0);
    once.insert(u"requestId"_s, u"acts-retry-1"_s);
    EXPECT_EQ(client->ok(act::kActRoute, once), client->ok(act::kActRoute, once));
    EXPECT_EQ(rows(u"select uFlag, uVersion from CGSHZB where ID = 2008050001"_s), "1,1");
    // unknown kinds and acts are the caller's mistake
    EXPECT_EQ(post(actOn("XXXX", 2008050001, act::kActAudit, 1)).status, 400);
    EXPECT_EQ(post(actOn("CGSH", 2008050001, QLatin1StringView("post"), 1)).status, 400);
}

// A payment an older version audited with lines that do not say the kind of
// bill they settle: once the set is opened by this server they settle the
// default kind, so the bill counts as paid and a second payment of it is
// refused; a client cannot write such a line again.
TEST_P(BillActs, SettlementLinesWithoutAKindCountAsPaidOnceTheSetIsOpened) {
    enterPurchase(2008050001, 100);
    client->ok(act::kActRoute, actOn("CGSH", 2008050001, act::kActAudit, 0, 0));
    // as the older version left it, its balances moved
    server.runAsServer("001",
                       "INSERT INTO CGFKZB(ID, DJBH, RQ, GYSID, FKLX, ZHID, FKJE, YFJE, JE, uFlag) VALUES (2008050101, "
                       "'FK2008050101', '2008-05-04', 1, 1, 1, 100, 100, 100, 1)");
    server.runAsServer("001", "INSERT INTO CGFK(ZBID, HH, DDID, S1, FKJE) VALUES (2008050101, 1, 2008050001, '', 100)");
    server.runAsServer("001", "UPDATE GYS SET QMJE = QMJE - 100 WHERE ID = 1");
    server.runAsServer("001", "UPDATE ZH SET QMJE = QMJE - 100 WHERE ID = 1");
    server.runAsServer("001", "DELETE FROM Sys_Upgrade WHERE Name = 'CGFK.S1 XSSK.S1 default kind'");
    server::AccountRegistry& registry = server.api().registry();
    const server::DbLocation at = registry.open("001")->location();
    registry.adopt("001", std::make_shared<server::AccountSet>("001", at));
    client = std::make_unique<HttpJson>(server.port());
    client->ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    EXPECT_EQ(rows(u"select S1 from CGFK where ZBID = 2008050101"_s), "CGSH");
    checkFindsNothing();

    enterPayment(2008050102, 2008050001, 100);
    const HttpReply r = post(actOn("CGFK", 2008050102, act::kActAudit, 0, 0));
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(rows(u"select uFlag from CGFKZB where ID = 2008050102"_s), "0");

    // a change log writing a settlement line without its kind
    const HttpReply refused = client->post(
        "/v1/apply",
        requestbodies::apply(
            u"CGFK"_s,
            requestbodies::insertRow(
                {{u"ZBID"_s, 2008050102}, {u"HH"_s, 2}, {u"DDID"_s, 2008050001}, {u"S1"_s, u""_s}, {u"FKJE"_s, 1}})));
    EXPECT_EQ(refused.status, 400) << refused.body;
    EXPECT_EQ(rows(u"select count(*) from CGFK where ZBID = 2008050102"_s), "1");
    checkFindsNothing();
}

// A bill a payment settles stays audited while the payment counts; an
// audited bill and one another bill copies from are not deleted; and one
// payment's broken settlement no longer stops the save of other bills.
TEST_P(BillActs, SettledCopiedAndAuditedBillsStayAndABrokenPaymentBlocksOnlyItself) {
    const double owed = QString::fromStdString(rows(u"select QMJE from GYS where ID = 1"_s)).toDouble();
    enterPurchase(2008050001, 100);
    client->ok(act::kActRoute, actOn("CGSH", 2008050001, act::kActAudit, 0, 0));
    enterPayment(2008050101, 2008050001, 60);
    client->ok(act::kActRoute, actOn("CGFK", 2008050101, act::kActAudit, 0, 0));
    // 100 received, 60 paid
    EXPECT_NEAR(QString::fromStdString(rows(u"select QMJE from GYS where ID = 1"_s)).toDouble(), owed + 40, 0.001);

    HttpReply r = post(actOn("CGSH", 2008050001, act::kActUnaudit, 1, 1));
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(r.json.value(u"code"_s).toString(), u"referenced"_s);
    EXPECT_EQ(r.json.value(u"error"_s).toString(),
              u"本单据已被付款单 FK2008050101 结算，不能反审！请先反审付款单 FK2008050101。"_s);
    r = post(actOn("CGSH", 2008050001, act::kActDelete, 1, 1));
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(rows(u"select uFlag from CGSHZB where ID = 2008050001"_s), "1");

    // a second payment beyond what the bill owes is refused, naming both
    enterPayment(2008050102, 2008050001, 50);
    r = post(actOn("CGFK", 2008050102, act::kActAudit, 0, 0));
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(r.json.value(u"error"_s).toString(),
              u"单据 CS2008050001 应结 100.00，经付款单 FK2008050102 结算后共结算 110.00，超过其应结金额！"_s);
    EXPECT_EQ(rows(u"select uFlag from CGFKZB where ID = 2008050102"_s), "0");

    // copied into a return: neither un-audited nor deleted
    client->ok(act::kActRoute, actOn("CGFK", 2008050101, act::kActUnaudit, 1, 1));
    run(u"insert into CGTH(ZBID, HH, HPID, SL, DJBH, SRCNO, SRCSEQ) values (2008050201, 1, 1, 1, 'CT2008050201', "
        "'CS2008050001', 1)"_s);
    r = post(actOn("CGSH", 2008050001, act::kActUnaudit, 1, 1));
    EXPECT_EQ(r.json.value(u"error"_s).toString(), u"本单据已被其他单据引用，不能反审！"_s) << r.body;
    run(u"delete from CGTH where ZBID = 2008050201"_s);
    client->ok(act::kActRoute, actOn("CGSH", 2008050001, act::kActUnaudit, 1, 1));
    client->ok(act::kActRoute, actOn("CGSH", 2008050001, act::kActDelete, 0, 2));
    EXPECT_EQ(rows(u"select count(*) from CGSHZB where ID = 2008050001"_s) +
                  rows(u"select count(*) from CGSH where ZBID = 2008050001"_s),
              "00");

    // An audited payment broken behind the server's back (its settled
    // amount no longer its lines'): the save of another bill, whose
    // statements name it, goes on; a statement that names no bill is not
    // judged at all, and is told so in Chinese.
    enterPurchase(2008050002, 10);
    enterPayment(2008050103, 2008050002, 5);
    client->ok(act::kActRoute, actOn("CGSH", 2008050002, act::kActAudit, 0, 0));
    client->ok(act::kActRoute, actOn("CGFK", 2008050103, act::kActAudit, 0, 0));
    server.runAsServer("001", "update CGFKZB set YFJE = 7 where ID = 2008050103");
    enterPurchase(2008050003, 20);
    run(u"update CGSHZB set uVersion = 1 where ID = 2008050003 and uFlag = 0 and uVersion = 0"_s);
    run(u"update CGSHZB set JE = round(nz((select sum(SL * DJ) from CGSH where ZBID = 2008050003), 0), 2) "
        "where ID = 2008050003"_s);
    r = client->post("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                                       {u"sql"_s, u"update CGSHZB set BZ = 'x', JE = JE + 0 where uFlag = 0"_s}}));
    EXPECT_EQ(r.status, 403) << r.body;
    EXPECT_EQ(r.json.value(u"error"_s).toString(),
              u"写入 CGSHZB 必须指明所属单据（表头按 ID、明细按 ZBID 等于常数），才能判断单据的状态。"_s);
}

TEST_P(BillActs, APaidRetailSaleIsNeverDeletedAndAHeldOneGoesWithItsPayments) {
    // two sales on hold with a line each; the first then paid, the second
    // keeping a payment a till left under it
    for (const QString& id : {u"2008050001"_s, u"2008050002"_s}) {
        run(u"insert into LSKDZB(ID, DJBH, RQ, CKID, JE, uFlag, BillType) values (%1, 'PS%1', #2008-05-03#, 1, 5, 0, "
            "'1')"_s.arg(id));
        run(u"insert into LSKD(ZBID, HH, RQ, CKID, HPID, SL, DJ, DJBH) values (%1, 1, #2008-05-03#, 1, 1, 1, 5, "
            "'PS%1')"_s.arg(id));
    }
    // paid as a till leaves it, written by the server's own tool
    server.runAsServer("001", "update LSKDZB set BillType = '' where ID = 2008050001");
    server.runAsServer("001",
                       "insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values (200805000101, "
                       "2008050001, 1, 1, 1, 5, 5, 0)");
    server.runAsServer("001",
                       "insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) values "
                       "('2008-05-03', 'PS', -1, 'PS2008050001', 1, 1, 1, 2, 2, 1)");
    server.runAsServer(
        "001",
        "insert into LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) values (200805000201, 2008050002, "
        "1, 1, 1, 5, 5, 0)");
    const HttpReply r = post(actOn("LSKD", 2008050001, act::kActDelete, 0, 0));
    EXPECT_EQ(r.status, 409) << r.body;
    EXPECT_EQ(r.json.value(u"error"_s).toString(), u"已付款的零售单不能删除，请用退货冲回！"_s);
    client->ok(act::kActRoute, actOn("LSKD", 2008050002, act::kActDelete, 0, 0));
    EXPECT_EQ(rows(u"select ZBID from LSKDFK order by ZBID"_s), "2008050001");
    EXPECT_EQ(rows(u"select ID from LSKDZB order by ID"_s), "2008050001");
    EXPECT_EQ(rows(u"select CZ from AppLog where CZ like '删除单据%'"_s), "删除单据 PS2008050002");
    checkFindsNothing();
}

// Clerks auditing bills of one vendor at once, and paying one bill twice at
// once: each act reads what the one before it committed (on PostgreSQL by
// the locks each takes), so the vendor's balance counts every bill and the
// bill is paid once.
TEST_P(BillActs, ConcurrentActsOnOneVendorKeepItsBalanceAndSettleABillOnce) {
    constexpr int kBills = 20;
    for (int i = 1; i <= kBills; ++i) enterPurchase(2008050000 + i, 10);
    enterPayment(2008050101, 2008050001, 10);
    enterPayment(2008050102, 2008050001, 10);
    std::atomic<int> refused{0};
    std::vector<std::thread> clerks;
    for (int i = 1; i <= kBills + 2; ++i)
        clerks.emplace_back([&, i] {
            HttpJson clerk(server.port(), "clerk" + std::to_string(i));
            clerk.ok("/v1/method",
                     q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
            const bool payment = i > kBills;
            const HttpReply r =
                clerk.post(act::kActRoute, payment ? actOn("CGFK", 2008050100 + i - kBills, act::kActAudit, 0, 0)
                                                   : actOn("CGSH", 2008050000 + i, act::kActAudit, 0, 0));
            if (r.status != 200) ++refused;
        });
    for (std::thread& t : clerks) t.join();
    // the payments may have come before their bill was audited: at most one counts
    EXPECT_GE(refused.load(), 1);
    EXPECT_LE(refused.load(), 2);
    EXPECT_EQ(rows(u"select count(*) from CGSHZB where uFlag = 1"_s), "20");
    EXPECT_LE(QString::fromStdString(rows(u"select count(*) from CGFKZB where uFlag = 1"_s)).toInt(), 1);
    checkFindsNothing();
}

// Rights of the kind: each act needs its own item, a kind no window edits
// only the administrator.
class BillActRights : public ::testing::Test {
protected:
    void SetUp() override {
        server.runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('采购组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '采购组', '0401', 'mnuCgsh', 'Insert,Auditing1', "
            "'2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '采购员', '采购组', '');"
            "insert into CGSHZB(ID, DJBH, RQ, GYSID, CKID, uFlag) values (2008050001, 'CS2008050001', '2008-05-03', 1, "
            "1, 0);"
            "insert into CGDDZB(ID, DJBH, RQ, uFlag) values (2008050001, 'CD2008050001', '2008-05-03', 0);");
        clerk.signIn("001", "C1");
        clerk.ok("/v1/method",
                 q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    }
    TestServer server;
    HttpJson clerk{server.port(), "clerk", HttpJson::SignIn::None};
};

TEST_F(BillActRights, EachActNeedsItsOwnRightOfTheKind) {
    const struct {
        const char* what;
        QJsonObject body;
        int status;
    } attempts[] = {
        {"an order, which no window of the clerk edits", actOn("CGDD", 2008050001, act::kActAudit, 0), 403},
        {"a draft deleted without the delete right", actOn("CGSH", 2008050001, act::kActDelete, 0), 403},
        {"audited to the first level", actOn("CGSH", 2008050001, act::kActAudit, 0), 200},
        {"un-audited without the right", actOn("CGSH", 2008050001, act::kActUnaudit, 1), 403},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.what);
        const HttpReply r = clerk.post(act::kActRoute, a.body);
        EXPECT_EQ(r.status, a.status) << r.body;
        if (a.status == 403) {
            EXPECT_EQ(r.json.value(u"code"_s).toString(), u"forbidden"_s);
            EXPECT_TRUE(r.json.value(u"error"_s).toString().startsWith(u"您没有"_s)) << r.body;
        }
    }
    EXPECT_EQ(server.scalarAsServer("001", "select uFlag from CGSHZB") +
                  server.scalarAsServer("001", "select uFlag from CGDDZB"),
              "10");
}

}  // namespace
