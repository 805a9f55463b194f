// The server program as a shop runs it: its command line and configuration
// file, its log, the health call and the scheduled backups, each checked on
// the real program in a process of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "HttpJson.h"
#include "RawHttp.h"
#include "ServerOptions.h"
#include "TestServer.h"
#include "Version.h"
#include "accounts/AccountStore.h"
#include "accounts/BackupSchedule.h"
#include "api/ServerLimits.h"
#include "http/HttpFront.h"
#include "http/ListenGuard.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The program serving on a free loopback port until stopped.
class ServerProcess {
public:
    // Starts the program with the caller's arguments, then reads its standard output until the
    // line announcing the serving address gives the port. It gives up after 60 s or as soon as the
    // process has exited, for example on a rejected option. In either case port_ stays 0, which
    // the tests check with ASSERT_GT before going on.
    explicit ServerProcess(const QStringList& args) {
        process_.setProgram(QStringLiteral(SHOPDESK_SERVER_PROGRAM));
        // The listen option is added after the caller's arguments. Port 0 lets the kernel pick a
        // free port, so the real port is only known from the program's own output.
        process_.setArguments(args + QStringList{u"--listen"_s, u"127.0.0.1:0"_s});
        process_.start();
        // Captures the port digits from the announcing line, whether the scheme shown is http or
        // https.
        const QRegularExpression serving(u"on https?://127\\.0\\.0\\.1:(\\d+)"_s);
        const auto until = std::chrono::steady_clock::now() + 60s;
        // The loop ends on the first match, at the deadline, or when the process is no longer
        // running, so a program that failed to start cannot keep it waiting the full minute.
        while (port_ == 0 && std::chrono::steady_clock::now() < until && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            // Output is collected across reads because the announcing line may arrive in pieces.
            // The whole collected text is matched each time.
            output_ += QString::fromUtf8(process_.readAllStandardOutput());
            const auto m = serving.match(output_);
            if (m.hasMatch()) port_ = m.captured(1).toInt();
        }
    }
    // A server still running, for example after a failed assertion skipped stop(), is killed and
    // reaped here so no process outlives its test.
    ~ServerProcess() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    int port() const { return port_; }
    // SIGTERM; the exit code, or -1 when the program did not end within 10 s.
    int stop() {
        // terminate() sends SIGTERM, giving the program the chance to log its stop line and report
        // stopping. A crash counts as -1, the same as a timeout, so only a clean exit can return
        // 0.
        process_.terminate();
        if (!process_.waitForFinished(10000)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // Reads whatever the program wrote to standard error. The tests use it only to explain a
    // failed start.
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
    QString output_;
    // Stays 0 until the announcing line is seen; 0 therefore means the server never started
    // listening.
    int port_ = 0;
};

// Returns an empty array when the file cannot be opened. The polling loops below therefore treat a
// log not yet written like one without the awaited line.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sends one health request on a raw socket, reads a single answer and closes. It expects status
// 200 and parses the body as a JSON object; a body that is not a JSON object yields an empty
// object.
QJsonObject health(int port, const char* method = "GET") {
    const int fd = rawhttp::connectTo(port);
    // A raw request carries no session header, so this shows the health call answering a caller
    // who never signed in. Content-Length 0 is sent for every method so POST is accepted too.
    rawhttp::sendAll(fd, std::string(method) + " /v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    std::string pending;
    const rawhttp::Answer a = rawhttp::readAnswer(fd, pending);
    ::close(fd);
    EXPECT_EQ(a.status, 200) << a.body;
    return QJsonDocument::fromJson(QByteArray::fromStdString(a.body)).object();
}

// Each case runs the program to completion and checks both its exit code and a fragment of what it
// printed.
TEST(ServerProgram, AnswersItsCommandLine) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* says;
    };
    // Usage errors end with exit code 2. Where the data root given does not exist, the expected
    // text still names the bad option, so that option's check is the error reported.
    const Case cases[] = {
        {{u"--version"_s}, 0, "shopdesk-server "},
        {{u"--help"_s}, 0, "--backup-at HH:MM"},
        {{}, 2, "no data root"},
        {{u"--data"_s, u"/nonexistent/x"_s, u"--backup-at"_s, u"25:00"_s}, 2, "not a time of day"},
        {{u"--data"_s, u"/nonexistent/x"_s, u"--keep"_s, u"0"_s}, 2, "keep"},
        {{u"--data"_s, u"/nonexistent/x"_s, u"--memory-budget"_s, u"0"_s}, 2, "memory-budget"},
        {{u"--config"_s, u"/nonexistent/server.conf"_s}, 2, "cannot read the configuration file"},
        {{u"--frobnicate"_s}, 2, "unknown option"},
    };
    for (const Case& c : cases) {
        QProcess p;
        p.start(QStringLiteral(SHOPDESK_SERVER_PROGRAM), c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        // Standard output and standard error are joined, so a case holds whichever stream the
        // program writes its message to.
        const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(u' ').toStdString() << ": " << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.says)))
            << c.args.join(u' ').toStdString() << ": " << said.toStdString();
    }
    // A separate run checks that the version line is exactly the program name followed by the
    // built version, once surrounding whitespace is trimmed.
    QProcess p;
    p.start(QStringLiteral(SHOPDESK_SERVER_PROGRAM), {u"--version"_s});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), QByteArray("shopdesk-server ") + shopdesk::version());
}

