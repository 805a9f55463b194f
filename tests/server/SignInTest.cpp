// Sign-in over real HTTP: no data without a token of the account set, the
// password checked and hashed on the server only, the password column never
// sent, structure changes refused, account-set management guarded by rights.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "Version.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a JSON object from brace-listed key/value pairs.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// The sign-in body carries the running build's version from shopdesk::version(), so it passes the
// client version check unless a test replaces or removes clientVersion.
QJsonObject signInBody(const QString& account, const QString& user, const QString& password) {
    return q({{u"account"_s, account},
              {u"user"_s, user},
              {u"password"_s, password},
              {u"clientVersion"_s, QLatin1String(shopdesk::version())},
              {u"workstation"_s, u"till-1"_s}});
}

// Each test gets its own TestServer, plus an admin client built with the default sign-in mode of
// HttpJson and connected to account set 001 in SetUp.
class SignIn : public ::testing::Test {
protected:
    void SetUp() override {
        admin = std::make_unique<HttpJson>(server.port(), "admin");
        admin->ok("/v1/method",
                  q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    }
    // Reads one value as the server itself from account set 001, outside the HTTP checks, so tests
    // see what was really stored.
    std::string scalar(const std::string& sql) { return server.scalarAsServer("001", sql); }
    // Builds a client with SignIn::None under the given session name, so it holds no token until
    // the test signs it in or sets one.
    HttpJson anonymous(const std::string& session) { return HttpJson(server.port(), session, HttpJson::SignIn::None); }

    // server is declared before admin, so it is built first and destroyed last; admin uses
    // server.port().
    TestServer server;
    std::unique_ptr<HttpJson> admin;
};

// The client rules on both engines (the account set served from PostgreSQL too).
class SignInRules : public SignIn, public ::testing::WithParamInterface<jetsql::Engine> {
protected:
    void SetUp() override {
        // SERVE_ON_ENGINE runs before SignIn::SetUp, so the admin's ConnectAct reaches the server
        // already set up for the chosen engine.
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        SignIn::SetUp();
    }
    std::unique_ptr<PgTestSchema> onPostgres;  // the server keeps no transaction open when it goes
};
// Every SignInRules test runs once per engine from bothEngines(), named by engineParamName.
INSTANTIATE_TEST_SUITE_P(Engines, SignInRules, bothEngines(), engineParamName);

// Each protected call is tried by a caller with no token, with a made-up token and with a real
// token of set 002. All must get 401 not_signed_in with a message, and CK and MaxBillNo must stay
// unchanged. Then the calls needed at start-up must still work without a token.
TEST_F(SignIn, AccountSetCallsNeedATokenOfThatAccountSet) {
    ASSERT_TRUE(admin->ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}})).value(u"created"_s).toBool());
    admin->ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                                {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"_s}}));
    HttpJson other(server.port(), "other", HttpJson::SignIn::None);
    other.signIn("002");
    // Snapshot of CK's row count and highest ID, and of the MaxBillNo row count, read as the
    // server for comparison after the attempts.
    const std::string before = scalar("select count(*) || '/' || max(ID) from CK");
    const std::string counter = scalar("select count(*) from MaxBillNo");

    struct Call {
        const char* path;
        QJsonObject body;
    };
    // An insert change for pCk that would add CK row 90 if it were accepted.
    const QJsonObject insert = q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 90}, {u"MC"_s, u"偷仓"_s}})}});
    const Call calls[] = {
        {"/v1/open", q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pHp"_s}, {u"sql"_s, u"select * from HP"_s}})},
        {"/v1/open", q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pHp"_s}})},
        {"/v1/execute", q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"delete from CK"_s}})},
        {"/v1/apply", q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pCk"_s}, {u"changes"_s, QJsonArray{insert}}})},
        {"/v1/batch", q({{u"account"_s, u"001"_s},
                         {u"items"_s, QJsonArray{q({{u"kind"_s, u"execute"_s},
                                                    {u"provider"_s, u"pTmp"_s},
                                                    {u"sql"_s, u"delete from CK"_s}})}}})},
        {"/v1/billNo", q({{u"account"_s, u"001"_s}, {u"key"_s, u"CGSH200805"_s}})},
        {"/v1/method", q({{u"name"_s, u"SetFilter"_s}, {u"args"_s, QJsonArray{u"Ck"_s, u"1=0"_s}}})},
        {"/v1/changePassword", q({{u"password"_s, u""_s}, {u"newPassword"_s, u"x"_s}})},
    };
    struct Who {
        const char* what;
        std::string token;
        bool reaches002;  // the caller may work on its own account set
    };
    const Who callers[] = {
        {"no token", "", false}, {"made-up token", std::string(32, 'a'), false}, {"token of 002", other.token(), true}};
    // n gives each attempt its own session name (caller-0, caller-1, and so on), so no state
    // carries over between attempts.
    int n = 0;
    for (const Who& who : callers) {
        for (const Call& c : calls) {
            SCOPED_TRACE(std::string(who.what) + " " + c.path);
            HttpJson caller = anonymous("caller-" + std::to_string(n++));
            // The "no token" case sets an empty token; the made-up one has 32 characters like an
            // issued token but was never issued.
            caller.setToken(who.token);
            // The outcome of ConnectAct is not checked; it only connects the caller the way a
            // client would before the real call.
            caller.post("/v1/method",
                        q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
            HttpReply r = caller.post(c.path, c.body);
            // Only the 002 token skips these two paths; every other call names set 001 and must be
            // refused.
            if (who.reaches002 && (std::string(c.path) == "/v1/changePassword" || std::string(c.path) == "/v1/method"))
                continue;  // calls of one's own sign-in, not of account set 001
            EXPECT_EQ(r.status, 401) << r.body;
            EXPECT_EQ(r.json.value(u"code"_s).toString(), u"not_signed_in"_s);
            EXPECT_FALSE(r.json.value(u"error"_s).toString().isEmpty());
        }
    }
    // No refused call reached the data: CK's count and maximum ID and the bill-number counter are
    // as before.
    EXPECT_EQ(scalar("select count(*) || '/' || max(ID) from CK"), before);
    EXPECT_EQ(scalar("select count(*) from MaxBillNo"), counter);

    // What the start-up road needs works without a token, and shows no password.
    HttpJson road = anonymous("road");
    // With no token, ping, server time, the account list and the sign-in user list all answer; {}
    // sends an empty JSON object.
    EXPECT_EQ(road.post("/v1/ping", {}).status, 200);
    EXPECT_EQ(road.post("/v1/method", q({{u"name"_s, u"GetServerDateTime"_s}})).status, 200);
    EXPECT_GE(road.ok("/v1/open", q({{u"provider"_s, u"dspAccounts"_s}})).value(u"rows"_s).toArray().size(), 1);
    const QJsonArray users = road.ok("/v1/loginUsers", q({{u"account"_s, u"001"_s}})).value(u"users"_s).toArray();
    ASSERT_GE(users.size(), 1);
    // Each user row is [code, name, flag].
    EXPECT_EQ(users.at(0).toArray(), (QJsonArray{u"SYS"_s, u"系统管理员"_s, true}));  // true: no password yet
}

