// The client's statements sent as the client sends them, through HTTP to a
// real server with the demo account set, in the order of the corpus.

#include <gtest/gtest.h>

#include <QJsonArray>

#include "../jetsql/CorpusFile.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"

using namespace Qt::StringLiterals;

namespace {

// Rows as "a|b;c|d", values as the engine stores them (yes/no as -1/0).
std::string rowsText(const QJsonArray& rows) {
    std::string out;
    for (int r = 0; r < rows.size(); ++r) {
        if (r) out += ';';
        const QJsonArray cells = rows.at(r).toArray();
        for (int c = 0; c < cells.size(); ++c) {
            if (c) out += '|';
            const QJsonValue v = cells.at(c);
            if (v.isBool()) out += v.toBool() ? "-1" : "0";
            else if (v.isDouble()) out += QString::number(v.toDouble(), 'g', 15).toStdString();
            else if (v.isNull()) out += "NULL";
            else out += v.toString().toStdString();
        }
    }
    return out;
}

bool returnsRows(const std::string& sql) {
    const auto start = sql.find_first_not_of(" (\t");
    if (start == std::string::npos) return false;
    std::string word = sql.substr(start, 6);
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    return word == "select";
}

class CorpusThroughServer : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, CorpusThroughServer, bothEngines(), engineParamName);

TEST_P(CorpusThroughServer, EveryClientStatementRunsOverHttp) {
    const auto corpus = readCorpus(SHOPDESK_CORPUS);
    ASSERT_GT(corpus.size(), 100u);
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", QJsonObject{{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}});
    for (const CorpusEntry& e : corpus) {
        SCOPED_TRACE("corpus.sql line " + std::to_string(e.line) + ": " + e.sql);
        const QString sql = QString::fromStdString(e.sql);
        // Passwords never travel through the data calls (the sign-in tests cover them).
        if (sql.contains(QLatin1String("uPassword"), Qt::CaseInsensitive)) continue;
        const QString provider = sql.contains(QLatin1String("Act_UJSys"), Qt::CaseInsensitive) ? u"dspAccounts"_s : u"pTmp"_s;
        const bool rows = returnsRows(e.sql);
        HttpReply r = client.post(rows ? "/v1/open" : "/v1/execute", QJsonObject{{u"provider"_s, provider}, {u"sql"_s, sql}});
        ASSERT_EQ(r.status, 200) << r.body;
        if (e.hasExpected) {
            EXPECT_EQ(rowsText(r.json.value(u"rows"_s).toArray()), e.expected);
        }
    }
}

}  // namespace
