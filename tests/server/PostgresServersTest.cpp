// Servers that keep their account sets in one PostgreSQL database
// (--database): the registry and account sets as schemas, several servers
// sharing them, a server killed mid-batch, and an account set moved from
// SQLite to PostgreSQL and back. Skipped without a test cluster.

#include "ChildServer.h"
#include "HttpJson.h"
#include "PgTestDatabase.h"
#include "PgTestSchema.h"
#include "TestSignIn.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "accounts/Migrate.h"
#include "api/SignIns.h"
#include "db/DbConnection.h"
#include "db/PgDb.h"
#include "db/SqliteDb.h"

#include "ProtocolBatch.h"
#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "KillDuringWrites.h"
#include "Version.h"
#endif

using namespace Qt::StringLiterals;
using platform::ServerConnection;

namespace {

#define REQUIRE_PG()                                                                                   \
    if (!PgTestSchema::conninfo())                                                                     \
    GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set (scripts/test.sh starts a " \
                    "cluster and sets it)"

// The first column of the first row of a query on a database, as text.
std::string scalar(server::DbConnection& db, const std::string& sql) {
    auto st = db.prepareOnce(sql);
    return st->step() ? st->columnText(0) : std::string();
}

int scalar(ServerConnection& cn, const QString& sql) {
    platform::ClientDataSet q;
    q.setConnection(&cn);
    q.setProviderName(u"pTmp"_s);
    q.setCommandText(sql);
    q.open();
    return q.field(0)->value().toInt();
}

bool schemaExists(const std::string& conninfo, const std::string& schema) {
    server::PgDb db(conninfo, "public");
    auto st = db.prepareOnce("SELECT 1 FROM information_schema.schemata WHERE schema_name = ?");
    st->bind(1, schema);
    return st->step();
}

// Every row of every account table of an SQLite account set, in a fixed
// order, as text (not the server's own request log, nor the engine's search
// table).
std::map<std::string, std::vector<std::string>> allRows(const std::string& path) {
    server::SqliteDb db(path, server::SqliteDb::Mode::ReadOnly);
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string> tables;
    {
        auto st = db.prepareOnce(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
            "AND name NOT LIKE '%search%' AND name NOT LIKE 'rpt%' AND name <> 'ServerRequestLog'");
        while (st->step()) tables.push_back(st->columnText(0));
    }
    for (const std::string& t : tables) {
        auto st = db.prepareOnce("SELECT * FROM \"" + t + "\"");
        std::vector<std::string>& rows = out[t];
        while (st->step()) {
            std::string row;
            for (int c = 0; c < st->columnCount(); ++c) {
                row += '|';
                switch (st->valueType(c)) {
                case server::DbStatement::Value::Null: row += "<null>"; break;
                case server::DbStatement::Value::Integer: row += std::to_string(st->columnInt(c)); break;
                case server::DbStatement::Value::Float: {
                    std::ostringstream s;
                    s.precision(17);
                    s << st->columnDouble(c);
                    row += s.str();
                    break;
                }
                default: row += "'" + st->columnText(c) + "'";
                }
            }
            rows.push_back(std::move(row));
        }
        std::sort(rows.begin(), rows.end());
    }
    return out;
}

// Two server processes with `threads` workers each on one fresh database,
// whose registry is made first so that they do not race to make it.
struct TwoServers {
    explicit TwoServers(int threads)
        : registryMade(makeRegistry(root, pg)),
          a(root.path().toStdString(), ChildServer::StopBy::Kill, threads, pg.conninfo()),
          b(root.path().toStdString(), ChildServer::StopBy::Kill, threads, pg.conninfo()) {}
    bool up() const { return a.port() > 0 && b.port() > 0; }

    static bool makeRegistry(const QTemporaryDir& root, const PgTestDatabase& pg) {
        server::AccountRegistry prepare(root.path().toStdString(), pg.conninfo());
        return true;
    }

    PgTestDatabase pg;
    QTemporaryDir root;
    bool registryMade;
    ChildServer a, b;
};

}  // namespace