TEST_F(SignIn, PasswordsAreCheckedHashedAndSlowedOnTheServer) {
    // A password kept as plain text signs in once and is stored hashed from then on.
    server.runAsServer("001", "update AppUser set uPassword = 'old-plain' where uCode = 'SYS'");
    HttpJson till = anonymous("till");
    // The password comparison is case-sensitive: "Old-Plain" against a stored "old-plain" gets
    // wrong_password.
    EXPECT_EQ(till.post("/v1/signIn", signInBody(u"001"_s, u"SYS"_s, u"Old-Plain"_s)).json.value(u"code"_s).toString(),
              u"wrong_password"_s);
    // The user code matches regardless of case: "sys" signs in and the reply names SYS.
    const QJsonObject ok = till.ok("/v1/signIn", signInBody(u"001"_s, u"sys"_s, u"old-plain"_s));
    EXPECT_EQ(ok.value(u"token"_s).toString().size(), 32);  // 128 bits
    EXPECT_EQ(ok.value(u"user"_s).toObject().value(u"uCode"_s).toString(), u"SYS"_s);
    EXPECT_FALSE(ok.value(u"user"_s).toObject().contains(u"uPassword"_s));
    // After the plain-text sign-in, the stored value starts with "pbkdf2$", so it was rewritten as
    // a hash.
    EXPECT_EQ(scalar("select substr(uPassword, 1, 7) from AppUser where uCode = 'SYS'"), "pbkdf2$");
    // Signing in again now succeeds against the stored hash.
    EXPECT_EQ(till.post("/v1/signIn", signInBody(u"001"_s, u"SYS"_s, u"old-plain"_s)).status, 200);
    // An unknown user gets wrong_user, a different code from wrong_password.
    EXPECT_EQ(till.post("/v1/signIn", signInBody(u"001"_s, u"NOBODY"_s, u""_s)).json.value(u"code"_s).toString(),
              u"wrong_user"_s);

    // The password change: the old password is checked, the new one hashed by the server.
    HttpJson me = anonymous("me");
    me.signIn("001", "SYS", "old-plain");
    // Being signed in is not enough to change the password; the old one must also match.
    EXPECT_EQ(me.post("/v1/changePassword", q({{u"password"_s, u"wrong"_s}, {u"newPassword"_s, u"新密码"_s}}))
                  .json.value(u"code"_s)
                  .toString(),
              u"wrong_password"_s);
    me.ok("/v1/changePassword", q({{u"password"_s, u"old-plain"_s}, {u"newPassword"_s, u"新密码"_s}}));
    // The old password is now refused with 403, and the new non-ASCII one signs in.
    EXPECT_EQ(till.post("/v1/signIn", signInBody(u"001"_s, u"SYS"_s, u"old-plain"_s)).status, 403);
    EXPECT_EQ(till.post("/v1/signIn", signInBody(u"001"_s, u"SYS"_s, u"新密码"_s)).status, 200);

    // After five wrong passwords even the right one waits; another user is not slowed.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(till.post("/v1/signIn", signInBody(u"001"_s, u"SYS"_s, u"guess"_s)).json.value(u"code"_s).toString(),
                  u"wrong_password"_s);
    // This sixth attempt uses the right password and is still refused with 429.
    HttpReply slowed = till.post("/v1/signIn", signInBody(u"001"_s, u"SYS"_s, u"新密码"_s));
    EXPECT_EQ(slowed.status, 429);
    EXPECT_EQ(slowed.json.value(u"code"_s).toString(), u"throttled"_s);
    server.runAsServer("001",
                       "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '收银', '', '')");
    // The same till client signs C1 in at once, so the slowdown is not tied to the client.
    EXPECT_EQ(till.post("/v1/signIn", signInBody(u"001"_s, u"C1"_s, u""_s)).status, 200);
}

