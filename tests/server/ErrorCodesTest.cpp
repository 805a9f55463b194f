// Refusals carry a machine-readable code beside the message, for whole calls
// and for single changes of a change log.

#include <gtest/gtest.h>

#include <QJsonArray>

#include <new>
#include <system_error>

#include "EngineParam.h"
#include "HttpJson.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "api/ErrorAnswer.h"
#include "api/ServerLimits.h"
#include "db/SqlError.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// An empty fixture, parameterised only by engine, so each TEST_P below runs once for each engine
// that bothEngines yields.
class ErrorCodesOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, ErrorCodesOnEngines, bothEngines(), engineParamName);

TEST_P(ErrorCodesOnEngines, RefusedChangesNameTheirCause) {
    // Declared before the server, so it is destroyed after it: locals are destroyed in reverse
    // order, and the schema outlives the server that uses it.
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    // Row 80 is the key that the "taken ID" case, the batch and the plain execute below all
    // collide with.
    client.ok("/v1/execute",
              q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"insert into CK (ID, MC) values (80, '甲仓')"_s}}));

    struct Case {
        const char* what;
        QJsonObject change;
        const char* code;
        const char* column;  // the key column named for a duplicate, else empty
    };
    // Rows 9999 and 9998 do not exist, so the update and the delete match nothing and come back as
    // row_changed. Forty characters are more than MC takes, which gives value_too_long.
    const Case cases[] = {
        {"taken ID", q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 80}, {u"MC"_s, u"乙仓"_s}})}}),
         "duplicate_key", "ID"},
        {"vanished row",
         q({{u"op"_s, u"update"_s}, {u"original"_s, q({{u"ID"_s, 9999}})}, {u"values"_s, q({{u"MC"_s, u"x"_s}})}}),
         "row_changed", ""},
        {"deleted twice", q({{u"op"_s, u"delete"_s}, {u"original"_s, q({{u"ID"_s, 9998}, {u"MC"_s, u"x"_s}})}}),
         "row_changed", ""},
        {"long text",
         q({{u"op"_s, u"insert"_s}, {u"values"_s, q({{u"ID"_s, 81}, {u"MC"_s, QString(40, QChar(u'仓'))}})}}),
         "value_too_long", ""},
    };
    // Each case goes in its own call, so errors[0] is always that case's refusal. With maxErrors
    // -1 the call itself still answers OK and only lists the refusal.
    for (const Case& c : cases) {
        auto r = client.ok("/v1/apply",
                           q({{u"provider"_s, u"pCk"_s}, {u"maxErrors"_s, -1}, {u"changes"_s, QJsonArray{c.change}}}));
        const QJsonObject e = r.value(u"errors"_s).toArray().at(0).toObject();
        EXPECT_EQ(e.value(u"code"_s).toString(), QLatin1String(c.code)) << c.what;
        EXPECT_FALSE(e.value(u"message"_s).toString().isEmpty()) << c.what;
        // Only the duplicate case names a column, and an empty string skips this check.
        if (*c.column) {
            EXPECT_EQ(e.value(u"columns"_s).toArray(), QJsonArray{QLatin1String(c.column)}) << c.what;
        }
    }

    // The same refusal inside a batch fails the whole call with the code.
    auto b = client.post("/v1/batch", q({{u"items"_s, QJsonArray{q({{u"kind"_s, u"apply"_s},
                                                                    {u"provider"_s, u"pCk"_s},
                                                                    {u"maxErrors"_s, 0},
                                                                    {u"changes"_s, QJsonArray{cases[0].change}}})}}}));
    EXPECT_EQ(b.status, 400);
    EXPECT_EQ(b.json.value(u"code"_s).toString(), u"duplicate_key"_s);
    // "item" is the zero-based index of the batch item that failed; here the only item is 0.
    EXPECT_EQ(b.json.value(u"item"_s).toInt(-1), 0);

    // A statement that breaks a unique key names the code and the column.
    auto x = client.post("/v1/execute",
                         q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"insert into CK (ID, MC) values (80, 'x')"_s}}));
    EXPECT_EQ(x.status, 400);
    EXPECT_EQ(x.json.value(u"code"_s).toString(), u"duplicate_key"_s);
    EXPECT_EQ(x.json.value(u"columns"_s).toArray(), QJsonArray{u"ID"_s});
}