// The registry and each account set are schemas: made on first start (the
// demo set), by create, gone with delete, and a second server on the same
// database finds them as they are.
TEST(PostgresRegistry, AccountSetsAreSchemasMadeOnceAndDroppedWhole) {
    REQUIRE_PG();
    PgTestDatabase pg;
    QTemporaryDir root;
    {
        server::AccountRegistry registry(root.path().toStdString(), pg.conninfo());
        ASSERT_TRUE(registry.isListed("001"));
        auto lease = registry.open("001")->acquire();
        EXPECT_GT(std::stoi(scalar(lease.db(), "SELECT count(*) FROM HP")), 0) << "the demo catalogue";
        EXPECT_EQ(scalar(lease.db(), "SELECT count(*) FROM AppUser WHERE uCode = 'SYS'"), "1");

        EXPECT_TRUE(registry.create("A7"));
        EXPECT_FALSE(registry.create("a7")) << "numbers ignore case, as on SQLite";
        ASSERT_TRUE(registry.list("A7", "分店"));
        {
            auto seven = registry.open("A7")->acquire();
            EXPECT_EQ(scalar(seven.db(), "SELECT count(*) FROM HP"), "0") << "a new set has no goods";
            EXPECT_EQ(scalar(seven.db(), "SELECT count(*) FROM AppUser WHERE uCode = 'SYS'"), "1");
        }
        EXPECT_TRUE(schemaExists(pg.conninfo(), "acct_a7"));
        registry.remove("A7");
        EXPECT_FALSE(schemaExists(pg.conninfo(), "acct_a7"));
        EXPECT_FALSE(schemaExists(pg.conninfo(), server::PgDb::clientSchema("acct_a7")));
    }
    // another server on the same database: the demo set is there, not made again
    server::AccountRegistry second(root.path().toStdString(), pg.conninfo());
    EXPECT_EQ(second.accountName("001"), "演示帐套");
    auto lease = second.open("001")->acquire();
    EXPECT_EQ(scalar(lease.db(), "SELECT count(*) FROM AppUser WHERE uCode = 'SYS'"), "1");
}

// A backup taken while a till writes is one moment of the set: whole sales
// only; it restores as a new set on PostgreSQL, and the same file on SQLite.
TEST(PostgresRegistry, BackupWhileSellingRestoresWholeOnBothEngines) {
    REQUIRE_PG();
    PgTestDatabase pg;
    QTemporaryDir root;
    { server::AccountRegistry prepare(root.path().toStdString(), pg.conninfo()); }
    ChildServer server(root.path().toStdString(), ChildServer::StopBy::Kill, 4, pg.conninfo());
    ASSERT_GT(server.port(), 0);

    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    std::thread writer([&] {
        ServerConnection cn;
        connectAndSignIn(cn, server.port());
        for (int i = 0; !stop; ++i) {
            shopdesk::protocol::BatchRequest batch;
            for (int k = 0; k < 5; ++k)
                batch.items.append(shopdesk::protocol::BatchItem::executing(
                    {u"pTmp"_s, u"insert into CK(ID, MC) values (%1, 'w')"_s.arg(100000 + i * 5 + k), {}, {}}));
            cn.batch(batch);
            ++batches;
        }
    });
    while (batches < 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    HttpJson admin(server.port(), "admin");
    HttpReply backup = admin.post("/v1/accounts/backup", QJsonObject{{u"AccountNo"_s, u"001"_s}});
    stop = true;
    writer.join();
    ASSERT_EQ(backup.status, 200) << backup.body;
    ASSERT_EQ(backup.body.substr(0, 15), "SQLite format 3");

    HttpReply restored =
        admin.postRaw("/v1/accounts/restore?AccountNo=003&AccountName=X", backup.body, "application/octet-stream");
    ASSERT_EQ(restored.status, 200) << restored.body;
    EXPECT_TRUE(restored.json.value(u"written"_s).toBool());
    ServerConnection three;
    connectAndSignIn(three, server.port(), u"003"_s);
    const int written = scalar(three, u"select count(*) from CK where ID >= 100000"_s);
    EXPECT_EQ(written % 5, 0) << "a batch was half in the backup: " << written;
    EXPECT_GT(written, 0);
    EXPECT_EQ(scalar(three, u"select count(*) from HP"_s), [&] {
        ServerConnection one;
        connectAndSignIn(one, server.port());
        return scalar(one, u"select count(*) from HP"_s);
    }());
    EXPECT_FALSE(admin.postRaw("/v1/accounts/restore?AccountNo=003", backup.body, "application/octet-stream")
                     .json.value(u"written"_s)
                     .toBool())
        << "a restore never replaces a set";
    EXPECT_EQ(admin.postRaw("/v1/accounts/restore?AccountNo=004", "not a database", "application/octet-stream").status,
              400);

    // the same file restores on a server that keeps its sets in files
    QTemporaryDir files;
    server::AccountRegistry sqlite(files.path().toStdString());
    const std::string file = files.path().toStdString() + "/backup.mdb";
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(backup.body.data(), 1, backup.body.size(), f);
        std::fclose(f);
    }
    EXPECT_TRUE(sqlite.restore("005", file));
}