// A client older than 1.3, or one that names no version, is told to update
// before its password is looked at: no sign-in, no line in the set's log, no
// wrong-password count; the current client and later ones sign in.
TEST_F(SignIn, AnOlderClientIsToldToUpdateAndNothingIsWritten) {
    // AppLog is emptied so the count at the end sees only this test's sign-ins.
    server.runAsServer("001", "delete from AppLog");
    HttpJson till = anonymous("till");
    // ConnectAct succeeds without a token, so the later 401 on /v1/open comes from the missing
    // sign-in alone.
    till.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    // Each refused version with the exact message expected. The message quotes the sent version,
    // or a fixed word when none is sent.
    const struct {
        const char* sent;  // null: no version at all
        QString shown;
    } refused[] = {
        {nullptr, u"客户端版本过旧（未知），请升级到 1.3 或更高版本后再登录。"_s},
        {"1.2", u"客户端版本过旧（1.2），请升级到 1.3 或更高版本后再登录。"_s},
        {"1.2.9", u"客户端版本过旧（1.2.9），请升级到 1.3 或更高版本后再登录。"_s},
        {"0.13", u"客户端版本过旧（0.13），请升级到 1.3 或更高版本后再登录。"_s},
        {"1.x", u"客户端版本过旧（1.x），请升级到 1.3 或更高版本后再登录。"_s},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.sent ? c.sent : "none");
        // the right password, five times over: no throttle follows
        for (int i = 0; i < 6; ++i) {
            QJsonObject body = signInBody(u"001"_s, u"SYS"_s, u""_s);
            // signInBody already holds the current version, so it must be replaced or removed
            // here.
            if (c.sent)
                body.insert(u"clientVersion"_s, QLatin1String(c.sent));
            else
                body.remove(u"clientVersion"_s);
            const HttpReply r = till.post("/v1/signIn", body);
            EXPECT_EQ(r.status, 403);
            EXPECT_EQ(r.json.value(u"code"_s).toString(), u"client_too_old"_s);
            EXPECT_EQ(r.json.value(u"error"_s).toString(), c.shown);
            EXPECT_FALSE(r.json.contains(u"token"_s));
        }
    }
    // No refused attempt left a line in the set's log.
    EXPECT_EQ(scalar("select count(*) from AppLog"), "0");
    // No token was issued, so a data call is still refused.
    EXPECT_EQ(till.post("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select ID from CK"_s}})).status, 401);

    // "1.10" must be accepted, so the parts are compared as numbers (10 > 3) and not as text,
    // where "1.10" would sort before "1.3".
    for (const char* current : {shopdesk::version(), "1.3", "1.3.0", "1.10", "2.0"}) {
        SCOPED_TRACE(current);
        QJsonObject body = signInBody(u"001"_s, u"SYS"_s, u""_s);
        body.insert(u"clientVersion"_s, QLatin1String(current));
        EXPECT_EQ(till.ok("/v1/signIn", body).value(u"token"_s).toString().size(), 32);
    }
    // The five successful sign-ins left five '登录系统' lines; the refused ones added none.
    EXPECT_EQ(scalar("select count(*) from AppLog where CZ = '登录系统'"), "5");
}

