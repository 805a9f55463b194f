// The operation log is written by the server: sign-in and sign-out, account-set
// work, writes of the rights and audit-level tables, and the line a batch names;
// each row with user, workstation, date and time, in the transaction of the work.

#include <gtest/gtest.h>

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>

#include "HttpJson.h"
#include "TestServer.h"
#include "Version.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a JSON object from key/value pairs, so that each request body below can be written
// inline.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// Each test gets a fresh server of its own. Signing in through signedIn writes a row of its own,
// so tests that count rows call clearLog after signing in.
class OperationLog : public ::testing::Test {
protected:
    // The log as rows of "user|workstation|operation", oldest first.
    std::vector<std::string> log() {
        std::vector<std::string> rows;
        // The rows are joined with char(10) and ordered by rowid, so they come back in the order
        // they were written. A field holding a newline would split into two rows.
        const std::string all = server.scalarAsServer("001",
                                                      "select group_concat(uName || '|' || cName || '|' || CZ, "
                                                      "char(10)) from (select * from AppLog order by rowid)");
        QString text = QString::fromStdString(all);
        // SkipEmptyParts keeps an empty result from becoming one empty row, so a cleared log
        // compares equal to an empty vector.
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows.push_back(line.toStdString());
        return rows;
    }
    void clearLog() { server.runAsServer("001", "delete from AppLog"); }
    // Signs in to set 001 as SYS with an empty password, naming the workstation that the server
    // logs as cName. It then calls ConnectAct so that later calls work in set 001.
    std::unique_ptr<HttpJson> signedIn(const std::string& session, const char* workstation) {
        auto c = std::make_unique<HttpJson>(server.port(), session, HttpJson::SignIn::None);
        const QJsonObject r = c->ok("/v1/signIn", q({{u"account"_s, u"001"_s},
                                                     {u"user"_s, u"SYS"_s},
                                                     {u"password"_s, u""_s},
                                                     {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                                     {u"workstation"_s, QString::fromUtf8(workstation)}}));
        // The client was made with SignIn::None, so the token from the reply must be set before
        // the ConnectAct call can be made under this session.
        c->setToken(r.value(u"token"_s).toString().toStdString());
        c->ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
        return c;
    }

    TestServer server;
};

TEST_F(OperationLog, SignInAndSignOutWithUserWorkstationDateAndTime) {
    clearLog();
    auto till = signedIn("till", "TILL-1");
    // A successful sign-in logs the user's name, not the code typed, so SYS appears as 系统管理员.
    EXPECT_EQ(log(), (std::vector<std::string>{"系统管理员|TILL-1|登录系统"}));
    // RQ holds the date as yyyy-MM-dd, and SJ holds hours and minutes only, with no seconds.
    EXPECT_EQ(server.scalarAsServer("001", "select RQ from AppLog"),
              QDate::currentDate().toString(u"yyyy-MM-dd"_s).toStdString());
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d:\\d\\d$"_s)
                    .match(QString::fromStdString(server.scalarAsServer("001", "select SJ from AppLog")))
                    .hasMatch());
    till->ok("/v1/signOut", {});
    EXPECT_EQ(log().back(), "系统管理员|TILL-1|退出系统");
    // A refused sign-in is logged with the code tried and the workstation.
    HttpJson guess(server.port(), "guess", HttpJson::SignIn::None);
    // The replies to both refused attempts are not checked; only the rows they leave in the log
    // matter here.
    guess.post("/v1/signIn", q({{u"account"_s, u"001"_s},
                                {u"user"_s, u"SYS"_s},
                                {u"password"_s, u"x"_s},
                                {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                {u"workstation"_s, u"W"_s}}));
    guess.post("/v1/signIn", q({{u"account"_s, u"001"_s},
                                {u"user"_s, u"NOBODY"_s},
                                {u"password"_s, u""_s},
                                {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                {u"workstation"_s, u"W"_s}}));
    // No user name is known for a failed sign-in, so the row carries the code tried: first SYS
    // with the wrong password, then the unknown NOBODY.
    EXPECT_EQ(log().back(), "NOBODY|W|登录失败");
    EXPECT_EQ(log().at(log().size() - 2), "SYS|W|登录失败");
}

TEST_F(OperationLog, RightsAuditLevelsAndBatchLinesCommitWithTheirWork) {
    auto office = signedIn("office", "OFFICE");
    // The sign-in row is cleared here, so only the rows from the work below are counted.
    clearLog();
    // The audit levels change only while no bill is audited.
    std::string drafts = "delete from Inv_ItemList;";
    for (const char* table : {"CGDDZB", "CGSHZB", "CGTHZB", "XSDDZB", "XSKDZB", "XSTHZB", "LSKDZB", "LLZB", "TLZB",
                              "CPJCZB", "KCPDZB", "CKDBZB", "QTKCBDZB", "FYKZZB", "QTSRZB", "CGFKZB", "XSSKZB"})
        drafts += std::string("update ") + table + " set uFlag = 0;";
    server.runAsServer("001", drafts);
    const QJsonObject group =
        q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"gName"_s, u"店员组"_s}, {u"bmid"_s, 1}})}});
    // A group (change log), its rights and the audit levels (the server's own calls).
    office->ok("/v1/apply",
               q({{u"provider"_s, u"pTmp"_s}, {u"table"_s, u"AppUserGroup"_s}, {u"changes"_s, QJsonArray{group}}}));
    office->ok(
        "/v1/groupRights",
        q({{u"group"_s, u"店员组"_s},
           {u"rights"_s, QJsonArray{q({{u"node"_s, u"0801"_s}, {u"object"_s, u"mnuLog"_s}, {u"items"_s, u""_s}})}}}));
    // ASSERT stops the test here, with the body shown, so a refused level change is not reported
    // as a wrong log.
    const HttpReply levels = office->post("/v1/auditLevels", q({{u"levels"_s, 2}}));
    ASSERT_EQ(levels.status, 200) << levels.body;
    // A batch names its own line (bills: audit, un-audit, delete).
    office->ok("/v1/batch", q({{u"operation"_s, u"审核 CG2026120001"_s},
                               {u"items"_s, QJsonArray{q({{u"kind"_s, u"execute"_s},
                                                          {u"provider"_s, u"pTmp"_s},
                                                          {u"sql"_s, u"update CK set MC = MC where ID = -1"_s}})}}}));
    // Writes that change nothing, and other tables, leave no line.
    office->ok("/v1/apply",
               q({{u"provider"_s, u"pTmp"_s}, {u"table"_s, u"AppUserGroup"_s}, {u"changes"_s, QJsonArray{}}}));
    // This update runs over every CK row, but CK is neither a rights table nor an audit-level
    // table, so it adds no row.
    office->ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"update CK set MC = MC"_s}}));
    // Exactly four rows in call order. The group insert through apply is logged without the
    // group's name; the rights call names the group, and the batch's row is its operation text as
    // given.
    EXPECT_EQ(log(),
              (std::vector<std::string>{"系统管理员|OFFICE|修改用户组", "系统管理员|OFFICE|修改组权限 店员组",
                                        "系统管理员|OFFICE|设置多层审核 2", "系统管理员|OFFICE|审核 CG2026120001"}));

    // A batch that fails stores neither its work nor its line.
    HttpReply failed = office->post(
        "/v1/batch",
        q({{u"operation"_s, u"删除 CG2026120002"_s},
           {u"items"_s,
            QJsonArray{q({{u"kind"_s, u"apply"_s},
                          {u"provider"_s, u"pTmp"_s},
                          {u"table"_s, u"AppUserGroup"_s},
                          {u"changes"_s,
                           QJsonArray{q({{u"op"_s, u"delete"_s}, {u"original"_s, q({{u"gName"_s, u"店员组"_s}})}})}}}),
                       q({{u"kind"_s, u"execute"_s},
                          {u"provider"_s, u"pTmp"_s},
                          {u"sql"_s, u"update NoSuchTable set X = 1"_s}})}}}));
    // The delete of the group and the statement on a missing table go in one batch, so the failing
    // statement takes the delete down with it.
    EXPECT_NE(failed.status, 200);
    // The log is still four rows long, and the right written earlier for 店员组 is still there: the
    // batch's work and its line were rolled back together.
    EXPECT_EQ(log().size(), 4u);
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from Sys_GroupFuncRight where UserGroupNo = '店员组'"),
              "1");
}

