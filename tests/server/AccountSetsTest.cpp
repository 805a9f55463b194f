// The account list, account-set creation, backup and restore.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <atomic>
#include <thread>

#include "HttpJson.h"
#include "TestServer.h"

namespace {

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

TEST(AccountSets, ListCreateAndConnect) {
    TestServer server;
    HttpJson client(server.port());
    auto list = client.ok("/v1/open", q({{"provider", "dspAccounts"}}));
    const QJsonArray rows = list.value("rows").toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toArray().at(1).toString(), "001");
    EXPECT_EQ(rows.at(0).toArray().at(0).toString().size(), 36);

    // New account set: the database from the template, the list row from the client.
    EXPECT_TRUE(client.ok("/v1/accounts/create", q({{"AccountNo", "002"}})).value("created").toBool());
    EXPECT_FALSE(client.ok("/v1/accounts/create", q({{"AccountNo", "002"}})).value("created").toBool());
    EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + "/data/002/ZrData.mdb"));
    client.ok("/v1/execute", q({{"provider", "dspAccounts"},
                                {"sql", "insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"}}));
    auto r = client.ok("/v1/method", q({{"name", "ConnectAct"}, {"args", QJsonArray{"", "002", "", ""}}}));
    EXPECT_FALSE(r.value("result").toBool());
    client.signIn("002");  // a token is good for one account set only
    auto users = client.ok("/v1/open", q({{"provider", "pTmp"}, {"sql", "select uCode from AppUser where uCode = 'sys'"}}));
    EXPECT_EQ(users.value("rows").toArray().size(), 1) << "user codes compare without regard to case";
    auto goods = client.ok("/v1/open", q({{"provider", "pTmp"}, {"sql", "select count(*) from HP"}}));
    EXPECT_EQ(goods.value("rows").toArray().at(0).toArray().at(0).toInt(), 0) << "only the demo set has goods";

    client.ok("/v1/accounts/delete", q({{"AccountNo", "002"}}));
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + "/data/002"));
}

TEST(AccountSets, BackupWhileWritingThenRestore) {
    TestServer server;
    HttpJson writer(server.port(), "writer");
    writer.ok("/v1/method", q({{"name", "ConnectAct"}, {"args", QJsonArray{"", "001", "", ""}}}));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread t([&] {
        for (int i = 1000; !stop && i < 3000; ++i) {
            writer.ok("/v1/execute", q({{"provider", "pTmp"},
                {"sql", QString("insert into CK(ID, MC) values (%1, 'w%1')").arg(i)}}));
            ++written;
        }
    });
    while (written < 20) std::this_thread::yield();
    HttpJson admin(server.port(), "admin");
    HttpReply backup = admin.post("/v1/accounts/backup", q({{"AccountNo", "001"}}));
    stop = true;
    t.join();
    ASSERT_EQ(backup.status, 200);
    ASSERT_EQ(backup.body.substr(0, 15), "SQLite format 3");

    HttpReply restored = admin.postRaw("/v1/accounts/restore?AccountNo=003", backup.body, "application/octet-stream");
    ASSERT_EQ(restored.status, 200) << restored.body;
    EXPECT_TRUE(restored.json.value("written").toBool());
    admin.ok("/v1/execute", q({{"provider", "dspAccounts"},
                               {"sql", "insert into Act_UJSys(AccountNo,AccountName) values('003','恢复')"}}));
    auto count = [&](const char* account) {
        return admin.ok("/v1/open", q({{"provider", "pTmp"}, {"account", account},
                                       {"sql", "select count(*), max(ID) from CK where ID >= 1000"}}))
            .value("rows").toArray().at(0).toArray();
    };
    HttpJson reader(server.port(), "reader", HttpJson::SignIn::None);
    reader.signIn("003");
    const QJsonArray copy = reader.ok("/v1/open", q({{"provider", "pTmp"}, {"account", "003"},
                                                     {"sql", "select count(*), max(ID) from CK where ID >= 1000"}}))
                                .value("rows").toArray().at(0).toArray();
    EXPECT_GE(copy.at(0).toInt(), 20);
    // A consistent snapshot: every row up to the highest one copied is there.
    EXPECT_EQ(copy.at(0).toInt(), copy.at(1).toInt() - 999);
    EXPECT_GE(count("001").at(0).toInt(), copy.at(0).toInt());

    // Never overwritten, and junk is refused.
    EXPECT_FALSE(admin.postRaw("/v1/accounts/restore?AccountNo=003", backup.body, "application/octet-stream")
                     .json.value("written").toBool());
    EXPECT_EQ(admin.postRaw("/v1/accounts/restore?AccountNo=004", "not a database", "application/octet-stream").status, 400);
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + "/data/004/ZrData.mdb"));
}

}  // namespace
