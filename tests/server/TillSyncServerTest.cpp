// What a till that sells on through an outage needs of the server, on both
// engines: change counters that follow every write of the registers it copies
// (and nothing the bill path writes), an offline sale judged by the price the
// till's copy showed, and the till's hello noted for the manager.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <sstream>

#include "CommandLine.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "RequestBodies.h"
#include "TestServer.h"

using namespace Qt::StringLiterals;

namespace {

// Lets a JSON object be written inline as a braced list of key and value pairs, so each request
// body below reads as one expression.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// One item of a till's sale batch: a single-row insert into `table` through provider pTmp. The
// batch built below lists three of these: the line, the header and the payment.
QJsonObject applying(const char* table, const QJsonObject& values) {
    return q({{u"kind"_s, u"apply"_s},
              {u"provider"_s, u"pTmp"_s},
              {u"table"_s, QLatin1String(table)},
              {u"changes"_s, QJsonArray{q({{u"op"_s, u"insert"_s}, {u"values"_s, values}})}}});
}

// The call a till sends to pay sale `id`: one line of goods 1 at `price`,
// paid in cash by member 1 when `member`.
QJsonObject paidSale(qint64 id, double price, bool member = false) {
    // Kept mutable so that the member can be added only when asked for. Without VIPID the sale
    // belongs to no member.
    QJsonObject header{{u"ID"_s, id},
                       {u"DJBH"_s, u"PS%1"_s.arg(id)},
                       {u"RQ"_s, u"2026-12-01 10:00:00"_s},
                       {u"CKID"_s, 1},
                       {u"YWY"_s, u"C1"_s},
                       {u"uFlag"_s, 0},
                       {u"BillType"_s, u""_s},
                       {u"F1"_s, 1}};
    // Member 1 is the one whose points the counters test later checks as above zero.
    if (member) header.insert(u"VIPID"_s, 1);
    // The line sells one unit at `price`, and the payment row pays that same amount with no change
    // (ZL 0). Its ID is id * 100 + 1, e.g. 202612000101 for sale 2026120001.
    return requestbodies::tillSale(q({{u"items"_s, QJsonArray{applying("LSKD", q({{u"ZBID"_s, id},
                                                                                  {u"HH"_s, 1},
                                                                                  {u"HPID"_s, 1},
                                                                                  {u"CKID"_s, 1},
                                                                                  {u"SL"_s, 1},
                                                                                  {u"DJ"_s, price},
                                                                                  {u"NSL"_s, 1}})),
                                                              applying("LSKDZB", header),
                                                              applying("LSKDFK", q({{u"ID"_s, id * 100 + 1},
                                                                                    {u"ZBID"_s, id},
                                                                                    {u"XH"_s, 1},
                                                                                    {u"SFKFSID"_s, 1},
                                                                                    {u"ZHID"_s, 1},
                                                                                    {u"JE"_s, price},
                                                                                    {u"SSJE"_s, price},
                                                                                    {u"ZL"_s, 0}}))}}}));
}

// Parameterised by engine, so each TEST_P below runs once on every engine that bothEngines()
// yields.
class TillSync : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    void SetUp() override {
        // The engine is the test parameter. All the seeding and both clients below talk to the
        // server this line prepares.
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        // a cashier who may only sell; goods 1 at 10.00
        server.runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('收银组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '收银组', '0501', 'mnuXXKD', 'Run', '2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '收银员', '收银组', '');"
            "update HP set JQJ = 10 where ID = 1;");
        // The cashier starts unsigned and then signs in as C1, so its calls carry only the selling
        // right. The admin keeps the constructor's default sign-in and is the one that runs raw
        // statements.
        cashier = std::make_unique<HttpJson>(server.port(), "cashier", HttpJson::SignIn::None);
        cashier->signIn("001", "C1");
        admin = std::make_unique<HttpJson>(server.port(), "admin");
        // Both clients connect to account set 001 before any query. The rows(), run() and execute
        // calls depend on that connection.
        for (HttpJson* c : {cashier.get(), admin.get()})
            c->ok("/v1/method",
                  q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    }

