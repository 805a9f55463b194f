// The server connection: configuration file, errors, server methods, the
// report connection following the main one, backup and restore.

#include "DataFixture.h"

#include "DemoData.h"
#include "ProtocolBatch.h"
#include "ProtocolOpen.h"
#include "TestCertificate.h"
#include "api/ServerLimits.h"
#include "http/ListenGuard.h"
#include "net/ServerError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include <httplib.h>

using namespace Qt::StringLiterals;

using namespace platform;

TEST(HostConfig, HostNameUnderAnySectionAndOptionalPort) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"SysConfig.ini"_s);
    struct Case {
        const char* text;
        const char* host;
        int port;
        bool https = false;
        const char* certificate = "";
        bool tls = true;  // without an https= line: TLS unless the server is this machine
    } cases[] = {
        {"[hostname]\nhostname=192.168.1.5\n", "192.168.1.5", 7350},
        {"[other]\r\n  HOSTNAME =  shop-server  \r\n", "shop-server", 7350},
        {"[x]\nHostName=a\nhostname=b\nport=8123\n", "a", 8123},
        {"[x]\nport=notanumber\nhostname=h\n", "h", 7350},
        {"[x]\nnothing=here\n", "fallback", 7350},
        {"[hostname]\nhostname=h\nport=7443\nhttps=1\ncertfile=shop.pem\n", "h", 7443, true, "shop.pem"},
        {"[hostname]\nhostname=h\nHTTPS=0\n", "h", 7350, false, "", false},
        {"[hostname]\nhostname=127.0.0.1\n", "127.0.0.1", 7350, false, "", false},
        {"[hostname]\nhostname=LocalHost\n", "LocalHost", 7350, false, "", false},
        {"[hostname]\nhostname=127.0.0.1\nhttps=1\n", "127.0.0.1", 7350, true, "", true},
    };
    for (const Case& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        HostConfig fallback;
        fallback.host = u"fallback"_s;
        const HostConfig cfg = ServerConnection::readHostConfig(path, fallback);
        EXPECT_EQ(cfg.host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(cfg.port, c.port) << c.text;
        EXPECT_EQ(cfg.https, c.https) << c.text;
        EXPECT_EQ(cfg.certificateFile, QString::fromLatin1(c.certificate)) << c.text;
        EXPECT_EQ(cfg.tlsFor(cfg.host), c.tls) << c.text;
    }
    HostConfig other;
    other.host = u"x"_s;
    EXPECT_EQ(ServerConnection::readHostConfig(dir.filePath(u"missing.ini"_s), other).host, u"x"_s);
}

TEST(Connection, HttpsRoundTripVerifiesTheServerCertificate) {
    TestCertificate certificate;
    TestServer tls(server::ServerLimits(), certificate.certificatePath(), certificate.keyPath());
    ServerConnection trusting;
    trusting.setHttps(true, QString::fromStdString(certificate.certificatePath()));
    connectAndSignIn(trusting, tls);
    EXPECT_GT(trusting.openProvider(u"pTmp"_s, u"select count(*) from HP"_s, 0).rows.size(), 0);

    // The system store does not know the certificate: nothing is sent.
    ServerConnection doubting;
    doubting.setHttps(true);
    doubting.setHost(tls.host());
    doubting.setPort(tls.port());
    doubting.setTimeouts(5, 5);
    EXPECT_THROW(doubting.open(), ServerError);

    // Plain HTTP to the TLS port gets no answer either.
    ServerConnection plain;
    plain.setHost(tls.host());
    plain.setPort(tls.port());
    plain.setTimeouts(5, 5);
    EXPECT_THROW(plain.open(), ServerError);
}