// C2's stored hash must never appear in any row from pAppUser, whether uPassword is selected,
// aliased, unioned, wrapped in a subquery or aggregated. The column also cannot be written through
// execute or apply.
TEST_P(SignInRules, NoResultEverCarriesAPasswordNorChangesIt) {
    server.runAsServer("001",
                       "insert into AppUser(ID, uCode, uName, gName, uPassword) "
                       "values (8, 'C2', '会计', '', 'pbkdf2$60000$c2FsdHNhbHQ$aGFzaGhhc2g')");
    const char* queries[] = {
        "select * from AppUser",
        "select uPassword as p, uCode from AppUser where uCode = 'C2'",
        "select uCode from AppUser where uPassword like 'pbkdf2%'",
        "select uCode from AppUser union select uPassword from AppUser",
        "select x from (select uPassword + '' as x from AppUser) as t",
        "select max(uPassword), count(uPassword) from AppUser",
        "select uCode from AppUser where ID in (select ID from AppUser where left(uPassword, 1) = 'p')",
    };
    for (const char* sql : queries) {
        SCOPED_TRACE(sql);
        const QJsonObject r =
            admin->ok("/v1/open", q({{u"provider"_s, u"pAppUser"_s}, {u"sql"_s, QString::fromUtf8(sql)}}));
        // The rows are serialised to JSON text and searched for "pbkdf2", which catches the hash
        // under any column or alias.
        const QByteArray rows = QJsonDocument(r.value(u"rows"_s).toArray()).toJson();
        EXPECT_EQ(rows.indexOf("pbkdf2"), -1) << rows.toStdString();
        // A condition on the column cannot probe it either: it reads as empty.
        if (QString::fromUtf8(sql).contains(u"where uPassword"_s) || QString::fromUtf8(sql).contains(u"left("_s)) {
            EXPECT_TRUE(r.value(u"rows"_s).toArray().isEmpty());
        }
    }
    // Neither a statement nor a change log writes the column.
    HttpReply u =
        admin->post("/v1/execute",
                    q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"update AppUser set uPassword = '' where ID = 8"_s}}));
    // Writing the column by statement is refused with 403 forbidden.
    EXPECT_EQ(u.status, 403);
    EXPECT_EQ(u.json.value(u"code"_s).toString(), u"forbidden"_s);
    // The same write sent as a change log for row 8 is refused the same way.
    const HttpReply a =
        admin->post("/v1/apply", q({{u"provider"_s, u"pAppUser"_s},
                                    {u"maxErrors"_s, -1},
                                    {u"changes"_s, QJsonArray{q({{u"op"_s, u"update"_s},
                                                                 {u"original"_s, q({{u"ID"_s, 8}})},
                                                                 {u"values"_s, q({{u"uPassword"_s, u"x"_s}})}})}}}));
    EXPECT_EQ(a.status, 403);
    EXPECT_EQ(a.json.value(u"code"_s).toString(), u"forbidden"_s);
    // The stored hash of row 8 is still in place after both refusals.
    EXPECT_EQ(scalar("select substr(uPassword, 1, 7) from AppUser where ID = 8"), "pbkdf2$");
}