    // Returns the reply's rows, each an array of column values in select order. Callers read them
    // by position, such as at(0) for the first column.
    QJsonArray rows(HttpJson& c, const QString& sql) {
        return c.ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}})).value(u"rows"_s).toArray();
    }
    // Each register's counter, read as a till reads it.
    std::map<QString, qint64> counters() {
        // Table names are upper-cased, so the keys are "HP", "VIP", "SFKFS" and "ZH" whatever case
        // an engine stores them in.
        std::map<QString, qint64> out;
        for (const QJsonValue& r : rows(*cashier, u"select TBL, VER from Sync_Ver"_s))
            out[r.toArray().at(0).toString().toUpper()] = r.toArray().at(1).toInteger();
        return out;
    }
    // The stamp of one row: "VER DEL", or "" when it has none.
    QString stamp(const char* table, qint64 id) {
        // Only the first matching row is read. For a live row the result looks like "42 0", and
        // for a deleted one like "43 1".
        const QJsonArray r =
            rows(*cashier,
                 u"select VER, DEL from Sync_Row where TBL = '%1' and RID = %2"_s.arg(QLatin1String(table)).arg(id));
        if (r.isEmpty()) return {};
        return u"%1 %2"_s.arg(r.at(0).toArray().at(0).toInteger()).arg(r.at(0).toArray().at(1).toInteger());
    }
    // Register writes go through the generic statement path as the admin. This is the path whose
    // every effect the counters have to follow.
    void run(const QString& sql) { admin->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}})); }

    // Members are destroyed in reverse order of declaration. Declaring this before `server` is
    // what makes it outlive the server, and moving it below would drop the schema under a running
    // server.
    std::unique_ptr<PgTestSchema> onPostgres;  // dropped after the server has gone
    TestServer server;
    // Created in SetUp, once the server is ready. Being declared after `server`, they are
    // destroyed before it.
    std::unique_ptr<HttpJson> cashier, admin;
};
// Names each instance with engineParamName, so a failure shows which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, TillSync, bothEngines(), engineParamName);