// However a workstation writes goods, a second item never takes a code or a
// set bar code that one has (refused with the key's column named); goods
// without a bar code are many.
TEST_P(ErrorCodesOnEngines, AGoodsCodeOrSetBarCodeIsTakenOnce) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    HttpJson client(server.port());
    client.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    // Posts one insert into HP through pHp with maxErrors -1. It returns the raw reply, so both
    // the status and errorCount can be checked.
    auto insert = [&](int id, const QString& code, const QJsonValue& barCode) {
        return client.post(
            "/v1/apply",
            q({{u"provider"_s, u"pHp"_s},
               {u"table"_s, u"HP"_s},
               {u"maxErrors"_s, -1},
               {u"changes"_s,
                QJsonArray{
                    q({{u"op"_s, u"insert"_s},
                       {u"values"_s,
                        q({{u"ID"_s, id}, {u"BH"_s, code}, {u"PM"_s, u"样品"_s}, {u"BARCODE"_s, barCode}})}})}}}));
    };
    // Stores goods 9001 with code K9001 and bar code 6909001; every refused case below collides
    // with it.
    ASSERT_EQ(insert(9001, u"K9001"_s, u"6909001"_s).json.value(u"errorCount"_s).toInt(-1), 0);
    struct Case {
        const char* what;
        int id;
        QString code;
        QJsonValue barCode;
        const char* column;  // empty: stored
    };
    // The code comparison ignores letter case, so k9001 collides with K9001. An empty or null bar
    // code never collides, which is why 9003, 9004 and 9005 are each stored.
    const Case cases[] = {
        {"same code", 9002, u"K9001"_s, QJsonValue::Null, "BH"},
        {"same code in other letters", 9002, u"k9001"_s, QJsonValue::Null, "BH"},
        {"same bar code", 9002, u"K9002"_s, u"6909001"_s, "BARCODE"},
        {"no bar code", 9003, u"K9003"_s, u""_s, ""},
        {"no bar code again", 9004, u"K9004"_s, u""_s, ""},
        {"null bar code", 9005, u"K9005"_s, QJsonValue::Null, ""},
    };
    for (const Case& c : cases) {
        const auto r = insert(c.id, c.code, c.barCode);
        ASSERT_EQ(r.status, 200) << c.what;
        // An empty column means the insert must be stored, with errorCount 0.
        if (!*c.column) {
            EXPECT_EQ(r.json.value(u"errorCount"_s).toInt(-1), 0) << c.what;
            continue;
        }
        const QJsonObject e = r.json.value(u"errors"_s).toArray().at(0).toObject();
        EXPECT_EQ(e.value(u"code"_s).toString(), u"duplicate_key"_s) << c.what;
        EXPECT_EQ(e.value(u"columns"_s).toArray(), QJsonArray{QLatin1String(c.column)}) << c.what;
    }
    const auto stored = client.ok(
        "/v1/open",
        q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select count(*) from HP where ID between 9001 and 9005"_s}}));
    // Four rows: 9001, 9003, 9004 and 9005. All three attempts to store 9002 were refused.
    EXPECT_EQ(stored.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(), 4);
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
    // These failures occur before any session state matters. Cursor "12345" was never opened, so
    // the fetch answers 404.
    const Case cases[] = {
        {"/v1/open", "{not json", 400, "bad_request"},
        {"/v1/noSuchCall", "{}", 404, "not_found"},
        {"/v1/fetch", R"({"cursor": "12345"})", 404, "not_found"},
    };
    for (const Case& c : cases) {
        auto r = client.postRaw(c.path, c.body, "application/json");
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_EQ(r.json.value(u"code"_s).toString(), QLatin1String(c.code)) << c.path;
        // Besides the code, every failure carries a non-empty message for people in "error".
        EXPECT_FALSE(r.json.value(u"error"_s).toString().isEmpty()) << c.path;
    }
}

}  // namespace