// Two servers on one database: bill numbers drawn through either are never
// the same.
TEST(SeveralServers, TwoServersDrawDistinctBillNumbers) {
    REQUIRE_PG();
    TwoServers two(8);
    ASSERT_TRUE(two.up());
    ChildServer& a = two.a;
    ChildServer& b = two.b;
    constexpr int kClients = 8, kEach = 100;
    std::vector<std::vector<int>> drawn(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            try {
                ServerConnection cn;
                connectAndSignIn(cn, i % 2 ? b.port() : a.port());
                for (int n = 0; n < kEach; ++n) drawn[std::size_t(i)].push_back(cn.billNo(u"LSKD202605"_s));
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        });
    for (auto& t : clients) t.join();
    std::set<int> distinct;
    for (const auto& d : drawn) distinct.insert(d.begin(), d.end());
    EXPECT_EQ(distinct.size(), std::size_t(kClients * kEach));
    EXPECT_EQ(*distinct.begin(), 1);
    EXPECT_EQ(*distinct.rbegin(), kClients * kEach);
}

// A provider call as the client sends it: naming its account set, so that
// any server can take it.
QJsonObject sql(const QString& provider, const QString& text, int packet = 0, const QString& account = u"001"_s) {
    QJsonObject body{{u"provider"_s, provider}, {u"sql"_s, text}, {u"account"_s, account}};
    if (packet > 0) body.insert(u"packet"_s, packet);
    return body;
}

int firstValue(const QJsonObject& answer) { return answer.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(); }