TEST_P(TillSync, CountersFollowTheRegistersATillCopiesAndNotTheBillPath) {
    // every register starts with a counter, and every row it holds is stamped
    std::map<QString, qint64> before = counters();
    // Exactly the four registers a till copies, and no counter for any other table.
    ASSERT_EQ(before.size(), 4u);
    for (const char* table : {"HP", "VIP", "SFKFS", "ZH"}) EXPECT_GT(before[QLatin1String(table)], 0) << table;
    // Goods 1 carries the HP counter itself, with DEL 0 because it is live.
    EXPECT_EQ(stamp("HP", 1), u"%1 0"_s.arg(before[u"HP"_s]));

    // One statement together with what it must do to the counters.
    struct Write {
        const char* what;
        QString sql;
        const char* table;  // nullptr: no counter moves
        // The ID whose stamp must carry the new counter. `del` is 1 when that stamp must mark a
        // deletion.
        qint64 row = 0;
        int del = 0;
        qint64 gone = 0;  // a row the write took away under another ID
    };
    // The writes run in order and build on each other: 900 is created, renumbered to 901, then
    // deleted. The nullptr rows touch columns a till does not copy, or change nothing at all, and
    // must move no counter.
    const Write writes[] = {
        {"a new goods item", u"insert into HP(ID, BH, PM, JQJ) values (900, 'S900', '同步', 5)"_s, "HP", 900},
        {"its retail price", u"update HP set JQJ = 6 where ID = 900"_s, "HP", 900},
        {"its name and bar code", u"update HP set PM = '改名', BARCODE = '690900' where ID = 900"_s, "HP", 900},
        {"its opening stock and cost", u"update HP set QCJE = 50, QCJQJ = 4, SX = 9 where ID = 900"_s, nullptr},
        {"saved unchanged", u"update HP set PM = '改名', JQJ = 6 where ID = 900"_s, nullptr},
        {"renumbered", u"update HP set ID = 901 where ID = 900"_s, "HP", 901, 0, 900},
        {"deleted", u"delete from HP where ID = 901"_s, "HP", 901, 1},
        {"a new member", u"insert into VIP(ID, VIPName, iDiscount) values (900, '张三', 0.9)"_s, "VIP", 900},
        {"the member's discount", u"update VIP set iDiscount = 0.8 where ID = 900"_s, "VIP", 900},
        {"the member's points", u"update VIP set Pile = 10, AllPile = 10 where ID = 900"_s, nullptr},
        {"the member deleted", u"delete from VIP where ID = 900"_s, "VIP", 900, 1},
        {"a new payment method", u"insert into SFKFS(ID, MC, ZHID) values (900, '微信', 1)"_s, "SFKFS", 900},
        {"the method renamed", u"update SFKFS set MC = '支付宝' where ID = 900"_s, "SFKFS", 900},
        {"the method deleted", u"delete from SFKFS where ID = 900"_s, "SFKFS", 900, 1},
        {"a new account", u"insert into ZH(ID, MC, YHL) values (900, '备用金', 0)"_s, "ZH", 900},
        {"the account made a bank's", u"update ZH set YHL = -1 where ID = 900"_s, "ZH", 900},
        {"the account's balance", u"update ZH set QCJE = 100 where ID = 900"_s, nullptr},
        {"the account deleted", u"delete from ZH where ID = 900"_s, "ZH", 900, 1},
    };
    // Say HP stands at 5. Inserting 900 takes it to 6 with a stamp of "6 0" on 900. Renumbering
    // then takes it to 7, giving 901 the stamp "7 0" and 900 the stamp "7 1".
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        run(w.sql);
        std::map<QString, qint64> now = counters();
        if (w.table) {
            const QString table = QLatin1String(w.table);
            EXPECT_EQ(now[table], before[table] + 1);
            EXPECT_EQ(stamp(w.table, w.row), u"%1 %2"_s.arg(now[table]).arg(w.del));
            // Renumbering counts as deleting the old ID, under the same counter as the new one.
            if (w.gone) {
                EXPECT_EQ(stamp(w.table, w.gone), u"%1 1"_s.arg(now[table]));
            }
            // Carries the new value forward, so the next write is measured against it and the map
            // comparison below holds.
            before[table] = now[table];
        }
        // Compares the whole map. A nullptr write that moves anything fails here, and so does any
        // write that moves a second table's counter.
        EXPECT_EQ(now, before);
    }
    // the old price of the change is kept with its counter
    const QJsonArray prices = rows(*cashier, u"select RID, LSJ from Sync_Price where RID >= 900"_s);
    // Goods 900 changed price only once, from 5 to 6, so it gets one row holding the old price 5.
    // Renames, renumbering and deletion add no price row.
    ASSERT_EQ(prices.size(), 1);
    EXPECT_EQ(prices.at(0).toArray().at(0).toInteger(), 900);
    EXPECT_EQ(prices.at(0).toArray().at(1).toDouble(), 5);

    // A till's payment moves the member's points, an audit the account's
    // balance: neither touches a counter.
    const QString stamps = u"select count(*), sum(VER) from Sync_Row"_s;
    // Count and sum together: a new stamp would change the count, and a re-stamped row would
    // change the sum.
    const QJsonArray stampsBefore = rows(*cashier, stamps);
    cashier->ok("/v1/tillSale", paidSale(2026120001, 10, true));
    run(u"insert into CGSHZB(ID, DJBH, RQ, CKID, GYSID, ZHID, JE, XFJE, uFlag) "
        "values (2026120001, 'CS2026120001', '2026-12-01', 1, 1, 1, 5, 5, 0)"_s);
    // the audit, as the server's own tool runs it (the generic path moves no counter)
    std::ostringstream out, err;
    // Asserts a zero exit and prints the tool's error output when it fails.
    ASSERT_EQ(server::runSqlCommand(server.api(), "001", "update CGSHZB set uFlag = 1 where ID = 2026120001", out, err),
              0)
        << err.str();
    // Proves that the member sale did reach member 1, so the counter check below has something it
    // could have missed.
    EXPECT_GT(rows(*cashier, u"select Pile from VIP where ID = 1"_s).at(0).toArray().at(0).toDouble(), 0);
    // the sale's 10 came into the account, the receipt's 5 went out
    EXPECT_EQ(rows(*cashier, u"select QMJE from ZH where ID = 1"_s).at(0).toArray().at(0).toDouble(), 5);
    EXPECT_EQ(counters(), before);
    EXPECT_EQ(rows(*cashier, stamps), stampsBefore);

    // the counters are the server's: no client writes them, SYS neither
    for (const QString& sql :
         {u"update Sync_Ver set VER = 0"_s, u"delete from Sync_Row"_s,
          u"insert into Sync_Price(RID, VER, LSJ) values (1, 1, 1)"_s, u"insert into Pos_Till(SYJ) values ('假')"_s}) {
        // Every one must be refused, even when sent by the admin. The statement and the reply are
        // printed on failure.
        const HttpReply r = admin->post("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}}));
        EXPECT_EQ(r.status, 403) << sql.toStdString() << r.body;
    }
}