// One mapping for a whole call and for an item of a batch: the same status
// and code for the same failure; a batch item's answer names the item and row.
TEST(ErrorCodes, ACallAndABatchItemAnswerAFailureAlike) {
    using server::SqlError;
    struct Case {
        const char* what;
        // Holding the failure as an exception_ptr lets errorAnswer see each exception with its own
        // type, just as it was thrown.
        std::exception_ptr failure;
        int callStatus, itemStatus;
        const char* code;
    };
    // Every case maps alike for a call and for an item, except the unrecognised runtime_error:
    // that is 500 as a call and 400 as an item, and no code is checked for it.
    const Case cases[] = {
        {"refusal", std::make_exception_ptr(server::ApiError(403, "no right")), 403, 403, "forbidden"},
        {"unknown set", std::make_exception_ptr(server::UnknownAccountSet("009")), 404, 404, "not_found"},
        {"busy set", std::make_exception_ptr(server::AccountSetBusy("in use")), 409, 409, "in_use"},
        {"limit", std::make_exception_ptr(server::LimitHit("rows", "too many rows")), 413, 413, "too_large"},
        {"short of connections", std::make_exception_ptr(SqlError("busy", SqlError::Kind::Resource)), 503, 503,
         "unavailable"},
        {"short of memory", std::make_exception_ptr(std::bad_alloc()), 503, 503, "unavailable"},
        {"short of threads",
         std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))),
         503, 503, "unavailable"},
        {"unique key", std::make_exception_ptr(SqlError("dup", SqlError::Kind::Unique).withColumns({"BH"})), 400, 400,
         "duplicate_key"},
        {"bad value", std::make_exception_ptr(std::invalid_argument("not a number")), 400, 400, "bad_request"},
        {"anything else", std::make_exception_ptr(std::runtime_error("odd")), 500, 400, nullptr},
    };
    for (const Case& c : cases) {
        // Without a FailedItem the answer is for a whole call, and its body has no "item" key.
        const server::ApiError call = server::errorAnswer(c.failure);
        EXPECT_EQ(call.status(), c.callStatus) << c.what;
        EXPECT_FALSE(call.body().contains(u"item"_s)) << c.what;
        // FailedItem{2, 7} gives item 2 and row 7 in the body, while the message counts from one:
        // "batch item 3: ".
        const server::ApiError item = server::errorAnswer(c.failure, server::FailedItem{2, 7});
        EXPECT_EQ(item.status(), c.itemStatus) << c.what;
        EXPECT_TRUE(std::string(item.what()).starts_with("batch item 3: ")) << c.what << ": " << item.what();
        EXPECT_EQ(item.body().value(u"item"_s).toInt(), 2) << c.what;
        EXPECT_EQ(item.body().value(u"row"_s).toInt(), 7) << c.what;
        if (!c.code) continue;
        EXPECT_EQ(call.body().value(u"code"_s).toString(), QString::fromLatin1(c.code)) << c.what;
        EXPECT_EQ(item.body().value(u"code"_s).toString(), QString::fromLatin1(c.code)) << c.what;
    }
    // The columns attached to a Unique SqlError reach the answer body under "columns".
    EXPECT_EQ(server::errorAnswer(std::make_exception_ptr(SqlError("dup", SqlError::Kind::Unique).withColumns({"BH"})))
                  .body()
                  .value(u"columns"_s)
                  .toArray(),
              QJsonArray{u"BH"_s});
}
