// The typed bodies of apply, batch, open, fetch and the error answer: each
// reads its documented wire form and writes it back unchanged, and a body
// without the protocol's form is refused by name, never half read.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <functional>

#include "MalformedMessage.h"
#include "ProtocolApply.h"
#include "ProtocolBatch.h"
#include "ProtocolErrorAnswer.h"
#include "ProtocolOpen.h"

using namespace Qt::StringLiterals;
namespace proto = shopdesk::protocol;

namespace {

// Parses a JSON literal. A literal that is not an object fails the current test but still returns
// an empty object, so the case goes on and its comparisons fail as well.
QJsonObject parsed(const char* text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_TRUE(doc.isObject()) << text << ": " << error.errorString().toStdString();
    return doc.object();
}

// Comparison goes through compact text. QJsonObject keeps its keys sorted, so only keys and values
// count, not the key order of a literal.
std::string compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// A body as it travels and the message it stands for; `read` decodes the
// text, `write` encodes the message, `same` compares it with what was read.
struct WireCase {
    // Label shown in SCOPED_TRACE when a case fails.
    const char* name;
    const char* json;
    // Encodes the captured message.
    std::function<QJsonObject()> write;
    // Decodes an object and tells whether the result equals the captured message.
    std::function<bool(const QJsonObject&)> readsBack;
};

// The message is captured by value in both lambdas, so a temporary such as changeLog() lives on
// inside the case. Message must provide toJson(), a static fromJson(QJsonObject) and operator==.
template <typename Message>
WireCase wire(const char* name, const char* json, Message message) {
    return {name, json, [message] { return message.toJson(); },
            [message](const QJsonObject& o) { return Message::fromJson(o) == message; }};
}

// Covers each kind of change. The insert has no original and the delete has no values, so neither
// writes that key, and the null in the delete's original is kept as null.
proto::ApplyRequest changeLog() {
    using Op = proto::Change::Op;
    proto::ApplyRequest r;
    r.provider = u"pHp"_s;
    r.sql = u"select * from HP"_s;
    r.table = u"HP"_s;
    // Written to the wire as -1, not left out.
    r.maxErrors = -1;
    r.changes = {{Op::Insert, {}, {{u"ID"_s, 7}, {u"BH"_s, u"A01"_s}}},
                 {Op::Update, {{u"ID"_s, 7}, {u"BH"_s, u"A01"_s}}, {{u"BH"_s, u"A02"_s}}},
                 {Op::Delete, {{u"ID"_s, 7}, {u"BH"_s, QJsonValue::Null}}, {}}};
    return r;
}

proto::ApplyAnswer refusedAnswer() {
    proto::ApplyAnswer a;
    a.errorCount = 2;
    a.rolledBack = true;
    // The second refusal has no columns, so its wire form carries no columns key at all.
    a.errors = {{0, u"重复"_s, proto::ErrorCode::DuplicateKey, {u"ID"_s}},
                {2, u"the record was changed"_s, proto::ErrorCode::RowChanged, {}}};
    return a;
}

// The apply item reuses changeLog() with sql and table cleared, which drops both keys from its
// wire form, and maxErrors 0 is still written.
proto::BatchRequest billBatch() {
    proto::BatchRequest b;
    proto::ApplyRequest lines = changeLog();
    lines.maxErrors = 0;
    lines.sql.clear();
    lines.table.clear();
    // The first execute item has expectRows 1 and no rows. The second has no expectRows and one
    // parameter row, so each writes only the keys it holds.
    b.items = {proto::BatchItem::applying(lines),
               proto::BatchItem::executing({u"pTmp"_s, u"update CGSHZB set uVersion = 4 where ID = 2"_s, 1, {}}),
               proto::BatchItem::executing(
                   {u"pTmp"_s, u"Insert Into hp(id,BH) Values(?,?)"_s, {}, QJsonArray{QJsonArray{1, u"A001"_s}}})};
    b.operation = u"审核 CG2008050001"_s;
    b.requestId = u"r-1"_s;
    // approvals is not a field of the batch. It is kept in extra and written back at the top level
    // beside operation and requestId.
    b.extra = {{u"approvals"_s, QJsonArray{u"a1"_s}}};
    return b;
}

}  // namespace