// A sale made offline at the price the till's copy showed is stored though
// the price changed since; any other price still needs the right.
TEST_P(TillSync, AnOfflineSaleKeepsOnlyThePriceTheTillKnew) {
    // Counters are read between price changes. The name-only change moves the counter but not the
    // price, which gives a second counter at which 12 was the price.
    const qint64 known10 = counters()[u"HP"_s];
    run(u"update HP set JQJ = 12 where ID = 1"_s);
    const qint64 known12 = counters()[u"HP"_s];
    run(u"update HP set GG = '新规格' where ID = 1"_s);
    const qint64 stillKnown12 = counters()[u"HP"_s];
    run(u"update HP set JQJ = 13 where ID = 1"_s);

    struct Case {
        const char* what;
        double price;
        QJsonValue offline;  // the batch's "offline", none when undefined
        int status;
    };
    const auto at = [](qint64 ver) { return QJsonValue(q({{u"ver"_s, ver}, {u"till"_s, u"1号机"_s}})); };
    // A price is accepted when it was the price as of the counter sent, or is today's price. So 10
    // at known12 is refused, because by then the price was already 12. And 12 at known10 is
    // refused, because 12 came later.
    const Case cases[] = {
        {"the price the till knew", 10, at(known10), 200},
        {"known after the first change", 12, at(known12), 200},
        {"known after a change of the name only", 12, at(stillKnown12), 200},
        {"today's price", 13, at(known10), 200},
        {"the old price sent online", 10, QJsonValue(), 403},
        {"an old price the till had not yet", 10, at(known12), 403},
        {"a later change's old price", 12, at(known10), 403},
        {"a price the goods never had", 9, at(known10), 403},
        {"a counter from after every change", 10, at(known10 + 1000), 403},
        {"a counter that is no number", 10, q({{u"ver"_s, u"x"_s}}), 400},
    };
    // Incremented before each use, so every case has its own sale starting at 2026120101. A
    // refused case can therefore be checked to have stored nothing.
    qint64 id = 2026120100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QJsonObject body = paidSale(++id, c.price);
        // With no "offline" field the batch is an ordinary online sale, judged against today's
        // price.
        if (!c.offline.isUndefined()) body.insert(u"offline"_s, c.offline);
        const HttpReply r = cashier->post("/v1/tillSale", body);
        EXPECT_EQ(r.status, c.status) << r.body;
        // The header must be stored exactly when the reply was 200, and never for a refusal.
        EXPECT_EQ(rows(*cashier, u"select count(*) from LSKDZB where ID = %1"_s.arg(id)).at(0).toArray().at(0).toInt(),
                  c.status == 200 ? 1 : 0);
    }
    // the manager reads why a price differs
    EXPECT_EQ(
        server.scalarAsServer("001", "select count(*) from AppLog where CZ = '离线原价 101001 10.00（现价 13.00）'"),
        "1");
}

TEST_P(TillSync, HelloNotesTheTillAndAnswersTheCounters) {
    // The till reports its name, how many sales are waiting, how many were refused, and whether it
    // just uploaded.
    const QJsonObject first = cashier->ok(
        "/v1/tillHello", q({{u"till"_s, u"1号机"_s}, {u"pending"_s, 3}, {u"refused"_s, 1}, {u"uploaded"_s, true}}));
    QJsonObject ver;
    for (const auto& [table, n] : counters()) ver.insert(table, n);
    // The answer carries every register's counter, the same values a till would read from
    // Sync_Ver.
    EXPECT_EQ(first.value(u"ver"_s).toObject(), ver);
    // 19 characters is the length of a date and time to the second, such as 2026-12-01 10:00:00.
    EXPECT_EQ(first.value(u"now"_s).toString().size(), 19);
    const QString tills = u"select SYJ, UserName, Pending, Refused, LastSeen, LastUpload from Pos_Till"_s;
    QJsonArray stored = rows(*admin, tills);
    ASSERT_EQ(stored.size(), 1);
    QJsonArray row = stored.at(0).toArray();
    EXPECT_EQ(row.at(0).toString(), u"1号机"_s);
    // The stored user is the cashier's name, not the login code C1.
    EXPECT_EQ(row.at(1).toString(), u"收银员"_s);
    EXPECT_EQ(row.at(2).toInt(), 3);
    EXPECT_EQ(row.at(3).toInt(), 1);
    // Set because the hello said uploaded; the second hello checks that it is kept.
    const QString upload = row.at(5).toString();
    EXPECT_FALSE(upload.isEmpty());

    // again without an upload: the same row, the last upload kept
    cashier->ok("/v1/tillHello", q({{u"till"_s, u"1号机"_s}, {u"pending"_s, 0}, {u"uploaded"_s, false}}));
    stored = rows(*admin, tills);
    ASSERT_EQ(stored.size(), 1);
    row = stored.at(0).toArray();
    // Refused was left out this time and reads back as 0. The counts are overwritten, not added
    // to.
    EXPECT_EQ(row.at(2).toInt(), 0);
    EXPECT_EQ(row.at(3).toInt(), 0);
    EXPECT_EQ(row.at(5).toString(), upload);

    // These lack the till name, send a negative pending count, or send a string for uploaded.
    for (const QJsonObject& bad : {q({{u"pending"_s, 1}}), q({{u"till"_s, u"1号机"_s}, {u"pending"_s, -1}}),
                                   q({{u"till"_s, u"1号机"_s}, {u"uploaded"_s, u"yes"_s}})})
        EXPECT_EQ(cashier->post("/v1/tillHello", bad).status, 400);
    HttpJson stranger(server.port(), "stranger", HttpJson::SignIn::None);
    // An unsigned caller is turned away before anything is stored, so there is still only one till
    // row.
    EXPECT_EQ(stranger.post("/v1/tillHello", q({{u"till"_s, u"2号机"_s}})).status, 401);
    EXPECT_EQ(rows(*admin, tills).size(), 1);
}