// A server's own self-signed certificate is trusted only by its pin: unknown
// or other than pinned, the handshake stops before a call goes out and the
// refusal names the fingerprint the server shows (as the server prints it).
TEST(Connection, ASelfSignedServerIsTrustedOnlyByItsPinnedFingerprint) {
    QTemporaryDir root;
    // Made for another address: a pinned certificate is trusted whatever name it carries.
    const server::ServerCertificate own = server::ownCertificate(root.path().toStdString(), "192.168.1.10");
    TestServer tls(server::ServerLimits(), own.certificatePath, own.keyPath);
    const QString shown = QString::fromStdString(own.fingerprint);
    TestCertificate other;
    TestServer otherServer(server::ServerLimits(), other.certificatePath(), other.keyPath());

    struct Case {
        const char* what;
        QString pin;
        bool opens;
        bool changed;
    } cases[] = {
        {"first contact", QString(), false, false},
        {"another certificate pinned", u"AB:CD"_s, false, true},
        {"its own pinned", shown, true, false},
    };
    for (const Case& c : cases) {
        ServerConnection cn;
        cn.setHttps(true);
        cn.setPinnedCertificate(c.pin);
        cn.setHost(tls.host());
        cn.setPort(tls.port());
        cn.setTimeouts(5, 5);
        if (c.opens) {
            connectAndSignIn(cn, tls);
            EXPECT_EQ(cn.getServerDate().size(), 10) << c.what;
            continue;
        }
        try {
            cn.open();
            ADD_FAILURE() << c.what << ": opened";
        } catch (const UntrustedCertificate& e) {
            EXPECT_EQ(e.presented(), shown) << c.what;
            EXPECT_EQ(e.changed(), c.changed) << c.what;
            EXPECT_TRUE(e.message().contains(shown)) << c.what;
        }
        EXPECT_FALSE(cn.isConnected()) << c.what;
    }

    // The report connection follows the main one's pin; the pin of one server
    // opens no other.
    ServerConnection main;
    main.setHttps(true);
    main.setPinnedCertificate(shown);
    connectAndSignIn(main, tls);
    ServerConnection report;
    report.followAddressOf(&main);
    EXPECT_EQ(report.getServerDate(), main.getServerDate());
    ServerConnection wrongServer;
    wrongServer.setHttps(true);
    wrongServer.setPinnedCertificate(shown);
    wrongServer.setHost(otherServer.host());
    wrongServer.setPort(otherServer.port());
    EXPECT_THROW(wrongServer.open(), UntrustedCertificate);
}