// A till's sign-in is one for every server on the database: a token from one
// works at the other, a sign-out at one ends it at both, the token itself is
// nowhere in the database, and wrong passwords count at every server alike.
TEST(SeveralServers, SignInHoldsAtEveryServer) {
    REQUIRE_PG();
    TwoServers two(4);
    ASSERT_TRUE(two.up());
    PgTestDatabase& pg = two.pg;
    ChildServer& a = two.a;
    ChildServer& b = two.b;

    HttpJson atA(a.port(), "till-1");
    HttpJson atB(b.port(), "till-1", HttpJson::SignIn::None);
    atB.setToken(atA.token());
    const HttpReply there = atB.post("/v1/open", sql(u"pHp"_s, u"select count(*) from HP"_s));
    ASSERT_EQ(there.status, 200) << there.body;
    EXPECT_GT(firstValue(there.json), 0);
    {
        server::PgDb db(pg.conninfo(), "shopdesk_signin");
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM signin WHERE tokenhash = '" + server::SignIns::keyOf(atA.token()) +
                                 "' AND usercode = 'SYS' AND account = '001' AND expires > lastused"),
                  "1");
        EXPECT_EQ(scalar(db, "SELECT count(*) FROM signin s WHERE position('" + atA.token() + "' IN s::text) > 0"), "0")
            << "the token itself is stored";
    }
    // the account list's statements (the registry's schema) reach no sign-in
    for (const QString& statement : {u"select * from signin"_s, u"select * from signinfailure"_s})
        EXPECT_NE(atA.post("/v1/open", sql(u"dspAccounts"_s, statement)).status, 200) << statement.toStdString();
    EXPECT_NE(atA.post("/v1/execute", sql(u"dspAccounts"_s, u"delete from signin"_s)).status, 200);

    atA.ok("/v1/signOut", {});
    const HttpReply ended = atB.post("/v1/open", sql(u"pHp"_s, u"select count(*) from HP"_s));
    EXPECT_EQ(ended.status, 401) << ended.body;
    EXPECT_EQ(ended.json.value(u"code"_s).toString(), u"not_signed_in"_s);

    // a sign-in past its idle limit ends at every server, whoever swept it or not
    atA.signIn();
    atB.setToken(atA.token());
    ASSERT_EQ(atB.post("/v1/open", sql(u"pHp"_s, u"select count(*) from HP"_s)).status, 200);
    server::PgDb(pg.conninfo(), "shopdesk_signin")
        .exec("UPDATE signin SET lastused = now() - interval '13 hours', expires = now() - interval '1 hour'");
    EXPECT_EQ(atB.post("/v1/open", sql(u"pHp"_s, u"select count(*) from HP"_s)).status, 401);

    // a password changed at A ends the user's other sign-ins at both; the one that changed it goes on
    atA.signIn();
    HttpJson other(b.port(), "till-2");
    ASSERT_EQ(other.post("/v1/open", sql(u"pHp"_s, u"select count(*) from HP"_s)).status, 200);
    atA.ok("/v1/changePassword", QJsonObject{{u"password"_s, u""_s}, {u"newPassword"_s, u"new-1"_s}});
    EXPECT_EQ(other.post("/v1/open", sql(u"pHp"_s, u"select count(*) from HP"_s)).status, 401);
    atB.setToken(atA.token());
    EXPECT_EQ(atB.post("/v1/open", sql(u"pHp"_s, u"select count(*) from HP"_s)).status, 200);

    // five wrong passwords at A: the sixth try waits, at B too
    const QJsonObject wrong{{u"account"_s, u"001"_s},
                            {u"user"_s, u"SYS"_s},
                            {u"password"_s, u"wrong"_s},
                            {u"clientVersion"_s, QLatin1String(shopdesk::version())}};
    for (int i = 0; i < server::SignIns::kFreeFailures; ++i) EXPECT_EQ(atA.post("/v1/signIn", wrong).status, 403);
    const HttpReply slowed =
        atB.post("/v1/signIn", QJsonObject{{u"account"_s, u"001"_s},
                                           {u"user"_s, u"SYS"_s},
                                           {u"password"_s, u""_s},
                                           {u"clientVersion"_s, QLatin1String(shopdesk::version())}});
    EXPECT_EQ(slowed.status, 429) << slowed.body;
}