// A sale given up unstored on a till: one log row under the cashier and the
// till, dated when the till gave it up, once however often it is sent.
TEST_P(TillSync, AVoidedSaleIsLoggedOnceUnderTheCashierAndTheTill) {
    // Clears the log so the counts below see only what this test writes.
    server.runAsServer("001", "delete from AppLog");
    const QJsonObject voided = q({{u"till"_s, u"1号机"_s},
                                  {u"sale"_s, u"PS2026120042"_s},
                                  {u"lines"_s, 3},
                                  {u"amount"_s, 25.5},
                                  {u"at"_s, u"2026-12-01 09:15:30"_s},
                                  {u"requestId"_s, u"void-1"_s}});
    cashier->ok("/v1/tillVoid", voided);
    // Same requestId both times; the count below requires a single row.
    cashier->ok("/v1/tillVoid", voided);  // an upload repeated after a lost answer
    const auto logged = [this] {
        return server.scalarAsServer("001", "select count(*) from AppLog where CZ like '作废整单%'");
    };
    EXPECT_EQ(logged(), "1");
    // The till lands in cName. The amount is written with two decimals, and the date and the
    // minute come from `at`, not from when the server received the call.
    EXPECT_EQ(server.scalarAsServer("001",
                                    "select uName || '|' || cName || '|' || CZ || '|' || RQ || '|' || SJ "
                                    "from AppLog"),
              "收银员|1号机|作废整单 PS2026120042 3行 25.50|2026-12-01|09:15");

    // Missing till, missing sale, zero lines, fractional lines, a string amount, and an `at` that
    // is no date: each must be refused.
    for (const QJsonObject& bad :
         {q({{u"sale"_s, u"PS1"_s}, {u"lines"_s, 1}, {u"amount"_s, 1}}),
          q({{u"till"_s, u"1号机"_s}, {u"lines"_s, 1}, {u"amount"_s, 1}}),
          q({{u"till"_s, u"1号机"_s}, {u"sale"_s, u"PS1"_s}, {u"lines"_s, 0}, {u"amount"_s, 1}}),
          q({{u"till"_s, u"1号机"_s}, {u"sale"_s, u"PS1"_s}, {u"lines"_s, 1.5}, {u"amount"_s, 1}}),
          q({{u"till"_s, u"1号机"_s}, {u"sale"_s, u"PS1"_s}, {u"lines"_s, 1}, {u"amount"_s, u"1"_s}}),
          q({{u"till"_s, u"1号机"_s},
             {u"sale"_s, u"PS1"_s},
             {u"lines"_s, 1},
             {u"amount"_s, 1},
             {u"at"_s, u"today"_s}})})
        EXPECT_EQ(cashier->post("/v1/tillVoid", bad).status, 400) << QJsonDocument(bad).toJson().toStdString();
    // only who may work at the till logs one
    server.runAsServer(
        "001",
        "insert into AppUserGroup(gName, gMemo, bmid) values ('库管组', '', 1);"
        "insert into AppUser(ID, uCode, uName, gName, uPassword) values (9, 'K1', '库管', '库管组', '');");
    // A user of a group with no selling right.
    HttpJson clerk(server.port(), "clerk", HttpJson::SignIn::None);
    clerk.signIn("001", "K1");
    clerk.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    QJsonObject other = voided;
    // A fresh requestId, so a refusal cannot be put down to the repeat check.
    other.insert(u"requestId"_s, u"void-2"_s);
    EXPECT_EQ(clerk.post("/v1/tillVoid", other).status, 403);
    HttpJson stranger(server.port(), "stranger", HttpJson::SignIn::None);
    EXPECT_EQ(stranger.post("/v1/tillVoid", other).status, 401);
    // Neither refused call added a row.
    EXPECT_EQ(logged(), "1");
}

}  // namespace
