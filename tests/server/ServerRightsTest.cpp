// Rights hold on the server, whatever a hand-made client sends: users,
// groups, rights, audit levels, the company record, the operation log and
// the request ids are written only through the calls that check the
// caller's right, and a bill kind's tables only by the rights of its kind.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>

#include "HttpJson.h"
#include "RequestBodies.h"
#include "TestServer.h"
#include "Version.h"

using namespace Qt::StringLiterals;

namespace {

using namespace requestbodies;

// One request that must be refused: a label that `SCOPED_TRACE` prints on failure, the endpoint
// path, the JSON body, the expected HTTP status, and the string expected in the reply's "code"
// field.
struct Attempt {
    const char* what;
    const char* path;
    QJsonObject body;
    int status;
    const char* code;
};

// Google Test builds a new fixture for each test, so every test gets its own `TestServer` and its
// own three clients. The state seeded in `SetUp` therefore never carries from one test to the
// next.
class ServerRights : public ::testing::Test {
protected:
    // The seed must run before the sign-ins: users 7 and 8 do not exist until these inserts. The
    // clerk's group holds only Insert on mnuXskd. The manager's group holds mnuUser, mnuPopedom,
    // and Insert, Delete and Auditing1 on mnuXskd. Sale 2026120001 starts as a draft with uFlag 0.
    void SetUp() override {
        // A clerk whose only right is entering sales bills, a manager of users
        // and rights who holds less than the administrators, and a draft sale.
        server.runAsServer(
            "001",
            "insert into AppUserGroup(gName, gMemo, bmid) values ('店员组', '', 1), ('主管组', '', 1);"
            "insert into Sys_GroupFuncRight values ('SD', '店员组', '0504', 'mnuXskd', 'Insert', '2026-01-01');"
            "insert into Sys_GroupFuncRight values ('SD', '主管组', '0106', 'mnuUser', '', '2026-01-01');"
            "insert into Sys_GroupFuncRight values ('SD', '主管组', '0108', 'mnuPopedom', '', '2026-01-01');"
            "insert into Sys_GroupFuncRight values ('SD', '主管组', '0504', 'mnuXskd', 'Insert,Delete,Auditing1', "
            "'2026-01-01');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (7, 'C1', '店员', '店员组', '');"
            "insert into AppUser(ID, uCode, uName, gName, uPassword) values (8, 'M1', '主管', '主管组', '');"
            "insert into XSKDZB(ID, DJBH, RQ, uFlag) values (2026120001, 'XS2026120001', '2026-12-01', 0);");
        // The clerk and the manager are built with `SignIn::None`, so they sign in here, once
        // their users exist.
        clerk.signIn("001", "C1");
        manager.signIn("001", "M1");
        // Every client, admin included, makes the same ConnectAct call on account 001 before any
        // test request is sent.
        for (HttpJson* c : {&clerk, &manager, &admin})
            c->ok("/v1/method",
                  q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    }

    // Everything the attempts aim at, as the server reads it.
    std::string stored() {
        // Packs every table the attempts aim at into one string, with one '|'-separated part per
        // table. Any insert, delete or edit of the listed columns changes the string, so one
        // comparison covers them all. AppLog, CGSHZB and ServerRequestLog contribute only their
        // row counts.
        return server.scalarAsServer(
            "001",
            "select (select group_concat(ID || uCode || uName || ifnull(gName, '') || ifnull(uPassword, ''), ';') from "
            "AppUser)"
            " || '|' || (select group_concat(gName, ';') from AppUserGroup)"
            " || '|' || (select group_concat(UserGroupNo || ObjectName || FuncItems, ';') from Sys_GroupFuncRight)"
            " || '|' || (select group_concat(IndexNo || FuncItemNo, ';') from Sys_FuncItem)"
            " || '|' || (select fAuditNum || fCompanyName from CompanyInfo)"
            " || '|' || (select count(*) from AppLog)"
            " || '|' || (select group_concat(ID || DJBH || uFlag, ';') from XSKDZB)"
            " || '|' || (select count(*) from CGSHZB)"
            " || '|' || (select count(*) from ServerRequestLog)"
            " || '|' || (select group_concat(ID || BH || ifnull(PM, ''), ';') from HP)"
            " || '|' || (select group_concat(ID || ifnull(MC, ''), ';') from (select ID, MC from GYS union all "
            "select ID, MC from KH union all select ID, MC from CK union all select ID, VIPName from VIP))"
            " || '|' || (select count(*) || ifnull(sum(SL), 0) from Inv_ItemList)"
            " || '|' || (select count(*) || ifnull(sum(QCS), 0) from HPKC)"
            " || '|' || (select group_concat(TableName || MaxNo, ';') from MaxBillNo)");
    }

    // The snapshot is taken afresh before each attempt. If one attempt wrongly changes data, only
    // that attempt's last check fails, and the attempts after it are still compared against the
    // state they started from.
    void expectRefused(HttpJson& who, const std::vector<Attempt>& attempts) {
        for (const Attempt& a : attempts) {
            SCOPED_TRACE(a.what);
            const std::string before = stored();
            const HttpReply r = who.post(a.path, a.body);
            EXPECT_EQ(r.status, a.status) << r.body;
            // A reply with no "code" field yields an empty string, which fails against any
            // expected code such as "forbidden".
            EXPECT_EQ(r.json.value(u"code"_s).toString().toStdString(), a.code) << r.body;
            EXPECT_EQ(stored(), before);
        }
    }

    // Members are built in declaration order, so the server exists before the clients below read
    // `server.port()` in their initializers.
    TestServer server;
    // The clerk and the manager sign in later, in `SetUp`. The admin uses `HttpJson`'s default
    // sign-in mode, and its user is not seeded here.
    HttpJson clerk{server.port(), "clerk", HttpJson::SignIn::None};
    HttpJson manager{server.port(), "manager", HttpJson::SignIn::None};
    HttpJson admin{server.port(), "admin"};
};

// Every attempt needs a right the clerk lacks: user, group, right or audit tables, the company
// record, the log, the request ids, purchase tables, or the sale's audit and delete items. The
// batch attempt pairs an insert the clerk may make with a refused log insert. The whole batch gets
// 403 and the snapshot is unchanged, so sale 2026120002 is not kept either.
TEST_F(ServerRights, ARestrictedUserChangesNothingBeyondItsRights) {
    // The key of the draft sale seeded in `SetUp`. It is used both for updates and for deletes.
    const QJsonObject sale{{u"ID"_s, 2026120001}};
    expectRefused(
        clerk,
        {
            {"a user with a plain-text password in the administrators' group", "/v1/execute",
             exec(
                 u"insert into AppUser(ID, uCode, uName, gName, uPassword) values (20, 'X', 'x', '系统管理组', 'pw')"_s),
             403, "forbidden"},
            {"a user through a change log", "/v1/apply",
             apply(u"AppUser"_s, insertRow({{u"ID"_s, 20}, {u"uCode"_s, u"X"_s}, {u"gName"_s, u"店员组"_s}})), 403,
             "forbidden"},
            {"the own group into the administrators'", "/v1/apply",
             apply(u"AppUser"_s, updateRow({{u"ID"_s, 7}}, {{u"gName"_s, u"系统管理组"_s}})), 403, "forbidden"},
            {"a right granted by a statement", "/v1/execute",
             exec(u"insert into Sys_GroupFuncRight values('SD', '店员组', '0104', 'mnuBackup', '', '2026-01-01')"_s),
             403, "forbidden"},
            {"a right granted by a change log", "/v1/apply",
             apply(u"Sys_GroupFuncRight"_s,
                   insertRow({{u"UserGroupNo"_s, u"店员组"_s}, {u"ObjectName"_s, u"mnuBackup"_s}})),
             403, "forbidden"},
            {"a right granted through the rights call", "/v1/groupRights",
             q({{u"group"_s, u"店员组"_s},
                {u"rights"_s,
                 QJsonArray{q({{u"node"_s, u"0104"_s}, {u"object"_s, u"mnuBackup"_s}, {u"items"_s, u""_s}})}}}),
             403, "forbidden"},
            {"a group renamed", "/v1/apply",
             apply(u"AppUserGroup"_s, updateRow({{u"gName"_s, u"店员组"_s}}, {{u"gName"_s, u"x"_s}})), 403,
             "forbidden"},
            {"audit levels by a statement", "/v1/execute", exec(u"update CompanyInfo set fAuditNum = 3"_s), 403,
             "forbidden"},
            {"audit items by a statement", "/v1/execute",
             exec(u"insert into Sys_FuncItem(ObjectType,IndexNo,FuncItemNo) values('Bill','041','Auditing2')"_s), 403,
             "forbidden"},
            {"audit levels through their call", "/v1/auditLevels", q({{u"levels"_s, 3}}), 403, "forbidden"},
            {"the company record", "/v1/apply",
             apply(u"CompanyInfo"_s, updateRow({{u"fAccountID"_s, 1}}, {{u"fCompanyName"_s, u"x"_s}})), 403,
             "forbidden"},
            {"a forged log line", "/v1/execute",
             exec(u"insert into AppLog(uName, CZ) values ('SYS', '备份帐套 001')"_s), 403, "forbidden"},
            {"log lines deleted by a statement", "/v1/execute", exec(u"delete from AppLog"_s), 403, "forbidden"},
            {"log lines deleted through their call", "/v1/deleteLog", q({{u"upTo"_s, u"2099-01-01"_s}}), 403,
             "forbidden"},
            {"the request ids", "/v1/execute", exec(u"delete from ServerRequestLog"_s), 403, "forbidden"},
            {"a purchase bill, no right of its kind", "/v1/apply",
             apply(u"CGSHZB"_s, insertRow({{u"ID"_s, 2026120009}, {u"DJBH"_s, u"CS2026120009"_s}})), 403, "forbidden"},
            {"purchase lines by a statement", "/v1/execute",
             exec(u"insert into CGSH(ZBID, HH, HPID, SL) values (2026120009, 1, 1, 5)"_s), 403, "forbidden"},
            {"a sale audited without the audit right", "/v1/apply",
             apply(u"XSKDZB"_s, updateRow(sale, {{u"uFlag"_s, 1}})), 403, "forbidden"},
            {"a sale audited by a statement", "/v1/execute",
             exec(u"update XSKDZB set uFlag = 1 where ID = 2026120001"_s), 403, "forbidden"},
            {"a sale deleted without the delete right", "/v1/execute",
             exec(u"delete from XSKDZB where ID = 2026120001"_s), 403, "forbidden"},
            {"a sale deleted by a change log", "/v1/apply", apply(u"XSKDZB"_s, deleteRow(sale)), 403, "forbidden"},
            {"an allowed item does not carry a refused one", "/v1/batch",
             q({{u"items"_s, QJsonArray{q({{u"kind"_s, u"apply"_s},
                                           {u"provider"_s, u"pTmp"_s},
                                           {u"table"_s, u"XSKDZB"_s},
                                           {u"changes"_s, QJsonArray{insertRow({{u"ID"_s, 2026120002},
                                                                                {u"DJBH"_s, u"XS2026120002"_s}})}}}),
                                        q({{u"kind"_s, u"execute"_s},
                                           {u"provider"_s, u"pTmp"_s},
                                           {u"sql"_s, u"insert into AppLog(CZ) values ('x')"_s}})}}}),
             403, "forbidden"},
        });
    // What the clerk's right covers goes through.
    clerk.ok("/v1/apply", apply(u"XSKDZB"_s, insertRow({{u"ID"_s, 2026120003}, {u"DJBH"_s, u"XS2026120003"_s}})));
    // With Insert as its only item, the clerk may still edit its new bill. Assigning uFlag to
    // itself leaves the audit counter where it was, and the statement is accepted.
    clerk.ok("/v1/execute", exec(u"update XSKDZB set BZ = 'x', uFlag = uFlag where ID = 2026120003"_s));
    // BZ is 'x' and the new bill's uFlag reads as 0 through ifnull, so the concatenation is "x0".
    // A moved counter would give "x1".
    EXPECT_EQ(server.scalarAsServer("001", "select BZ || ifnull(uFlag, 0) from XSKDZB where ID = 2026120003"), "x0");
}

// The manager holds the users' and rights' windows but may not reach the account coded SYS, place
// anyone in the administrators' group, set passwords through a change log, or grant rights its own
// group lacks. Renaming to SYS and inserting " sys" are both expected to be refused.
TEST_F(ServerRights, AUserManagerNeitherTakesOverSysNorHandsOutMoreThanItsOwn) {
    // The tests treat the AppUser row with ID 1 as SYS.
    const QJsonObject sys{{u"ID"_s, 1}};
    // The last attempt is the only one that expects 409 "referenced" rather than 403. The manager
    // may delete groups, but the clerk's group still holds user 7.
    expectRefused(
        manager,
        {
            {"the own code renamed to SYS", "/v1/apply",
             apply(u"AppUser"_s, updateRow({{u"ID"_s, 8}}, {{u"uCode"_s, u"SYS"_s}})), 403, "forbidden"},
            {"a second user with the code sys", "/v1/apply",
             apply(u"AppUser"_s, insertRow({{u"ID"_s, 21}, {u"uCode"_s, u" sys"_s}, {u"gName"_s, u"店员组"_s}})), 403,
             "forbidden"},
            {"SYS's name changed", "/v1/apply", apply(u"AppUser"_s, updateRow(sys, {{u"uName"_s, u"x"_s}})), 403,
             "forbidden"},
            {"SYS deleted", "/v1/apply", apply(u"AppUser"_s, deleteRow(sys)), 403, "forbidden"},
            {"a user given the administrators' group", "/v1/apply",
             apply(u"AppUser"_s, insertRow({{u"ID"_s, 21}, {u"uCode"_s, u"X"_s}, {u"gName"_s, u"系统管理组"_s}})), 403,
             "forbidden"},
            {"a user with a password", "/v1/apply",
             apply(u"AppUser"_s, insertRow({{u"ID"_s, 21}, {u"uCode"_s, u"X"_s}, {u"uPassword"_s, u"pw"_s}})), 403,
             "forbidden"},
            {"the own group granted what it lacks", "/v1/groupRights",
             q({{u"group"_s, u"主管组"_s},
                {u"rights"_s,
                 QJsonArray{q({{u"node"_s, u"0104"_s}, {u"object"_s, u"mnuBackup"_s}, {u"items"_s, u""_s}})}}}),
             403, "forbidden"},
            {"the administrators' rights changed", "/v1/groupRights",
             q({{u"group"_s, u"系统管理组"_s}, {u"rights"_s, QJsonArray{}}}), 403, "forbidden"},
            {"the administrators' group deleted", "/v1/apply",
             apply(u"AppUserGroup"_s, deleteRow({{u"gName"_s, u"系统管理组"_s}})), 403, "forbidden"},
            {"a group that still has users", "/v1/apply",
             apply(u"AppUserGroup"_s, deleteRow({{u"gName"_s, u"店员组"_s}})), 409, "referenced"},
        });

    // Within its own rights the manager adds a clerk, grants and renames.
    manager.ok(
        "/v1/apply",
        apply(u"AppUser"_s,
              insertRow({{u"ID"_s, 22}, {u"uCode"_s, u"C2"_s}, {u"uName"_s, u"新店员"_s}, {u"gName"_s, u"店员组"_s}})));
    // Insert,Delete on mnuXskd lies within the manager's own Insert,Delete,Auditing1, so this
    // grant passes where mnuBackup was refused.
    manager.ok(
        "/v1/groupRights",
        q({{u"group"_s, u"店员组"_s},
           {u"rights"_s,
            QJsonArray{q({{u"node"_s, u"0504"_s}, {u"object"_s, u"mnuXskd"_s}, {u"items"_s, u"Insert,Delete"_s}})}}}));
    // Renaming the group is keyed by the old gName.
    manager.ok("/v1/apply",
               apply(u"AppUserGroup"_s, updateRow({{u"gName"_s, u"店员组"_s}}, {{u"gName"_s, u"收银组"_s}})));
    // Both users that were in the old group now carry the new name. The rename reaches AppUser
    // rows, including user 22 added just above.
    EXPECT_EQ(server.scalarAsServer("001", "select group_concat(uCode || gName, ';') from AppUser where ID in (7, 22)"),
              "C1收银组;C2收银组");
    // Excluding the administrators' and the manager's groups leaves one mnuXskd row, now filed
    // under the new group name with the items just granted.
    EXPECT_EQ(
        server.scalarAsServer("001",
                              "select UserGroupNo || ObjectName || FuncItems from Sys_GroupFuncRight where UserGroupNo "
                              "<> '系统管理组' and ObjectName = 'mnuXskd' and UserGroupNo <> '主管组'"),
        "收银组mnuXskdInsert,Delete");
    // Rights are read at each call: the renamed group's new delete right holds at once.
    clerk.ok("/v1/apply", apply(u"XSKDZB"_s, deleteRow({{u"ID"_s, 2026120001}})));
    // The clerk signed in before the grant and the rename, yet its delete succeeds, so the check
    // runs at each call. A count of 0 confirms the row is gone.
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from XSKDZB where ID = 2026120001"), "0");
}

// No bill audited and nothing posted: the demo set's bills back to drafts.
void clearAudits(TestServer& server) {
    // Empties the stock ledger, so nothing stays posted by earlier audits.
    std::string sql = "delete from Inv_ItemList;";
    // Bill header tables whose audit counter uFlag is reset to 0, which makes every bill a draft
    // again.
    for (const char* table : {"CGDDZB", "CGSHZB", "CGTHZB", "XSDDZB", "XSKDZB", "XSTHZB", "LSKDZB", "LLZB", "TLZB",
                              "CPJCZB", "KCPDZB", "CKDBZB", "QTKCBDZB", "FYKZZB", "QTSRZB", "CGFKZB", "XSSKZB"})
        sql += std::string("update ") + table + " set uFlag = 0;";
    // All the statements go to the server in one call on account 001.
    server.runAsServer("001", sql);
}

// An audit counter moves only by the bill's own act, whatever rights the
// caller holds; while a bill stands audited the levels stay as they are.
TEST_F(ServerRights, AuditCountersMoveOnlyByTheBillsActAndAuditedBillsKeepTheLevels) {
    // Audit levels are refused with 409 "audited_bills" while any bill stands audited, as shown
    // below, so the bills are cleared first.
    clearAudits(server);
    // Two levels here let the test audit the sale to level 1 and still have a level left to try.
    admin.ok("/v1/auditLevels", q({{u"levels"_s, 2}}));
    const QJsonObject sale{{u"ID"_s, 2026120001}};
    // The manager holds Auditing1 on mnuXskd, yet even this raise through a change log is refused.
    EXPECT_EQ(manager.post("/v1/apply", apply(u"XSKDZB"_s, updateRow(sale, {{u"uFlag"_s, 1}}))).status, 403);
    // Audits the sale to level 1 directly on the server, bypassing the rights checks, to reach the
    // audited state.
    server.runAsServer("001", "update XSKDZB set uFlag = 1 where ID = 2026120001");
    // No route may move the counter: a direct set to 2, a key that claims uFlag 0 while 1 is
    // stored, a set back to 0, a statement, uFlag + 1, or a new row inserted already at 2.
    expectRefused(
        manager,
        {
            {"the second level", "/v1/apply", apply(u"XSKDZB"_s, updateRow(sale, {{u"uFlag"_s, 2}})), 403, "forbidden"},
            {"a claim that the bill was a draft", "/v1/apply",
             apply(u"XSKDZB"_s, updateRow({{u"ID"_s, 2026120001}, {u"uFlag"_s, 0}}, {{u"uFlag"_s, 2}})), 403,
             "forbidden"},
            {"undoing the audit", "/v1/apply", apply(u"XSKDZB"_s, updateRow(sale, {{u"uFlag"_s, 0}})), 403,
             "forbidden"},
            {"undoing by a statement", "/v1/execute", exec(u"update XSKDZB set uFlag = 0 where ID = 2026120001"_s), 403,
             "forbidden"},
            {"a computed counter", "/v1/execute", exec(u"update XSKDZB set uFlag = uFlag + 1 where ID = 2026120001"_s),
             403, "forbidden"},
            {"a new bill inserted audited", "/v1/apply",
             apply(u"XSKDZB"_s, insertRow({{u"ID"_s, 2026120005}, {u"DJBH"_s, u"XS2026120005"_s}, {u"uFlag"_s, 2}})),
             403, "forbidden"},
        });
    // While a bill is audited, even part of the way, the levels stay as they are.
    expectRefused(admin, {{"one level", "/v1/auditLevels", q({{u"levels"_s, 1}}), 409, "audited_bills"},
                          {"three levels", "/v1/auditLevels", q({{u"levels"_s, 3}}), 409, "audited_bills"},
                          {"ten levels", "/v1/auditLevels", q({{u"levels"_s, 10}}), 400, "bad_request"}});
    // With no audited bills left, the level change is accepted again.
    clearAudits(server);
    // Three levels after two.
    admin.ok("/v1/auditLevels", q({{u"levels"_s, 3}}));
    // With three levels, the function items whose IndexNo starts with 04 are exactly 041 Auditing2
    // and 042 Auditing3, each with its name. The expected string is fAuditNum, ':', then those
    // rows joined by ';'.
    EXPECT_EQ(server.scalarAsServer(
                  "001",
                  "select fAuditNum || ':' || (select group_concat(IndexNo || FuncItemNo || FuncItemName, ';') from "
                  "(select * from Sys_FuncItem where IndexNo like '04%' order by IndexNo)) from CompanyInfo"),
              "3:041Auditing2二审;042Auditing3三审");
}

// The user manager sets a clerk's password through the server; the clerk
// must choose their own at the next sign-in, and the login's hint knows who
// has no password.
TEST_F(ServerRights, APasswordSetByTheManagerIsChangedAtTheNextSignIn) {
    // The clerk's group has no mnuUser right, so setting any password is refused.
    expectRefused(clerk, {{"without the users' right", "/v1/setPassword", q({{u"ID"_s, 7}, {u"password"_s, u"x"_s}}),
                           403, "forbidden"}});
    // Even with the users' right, the manager may not set SYS's password.
    expectRefused(
        manager, {{"SYS's password", "/v1/setPassword", q({{u"ID"_s, 1}, {u"password"_s, u"x"_s}}), 403, "forbidden"}});
    // The clerk's password is set through the server call.
    manager.ok("/v1/setPassword", q({{u"ID"_s, 7}, {u"password"_s, u"start-1"_s}}));
    // The stored value starts with the "pbkdf2$" prefix instead of the text "start-1".
    EXPECT_EQ(server.scalarAsServer("001", "select substr(uPassword, 1, 7) from AppUser where ID = 7"), "pbkdf2$");
    // The call writes exactly one log line naming the clerk's code.
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from AppLog where CZ = '设置密码 C1'"), "1");

    // A separate, unsigned client, so the clerk's sign-in flow is tested from the start.
    HttpJson till(server.port(), "till", HttpJson::SignIn::None);
    const QJsonObject body = q({{u"account"_s, u"001"_s},
                                {u"user"_s, u"C1"_s},
                                {u"password"_s, u"start-1"_s},
                                {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                {u"workstation"_s, u"T"_s}});
    // An empty password is refused with 403 now that C1 has a password.
    EXPECT_EQ(till.post("/v1/signIn", q({{u"account"_s, u"001"_s},
                                         {u"user"_s, u"C1"_s},
                                         {u"password"_s, u""_s},
                                         {u"clientVersion"_s, QLatin1String(shopdesk::version())}}))
                  .status,
              403);
    // The first sign-in with the password the manager set succeeds and is flagged to force a
    // change.
    const QJsonObject first = till.ok("/v1/signIn", body);
    EXPECT_TRUE(first.value(u"mustChangePassword"_s).toBool());
    // The token from that sign-in makes the change-password call run as C1.
    till.setToken(first.value(u"token"_s).toString().toStdString());
    // The call takes the current password as well as the new one.
    till.ok("/v1/changePassword", q({{u"password"_s, u"start-1"_s}, {u"newPassword"_s, u"mine-2"_s}}));
    const QJsonObject again = till.ok("/v1/signIn", q({{u"account"_s, u"001"_s},
                                                       {u"user"_s, u"C1"_s},
                                                       {u"password"_s, u"mine-2"_s},
                                                       {u"clientVersion"_s, QLatin1String(shopdesk::version())}}));
    // After the change, a sign-in with the new password is no longer flagged.
    EXPECT_FALSE(again.value(u"mustChangePassword"_s).toBool());

    // Before sign-in: who still has no password (the hint), never more of the column.
    QStringList none;
    // Each user comes as an array whose element 0 is the user code and element 2 is true when no
    // password is set. Only those codes are collected.
    for (const QJsonValue& u : till.ok("/v1/loginUsers", q({{u"account"_s, u"001"_s}})).value(u"users"_s).toArray())
        if (u.toArray().at(2).toBool()) none << u.toArray().at(0).toString();
    // SYS is seeded without a password. C1 has just gained one, so it must not appear.
    EXPECT_TRUE(none.contains(u"SYS"_s));
    EXPECT_FALSE(none.contains(u"C1"_s));
}

TEST_F(ServerRights, TheServersOwnCallsWriteTheirLogLine) {
    // Leaves exactly one log line, dated 2020-01-01, so the deletion's count is known.
    server.runAsServer("001",
                       "delete from AppLog; insert into AppLog(uName, CZ, RQ) values ('x', 'old', '2020-01-01')");
    // An upTo of 2020-01-01 removes the line dated that day, so the bound includes that date: 1
    // row.
    EXPECT_EQ(admin.ok("/v1/deleteLog", q({{u"upTo"_s, u"2020-01-01"_s}})).value(u"rowsAffected"_s).toInt(), 1);
    // An empty rights array clears every right of the clerk's group.
    admin.ok("/v1/groupRights", q({{u"group"_s, u"店员组"_s}, {u"rights"_s, QJsonArray{}}}));
    // A change log on CompanyInfo is accepted for the admin.
    admin.ok("/v1/apply", apply(u"CompanyInfo"_s, updateRow({{u"fAccountID"_s, 1}}, {{u"fCompanyName"_s, u"新店"_s}})));
    // The three calls leave three lines in call order. The deleteLog call's own line survives its
    // deletion, so it is written after the rows are removed.
    EXPECT_EQ(server.scalarAsServer("001", "select group_concat(CZ, ';') from (select CZ from AppLog order by rowid)"),
              "删除日志 2020-01-01;修改组权限 店员组;修改企业资料");
    // The empty array left no rights rows for the group.
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from Sys_GroupFuncRight where UserGroupNo = '店员组'"),
              "0");
}

// Registers are written by the rights of the window that edits them (a new
// row needs its Insert, a deleted one its Delete), customers by a sales
// bill's right, the stock ledger by a bill kind that posts, the stock per
// warehouse and the bill counters by no window at all; a register's deleted
// rows are logged by their key.
// An ID is drawn only for a table the caller may add a row to, judged as
// the insert itself would be; a refused draw leaves the counter as it was.
TEST_F(ServerRights, IdsAreDrawnOnlyForATableTheCallerMayAddTo) {
    // Builds the request body that names the table to draw an ID for.
    const auto draw = [](const char* table) { return q({{u"table"_s, QLatin1String(table)}}); };
    // The clerk lacks the windows for goods, warehouses, users, purchase receipts and employee
    // photos, so none of these draws is allowed.
    expectRefused(clerk, {
                             {"goods without the goods window", "/v1/nextId", draw("HP"), 403, "forbidden"},
                             {"a warehouse", "/v1/nextId", draw("CK"), 403, "forbidden"},
                             {"a user", "/v1/nextId", draw("AppUser"), 403, "forbidden"},
                             {"a purchase receipt", "/v1/nextId", draw("CGSHZB"), 403, "forbidden"},
                             {"an employee's photo", "/v1/nextId", draw("YG_Pict"), 403, "forbidden"},
                         });
    // The users' and rights' windows do not cover goods.
    expectRefused(manager, {{"goods by the user manager", "/v1/nextId", draw("HP"), 403, "forbidden"}});
    // within the caller's rights: the sales bill's customers and header, users for their manager
    const struct {
        HttpJson* who;
        const char* table;
    } allowed[] = {{&clerk, "KH"}, {&clerk, "XSKDZB"}, {&manager, "AppUser"}, {&admin, "HP"}};
    for (const auto& a : allowed) {
        // Each draw must return a positive ID.
        const qint64 id = a.who->ok("/v1/nextId", draw(a.table)).value(u"id"_s).toInteger();
        EXPECT_GT(id, 0) << a.table;
        // The counter row is named 'ID:' plus the upper-cased table, for example 'ID:APPUSER'. It
        // holds the next value: after drawing 5 it reads 6.
        EXPECT_EQ(server.scalarAsServer("001", "select MaxNo from MaxBillNo where TableName = 'ID:" +
                                                   QString::fromLatin1(a.table).toUpper().toStdString() + "'"),
                  std::to_string(id + 1))
            << a.table;
    }
}

// A goods clerk may insert goods and edit its own new row. It may not delete goods, write vendors,
// customers, warehouses or members, or touch the ledger, the per-warehouse stock or the bill
// counters.
TEST_F(ServerRights, RegistersAndTheLedgerAreWrittenByTheRightsOfTheirWindows) {
    // Seeds a goods group with Insert only on mnuHp, user 9 in it, one stock row (goods 1,
    // warehouse 1, quantity 5), and a bill counter at 4. These give the stock and counter attempts
    // existing rows to aim at.
    server.runAsServer(
        "001",
        "insert into AppUserGroup(gName, gMemo, bmid) values ('货品组', '', 1);"
        "insert into Sys_GroupFuncRight values ('SD', '货品组', '0206', 'mnuHp', 'Insert', '2026-01-01');"
        "insert into AppUser(ID, uCode, uName, gName, uPassword) values (9, 'G1', '货品员', '货品组', '');"
        "insert into HPKC(HPID, CKID, QCS, JCS) values (1, 1, 5, 5);"
        "insert into MaxBillNo(TableName, MaxNo) values ('XSKD202612', 4);");
    // Signs in only after user G1 exists, then makes the same ConnectAct call as the fixture's
    // clients.
    HttpJson goods{server.port(), "goods", HttpJson::SignIn::None};
    goods.signIn("001", "G1");
    goods.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    // The key of the goods row that the delete attempts aim at.
    const QJsonObject item{{u"ID"_s, 1}};
    expectRefused(
        goods,
        {
            {"goods deleted without the delete item", "/v1/apply", apply(u"HP"_s, deleteRow(item)), 403, "forbidden"},
            {"goods deleted by a statement", "/v1/execute", exec(u"delete from HP where ID = 1"_s), 403, "forbidden"},
            {"a vendor", "/v1/apply", apply(u"GYS"_s, insertRow({{u"ID"_s, 90}, {u"BH"_s, u"V90"_s}})), 403,
             "forbidden"},
            {"a customer without a sales right", "/v1/execute",
             exec(u"insert into KH(ID, BH, MC) values (90, 'K90', 'x')"_s), 403, "forbidden"},
            {"a warehouse renamed", "/v1/execute", exec(u"update CK set MC = 'x'"_s), 403, "forbidden"},
            {"a member", "/v1/apply", apply(u"VIP"_s, insertRow({{u"ID"_s, 90}, {u"VIPName"_s, u"x"_s}})), 403,
             "forbidden"},
            {"stock forged in the ledger", "/v1/execute",
             exec(
                 u"insert into Inv_ItemList(RQ, BillType, Flag, DJBH, HPID, SL, CKID) values (#2026-12-01#, 'PS', 1, 'X', 1, 99, 1)"_s),
             403, "forbidden"},
            {"the stock per warehouse", "/v1/execute", exec(u"update HPKC set QCS = 99"_s), 403, "forbidden"},
            {"a bill counter turned back", "/v1/execute", exec(u"update MaxBillNo set MaxNo = 1"_s), 403, "forbidden"},
        });
    // within the window's rights
    goods.ok("/v1/apply", apply(u"HP"_s, insertRow({{u"ID"_s, 90}, {u"BH"_s, u"G90"_s}, {u"PM"_s, u"新货"_s}})));
    // With Insert as its only mnuHp item, the goods clerk's edit of the row it just added is
    // accepted.
    goods.ok("/v1/apply", apply(u"HP"_s, updateRow({{u"ID"_s, 90}}, {{u"PM"_s, u"新货品"_s}})));
    // Customers are written under the clerk's sales right, a right the goods clerk lacked in the
    // refused attempt above.
    clerk.ok("/v1/execute", exec(u"insert into KH(ID, BH, MC) values (90, 'K90', '散客')"_s));
    // Only the update's name remains, so both writes went through.
    EXPECT_EQ(server.scalarAsServer("001", "select PM from HP where ID = 90"), "新货品");

    // a register's deletions in the operation log, by key
    server.runAsServer("001", "delete from AppLog");
    // The log is cleared first so only these two deletions are counted. The goods row is deleted
    // through a change log.
    admin.ok("/v1/apply", apply(u"HP"_s, deleteRow({{u"ID"_s, 90}, {u"BH"_s, u"G90"_s}})));
    // The customer row is deleted through a statement.
    admin.ok("/v1/execute", exec(u"delete from KH where ID = 90"_s));
    // The goods deletion's log line carries the row's code G90. The customer's line carries no
    // code.
    EXPECT_EQ(server.scalarAsServer("001", "select group_concat(CZ, ';') from (select CZ from AppLog order by rowid)"),
              "删除货品资料 G90;删除客户资料");
}

}  // namespace