TEST(Connection, UnreachableServerIsAServerError) {
    ServerConnection c;
    c.setHost(u"127.0.0.1"_s);
    c.setPort(1);  // nothing listens there
    c.setTimeouts(2, 2);
    try {
        c.open();
        FAIL() << "connected to nothing";
    } catch (const ServerError& e) {
        EXPECT_TRUE(e.isTransportError());
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_FALSE(c.isConnected());
}

class ConnectionCalls : public DataFixture {};

TEST_F(ConnectionCalls, ServerMethods) {
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d{2}-\\d{2}$"_s).match(data->cn->getServerDate()).hasMatch());
    EXPECT_TRUE(QRegularExpression(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s)
                    .match(data->cn->getServerDateTime())
                    .hasMatch());
    EXPECT_NO_THROW(data->cn->setFilter(u"XjyhMx"_s, u"RQ >= #2008-01-01#"_s));
    EXPECT_THROW(data->cn->callMethod(u"NoSuchMethod"_s), ServerError);
    QString unknown = u"999"_s;
    EXPECT_TRUE(data->cn->connectAct(u""_s, unknown, u""_s, u""_s));  // blocks the login
    EXPECT_EQ(data->cn->accountNo(), u"001"_s);
}

TEST_F(ConnectionCalls, ReportConnectionFollowsTheMainConnection) {
    // CnBb was never given a host, a port or an account set
    data->Tmp->setCommandText(u"select count(*) from HP"_s);
    data->Tmp->open();
    const int goods = data->Tmp->field(0)->asInteger();
    const int answer =
        data->CnBb->call(u"/v1/open"_s, {{u"provider"_s, u"pXjyhMx"_s}, {u"sql"_s, u"select count(*) from HP"_s}})
            .value(u"rows"_s)
            .toArray()[0]
            .toArray()[0]
            .toInt();
    EXPECT_EQ(answer, goods);
    EXPECT_EQ(data->CnBb->host(), data->cn->host());
    EXPECT_EQ(data->CnBb->port(), data->cn->port());
    EXPECT_NE(data->CnBb->sessionId(), data->cn->sessionId());
}

TEST_F(ConnectionCalls, BackupAndRestoreThroughFiles) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"001.bak"_s);
    qint64 seen = 0, total = 0;
    ASSERT_TRUE(data->cn->backupAccount(u"001"_s, file, [&](qint64 done, qint64 all) {
        seen = done;
        total = all;
        return true;
    }));
    ASSERT_GT(QFileInfo(file).size(), 0);
    EXPECT_EQ(seen, QFileInfo(file).size());
    EXPECT_EQ(total, seen);
    // Never over an existing file; a cancelled download leaves no file behind.
    EXPECT_THROW(data->cn->backupAccount(u"001"_s, file), ServerError);
    EXPECT_EQ(QFileInfo(file).size(), seen);
    const QString cancelled = dir.filePath(u"cancelled.bak"_s);
    EXPECT_FALSE(data->cn->backupAccount(u"001"_s, cancelled, [](qint64, qint64) { return false; }));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"001.bak"_s});

    // A cancelled upload changes nothing; then the restore lists the set.
    EXPECT_TRUE(data->cn->restoreAccount(u"002"_s, u"恢复"_s, file, [](qint64, qint64) { return false; }).cancelled);
    const RestoreResult restoredSet = data->cn->restoreAccount(u"002"_s, u"恢复"_s, file);
    EXPECT_TRUE(restoredSet.written);
    EXPECT_TRUE(restoredSet.listed);
    const RestoreResult again = data->cn->restoreAccount(u"001"_s, u"演示"_s, file);  // never over a live account set
    EXPECT_FALSE(again.written);
    EXPECT_FALSE(again.listed);
    ServerConnection restored;  // a sign-in is good for one account set only
    connectAndSignIn(restored, *server, u"002"_s);
    const auto answer = restored.openProvider(u"pTmp"_s, u"select count(*) from HP"_s, 0);
    data->Tmp->setCommandText(u"select count(*) from HP"_s);
    data->Tmp->open();
    EXPECT_EQ(answer.rows[0].toArray()[0].toInt(), data->Tmp->field(0)->asInteger());

    EXPECT_THROW(data->cn->restoreAccount(u"005"_s, u"缺"_s, dir.filePath(u"missing.bak"_s)), ServerError);
}

TEST_F(ConnectionCalls, OneConnectionServesManyCallsAndSurvivesAnIdleClose) {
    for (int i = 0; i < 200; ++i) data->cn->getServerDate();
    // let the server drop the idle keep-alive socket, then call again
    std::this_thread::sleep_for(std::chrono::milliseconds(11000));
    EXPECT_NO_THROW(data->cn->getServerDate());
    EXPECT_NO_THROW(data->cn->billNo(u"TEST202601"_s));
}

TEST_F(ConnectionCalls, ProviderCallsSurviveALostSession) {
    // the server forgets the session (as after hours of idling)
    data->cn->call(u"/v1/disconnect"_s, {});
    data->Ck->open();
    EXPECT_FALSE(data->Ck->isEmpty());
    EXPECT_EQ(MakeBillNo(u"CS"_s, u"2008-05-03"_s, u"CGSH"_s), u"CS2008050001"_s);
}

// An expression column is typed by its first value; a whole first value must
// not turn the fractions of later rows into whole numbers.
TEST_F(ConnectionCalls, ExpressionColumnKeepsLaterFractions) {
    platform::ClientDataSet& tmp = *data->Tmp;
    tmp.close();
    tmp.setCommandText(QStringLiteral("select ID, iif(ID = 1, 0, ID + 0.25) as X from HP where ID <= 3 order by ID"));
    tmp.open();
    QList<double> got;
    for (tmp.first(); !tmp.eof(); tmp.next()) got << tmp.value(QStringLiteral("X")).toDouble();
    EXPECT_EQ(got, (QList<double>{0, 2.25, 3.25}));
    tmp.close();
}