TEST(Protocol, EveryBodyReadsAndWritesItsWireFormUnchanged) {
    proto::OpenAnswer open;
    // The second field has no table or column, so those keys are left out of its wire form.
    open.fields = {{u"ID"_s, u"integer"_s, 0, u"HP"_s, u"ID"_s}, {u"N"_s, u"float"_s, 0, {}, {}}};
    open.rows = QJsonArray{QJsonArray{1, 2.5}, QJsonArray{2, QJsonValue::Null}};
    open.eof = false;
    open.cursor = u"5f3c09a2-7"_s;
    open.limit = u"rows"_s;
    // Only fields is set. The defaults write rows as [], eof as true and cursor as null, and no
    // limit key is written.
    proto::OpenAnswer whole;
    whole.fields = {{u"BH"_s, u"string"_s, 20, u"HP"_s, u"BH"_s}};

    proto::FetchAnswer fetched;
    fetched.rows = QJsonArray{QJsonArray{u"A"_s}};
    fetched.eof = false;
    fetched.limit = u"memory"_s;

    proto::BatchAnswer batchAnswer;
    // appliedAs with a default answer writes errorCount 0, empty errors and rolledBack false.
    // executed(12) writes only rowsAffected.
    batchAnswer.results = {proto::BatchResult::appliedAs({}), proto::BatchResult::executed(12)};

    proto::ErrorAnswer refused;
    refused.message = u"batch item 2: the changes were refused: 重复"_s;
    refused.code = proto::ErrorCode::DuplicateKey;
    refused.columns = {u"ID"_s};
    refused.item = 1;
    refused.errors = {{0, u"重复"_s, proto::ErrorCode::DuplicateKey, {u"ID"_s}}};
    // Filled in positionally: no columns, item 3, row 37, limit time and no errors. The two empty
    // lists leave their keys out.
    proto::ErrorAnswer cut{
        u"the statement ran longer than 120 s"_s, proto::ErrorCode::TooLarge, {}, 3, 37, u"time"_s, {}};

    // The short cases show what is left out. An apply request with empty sql and table writes
    // neither key but still writes changes [] and maxErrors 0. An open request with empty sql and
    // packet 0 writes only the provider.
    const WireCase cases[] = {
        wire("apply request", R"({"provider": "pHp", "sql": "select * from HP", "table": "HP", "maxErrors": -1,
              "changes": [{"op": "insert", "values": {"ID": 7, "BH": "A01"}},
                          {"op": "update", "original": {"ID": 7, "BH": "A01"}, "values": {"BH": "A02"}},
                          {"op": "delete", "original": {"ID": 7, "BH": null}}]})",
             changeLog()),
        wire("apply request, the provider's own query", R"({"provider": "pYg", "maxErrors": 0, "changes": []})",
             proto::ApplyRequest{u"pYg"_s, {}, {}, 0, {}}),
        wire("apply answer", R"({"errorCount": 0, "errors": [], "rolledBack": false})", proto::ApplyAnswer{}),
        wire("apply answer with refusals", R"({"errorCount": 2, "rolledBack": true, "errors": [
              {"index": 0, "message": "重复", "code": "duplicate_key", "columns": ["ID"]},
              {"index": 2, "message": "the record was changed", "code": "row_changed"}]})",
             refusedAnswer()),
        wire("batch request", R"j({"items": [
              {"kind": "apply", "provider": "pHp", "maxErrors": 0, "changes": [
                 {"op": "insert", "values": {"ID": 7, "BH": "A01"}},
                 {"op": "update", "original": {"ID": 7, "BH": "A01"}, "values": {"BH": "A02"}},
                 {"op": "delete", "original": {"ID": 7, "BH": null}}]},
              {"kind": "execute", "provider": "pTmp", "sql": "update CGSHZB set uVersion = 4 where ID = 2", "expectRows": 1},
              {"kind": "execute", "provider": "pTmp", "sql": "Insert Into hp(id,BH) Values(?,?)", "rows": [[1, "A001"]]}],
              "operation": "审核 CG2008050001", "requestId": "r-1", "approvals": ["a1"]})j",
             billBatch()),
        wire("open request", R"({"provider": "pHp", "sql": "select * from HP", "packet": 50})",
             proto::OpenRequest{u"pHp"_s, u"select * from HP"_s, 50}),
        wire("open request for every row", R"({"provider": "pHp"})", proto::OpenRequest{u"pHp"_s, {}, 0}),
        wire("open answer with a cursor", R"({"fields": [
              {"name": "ID", "type": "integer", "size": 0, "table": "HP", "column": "ID"},
              {"name": "N", "type": "float", "size": 0}],
              "rows": [[1, 2.5], [2, null]], "eof": false, "cursor": "5f3c09a2-7", "limit": "rows"})",
             open),
        wire("open answer, every row", R"({"fields": [{"name": "BH", "type": "string", "size": 20, "table": "HP",
              "column": "BH"}], "rows": [], "eof": true, "cursor": null})",
             whole),
        wire("fetch request", R"({"cursor": "5f3c09a2-7", "count": 50})", proto::FetchRequest{u"5f3c09a2-7"_s, 50}),
        wire("fetch answer", R"({"rows": [["A"]], "eof": false, "limit": "memory"})", fetched),
        wire("error answer of a refused batch", R"({"error": "batch item 2: the changes were refused: 重复",
              "code": "duplicate_key", "columns": ["ID"], "item": 1,
              "errors": [{"index": 0, "message": "重复", "code": "duplicate_key", "columns": ["ID"]}]})",
             refused),
        wire("error answer of a row that ran too long", R"({"error": "the statement ran longer than 120 s",
              "code": "too_large", "limit": "time", "item": 3, "row": 37})",
             cut),
    };
    // Each case is checked both ways: the encoded message must match the literal, and the literal
    // must decode back to the message.
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject onWire = parsed(c.json);
        EXPECT_EQ(compact(c.write()), compact(onWire));
        EXPECT_TRUE(c.readsBack(onWire));
    }
    // A batch answer is read against the request it answers.
    proto::BatchRequest sent;
    // Only the kinds of the two items matter here, and their payloads stay default.
    sent.items = {proto::BatchItem::applying({}), proto::BatchItem::executing({})};
    const QJsonObject onWire =
        parsed(R"({"results": [{"errorCount": 0, "errors": [], "rolledBack": false}, {"rowsAffected": 12}]})");
    EXPECT_EQ(compact(batchAnswer.toJson()), compact(onWire));
    EXPECT_EQ(proto::BatchAnswer::fromJson(onWire, sent), batchAnswer);
}

