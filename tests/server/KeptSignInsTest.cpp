// Sign-ins outlive the server: a restarted server honours the tokens its
// clients still hold (the session made afresh, its old cursors unknown), and
// refuses those signed out, idle too long, forged, or whose user is gone or
// has another password. The file keeps hashes of the tokens, never a token.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <functional>

#include "ChildServer.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "db/SqliteDb.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

class KeptSignIns : public ::testing::Test {
protected:
    void SetUp() override {
        server.runAsServer("001",
                           "insert into AppUserGroup(gName, gMemo, bmid) values ('店员组', '', 1);"
                           "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '店员', '店员组', "
                           "'');"
                           "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'C2', '店员二', "
                           "'店员组', '');"
                           "insert into Sys_GroupFuncRight values ('SD', '店员组', '0203', 'mnuCk', "
                           "'Insert,Delete,Edit', '2026-01-01')");
    }

    // A client as the program is one: its session, its token, the account set
    // named in every call.
    std::unique_ptr<HttpJson> signedIn(const std::string& session, const std::string& user) {
        auto c = std::make_unique<HttpJson>(server.port(), session, HttpJson::SignIn::None);
        c->signIn("001", user, "");
        return c;
    }
    static HttpReply count(HttpJson& c, const QString& sql = u"select count(*) from CK"_s) {
        return c.post("/v1/open", q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, sql}}));
    }
    // Runs statements on the kept sign-ins (while the server is down).
    void onSignInFile(const std::string& sql) {
        server::SqliteDb db((server.dataRoot() + u"/signins.db"_s).toStdString());
        db.exec(sql);
    }

    TestServer server;
};

TEST_F(KeptSignIns, AClientCarriesOnAcrossARestartWithoutSigningInAgain) {
    auto till = signedIn("till", "SYS");
    // A cursor left open, as a grid that read its first packet leaves one.
    const QJsonObject first = till->ok(
        "/v1/open",
        q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select * from HP"_s}, {u"packet"_s, 1}}));
    const QString cursor = first.value(u"cursor"_s).toString();
    ASSERT_FALSE(cursor.isEmpty());
    const QJsonObject write = q({{u"account"_s, u"001"_s},
                                 {u"provider"_s, u"pTmp"_s},
                                 {u"requestId"_s, u"till-write-1"_s},
                                 {u"sql"_s, u"update CK set BZ = '重启前' where ID = (select min(ID) from CK)"_s}});
    till->ok("/v1/execute", write);

    server.restart();

    // The same session and token read and write; the call without the account
    // set named relies on the session's choice, made again from the sign-in.
    EXPECT_EQ(count(*till).status, 200);
    till->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                               {u"sql"_s, u"update CK set WZ = '重启后' where ID = (select min(ID) from CK)"_s}}));
    EXPECT_EQ(server.scalarAsServer("001", "select BZ || '/' || WZ from CK where ID = (select min(ID) from CK)"),
              "重启前/重启后");
    // A write sent again after the restart gets its first answer, not a second run.
    server.runAsServer("001", "update CK set BZ = '已改' where ID = (select min(ID) from CK)");
    till->ok("/v1/execute", write);
    EXPECT_EQ(server.scalarAsServer("001", "select BZ from CK where ID = (select min(ID) from CK)"), "已改");
    // The old process's cursor is refused as one, so the client opens its query again.
    const HttpReply old = till->post("/v1/fetch", q({{u"cursor"_s, cursor}, {u"count"_s, 5}}));
    EXPECT_EQ(old.status, 404);
    EXPECT_NE(old.body.find("restarted"), std::string::npos) << old.body;
    // The log names the user of the kept sign-in.
    till->ok("/v1/batch", q({{u"account"_s, u"001"_s},
                             {u"operation"_s, u"审核 CG2026120001"_s},
                             {u"items"_s, QJsonArray{q({{u"kind"_s, u"execute"_s},
                                                        {u"provider"_s, u"pTmp"_s},
                                                        {u"sql"_s, u"update CK set MC = MC where ID = -1"_s}})}}}));
    EXPECT_EQ(server.scalarAsServer("001", "select uName || '|' || cName from AppLog where CZ = '审核 CG2026120001'"),
              "系统管理员|test");
    // What the file holds is of no use to its reader: hashes, never a token.
    QFile file(server.dataRoot() + u"/signins.db"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(QByteArray::fromStdString(till->token())));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// Each way a sign-in ends holds across a restart; a clerk left alone in the
