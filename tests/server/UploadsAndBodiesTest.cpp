// Request bodies are judged before they are read; backups and uploads are
// staged privately in the data root and leave nothing behind.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include "HttpJson.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "accounts/StagingFile.h"
#include "api/ServerApi.h"
#include "api/ServerLimits.h"

using namespace Qt::StringLiterals;

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

TEST(Bodies, CompressedOrOversizedBodiesAreRefusedUnread) {
    server::ServerLimits limits;
    limits.uploadBytes = 64 << 10;
    TestServer server(limits);
    httplib::Client raw("127.0.0.1", server.port());
    const httplib::Headers session{{"X-Session", "s"}};
    struct Case {
        const char* path;
        httplib::Headers headers;
        std::string body;
        int status;
    };
    // A gzip stream of 4 MiB of zeros: a few KiB on the wire.
    std::string zeros(4u << 20, '\0');
    const Case cases[] = {
        {"/v1/ping", {{"X-Session", "s"}, {"Content-Encoding", "gzip"}}, zeros.substr(0, 1000), 415},
        {"/v1/accounts/restore?AccountNo=009", {{"Content-Encoding", "deflate"}}, "x", 415},
        {"/v1/accounts/restore?AccountNo=009", {}, std::string(100 << 10, 'x'), 413},
        {"/v1/ping", {}, "{}", 400},  // no session named
    };
    for (const Case& c : cases) {
        auto r =
            raw.Post(c.path, c.headers, c.body, c.path[4] == 'a' ? "application/octet-stream" : "application/json");
        ASSERT_TRUE(r) << c.path << " " << httplib::to_string(r.error());
        EXPECT_EQ(r->status, c.status) << c.path << " " << r->body;
    }
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/009"_s));
    HttpJson client(server.port());
    EXPECT_EQ(client.ok("/v1/ping", {}).value(u"server"_s).toString(), u"shopdesk-server"_s);
}

// The answer to a request head sent alone over a plain socket (the body is
// announced but never sent), or "" when none comes within `wait`.
std::string answerToHeadAlone(int port, const std::string& head, std::chrono::seconds wait) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
        ::send(fd, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size())) {
        timeval limit{long(wait.count()), 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char buffer[512];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) answer.assign(buffer, std::size_t(n));
    }
    ::close(fd);
    return answer;
}

// Who may restore is judged before the upload is read: a caller without a
// sign-in is refused at once, not after sending gigabytes.
TEST(Bodies, ARestoreIsRefusedBeforeItsUploadIsRead) {
    TestServer server;
    const std::string head =
        "POST /v1/accounts/restore?AccountNo=009 HTTP/1.1\r\nHost: x\r\nX-Session: s\r\n"
        "Content-Type: application/octet-stream\r\nContent-Length: 1000000\r\n\r\n";
    const std::string answer = answerToHeadAlone(server.port(), head, std::chrono::seconds(5));
    EXPECT_EQ(answer.substr(0, 12), "HTTP/1.1 401") << answer;
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/009"_s));
}

// Account numbers compare without regard to letter case: a restore to another
// spelling of a listed number is refused instead of making a set nobody opens.
TEST(Bodies, ARestoreToAListedNumberInOtherLettersIsRefused) {
    TestServer server;
    HttpJson admin(server.port());
    admin.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"A01"_s}}));
    admin.ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                               {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('A01','分店')"_s}}));
    const HttpReply backup = admin.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    ASSERT_EQ(backup.status, 200);
    const HttpReply r =
        admin.postRaw("/v1/accounts/restore?AccountNo=a01&AccountName=x", backup.body, "application/octet-stream");
    EXPECT_EQ(r.status, 400) << r.body;
    EXPECT_FALSE(QDir(server.dataRoot() + u"/data"_s).entryList().contains(u"a01"_s));
}

TEST(Bodies, BackupsAndRestoresAreStagedPrivatelyAndCleanedUp) {
    TestServer server;
    HttpJson admin(server.port(), "admin");
    const QString staging = server.dataRoot() + u"/data/Staging"_s;

    HttpReply backup = admin.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    ASSERT_EQ(backup.status, 200);
    ASSERT_EQ(backup.body.substr(0, 15), "SQLite format 3");
    HttpReply restored = admin.postRaw("/v1/accounts/restore?AccountNo=007", backup.body, "application/octet-stream");
    ASSERT_EQ(restored.status, 200) << restored.body;
    EXPECT_TRUE(restored.json.value(u"written"_s).toBool());
    EXPECT_TRUE(QDir(staging).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << QDir(staging).entryList(QDir::Files).join(u' ').toStdString();
    const QStringList left = QDir(server.dataRoot() + u"/data/007"_s).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{u"ZrData.mdb"_s});
    struct stat folder {};
    ASSERT_EQ(stat(staging.toLocal8Bit().constData(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // The copy is made inside the data root, for the server's user alone.
    server::AccountRegistry registry(server.dataRoot().toStdString());
    server::ServerApi api(registry);
    const std::string copy = api.backupToStagingFile(server::Caller{"local", {}, true}, "001");
    EXPECT_TRUE(QString::fromStdString(copy).startsWith(staging));
    struct stat file {};
    ASSERT_EQ(stat(copy.c_str(), &file), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    server::StagingFile::removeWithCompanions(copy);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(copy)));
}

}  // namespace