TEST(Protocol, ABodyWithoutTheProtocolsFormIsRefusedByName) {
    // An apply item followed by an execute item, used by the batch answer cases.
    proto::BatchRequest twoItems;
    twoItems.items = {proto::BatchItem::applying({}), proto::BatchItem::executing({})};
    // Keys are not guessed under other names. change and error in a refusal do not stand in for
    // index and message, and rows given as null is refused instead of being read as absent.
    const struct {
        const char* name;
        const char* json;
        std::function<void(const QJsonObject&)> read;
        // Only a part of what() is expected, not the whole text.
        const char* says;
    } cases[] = {
        {"a refused change without its index", R"({"errorCount": 1, "errors": [{"message": "x"}]})",
         [](const QJsonObject& o) { proto::ApplyAnswer::fromJson(o); }, "\"index\" is missing"},
        {"a refused change under other keys", R"({"errorCount": 1, "errors": [{"change": 0, "error": "x"}]})",
         [](const QJsonObject& o) { proto::ApplyAnswer::fromJson(o); }, "\"index\" is missing"},
        {"an apply answer without its errors", R"({"errorCount": 0})",
         [](const QJsonObject& o) { proto::ApplyAnswer::fromJson(o); }, "\"errors\" is missing"},
        {"an index that is no whole number", R"({"errorCount": 1, "errors": [{"index": 0.5, "message": "x"}]})",
         [](const QJsonObject& o) { proto::ApplyAnswer::fromJson(o); }, "\"index\" must be a whole number"},
        {"an unknown change", R"({"provider": "pHp", "changes": [{"op": "upsert", "values": {}}]})",
         [](const QJsonObject& o) { proto::ApplyRequest::fromJson(o); }, "unknown change kind: upsert"},
        {"changes that are no list", R"({"provider": "pHp", "changes": {"op": "insert"}})",
         [](const QJsonObject& o) { proto::ApplyRequest::fromJson(o); }, "\"changes\" must be a list"},
        {"values that are no object", R"({"provider": "pHp", "changes": [{"op": "insert", "values": [1]}]})",
         [](const QJsonObject& o) { proto::ApplyRequest::fromJson(o); }, "\"values\" must be an object"},
        {"a batch item of no kind", R"({"items": [{"kind": "apply"}, {"provider": "pTmp"}]})",
         [](const QJsonObject& o) { proto::BatchRequest::fromJson(o); }, "batch item 2: unknown batch item kind"},
        {"rows that are no list", R"({"items": [{"kind": "execute", "sql": "x", "rows": null}]})",
         [](const QJsonObject& o) { proto::BatchRequest::fromJson(o); }, "rows is a list of rows of values"},
        {"fewer results than items", R"({"results": [{"errorCount": 0, "errors": []}]})",
         [&](const QJsonObject& o) { proto::BatchAnswer::fromJson(o, twoItems); }, "1 results for 2 items"},
        {"a result of the other kind", R"({"results": [{"rowsAffected": 1}, {"rowsAffected": 1}]})",
         [&](const QJsonObject& o) { proto::BatchAnswer::fromJson(o, twoItems); }, "batch result 1"},
        {"an open answer without rows", R"({"fields": [], "eof": true})",
         [](const QJsonObject& o) { proto::OpenAnswer::fromJson(o); }, "\"rows\" is missing"},
        {"a row that is no list", R"({"fields": [], "rows": [{"ID": 1}], "eof": true})",
         [](const QJsonObject& o) { proto::OpenAnswer::fromJson(o); }, "every row must be a list"},
        {"a field without a name", R"({"fields": [{"type": "string"}], "rows": []})",
         [](const QJsonObject& o) { proto::OpenAnswer::fromJson(o); }, "\"name\" is missing"},
        {"a cursor that is no text", R"({"fields": [], "rows": [], "eof": false, "cursor": 7})",
         [](const QJsonObject& o) { proto::OpenAnswer::fromJson(o); }, "\"cursor\" must be a text"},
        {"a fetch answer whose eof is text", R"({"rows": [], "eof": "yes"})",
         [](const QJsonObject& o) { proto::FetchAnswer::fromJson(o); }, "\"eof\" must be true or false"},
        {"a packet that is text", R"({"provider": "pHp", "packet": "50"})",
         [](const QJsonObject& o) { proto::OpenRequest::fromJson(o); }, "\"packet\" must be a whole number"},
    };
    // A read that returns normally fails the case. An exception of another type leaves the try,
    // and gtest fails the test.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read(parsed(c.json));
            ADD_FAILURE() << "read without complaint";
        } catch (const proto::MalformedMessage& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // The item a fault is in is named for the error answer.
    try {
        // The second item has the unknown kind merge.
        proto::BatchRequest::fromJson(parsed(R"({"items": [{"kind": "apply"}, {"kind": "merge"}]})"));
        ADD_FAILURE() << "read without complaint";
    } catch (const proto::MalformedMessage& e) {
        // item() counts from 0 while the text counts from 1. The second item is item 1 here and
        // batch item 2 in the message, as in the refused error answer above.
        EXPECT_EQ(e.item(), 1);
    }
}

// Where the strict readers would throw, this one drops the value. The unknown code becomes None,
// the item given as text leaves -1, the 3 is dropped from columns and the refusal without an index
// is dropped from errors.
TEST(Protocol, AnErrorAnswerIsReadAsFarAsItGoes) {
    // The call failed anyway: what has the wrong kind is left out, the rest kept.
    const proto::ErrorAnswer a = proto::ErrorAnswer::fromJson(
        parsed(R"({"error": "refused", "code": "no_such_code", "item": "2", "columns": ["ID", 3],
                   "errors": [{"message": "without index"}, {"index": 1, "message": "kept"}]})"));
    EXPECT_EQ(a.message, u"refused"_s);
    EXPECT_EQ(a.code, proto::ErrorCode::None);
    EXPECT_EQ(a.item, -1);
    EXPECT_EQ(a.columns, QStringList{u"ID"_s});
    ASSERT_EQ(a.errors.size(), 1);
    EXPECT_EQ(a.errors.first().message, u"kept"_s);
}