// same round carries on, so the refusals are not the restart's own doing.
TEST_F(KeptSignIns, WhatEndedASignInStillEndsItAfterARestart) {
    struct Case {
        const char* name;
        std::function<void(HttpJson& victim, HttpJson& admin)> before;  // with the server up
        std::string whileDown;                                          // on the file while down
    };
    const std::vector<Case> cases = {
        {"signed out", [](HttpJson& v, HttpJson&) { v.ok("/v1/signOut", {}); }, ""},
        {"idle past its limit while the server was down", [](HttpJson&, HttpJson&) {},
         "update signin set expires = expires - 13 * 3600, lastused = lastused - 13 * 3600 where usercode = 'C1'"},
        {"user deleted",
         [this](HttpJson&, HttpJson&) { server.runAsServer("001", "delete from AppUser where ID = 7"); }, ""},
        {"password set by the manager",
         [](HttpJson&, HttpJson& a) {
             a.ok("/v1/setPassword", q({{u"account"_s, u"001"_s}, {u"ID"_s, 7}, {u"password"_s, u"new-1"_s}}));
         },
         ""},
        {"password changed on the server's own",
         [this](HttpJson&, HttpJson&) {
             server.runAsServer("001", "update AppUser set uPassword = 'other' where ID = 7");
         },
         ""},
        {"forged token", [](HttpJson& v, HttpJson&) { v.setToken(std::string(32, 'a')); }, ""},
        {"token altered by one character",
         [](HttpJson& v, HttpJson&) {
             std::string t = v.token();
             t[5] = t[5] == '0' ? '1' : '0';
             v.setToken(t);
         },
         ""},
        {"kept row pointed at another user", [](HttpJson&, HttpJson&) {},
         "update signin set userid = 1, usercode = 'SYS' where usercode = 'C1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clerks as they were (a case may delete one).
        server.runAsServer("001",
                           "delete from AppUser where ID in (7, 8); delete from AppUserGroup where gName = '店员组';"
                           "delete from Sys_GroupFuncRight where UserGroupNo = '店员组'");
        SetUp();
        auto victim = signedIn(std::string("victim-") + c.name, "C1");
        auto bystander = signedIn(std::string("bystander-") + c.name, "C2");
        auto admin = signedIn(std::string("admin-") + c.name, "SYS");
        ASSERT_EQ(count(*victim).status, 200);
        c.before(*victim, *admin);
        server.restart([&] {
            if (!c.whileDown.empty()) onSignInFile(c.whileDown);
        });
        const HttpReply refused = count(*victim);
        EXPECT_EQ(refused.status, 401) << refused.body;
        EXPECT_EQ(refused.json.value(u"code"_s).toString(), u"not_signed_in"_s);
        // Refused for good, not only at its first call after the restart.
        EXPECT_EQ(count(*victim).status, 401);
        EXPECT_EQ(count(*bystander).status, 200) << bystander->session();
        EXPECT_EQ(count(*admin).status, 200);
    }
}

// A user's other sign-ins end when the password changes; the one that changed it goes on,
// across a restart too, with the rights the account set gives its user now.
TEST_F(KeptSignIns, APasswordChangeEndsTheUsersOtherSignIns) {
    auto counter = signedIn("counter", "C1");
    auto office = signedIn("office", "C1");
    const QJsonObject write = q({{u"account"_s, u"001"_s},
                                 {u"provider"_s, u"pTmp"_s},
                                 {u"sql"_s, u"update CK set BZ = '店员' where ID = (select min(ID) from CK)"_s}});
    office->ok("/v1/execute", write);
    office->ok("/v1/changePassword", q({{u"password"_s, u""_s}, {u"newPassword"_s, u"mine-2"_s}}));
    EXPECT_EQ(count(*counter).status, 401);
    EXPECT_EQ(count(*office).status, 200);
    server.restart([this] {
        // Moved to a group without rights while the server was down.
        server::SqliteDb db((server.dataRoot() + u"/data/001/ZrData.mdb"_s).toStdString());
        db.exec("update AppUser set gName = '' where ID = 7");
    });
    EXPECT_EQ(count(*office).status, 200);
    EXPECT_EQ(count(*counter).status, 401);
    const HttpReply refused = office->post("/v1/execute", write);
    EXPECT_EQ(refused.status, 403) << refused.body;
}

// A server process killed outright (a power cut) and a new one started on
// its data root: the sign-in made just before the kill holds.
TEST(KeptSignInsOfAKilledServer, HoldInTheServerStartedAfterIt) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    { server::AccountRegistry prepare(root); }
    std::string token;
    {
        ChildServer first(root);
        ASSERT_GT(first.port(), 0);
        HttpJson till(first.port(), "till");
        token = till.token();
    }  // killed
    ChildServer second(root);
    ASSERT_GT(second.port(), 0);
    HttpJson till(second.port(), "till", HttpJson::SignIn::None);
    till.setToken(token);
    const HttpReply r =
        till.post("/v1/open",
                  q({{u"account"_s, u"001"_s}, {u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select count(*) from CK"_s}}));
    EXPECT_EQ(r.status, 200) << r.body;
}

}  // namespace
