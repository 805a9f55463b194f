// Refusals carry a machine-readable code beside the message, for whole calls
// and for single changes of a change log.

#include <gtest/gtest.h>

#include <QJsonArray>

#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

class ErrorCodesOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, ErrorCodesOnEngines, bothEngines(), engineParamName);

TEST_P(ErrorCodesOnEngines, RefusedChangesNameTheirCause) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{"name", "ConnectAct"}, {"args", QJsonArray{"", "001", "", ""}}}));
    client.ok("/v1/execute", q({{"provider", "pTmp"}, {"sql", "insert into CK (ID, MC) values (80, '甲仓')"}}));

    struct Case {
        const char* what;
        QJsonObject change;
        const char* code;
        const char* column;  // the key column named for a duplicate, else empty
    };
    const Case cases[] = {
        {"taken ID", q({{"op", "insert"}, {"values", q({{"ID", 80}, {"MC", "乙仓"}})}}), "duplicate_key", "ID"},
        {"vanished row", q({{"op", "update"}, {"original", q({{"ID", 9999}})}, {"values", q({{"MC", "x"}})}}),
         "row_changed", ""},
        {"deleted twice", q({{"op", "delete"}, {"original", q({{"ID", 9998}, {"MC", "x"}})}}), "row_changed", ""},
        {"long text", q({{"op", "insert"}, {"values", q({{"ID", 81}, {"MC", QString(40, QChar(u'仓'))}})}}),
         "value_too_long", ""},
    };
    for (const Case& c : cases) {
        auto r = client.ok("/v1/apply", q({{"provider", "pCk"}, {"maxErrors", -1}, {"changes", QJsonArray{c.change}}}));
        const QJsonObject e = r.value("errors").toArray().at(0).toObject();
        EXPECT_EQ(e.value("code").toString(), c.code) << c.what;
        EXPECT_FALSE(e.value("message").toString().isEmpty()) << c.what;
        if (*c.column) {
            EXPECT_EQ(e.value("columns").toArray(), QJsonArray{c.column}) << c.what;
        }
    }

    // The same refusal inside a batch fails the whole call with the code.
    auto b = client.post("/v1/batch", q({{"items", QJsonArray{q({{"kind", "apply"}, {"provider", "pCk"}, {"maxErrors", 0},
                                                                 {"changes", QJsonArray{cases[0].change}}})}}}));
    EXPECT_EQ(b.status, 400);
    EXPECT_EQ(b.json.value("code").toString(), "duplicate_key");
    EXPECT_EQ(b.json.value("item").toInt(-1), 0);

    // A statement that breaks a unique key names the code and the column.
    auto x = client.post("/v1/execute", q({{"provider", "pTmp"}, {"sql", "insert into CK (ID, MC) values (80, 'x')"}}));
    EXPECT_EQ(x.status, 400);
    EXPECT_EQ(x.json.value("code").toString(), "duplicate_key");
    EXPECT_EQ(x.json.value("columns").toArray(), QJsonArray{"ID"});
}

TEST(ErrorCodes, EveryFailedCallCarriesACode) {
    TestServer server;
    HttpJson client(server.port());
    struct Case {
        const char* path;
        std::string body;
        int status;
        const char* code;
    };
    const Case cases[] = {
        {"/v1/open", "{not json", 400, "bad_request"},
        {"/v1/noSuchCall", "{}", 404, "not_found"},
        {"/v1/fetch", R"({"cursor": "12345"})", 404, "not_found"},
    };
    for (const Case& c : cases) {
        auto r = client.postRaw(c.path, c.body, "application/json");
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.json.value("code").toString(), c.code) << c.path;
        EXPECT_FALSE(r.json.value("error").toString().isEmpty()) << c.path;
    }
}

}  // namespace