TEST_F(ConnectionCalls, AnEndedSignInIsRenewedAndTheCallSentAgain) {
    int asked = 0;
    data->cn->setSignInRenewer([&] {
        ++asked;
        data->cn->signIn(u"001"_s, u"SYS"_s, QString(), u"test"_s);
        return true;
    });
    server->endAllSignIns();  // as after twelve idle hours
    data->Tmp->setCommandText(u"select count(*) from HP"_s);
    ASSERT_NO_THROW(data->Tmp->open());
    EXPECT_GT(data->Tmp->field(0)->asInteger(), 0);
    EXPECT_EQ(asked, 1);
    // The report connection borrows the main connection's sign-in and its renewal.
    server->endAllSignIns();
    EXPECT_NO_THROW(data->CnBb->openProvider(u"pXjyhMx"_s, u"select count(*) from HP"_s, 0));
    EXPECT_EQ(asked, 2);

    // Declined: the refusal reaches the caller, coded.
    data->cn->setSignInRenewer([] { return false; });
    server->endAllSignIns();
    try {
        data->cn->execute(u"pTmp"_s, u"update CK set MC = MC"_s);
        FAIL() << "ran without a sign-in";
    } catch (const ServerError& e) {
        EXPECT_EQ(e.code(), shopdesk::protocol::ErrorCode::NotSignedIn);
        EXPECT_EQ(e.status(), 401);
    }
}

// The server restarts (an update, a power cut) while the client is signed in:
// its sign-in was kept, so the client carries on without asking for the
// password; a data set reads again and a write is stored.
TEST_F(ConnectionCalls, ASignInKeptOverAServerRestartAsksForNoPassword) {
    int asked = 0;
    data->cn->setSignInRenewer([&] {
        ++asked;
        return false;
    });
    server->restart();
    data->Tmp->close();
    data->Tmp->setCommandText(u"select count(*) from HP"_s);
    ASSERT_NO_THROW(data->Tmp->open());
    EXPECT_GT(data->Tmp->field(0)->asInteger(), 0);
    EXPECT_NO_THROW(data->cn->execute(u"pTmp"_s, u"update CK set BZ = '重启后' where ID = (select min(ID) from CK)"_s));
    EXPECT_EQ(server->scalarAsServer("001", "select BZ from CK where ID = (select min(ID) from CK)"), "重启后");
    EXPECT_NO_THROW(data->CnBb->openProvider(u"pXjyhMx"_s, u"select count(*) from HP"_s, 0));
    EXPECT_EQ(asked, 0);
}

// A relay between client and server that loses the answer of the first
// batch: the server has stored it, the client waits in vain and sends it
// again. The sale must be stored once, and the client must get its answer.
TEST_F(ConnectionCalls, AWriteWhoseAnswerWasLostIsSentAgainAndStoredOnce) {
    httplib::Server relay;
    std::atomic<int> batches{0};
    relay.Post(R"(/v1/.*)", [&](const httplib::Request& req, httplib::Response& res) {
        httplib::Client upstream(server->host().toStdString(), server->port());
        auto answer = upstream.Post(req.path,
                                    httplib::Headers{{"X-Session", req.get_header_value("X-Session")},
                                                     {"X-Token", req.get_header_value("X-Token")}},
                                    req.body, "application/json");
        if (req.path == "/v1/batch" && batches++ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1600));  // longer than the client waits
        res.status = answer ? answer->status : 502;
        res.set_content(answer ? answer->body : std::string(), "application/json");
    });
    const int port = relay.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { relay.listen_after_bind(); });
    while (!relay.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    ServerConnection till;
    till.setHost(QStringLiteral("127.0.0.1"));
    till.setPort(port);
    till.setTimeouts(2, 1);
    till.open();
    QString account = QStringLiteral("001");
    ASSERT_FALSE(till.connectAct(QString(), account, QString(), QString()));
    till.signIn(account, QStringLiteral("SYS"), QString(), QStringLiteral("till"));
    shopdesk::protocol::BatchRequest sale;
    sale.items.append(shopdesk::protocol::BatchItem::executing(
        {u"pTmp"_s, u"insert into CK (ID, MC) values (90, 'sale')"_s, {}, {}}));
    EXPECT_EQ(till.batch(sale).results.at(0).rowsAffected, 1);
    EXPECT_EQ(batches.load(), 2);
    till.close();
    relay.stop();
    serving.join();

    data->Tmp->close();
    data->Tmp->setCommandText(u"select count(*) from CK where ID = 90"_s);
    data->Tmp->open();
    EXPECT_EQ(data->Tmp->field(0)->asInteger(), 1);
}