TEST_F(OperationLog, AccountSetWorkIsLoggedInTheUsersOwnSet) {
    auto office = signedIn("office", "OFFICE");
    clearLog();
    // No sysPassword is given; this fixture never calls requirePasswords(true).
    office->ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}}));
    // The reply body is set 001's backup as raw bytes, and it is posted unchanged to restore it as
    // set 003 named R.
    HttpReply backup = office->post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    ASSERT_EQ(backup.status, 200);
    ASSERT_EQ(
        office->postRaw("/v1/accounts/restore?AccountNo=003&AccountName=R", backup.body, "application/octet-stream")
            .status,
        200);
    // Enters 002 in the register of sets, as the password test does after a create. Writing it
    // through dspAccounts adds no row to the log.
    office->ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                                 {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"_s}}));
    office->ok("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u""_s}}));
    // All four rows land in set 001's log, the signed-in user's own set, even though the work is
    // on sets 002 and 003.
    EXPECT_EQ(log(), (std::vector<std::string>{"系统管理员|OFFICE|新建帐套 002", "系统管理员|OFFICE|备份帐套 001",
                                               "系统管理员|OFFICE|恢复帐套 003", "系统管理员|OFFICE|删除帐套 002"}));
}

TEST_F(OperationLog, DeletingUpToADateKeepsLaterRowsAndNotesItself) {
    auto office = signedIn("office", "OFFICE");
    clearLog();
    // Three rows dated on consecutive days, so the cut-off date has one row before it, one on it
    // and one after it.
    server.runAsServer("001",
                       "insert into AppLog(uName, cName, CZ, RQ, SJ) values "
                       "('a', 'W', 'x', '2026-03-01', '08:00'), ('a', 'W', 'y', '2026-03-02', '09:00'), "
                       "('a', 'W', 'z', '2026-03-03', '10:00')");
    office->ok("/v1/deleteLog", q({{u"upTo"_s, u"2026-03-02"_s}}));
    // The row dated 2026-03-02 is gone too, so the cut-off includes its own date. The deletion's
    // own row is written after the delete and survives it.
    EXPECT_EQ(log(), (std::vector<std::string>{"a|W|z", "系统管理员|OFFICE|删除日志 2026-03-02"}));
}

}  // namespace
