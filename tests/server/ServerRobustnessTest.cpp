// Bad input gets a clear answer and changes nothing; the server keeps serving.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <sstream>

#include "CommandLine.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "api/ServerApi.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a JSON object from brace-listed key/value pairs so each request body reads inline.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// Each bad request must get its expected status and an error text containing the given fragment.
// Afterwards a count on HP must still return rows, so the server survived and kept the data.
TEST(ServerRobustness, MalformedRequestsAreRefusedWithAMessage) {
    TestServer server;
    HttpJson client(server.port());
    // The ConnectAct call for 001 comes first, so the provider calls below have an account set to
    // run against.
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));

    // longSum is "1" followed by 20000 "+1" terms, and longOr repeats " or ID = 1" 20000 times;
    // the last two cases expect both refused with a message containing "in a row".
    std::string longSum = "1";
    for (int i = 0; i < 20000; ++i) longSum += "+1";
    std::string longOr = "ID = 1";
    for (int i = 0; i < 20000; ++i) longOr += " or ID = 1";
    struct Case {
        const char* path;
        std::string body;
        int status;
        const char* says;
    };
    // In the 413 case, 40u << 20 pads the sql with 41,943,040 spaces, so the body alone is large
    // enough to be refused as too large.
    const Case cases[] = {
        {"/v1/open", "{not json", 400, "malformed"},
        {"/v1/open", "[1,2]", 400, "malformed"},
        {"/v1/nothing", "{}", 404, "unknown call"},
        {"/v1/open", R"({"provider":"pHp","sql":"select * from NoSuchTable"})", 400, "NoSuchTable"},
        {"/v1/open", R"({"provider":"pHp","sql":"update HP set BH = BH"})", 400, "no rows"},
        {"/v1/execute", R"({"provider":"pTmp","sql":"   "})", 400, "empty"},
        {"/v1/open", R"({"provider":"pHp","account":"777","sql":"select * from HP"})", 404, "777"},
        {"/v1/execute", R"({"provider":"pTmp","sql":"delete from HP; delete from CK"})", 400, "syntax error"},
        {"/v1/fetch", R"({"cursor":"12345"})", 404, "cursor"},
        {"/v1/method", R"({"name":"NoSuchMethod"})", 404, "NoSuchMethod"},
        {"/v1/accounts/create", R"({"AccountNo":"../x"})", 400, "letters and digits"},
        {"/v1/execute",
         R"({"provider":"pTmp","sql":"update CK set MC = '一二三四五六七八九十一二三四五六七' where ID = 1"})", 400,
         "CK.MC is longer than 16 characters"},
        {"/v1/execute", std::string("{\"provider\":\"pTmp\",\"sql\":\"") + std::string(40u << 20, ' ') + "\"}", 413,
         "too large"},
        {"/v1/open", R"({"provider":"pTmp","sql":"select )" + longSum + "\"}", 400, "in a row"},
        {"/v1/method", R"({"name":"SetFilter","args":["pHp",")" + longOr + "\"]}", 400, "in a row"},
    };
    for (const Case& c : cases) {
        // postRaw sends the body unchanged, so malformed JSON reaches the server as written.
        HttpReply r = client.postRaw(c.path, c.body, "application/json");
        // Only the first 60 characters of the body are printed, which keeps the 40 MiB case and
        // the long expressions readable on failure.
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.body.substr(0, 60);
        // indexOf gives -1 when the fragment is absent; the full error text is printed on failure.
        EXPECT_NE(r.json.value(u"error"_s).toString().indexOf(QLatin1String(c.says)), -1)
            << r.json.value(u"error"_s).toString().toStdString();
    }
    // Nothing changed, and the server still answers.
    auto r = client.ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select count(*) from HP"_s}}));
    // Row 0, column 0 of the reply holds the count.
    EXPECT_GT(r.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(), 0);
}

TEST(ServerRobustness, CommandLineRunsStatementsThroughTheSamePath) {
    TestServer server;
    server::AccountRegistry registry(server.dataRoot().toStdString());
    server::ServerApi api(registry);

    std::ostringstream out, err;
    // The text output starts with a tab-separated header line of the selected column names.
    EXPECT_EQ(server::runSqlCommand(api, "001", "select ID, MC from CK order by ID", out, err), 0) << err.str();
    EXPECT_EQ(out.str().substr(0, 6), "ID\tMC\n");

    out.str("");
    EXPECT_EQ(server::runSqlCommand(api, "001", "update CK set XH = 3", out, err), 0) << err.str();
    // For an update, the output is the number of rows changed.
    EXPECT_GE(std::stoi(out.str()), 1);

    // A failing statement returns 1, writes exactly one line to err with the "shopdesk-server: "
    // prefix, and writes nothing to out.
    for (const char* bad : {"select * from NoSuchTable", "update CK set NoColumn = 1"}) {
        std::ostringstream o, e;
        EXPECT_EQ(server::runSqlCommand(api, "001", bad, o, e), 1);
        EXPECT_NE(e.str().find("shopdesk-server: "), std::string::npos);
        EXPECT_EQ(e.str().find('\n'), e.str().size() - 1) << "one line";
        EXPECT_TRUE(o.str().empty());
    }
    std::ostringstream o, e;
    // An unknown account set also returns 1, and the error names it.
    EXPECT_EQ(server::runSqlCommand(api, "nope", "select 1", o, e), 1);
    EXPECT_NE(e.str().find("nope"), std::string::npos);
}

}  // namespace