// The fingerprint a workstation shows at first contact is compared with what
// this command prints on the server; it makes no certificate of its own.
TEST(ServerProgram, PrintsItsCertificatesFingerprint) {
    // A fresh, empty data root, so the first call finds no certificate.
    QTemporaryDir root;
    const auto fingerprint = [&] {
        QProcess p;
        p.start(QStringLiteral(SHOPDESK_SERVER_PROGRAM), {u"--data"_s, root.path(), u"fingerprint"_s});
        EXPECT_TRUE(p.waitForFinished(30000));
        // Returns the exit code together with the combined output of one run of the fingerprint
        // command against this root.
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    };
    // With no certificate the command exits with 1 and says so. The next check shows it did not
    // create the certificate file as a side effect.
    const auto none = fingerprint();
    EXPECT_EQ(none.first, 1);
    EXPECT_TRUE(none.second.contains(u"no certificate"_s)) << none.second.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root.filePath(u"tls/server.crt"_s)));
    // Creates the certificate under the same root. The fingerprint command must then print exactly
    // the fingerprint this call reports.
    const server::ServerCertificate own = server::ownCertificate(root.path().toStdString(), "192.168.1.10");
    const auto made = fingerprint();
    EXPECT_EQ(made.first, 0);
    EXPECT_TRUE(made.second.contains(QString::fromStdString(own.fingerprint))) << made.second.toStdString();
}

// The keep option comes before the configuration option on the command line and still beats the
// file's value of 14, so precedence does not depend on argument order. Values absent from the
// command line come from the file, with the comma-separated health list split and trimmed into two
// entries.
TEST(ServerOptions, TheCommandLineWinsOverTheConfigurationFile) {
    QTemporaryDir dir;
    const QString conf = dir.filePath(u"server.conf"_s);
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A comment line and key = value lines, with spaces around the equals sign and after the
    // comma.
    f.write(
        "# a shop's settings\ndata = /var/lib/shopdesk\nlisten = 0.0.0.0:7350\nbackup-at = 02:00\nkeep = 14\n"
        "backup-to = /mnt/usb\nhealth-from = 10.0.0.5, 10.0.0.6\nmemory-budget = 1024\n");
    f.close();
    const auto o =
        server::parseServerOptions({"--keep", "3", "--config", conf.toStdString(), "--listen", "127.0.0.1:9000"});
    EXPECT_EQ(o.dataRoot, "/var/lib/shopdesk");
    EXPECT_EQ(o.listen, "127.0.0.1:9000");
    EXPECT_EQ(o.backupAt, "02:00");
    EXPECT_EQ(o.keep, 3);
    EXPECT_EQ(o.backupTo, "/mnt/usb");
    EXPECT_EQ(o.healthFrom, (std::vector<std::string>{"10.0.0.5", "10.0.0.6"}));
    EXPECT_EQ(o.memoryBudgetMiB, 1024);

    // A key spelled with an underscore instead of a hyphen is appended. Parsing must then throw
    // OptionError rather than quietly ignore the line.
    f.open(QIODevice::Append);
    f.write("backup_at = 03:00\n");
    f.close();
    EXPECT_THROW(server::parseServerOptions({"--config", conf.toStdString()}), server::OptionError);
}