// Wrong passwords sent at once to two servers of one database are counted
// before any is checked, in one step of the shared store: no more than the
// free tries are checked, the rest wait.
TEST(SeveralServers, PasswordGuessesAtOnceAtTwoServersAreCountedBeforeTheyAreChecked) {
    REQUIRE_PG();
    TwoServers two(16);
    ASSERT_TRUE(two.up());
    const QJsonObject guess{{u"account"_s, u"001"_s},
                            {u"user"_s, u"SYS"_s},
                            {u"password"_s, u"guess"_s},
                            {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                            {u"workstation"_s, u"x"_s}};
    std::atomic<int> wrong{0}, throttled{0}, other{0};
    std::vector<std::thread> guessers;
    for (int i = 0; i < 24; ++i)
        guessers.emplace_back([&, i] {
            HttpJson client(i % 2 ? two.a.port() : two.b.port(), "guess-" + std::to_string(i), HttpJson::SignIn::None);
            const HttpReply r = client.post("/v1/signIn", guess);
            if (r.json.value(u"code"_s).toString() == u"wrong_password"_s)
                ++wrong;
            else if (r.status == 429)
                ++throttled;
            else
                ++other;
        });
    for (auto& t : guessers) t.join();
    EXPECT_LE(wrong.load(), server::SignIns::kFreeFailures) << "checked before they were counted";
    EXPECT_EQ(wrong + throttled, 24) << other.load() << " other answers";
}

// The server a till works with dies: the till's next call goes to the other
// server with the same token and works; a cursor it had open at the dead
// server is refused there as another server's, never read as one of its own.
TEST(SeveralServers, TillGoesOnAtAnotherServerAfterItsServerIsKilled) {
    REQUIRE_PG();
    TwoServers two(4);
    ASSERT_TRUE(two.up());
    ChildServer& a = two.a;
    ChildServer& b = two.b;

    HttpJson atA(a.port(), "till-7");
    atA.ok("/v1/execute", sql(u"pTmp"_s, u"insert into CK(ID, MC) select ID + 900000, 'k' from HP"_s));
    const QJsonObject opened =
        atA.ok("/v1/open", sql(u"pCk"_s, u"select ID from CK where ID > 900000 order by ID"_s, 2));
    const QString cursorAtA = opened.value(u"cursor"_s).toString();
    ASSERT_FALSE(cursorAtA.isEmpty());

    a.signal(SIGKILL);
    int status = 0;
    ASSERT_TRUE(a.waitForExit(std::chrono::seconds(10), status));

    HttpJson atB(b.port(), "till-7", HttpJson::SignIn::None);
    atB.setToken(atA.token());
    const HttpReply moved = atB.post("/v1/open", sql(u"pTmp"_s, u"select count(*) from CK where ID > 900000"_s));
    ASSERT_EQ(moved.status, 200) << moved.body;
    const int written = firstValue(moved.json);
    EXPECT_GT(written, 2);
    EXPECT_GT(atB.ok("/v1/billNo", QJsonObject{{u"key"_s, u"LSKD202612"_s}, {u"account"_s, u"001"_s}})
                  .value(u"seq"_s)
                  .toInt(),
              0);

    // B's own cursor for the same session, then the one from A
    const QJsonObject own = atB.ok("/v1/open", sql(u"pCk"_s, u"select MC from CK where ID > 900000"_s, 1));
    ASSERT_FALSE(own.value(u"cursor"_s).toString().isEmpty());
    EXPECT_NE(own.value(u"cursor"_s).toString(), cursorAtA);
    const HttpReply stale = atB.post("/v1/fetch", QJsonObject{{u"cursor"_s, cursorAtA}, {u"count"_s, 10}});
    EXPECT_EQ(stale.status, 404) << stale.body;
    EXPECT_EQ(stale.json.value(u"code"_s).toString(), u"not_found"_s);
    EXPECT_NE(stale.json.value(u"error"_s).toString().indexOf(u"another server"_s), -1) << stale.body;
    const HttpReply rest =
        atB.post("/v1/fetch", QJsonObject{{u"cursor"_s, own.value(u"cursor"_s).toString()}, {u"count"_s, 100000}});
    ASSERT_EQ(rest.status, 200) << rest.body;
    EXPECT_EQ(rest.json.value(u"rows"_s).toArray().size(), written - 1);
}

// Account sets made, deleted and restored through one server are seen as
// such by the other: a new set works there, a set signed in to there is not
// deleted here, a deleted one is refused there, a restored one is served
// there with its rows.
TEST(SeveralServers, AccountSetChangesAreSeenByEveryServer) {
    REQUIRE_PG();
    TwoServers two(4);
    ASSERT_TRUE(two.up());
    ChildServer& a = two.a;
    ChildServer& b = two.b;

    HttpJson admin(a.port(), "admin");
    ASSERT_TRUE(admin.ok("/v1/accounts/create", QJsonObject{{u"AccountNo"_s, u"A7"_s}}).value(u"created"_s).toBool());
    admin.ok("/v1/execute",
             sql(u"dspAccounts"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('A7','分店')"_s));
    // The account list has the names and sizes it has on SQLite.
    QStringList fields;
    for (const QJsonValue& f :
         admin.ok("/v1/open", sql(u"dspAccounts"_s, u"select * from Act_UJSys"_s)).value(u"fields"_s).toArray())
        fields << f[u"name"_s].toString() + u":"_s + f[u"type"_s].toString() + u"("_s +
                      QString::number(f[u"size"_s].toInt()) + u")"_s;
    EXPECT_EQ(fields.join(u", "_s),
              u"CompanyCode:wstring(50), AccountNo:wstring(50), AccountName:wstring(50), CompanyName:wstring(50)"_s);

    HttpJson tillB(b.port(), "till-b", HttpJson::SignIn::None);
    tillB.signIn("A7");
    tillB.ok("/v1/execute", sql(u"pTmp"_s, u"insert into CK(ID, MC) values (7, '北仓')"_s, 0, u"A7"_s));
    const HttpReply inUse =
        admin.post("/v1/accounts/delete", QJsonObject{{u"AccountNo"_s, u"A7"_s}, {u"sysPassword"_s, u""_s}});
    EXPECT_EQ(inUse.status, 409) << inUse.body;

    HttpJson backupBy(a.port(), "backup", HttpJson::SignIn::None);
    backupBy.signIn("A7");
    const HttpReply backup = backupBy.post("/v1/accounts/backup", QJsonObject{{u"AccountNo"_s, u"A7"_s}});
    ASSERT_EQ(backup.status, 200) << backup.body;
    backupBy.ok("/v1/signOut", {});
    tillB.ok("/v1/signOut", {});
    admin.ok("/v1/accounts/delete", QJsonObject{{u"AccountNo"_s, u"A7"_s}, {u"sysPassword"_s, u""_s}});
    admin.ok("/v1/execute", sql(u"dspAccounts"_s, u"delete from Act_UJSys where AccountNo = 'A7'"_s));

    // B had the set open: a sign-in there looks at the database, not at what B saw
    const HttpReply refused =
        tillB.post("/v1/signIn", QJsonObject{{u"account"_s, u"A7"_s},
                                             {u"user"_s, u"SYS"_s},
                                             {u"password"_s, u""_s},
                                             {u"clientVersion"_s, QLatin1String(shopdesk::version())}});
    EXPECT_EQ(refused.status, 404) << refused.body;

    const HttpReply restored =
        admin.postRaw("/v1/accounts/restore?AccountNo=A7&AccountName=X", backup.body, "application/octet-stream");
    ASSERT_EQ(restored.status, 200) << restored.body;
    tillB.signIn("A7");
    EXPECT_EQ(firstValue(tillB.ok("/v1/open", sql(u"pTmp"_s, u"select count(*) from CK where ID = 7"_s, 0, u"A7"_s))),
              1);
    const QJsonObject users = tillB.ok("/v1/open", sql(u"pTmp"_s, u"select uPassword from AppUser"_s, 0, u"A7"_s));
    for (const QJsonValue& row : users.value(u"rows"_s).toArray())
        EXPECT_TRUE(row.toArray().at(0).isNull()) << "a client reads no password";
}

#ifndef _WIN32
namespace {
// One client whose every write is one batch of five new rows.
struct BatchWriter {
    explicit BatchWriter(int port) {
        connectAndSignIn(cn, port);
        next = std::max(100000, scalar(cn, u"select max(ID) from CK"_s) + 1);
    }
    ServerConnection cn;
    int next = 0;
};
}  // namespace

// A server on PostgreSQL killed with SIGKILL at any moment leaves whole
// batches only, and a restarted one finds every answered batch.
TEST(SeveralServers, ServerKilledMidBatchLeavesWholeBatches) {
    REQUIRE_PG();
    PgTestDatabase pg;
    QTemporaryDir root;
    killDuringWrites<BatchWriter>(
        root.path().toStdString(), 20260513, 4,
        [](BatchWriter& w, const std::string& when, int answered) {
            const int rows = scalar(w.cn, u"select count(*) from CK where ID >= 100000"_s);
            EXPECT_EQ(rows % 5, 0) << when << ": a batch was half stored: " << rows;
            EXPECT_GE(rows, answered * 5) << when;
        },
        [](BatchWriter& w, int) {
            shopdesk::protocol::BatchRequest batch;
            for (int k = 0; k < 5; ++k)
                batch.items.append(shopdesk::protocol::BatchItem::executing(
                    {u"pTmp"_s, u"insert into CK(ID, MC) values (%1, 'k')"_s.arg(w.next + k), {}, {}}));
            w.cn.batch(batch);
            w.next += 5;
        },
        pg.conninfo());
}
#endif

// An account set moved to PostgreSQL and back holds the same rows in every
// table; the move refuses a set the target has already.
TEST(Migrate, ThereAndBackGivesIdenticalTables) {
    REQUIRE_PG();
    PgTestDatabase pg;
    QTemporaryDir here, back;
    std::string source;
    {
        server::AccountRegistry files(here.path().toStdString());
        source = files.databasePath("001");
        auto lease = files.open("001")->acquire();
        // values that could be lost on the way: nulls, fractions, text, dates, a blob
        lease.db().exec("INSERT INTO CK(ID, MC, BZ, XH) VALUES (77, '北''仓', NULL, 3)");
        lease.db().exec("UPDATE HP SET JJ = 0.1 + 0.2, GG = '含 \"引号\" 与 ;' WHERE ID = (SELECT min(ID) FROM HP)");
    }
    std::ostringstream out, err;
    ASSERT_EQ(server::runMigrateCommand(here.path().toStdString(), pg.conninfo(), "to-postgresql", "001", out, err), 0)
        << err.str();
    EXPECT_NE(out.str().find("HP:"), std::string::npos) << "progress per table: " << out.str();
    {
        // Served with plans for its real sizes from the first statement: the
        // tables come with their statistics.
        server::PgDb db(pg.conninfo(), "acct_001");
        EXPECT_GT(std::stod(scalar(db,
                                   "SELECT reltuples FROM pg_class WHERE relname = 'hp' AND "
                                   "relnamespace = 'acct_001'::regnamespace")),
                  0);
    }
    EXPECT_NE(server::runMigrateCommand(here.path().toStdString(), pg.conninfo(), "to-postgresql", "001", out, err), 0)
        << "the target has the set already";

    ASSERT_EQ(server::runMigrateCommand(back.path().toStdString(), pg.conninfo(), "to-sqlite", "001", out, err), 0)
        << err.str();
    server::AccountRegistry returned(back.path().toStdString());
    EXPECT_EQ(returned.accountName("001"), "演示帐套");
    returned.open("001");  // a restored file gets its search table again when first opened
    const auto before = allRows(source);
    const auto after = allRows(returned.databasePath("001"));
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [table, rows] : before) {
        ASSERT_TRUE(after.count(table)) << table;
        // the change counters are stamped afresh where a set arrives, above
        // any a till may hold: the same rows, other counters
        if (table == "Sync_Ver" || table == "Sync_Row") {
            EXPECT_EQ(rows.size(), after.at(table).size()) << table;
            continue;
        }
        EXPECT_EQ(rows, after.at(table)) << table;
    }
    const auto counters = [](const std::vector<std::string>& rows) {
        std::vector<long long> out;
        for (const std::string& r : rows) out.push_back(std::stoll(r.substr(r.rfind('|') + 1)));
        return out;
    };
    const std::vector<long long> was = counters(before.at("Sync_Ver")), now = counters(after.at("Sync_Ver"));
    ASSERT_EQ(was.size(), now.size());
    EXPECT_GT(*std::min_element(now.begin(), now.end()), *std::max_element(was.begin(), was.end()));
}