// Creating or dropping tables, indexes, columns and views is refused, except tables named rpt_,
// which may be created, filled and dropped. Afterwards the engine's catalogue must show none of
// the objects.
TEST_P(SignInRules, StructureChangesAreRefusedButReportWorkTables) {
    struct Case {
        const char* sql;
        bool allowed;
        const char* code;  // of the refusal, where the statement reaches the engine
    };
    const Case cases[] = {
        {"create table Foo (a int)", false, "structure_change"},
        {"drop table HP", false, "structure_change"},
        {"create index ixFoo on HP (PM)", false, ""},
        {"alter table HP add column Z int", false, ""},
        {"create view vHP as select * from HP", false, ""},
        {"create table rpt_Work (keyid int, Qty float)", true, ""},
        {"insert into rpt_Work (keyid, Qty) values (1, 2)", true, ""},
        {"drop table rpt_Work", true, ""},
    };
    for (const Case& c : cases) {
        HttpReply r = admin->post("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, QString::fromUtf8(c.sql)}}));
        // Success must match allowed exactly; the refusal code is compared only where one is
        // given.
        EXPECT_EQ(r.status == 200, c.allowed) << c.sql << ": " << r.body;
        if (*c.code) {
            EXPECT_EQ(r.json.value(u"code"_s).toString(), QLatin1String(c.code)) << c.sql;
        }
    }
    if (GetParam() == jetsql::Engine::Sqlite) {
        // On SQLite, names are compared as written; rpt_Work is absent because the last case
        // dropped it.
        EXPECT_EQ(scalar("select count(*) from sqlite_master where name in ('Foo', 'ixFoo', 'vHP', 'rpt_Work')"), "0");
        EXPECT_EQ(scalar("select count(*) from pragma_table_info('HP') where name = 'Z'"), "0");
    } else {
        // PostgreSQL folds unquoted names to lower case, so the catalogue is searched in lower
        // case.
        EXPECT_EQ(scalar("select count(*) from pg_class where relname in ('foo', 'ixfoo', 'vhp', 'rpt_work')"), "0");
        EXPECT_EQ(
            scalar("select count(*) from information_schema.columns where table_name = 'hp' and column_name = 'z'"),
            "0");
    }
    // HP must still be readable after the refused drop.
    EXPECT_NE(scalar("select count(*) from HP"), "");
}

// A clerk whose group has no right is refused every account-set management call, and the data root
// stays as it was. Adding the menu right opens backup. At start-up, the set's SYS password allows
// deleting it without a token.
TEST_F(SignIn, AccountSetManagementNeedsItsRight) {
    server.runAsServer(
        "001", "insert into AppUser(ID, uCode, uName, gName, uPassword) values (9, 'C3', '店员', '店员组', '')");
    HttpJson clerk = anonymous("clerk");
    clerk.signIn("001", "C3");
    // Each refused call must get 403 with the code forbidden.
    auto refused = [&](const char* path, const QJsonObject& body) {
        HttpReply r = clerk.post(path, body);
        EXPECT_EQ(r.status, 403) << path << r.body;
        EXPECT_EQ(r.json.value(u"code"_s).toString(), u"forbidden"_s) << path;
    };
    refused("/v1/accounts/create", q({{u"AccountNo"_s, u"005"_s}}));
    refused("/v1/accounts/delete", q({{u"AccountNo"_s, u"001"_s}}));
    refused("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    refused("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                              {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('006','x')"_s}}));
    // Restore sends a raw octet-stream body and names the set in the query string.
    HttpReply restore = clerk.postRaw("/v1/accounts/restore?AccountNo=007", "x", "application/octet-stream");
    EXPECT_EQ(restore.status, 403);
    // The refusals left no directory for 005 and kept 001's database file.
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/005"_s));
    EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + u"/data/001/ZrData.mdb"_s));

    // The group's menu right opens its function.
    server.runAsServer("001",
                       "insert into Sys_GroupFuncRight values('SD', '店员组', '0104', 'mnuBackup', '', '2026-01-01')");
    EXPECT_EQ(clerk.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}})).status, 200);

    // At start-up, with nobody signed in, the SYS password of the set allows deleting it.
    admin->ok("/v1/accounts/create", q({{u"AccountNo"_s, u"008"_s}}));
    admin->ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                                {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('008','旧店')"_s}}));
    HttpJson startUp = anonymous("start-up");
    // With no sysPassword the call is 401, and a wrong one gets wrong_password; either way the
    // files stay.
    EXPECT_EQ(startUp.post("/v1/accounts/delete", q({{u"AccountNo"_s, u"008"_s}})).status, 401);
    EXPECT_EQ(startUp.post("/v1/accounts/delete", q({{u"AccountNo"_s, u"008"_s}, {u"sysPassword"_s, u"x"_s}}))
                  .json.value(u"code"_s)
                  .toString(),
              u"wrong_password"_s);
    EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + u"/data/008/ZrData.mdb"_s));
    // The empty sysPassword matches the unset SYS password of 008, so the set's directory is
    // removed.
    startUp.ok("/v1/accounts/delete", q({{u"AccountNo"_s, u"008"_s}, {u"sysPassword"_s, u""_s}}));
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/008"_s));
    const QJsonArray list = startUp.ok("/v1/open", q({{u"provider"_s, u"dspAccounts"_s}})).value(u"rows"_s).toArray();
    // Column 1 of each account row holds the number; 008 must no longer be listed.
    for (const QJsonValue& row : list) EXPECT_NE(row.toArray().at(1).toString(), u"008"_s);
}