TEST(Connection, AbortCutsALongQueryShortAndTheServerStopsIt) {
    server::ServerLimits limits;
    limits.statementTime = std::chrono::minutes(30);  // only the cancel can stop it in time
    TestServer server(limits);
    demodata::Scale scale;
    scale.goods = 20;
    scale.ledgerRows = 3000;
    scale.retailLines = 10;
    demodata::generate((server.dataRoot() + QStringLiteral("/data/001/ZrData.mdb")).toStdString(), scale);
    ServerConnection cn;
    connectAndSignIn(cn, server);

    std::atomic<bool> done{false};
    ServerError::ErrorCode code = ServerError::ErrorCode::None;
    std::thread waiting([&] {
        try {
            cn.openProvider(u"pTmp"_s, u"select count(*) as N from Inv_ItemList a, Inv_ItemList b, Inv_ItemList c"_s,
                            50);
        } catch (const ServerError& e) {
            code = e.code();
        }
        done = true;
    });
    // Again until it lands: an abort before the call is sent has nothing to cut.
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (!done) cn.abort();
    }
    waiting.join();
    EXPECT_EQ(code, ServerError::ErrorCode::Cancelled);

    // The same connection works at once; had the server not stopped the
    // statement, this server could not be stopped for half an hour.
    EXPECT_GT(cn.openProvider(u"pTmp"_s, u"select count(*) from Inv_ItemList"_s, 0).rows.size(), 0);
}

// A server whose apply answer does not say which change it refused: the data
// set must neither take its changes as stored nor lose the refused one.
TEST(Connection, AnApplyAnswerThatNamesNoSentChangeFailsAndKeepsTheChangeLog) {
    const struct {
        const char* name;
        const char* answer;
    } cases[] = {
        {"the refusal under keys the protocol does not have",
         R"({"errorCount": 1, "errors": [{"change": 0, "error": "refused"}], "rolledBack": false})"},
        {"the refusal of a change that was not sent",
         R"({"errorCount": 1, "errors": [{"index": 5, "message": "refused", "code": "row_changed"}], "rolledBack": false})"},
        {"no answer's form at all", R"({"ok": true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Server fake;
        fake.Post(R"(/v1/.*)", [&](const httplib::Request& req, httplib::Response& res) {
            if (req.path == "/v1/open")
                res.set_content(R"({"fields": [{"name": "ID", "type": "integer", "size": 0},
                                               {"name": "BH", "type": "string", "size": 20}],
                                    "rows": [[1, "A"]], "eof": true, "cursor": null})",
                                "application/json");
            else if (req.path == "/v1/apply")
                res.set_content(c.answer, "application/json");
            else
                res.set_content("{}", "application/json");
        });
        const int port = fake.bind_to_any_port("127.0.0.1");
        std::thread serving([&] { fake.listen_after_bind(); });
        while (!fake.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        {
            ServerConnection cn;
            cn.setHost(u"127.0.0.1"_s);
            cn.setPort(port);
            ClientDataSet ds;
            ds.setConnection(&cn);
            ds.setProviderName(u"pCk"_s);
            ds.setCommandText(u"select ID, BH from CK"_s);
            ds.open();
            ds.edit();
            ds.setValue(u"BH"_s, u"B"_s);
            ds.post();
            try {
                ds.applyUpdates(-1);
                ADD_FAILURE() << "the answer was taken";
            } catch (const std::exception& e) {
                EXPECT_NE(QString::fromUtf8(e.what()).indexOf(u"应答无效"_s), -1) << e.what();
            }
            EXPECT_EQ(ds.changeCount(), 1);
            EXPECT_EQ(ds.updateStatus(), UpdateStatus::Modified);
            EXPECT_EQ(ds.fieldByName(u"BH"_s)->asString(), u"B"_s);
        }
        fake.stop();
        serving.join();
    }
}