// nextDaily returns the first moment strictly after the given time at which the daily time falls.
// At 01:30 with 02:00 it returns 02:00 the same day. At exactly 02:00, or at 23:59, it returns
// 02:00 the next day. At midnight with 00:00 it returns 24 h later.
TEST(BackupSchedule, TheDailyTimeIsTheNextOneToCome) {
    // Builds a time point from a local wall-clock time on one fixed day, so every case shares the
    // same base.
    const auto at = [](int h, int m) {
        return std::chrono::system_clock::time_point(
            std::chrono::seconds(QDateTime(QDate(2026, 3, 10), QTime(h, m)).toSecsSinceEpoch()));
    };
    struct Case {
        int h, m;
        const char* time;
        std::chrono::system_clock::time_point next;
    };
    const Case cases[] = {
        {1, 30, "02:00", at(2, 0)},
        {2, 0, "02:00", at(2, 0) + 24h},
        {23, 59, "02:00", at(2, 0) + 24h},
        {0, 0, "00:00", at(0, 0) + 24h},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server::BackupSchedule::nextDaily(at(c.h, c.m), c.time), c.next)
            << c.h << ":" << c.m << " " << c.time;
}

// A line per start, stop and refused sign-in, and no password anywhere,
// however a password reaches the server.
TEST(ServerProgram, LogsStartSignInFailuresAndStopButNoPassword) {
    QTemporaryDir dir;
    ServerProcess server({u"--data"_s, dir.path()});
    ASSERT_GT(server.port(), 0) << server.errors().toStdString();
    // Five distinct markers, each brought to the server by a different route. None may appear
    // anywhere in the log.
    const char* secrets[] = {"Wrong-Pass-71", "Typed-In-User-Box-72", "Pass-In-Sql-73", "New-Pass-74", "Change-Log-75"};
    {
        // A client that does not sign in by itself, so sign-in attempts can be made by hand and
        // refused.
        HttpJson anonymous(server.port(), "anonymous", HttpJson::SignIn::None);
        // A wrong password for a known user must be refused. The log must then record the account,
        // the user and the loopback peer, but not the password.
        EXPECT_EQ(anonymous
                      .post("/v1/signIn", {{u"account"_s, u"001"_s},
                                           {u"user"_s, u"SYS"_s},
                                           {u"password"_s, QLatin1String(secrets[0])},
                                           {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                           {u"workstation"_s, u"till-1"_s}})
                      .status,
                  403);
        // The marker is typed into the user box. The refusal is logged as an unknown user code
        // without echoing the code itself.
        EXPECT_EQ(anonymous
                      .post("/v1/signIn", {{u"account"_s, u"001"_s},
                                           {u"user"_s, QLatin1String(secrets[1])},
                                           {u"password"_s, u""_s},
                                           {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                           {u"workstation"_s, u"till-1"_s}})
                      .status,
                  403);
        // Both statements fail to parse, one on a misspelled keyword and one on an unterminated
        // quote. The failing SQL text, which holds the marker, must therefore not reach the log.
        HttpJson sys(server.port(), "sys");
        EXPECT_NE(sys.post("/v1/execute", {{u"provider"_s, u"pTmp"_s},
                                           {u"account"_s, u"001"_s},
                                           {u"sql"_s, u"update AppUser set uPassword = '%1' wher uCode = 'SYS'"_s.arg(
                                                          QLatin1String(secrets[2]))}})
                      .status,
                  200);
        EXPECT_NE(sys.post("/v1/execute", {{u"provider"_s, u"pTmp"_s},
                                           {u"account"_s, u"001"_s},
                                           {u"sql"_s, u"insert into AppUser(uCode, uPassword) values ('X1', '%1"_s.arg(
                                                          QLatin1String(secrets[2]))}})
                      .status,
                  200);
        // The current password given is wrong, so the change is refused. Neither password may be
        // logged.
        EXPECT_NE(sys.post("/v1/changePassword",
                           {{u"password"_s, QLatin1String(secrets[0])}, {u"newPassword"_s, QLatin1String(secrets[3])}})
                      .status,
                  200);
        // A row change carrying a password value through the apply call. It too must not succeed
        // here or leave the value in the log.
        EXPECT_NE(
            sys.post("/v1/apply",
                     {{u"provider"_s, u"dspUser"_s},
                      {u"account"_s, u"001"_s},
                      {u"table"_s, u"AppUser"_s},
                      {u"changes"_s, QJsonArray{QJsonObject{
                                         {u"op"_s, u"insert"_s},
                                         {u"values"_s, QJsonObject{{u"uCode"_s, u"X2"_s},
                                                                   {u"uPassword"_s, QLatin1String(secrets[4])}}}}}}})
                .status,
            200);
    }
    // Stopping first makes the program write its stop line before the log is read.
    EXPECT_EQ(server.stop(), 0);
    const QByteArray log = readAll(dir.filePath(u"server.log"_s));
    EXPECT_TRUE(log.contains("start: shopdesk-server")) << log.toStdString();
    EXPECT_TRUE(log.contains("sign-in refused (wrong_password)")) << log.toStdString();
    EXPECT_TRUE(log.contains("account=001 user=SYS from 127.0.0.1")) << log.toStdString();
    EXPECT_TRUE(log.contains("sign-in refused (wrong_user): unknown user code")) << log.toStdString();
    EXPECT_TRUE(log.contains("stop: shopdesk-server")) << log.toStdString();
    // Every marker is checked, not only the ones whose request was refused.
    for (const char* secret : secrets) EXPECT_FALSE(log.contains(secret)) << secret << " in\n" << log.toStdString();
}

// This machine's first IPv4 address that is not loopback ("" when none).
std::string outwardAddress() {
    ifaddrs* list = nullptr;
    // An empty result here also makes the health test skip.
    if (getifaddrs(&list) != 0) return {};
    std::string found;
    // Stops at the first IPv4 address found; entries without an address or of another family are
    // passed over.
    for (ifaddrs* i = list; i != nullptr && found.empty(); i = i->ifa_next) {
        if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
        // rfind with position 0 is a starts-with test, so any address in the loopback 127 range is
        // skipped.
        if (std::string(text).rfind("127.", 0) != 0) found = text;
    }
    freeifaddrs(list);
    return found;
}

// Connects to the given address of this machine, so the server sees that address as the peer.
// Returns -1 when the connection cannot be made, otherwise the status of the single answer.
int healthStatusFrom(const std::string& address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(std::uint16_t(port));
    inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    rawhttp::sendAll(fd, "GET /v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    std::string pending;
    const int status = rawhttp::readAnswer(fd, pending).status;
    ::close(fd);
    return status;
}

// The health call needs no sign-in, so only loopback and the addresses
// allowed get it.
TEST(Health, OtherAddressesOnlyWhenAllowed) {
    const std::string outward = outwardAddress();
    if (outward.empty()) GTEST_SKIP() << "this machine has no address besides loopback";
    server::HttpOptions options;
    // Listening on all interfaces lets the server be reached through the outward address as well
    // as loopback.
    options.host = "0.0.0.0";
    {
        TestServer server(server::ServerLimits(), options);
        // By default a peer on the outward address is refused with 403 while loopback still gets
        // 200.
        EXPECT_EQ(healthStatusFrom(outward, server.port()), 403);
        EXPECT_EQ(healthStatusFrom("127.0.0.1", server.port()), 200);
    }
    // The allowed list holds two entries, and a match on its second entry is enough to let the
    // outward address in.
    options.healthFrom = {"192.0.2.250", outward};
    TestServer server(server::ServerLimits(), options);
    EXPECT_EQ(healthStatusFrom(outward, server.port()), 200);

    // Its body is judged as every other call's: no way round the limits.
    struct Case {
        const char* head;
        int status;
    };
    // Each head is judged before any body is read. An unsupported method gets 405, a length over
    // the limit gets 413, and a chunked body with no length gets 411.
    for (const Case& c : {Case{"PUT /v1/health HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405},
                          Case{"POST /v1/health HTTP/1.1\r\nContent-Length: 900000000\r\n\r\n", 413},
                          Case{"POST /v1/health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 411}}) {
        const int fd = rawhttp::connectTo(server.port());
        rawhttp::sendAll(fd, c.head);
        std::string pending;
        EXPECT_EQ(rawhttp::readAnswer(fd, pending).status, c.status) << c.head;
        ::close(fd);
    }
}

// The memory budget as the program is told it: with 4 MiB, callers not
// signed in share 1 MiB, and a second body of 600 KiB from them is refused
// (after a short wait) while the first is still arriving.
TEST(ServerProgram, KeepsToTheMemoryBudgetItIsGiven) {
    QTemporaryDir dir;
    // A budget of 4 MiB. By the comment above, callers not signed in then share 1 MiB.
    ServerProcess server({u"--data"_s, dir.path(), u"--memory-budget"_s, u"4"_s});
    ASSERT_GT(server.port(), 0) << server.errors().toStdString();
    // 600u << 10 is 614400 bytes, 600 KiB. Two such bodies need 1200 KiB, more than the 1024 KiB
    // share.
    const std::string head =
        "POST /v1/ping HTTP/1.1\r\nHost: x\r\nX-Session: big\r\nContent-Length: " + std::to_string(600u << 10) +
        "\r\n\r\n";
    const int first = rawhttp::connectTo(server.port());
    // Only the head and the first two body bytes are sent, so this body stays in progress and
    // keeps its share taken.
    ASSERT_TRUE(rawhttp::sendAll(first, head + "{}"));
    std::string pending;
    rawhttp::Answer a;
    // Until the first body's head is read and its share taken, the second may still go in.
    for (int attempt = 0; attempt < 20 && a.status != 503; ++attempt) {
        const int second = rawhttp::connectTo(server.port());
        // The two braces plus 614398 spaces make exactly the declared 614400 bytes, so the request
        // is complete and only the budget can refuse it.
        ASSERT_TRUE(rawhttp::sendAll(second, head + "{}" + std::string((600u << 10) - 2, ' ')));
        pending.clear();
        // Each attempt waits at most 10 s for an answer.
        a = rawhttp::readAnswer(second, pending, 10s);
        ::close(second);
    }
    EXPECT_EQ(a.status, 503) << a.body;
    // The refusal must tell the caller when to retry.
    EXPECT_NE(a.head.find("Retry-After:"), std::string::npos) << a.head;
    ::close(first);
    EXPECT_EQ(server.stop(), 0);
}

// Both GET and POST are tried, each through a request that never signs in.
TEST(ServerProgram, HealthAnswersLoopbackWithoutSignIn) {
    QTemporaryDir dir;
    ServerProcess server({u"--data"_s, dir.path()});
    ASSERT_GT(server.port(), 0) << server.errors().toStdString();
    // Signing in opens one account set, hence the count of 1. No backup is configured, so
    // lastBackup stays null.
    HttpJson sys(server.port(), "sys");  // opens the demo set
    for (const char* method : {"GET", "POST"}) {
        const QJsonObject h = health(server.port(), method);
        EXPECT_EQ(h.value(u"status"_s).toString(), u"ok"_s);
        EXPECT_EQ(h.value(u"version"_s).toString(), QLatin1String(shopdesk::version()));
        EXPECT_GE(h.value(u"uptimeSeconds"_s).toInteger(-1), 0);
        EXPECT_EQ(h.value(u"accountSetsOpen"_s).toInteger(), 1);
        EXPECT_GE(h.value(u"connections"_s).toInteger(), 2);  // the signed-in client's and this one
        EXPECT_TRUE(h.value(u"lastBackup"_s).isNull());
    }
    EXPECT_EQ(server.stop(), 0);
}

// Started by systemd (a unit of Type=notify), the server says when it is
// ready, once it listens, and when it begins to stop.
TEST(ServerProgram, TellsSystemdWhenReadyAndWhenStopping) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(u"notify"_s).toStdString();
    // A datagram socket stands in for the service manager's notify socket.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than sun_path so the value-initialized terminating zero
    // survives the copy.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.c_str(), path.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Waits up to 30 s for the next datagram; an empty string means none arrived.
    const auto next = [fd] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1) return std::string();
        char buffer[512] = {};
        const auto n = ::recv(fd, buffer, sizeof buffer - 1, 0);
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    };
    // The variable is set only around starting the program, which inherits it. Unsetting it right
    // after keeps later processes in this test run from sending notifications.
    qputenv("NOTIFY_SOCKET", QByteArray::fromStdString(path));
    ServerProcess server({u"--data"_s, dir.path()});
    qunsetenv("NOTIFY_SOCKET");
    ASSERT_GT(server.port(), 0) << server.errors().toStdString();
    // The ready notice must come once the program listens, here after its port was announced.
    EXPECT_NE(next().find("READY=1"), std::string::npos);
    EXPECT_EQ(server.stop(), 0);
    // SIGTERM must produce the stopping notice before the program exits with 0.
    EXPECT_NE(next().find("STOPPING=1"), std::string::npos);
    ::close(fd);
}

// Backups every second into a folder of the test's choosing, two kept per
// set; each kept file is a whole account set. A folder that cannot be made
// fails the round, which is logged and shown by the health call, and the
// server goes on.
TEST(ServerProgram, ScheduledBackupsKeepTheNewestAndReportFailures) {
    QTemporaryDir dir;
    const QString data = dir.filePath(u"data"_s), backups = dir.filePath(u"mounted-disk"_s);
    const QString conf = dir.filePath(u"server.conf"_s);
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One round every second and two files kept per account set, in a backup folder that does
        // not exist yet.
        f.write((u"data = "_s + data + u"\nbackup-every = 1s\nkeep = 2\nbackup-to = "_s + backups + u"\n"_s).toUtf8());
    }
    {
        ServerProcess server({u"--config"_s, conf});
        ASSERT_GT(server.port(), 0) << server.errors().toStdString();
        HttpJson sys(server.port(), "sys");
        // Creates and registers a second account set so each round has two sets to back up.
        sys.ok("/v1/accounts/create", {{u"AccountNo"_s, u"002"_s}});
        sys.ok("/v1/execute", {{u"provider"_s, u"dspAccounts"_s},
                               {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"_s}});
        const auto until = std::chrono::steady_clock::now() + 60s;
        // Waits for three successful rounds of both sets, or 60 s. Three rounds against a keep of
        // 2 forces the oldest file out at least once.
        while (readAll(data + u"/server.log"_s).count("backup round done: 2 of 2") < 3 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(200ms);
        EXPECT_FALSE(health(server.port()).value(u"lastBackup"_s).toString().isEmpty());
        EXPECT_EQ(server.stop(), 0);
    }
    // Each set's folder must hold exactly the two newest files, each named after its set, ending
    // in .db and accepted by checkAccountSetFile.
    for (const char* set : {"001", "002"}) {
        const QStringList kept = QDir(backups + u'/' + QLatin1String(set)).entryList(QDir::Files);
        EXPECT_EQ(kept.size(), 2) << set << ": " << kept.join(u' ').toStdString();
        for (const QString& name : kept) {
            EXPECT_TRUE(name.startsWith(QLatin1String(set)) && name.endsWith(u".db"_s)) << name.toStdString();
            EXPECT_NO_THROW(
                server::checkAccountSetFile(QDir(backups + u'/' + QLatin1String(set)).filePath(name).toStdString()));
        }
    }

    // A plain file at the backup path, so no folder can be made there and every round fails.
    QFile blocker(dir.filePath(u"not-a-folder"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The same data root is reused, so both account sets exist. This time the options come from
    // the command line instead of the file.
    ServerProcess server({u"--data"_s, data, u"--backup-every"_s, u"1s"_s, u"--backup-to"_s, blocker.fileName()});
    ASSERT_GT(server.port(), 0) << server.errors().toStdString();
    const auto until = std::chrono::steady_clock::now() + 30s;
    // Waits up to 30 s for a failed round to be logged.
    while (!readAll(data + u"/server.log"_s).contains("backup round failed") &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(200ms);
    const QByteArray log = readAll(data + u"/server.log"_s);
    // The failure names the account set. The health call reports it, and the server still stops
    // with exit code 0.
    EXPECT_TRUE(log.contains("backup failed: account set 001")) << log.toStdString();
    const QJsonObject h = health(server.port());
    EXPECT_FALSE(h.value(u"lastBackupFailure"_s).toString().isEmpty());
    EXPECT_EQ(server.stop(), 0);
}

}  // namespace