// A token ends at sign-out, a new sign-in issues a different one, and ending all sign-ins makes
// later calls 401 not_signed_in. A live token from another sign-in cannot use this session's
// connection.
TEST_F(SignIn, SignOutAndIdleExpiryEndTheToken) {
    HttpJson till = anonymous("till");
    till.signIn();
    const std::string first = till.token();
    till.ok("/v1/open",
            q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select count(*) from HP"_s}}));
    // A connection belongs to its sign-in: another live token cannot use it.
    HttpJson intruder = anonymous("intruder");
    intruder.signIn();
    // Same session name as till but the intruder's token: the connection opened under till's
    // sign-in refuses it with 401.
    HttpJson sameSession = anonymous("till");
    sameSession.setToken(intruder.token());
    EXPECT_EQ(
        sameSession
            .post("/v1/open", q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select 1"_s}}))
            .status,
        401);

    till.ok("/v1/signOut", {});
    EXPECT_EQ(
        till.post("/v1/open", q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select 1"_s}}))
            .status,
        401);
    till.signIn();
    // Signing in again issues a fresh token rather than reusing the ended one.
    EXPECT_NE(till.token(), first);
    server.endAllSignIns();  // as after twelve idle hours
    HttpReply r =
        till.post("/v1/execute",
                  q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"update CK set MC = MC"_s}}));
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.json.value(u"code"_s).toString(), u"not_signed_in"_s);
}

}  // namespace
