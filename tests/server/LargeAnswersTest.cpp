// Large answers go out in pieces written from the answer's object, never as
// one whole text: the pieces make exactly the text the object would have
// been written as, a client reads them as any answer, and a client that
// ended its sending side after its requests still gets every answer.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <chrono>

#include "HttpJson.h"
#include "RawHttp.h"
#include "TestServer.h"
#include "api/ServerLimits.h"
#include "http/HttpFront.h"
#include "http/JsonPieces.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

std::string compact(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString(); }

// The goods three times over: an answer past the size sent in pieces.
const QString kManyRows = u"select a.*, b.ID as B, c.ID as C from HP a, HP b, HP c"_s;

TEST(LargeAnswers, PiecesMakeTheTextTheObjectIsWrittenAs) {
    QJsonArray rows;
    for (int i = 0; i < 300; ++i)
        rows.append(QJsonArray{i, u"货品 \"%1\"\\\n\t\u0001"_s.arg(i), i * 0.5, QJsonValue::Null, i % 2 == 0});
    const QJsonObject cases[] = {
        {},
        q({{u"eof"_s, true}}),
        q({{u"rows"_s, QJsonArray{}}, {u"fields"_s, QJsonArray{}}}),
        q({{u"rows"_s, rows},
           {u"fields"_s, QJsonArray{q({{u"name"_s, u"ID"_s}}), q({{u"name"_s, u"PM"_s}})}},
           {u"eof"_s, false},
           {u"cursor"_s, u"c-1"_s},
           {u"limit"_s, u"rows"_s},
           {u"nested"_s, q({{u"a"_s, QJsonArray{1, 2}}, {u"键 \"x\""_s, 1e300}})},
           {u"none"_s, QJsonValue::Null}}),
    };
    for (const QJsonObject& object : cases) {
        const std::string expected = compact(object);
        server::JsonPieces pieces(object);
        EXPECT_EQ(pieces.length(), expected.size());
        EXPECT_EQ(pieces.length(10) > 10, expected.size() > 10);  // counting may stop early
        std::string whole;
        EXPECT_EQ(pieces.text(whole, 10), expected.size() <= 10);
        EXPECT_TRUE(pieces.text(whole, expected.size()));
        EXPECT_EQ(whole, expected);
        for (std::size_t size : {std::size_t(1), std::size_t(7), std::size_t(1) << 20}) {
            std::string text, piece;
            while (pieces.next(piece, size)) {
                text += piece;
                piece.clear();
            }
            EXPECT_EQ(text, expected) << "pieces of " << size;
            pieces.rewind();
        }
    }
}

// A first packet of about a hundred thousand rows comes in pieces; it is
// the same, row for row, as the rows read in small packets.
TEST(LargeAnswers, ALargeAnswerArrivesWholeAndEqualToSmallPackets) {
    TestServer server;
    HttpJson client(server.port());
    const HttpReply big =
        client.post("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, kManyRows}}));
    ASSERT_EQ(big.status, 200) << big.body.substr(0, 300);
    ASSERT_GT(big.body.size(), std::size_t(1) << 20) << "too small to be sent in pieces";
    EXPECT_EQ(big.body, compact(big.json));
    const QJsonArray bigRows = big.json.value(u"rows"_s).toArray();

    QJsonArray rows;
    QJsonObject packet = client.ok(
        "/v1/open",
        q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, kManyRows}, {u"packet"_s, 2000}}));
    const QJsonValue cursor = packet.value(u"cursor"_s);
    for (int i = 0; i < 1000; ++i) {
        for (const QJsonValue& row : packet.value(u"rows"_s).toArray()) rows.append(row);
        if (packet.value(u"eof"_s).toBool() || rows.size() >= bigRows.size()) break;
        packet = client.ok("/v1/fetch", q({{u"cursor"_s, cursor}, {u"count"_s, 2000}}));
    }
    ASSERT_GE(rows.size(), bigRows.size());
    while (rows.size() > bigRows.size()) rows.removeLast();
    EXPECT_TRUE(rows == bigRows);
    EXPECT_EQ(server.front().memoryInUse(), 0u);
}

// Rows held in memory count against the budget as they are read: past it a
// packet ends early (it says so), and the rest comes in the packets after.
TEST(LargeAnswers, APacketEndsWhereTheMemoryBudgetRunsOut) {
    server::ServerLimits limits;
    limits.memoryBytes = 8u << 20;
    TestServer server(limits);
    HttpJson client(server.port());
    const int total = client
                          .ok("/v1/open", q({{u"provider"_s, u"pTmp"_s},
                                             {u"account"_s, u"001"_s},
                                             {u"sql"_s, u"select count(*) from HP a, HP b, HP c"_s}}))
                          .value(u"rows"_s)
                          .toArray()
                          .at(0)
                          .toArray()
                          .at(0)
                          .toInt();
    QJsonObject packet =
        client.ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, kManyRows}}));
    EXPECT_EQ(packet.value(u"limit"_s).toString(), u"memory"_s);
    EXPECT_FALSE(packet.value(u"eof"_s).toBool());
    const QJsonValue cursor = packet.value(u"cursor"_s);
    int rows = 0, packets = 0;
    for (; packets < 1000; ++packets) {
        rows += int(packet.value(u"rows"_s).toArray().size());
        if (packet.value(u"eof"_s).toBool()) break;
        packet = client.ok("/v1/fetch", q({{u"cursor"_s, cursor}, {u"count"_s, 1000000}}));
    }
    EXPECT_EQ(rows, total);
    EXPECT_GE(packets, 1) << "the rest came by fetch";
    EXPECT_EQ(server.front().memoryInUse(), 0u);
}

// Requests sent, then the client's sending side ended (shutdown SHUT_WR):
// each is answered in full, then the server closes.
TEST(LargeAnswers, AClientThatEndedItsSendingSideGetsItsAnswers) {
    TestServer server;
    HttpJson sys(server.port(), "half");
    const std::string headers = "X-Token: " + sys.token() + "\r\n";
    const auto call = [&](const std::string& path, const QJsonObject& body) {
        std::string r = rawhttp::request(path, compact(body), headers);
        return r.replace(r.find("X-Session: raw"), 14, "X-Session: half");
    };
    const std::string ping = call("/v1/ping", {});
    const std::string open =
        call("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"account"_s, u"001"_s}, {u"sql"_s, kManyRows}}));
    struct Case {
        const char* what;
        std::vector<std::string> requests;
    };
    const Case cases[] = {
        {"a ping", {ping}},
        {"a large answer", {open}},
        {"three sent ahead", {ping, open, ping}},
    };
    for (const Case& c : cases) {
        const int fd = rawhttp::connectTo(server.port());
        std::string all;
        for (const std::string& r : c.requests) all += r;
        ASSERT_TRUE(rawhttp::sendAll(fd, all)) << c.what;
        ASSERT_EQ(::shutdown(fd, SHUT_WR), 0);
        std::string pending;
        for (std::size_t i = 0; i < c.requests.size(); ++i) {
            const rawhttp::Answer a = rawhttp::readAnswer(fd, pending, 60s);
            EXPECT_EQ(a.status, 200) << c.what << ", answer " << i << ": " << a.body.substr(0, 300);
            if (c.requests[i] == open) {
                const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object();
                EXPECT_GT(o.value(u"rows"_s).toArray().size(), 10000) << c.what;
            }
        }
        EXPECT_TRUE(rawhttp::closedByServer(fd, 10s)) << c.what;
        ::close(fd);
    }
}

}  // namespace
