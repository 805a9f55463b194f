// The account list, account-set creation, backup and restore.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "HttpJson.h"
#include "TestServer.h"
#include "Version.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a JSON request body from an inline list of key/value pairs, so each call below can spell
// out its arguments in place.
QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// A fresh server lists exactly one set, 001. A second set is created, listed by hand and entered
// by signing in again. It then cannot be deleted while in use, and can be deleted once the client
// has moved back to 001.
TEST(AccountSets, ListCreateAndConnect) {
    TestServer server;
    HttpJson client(server.port());
    // Opening dspAccounts with no sql returns the account list. In each row, column 1 holds the
    // account number and column 0 is only checked for a length of 36 characters.
    auto list = client.ok("/v1/open", q({{u"provider"_s, u"dspAccounts"_s}}));
    const QJsonArray rows = list.value(u"rows"_s).toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0).toArray().at(1).toString(), u"001"_s);
    EXPECT_EQ(rows.at(0).toArray().at(0).toString().size(), 36);

    // New account set: the database from the template, the list row from the client.
    EXPECT_TRUE(client.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}})).value(u"created"_s).toBool());
    // Creating a number that already has a database reports created false rather than making it
    // again, so the first database stays.
    EXPECT_FALSE(client.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}})).value(u"created"_s).toBool());
    // A set's database lives at dataRoot()/data/<AccountNo>/ZrData.mdb, which the checks below use
    // to see whether a set survived.
    EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + u"/data/002/ZrData.mdb"_s));
    // Creation does not add the list row. Without this Act_UJSys row the set is not listed, and
    // DeleteOnlyListedSets shows that an unlisted set cannot be deleted (404).
    client.ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                                {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"_s}}));
    // ConnectAct with 002 as its second argument is expected to report false here, so the test
    // enters 002 by signing in rather than through this call.
    auto r = client.ok("/v1/method",
                       q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"002"_s, u""_s, u""_s}}}));
    EXPECT_FALSE(r.value(u"result"_s).toBool());
    client.signIn("002");  // a token is good for one account set only
    auto users = client.ok(
        "/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select uCode from AppUser where uCode = 'sys'"_s}}));
    EXPECT_EQ(users.value(u"rows"_s).toArray().size(), 1) << "user codes compare without regard to case";
    // A count of 0 in the new set shows it was made from the template database and not copied from
    // 001.
    auto goods = client.ok("/v1/open", q({{u"provider"_s, u"pTmp"_s}, {u"sql"_s, u"select count(*) from HP"_s}}));
    EXPECT_EQ(goods.value(u"rows"_s).toArray().at(0).toArray().at(0).toInt(), 0) << "only the demo set has goods";

    // The set this client works in is in use: only after it left may it go.
    HttpReply inUse = client.post("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}}));
    // The refusal comes as HTTP 409 with the machine-readable code in_use, and the check that
    // follows confirms the database file was left in place.
    EXPECT_EQ(inUse.status, 409);
    EXPECT_EQ(inUse.json.value(u"code"_s).toString(), u"in_use"_s);
    EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + u"/data/002/ZrData.mdb"_s));
    // Signing out ends the session on 002, and signing in to 001 leaves nobody in 002, so the
    // delete below can pass.
    client.ok("/v1/signOut", {});
    client.signIn("001");
    // The empty sysPassword is accepted because 002's SYS password was never changed;
    // AnotherSetIsDeletedOnlyWithItsSysPassword shows a changed one must be given.
    client.ok("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u""_s}}));
    // Deletion removes the whole folder of the set, not only its database file.
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/002"_s));
}

// Deleting refuses while any workstation is signed in to the set, whoever asks
// (the manager of another set, or the start-up list with the SYS password).
TEST(AccountSets, DeleteRefusedWhileAnyWorkstationIsSignedIn) {
    // Signed-in workstations block deletion no matter which client asks.
    TestServer server;
    // Created without SignIn::None, so this client signs in on its own and acts as the manager
    // working in 001.
    HttpJson admin(server.port(), "admin");
    admin.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}}));
    admin.ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                               {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"_s}}));
    // SignIn::None leaves this client unsigned, so the sign-in below can name the workstation
    // TILL-7 and the client version itself.
    HttpJson till(server.port(), "till", HttpJson::SignIn::None);
    const QJsonObject in = till.ok("/v1/signIn", q({{u"account"_s, u"002"_s},
                                                    {u"user"_s, u"SYS"_s},
                                                    {u"password"_s, u""_s},
                                                    {u"clientVersion"_s, QLatin1String(shopdesk::version())},
                                                    {u"workstation"_s, u"TILL-7"_s}}));
    // Later requests from the till carry the token from the sign-in reply, which binds the till to
    // set 002.
    till.setToken(in.value(u"token"_s).toString().toStdString());
    // This client never signs in; it stands for the start-up list, which can only offer the SYS
    // password.
    HttpJson startUp(server.port(), "start-up", HttpJson::SignIn::None);
    // Both delete requests are sent before the loop runs, and each must be refused the same way.
    for (HttpReply r :
         {admin.post("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u""_s}})),
          startUp.post("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u""_s}}))}) {
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.json.value(u"code"_s).toString(), u"in_use"_s);
        // The error text names the blocking workstation, so the user can tell who is still in the
        // set.
        EXPECT_TRUE(r.json.value(u"error"_s).toString().contains(u"TILL-7"_s)) << r.body;
    }
    EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + u"/data/002/ZrData.mdb"_s));
    // Once the till signs out nothing holds 002, and the same delete now succeeds.
    till.ok("/v1/signOut", {});
    admin.ok("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u""_s}}));
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/002"_s));
}

// A restore never replaces a database: onto a listed set it changes nothing;
// onto a folder that holds a database but is not listed it only lists it.
// Files that are not sound account-set databases are refused.
TEST(AccountSets, RestoreNeverOverwritesAndListsTheSet) {
    // Shows that a restore lists a set but never replaces an existing database, and that it
    // refuses bodies that are not account-set databases.
    TestServer server;
    HttpJson admin(server.port(), "admin");
    // The backup reply body holds the raw database bytes, which are posted back unchanged as the
    // restore body.
    HttpReply backup = admin.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    ASSERT_EQ(backup.status, 200);
    // The restore target number and name go in the query string, and the backup bytes go in the
    // body as octet-stream.
    auto restore = [&](const std::string& query, const std::string& body) {
        return admin.postRaw("/v1/accounts/restore?" + query, body, "application/octet-stream");
    };
    // The goods count is taken before wiping, so it can be compared later with a set restored from
    // this backup.
    const std::string goods = server.scalarAsServer("001", "select count(*) from HP");
    // With HP in 001 emptied, any restore that replaced 001 would bring the goods back and the
    // count checked below would be non-zero.
    server.runAsServer("001", "delete from HP");
    HttpReply onto001 = restore("AccountNo=001&AccountName=%E6%BC%94%E7%A4%BA", backup.body);
    ASSERT_EQ(onto001.status, 200) << onto001.body;
    // Set 001 has both a database and a list row, so the restore writes nothing and lists nothing.
    EXPECT_FALSE(onto001.json.value(u"written"_s).toBool());
    EXPECT_FALSE(onto001.json.value(u"listed"_s).toBool());
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from HP"), "0") << "the live set was replaced";

    // 009 has neither a database nor a list row, so both are made, and its goods equal the count
    // taken before the wipe.
    HttpReply fresh = restore("AccountNo=009&AccountName=%E6%81%A2%E5%A4%8D", backup.body);
    EXPECT_TRUE(fresh.json.value(u"written"_s).toBool());
    EXPECT_TRUE(fresh.json.value(u"listed"_s).toBool());
    EXPECT_EQ(server.scalarAsServer("009", "select count(*) from HP"), goods);
    const QJsonArray list = admin
                                .ok("/v1/open", q({{u"provider"_s, u"dspAccounts"_s},
                                                   {u"sql"_s, u"select * from Act_UJSys where AccountNo = '009'"_s}}))
                                .value(u"rows"_s)
                                .toArray();
    ASSERT_EQ(list.size(), 1);
    // Column 2 of the new list row holds the name from the query string, and column 0 gets a
    // 36-character value like the row the server lists for 001.
    EXPECT_EQ(list.at(0).toArray().at(2).toString(), u"恢复"_s);
    EXPECT_EQ(list.at(0).toArray().at(0).toString().size(), 36);

    // Create makes only a database, so the restore just adds the list row: written false, listed
    // true. HP staying at 0 shows the template database was kept.
    admin.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"010"_s}}));  // a database, not listed
    HttpReply onto010 = restore("AccountNo=010&AccountName=X", backup.body);
    EXPECT_FALSE(onto010.json.value(u"written"_s).toBool());
    EXPECT_TRUE(onto010.json.value(u"listed"_s).toBool());
    EXPECT_EQ(server.scalarAsServer("010", "select count(*) from HP"), "0");

    // Junk, and a sound database that is no account set.
    QTemporaryDir dir;
    // Builds a well-formed SQLite file that has only an AppUser table, so it is a real database
    // but lacks the account-set tables.
    const QString other = dir.filePath(u"other.db"_s);
    {
        sqlite3* db = nullptr;
        sqlite3_open(other.toUtf8().constData(), &db);
        sqlite3_exec(db, "create table AppUser(uCode text); insert into AppUser values ('SYS')", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    }
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three bodies are tried: plain text, that foreign database, and the first half of the backup.
    // Each must give 400.
    for (const std::string& body :
         {std::string("not a database"), f.readAll().toStdString(), backup.body.substr(0, backup.body.size() / 2)}) {
        HttpReply r = restore("AccountNo=011&AccountName=Y", body);
        EXPECT_EQ(r.status, 400) << r.body;
    }
    // A refused restore leaves neither a database file nor a list row for 011.
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/011/ZrData.mdb"_s));
    EXPECT_EQ(admin
                  .ok("/v1/open", q({{u"provider"_s, u"dspAccounts"_s},
                                     {u"sql"_s, u"select * from Act_UJSys where AccountNo = '011'"_s}}))
                  .value(u"rows"_s)
                  .toArray()
                  .size(),
              0);
}

// Shows that a backup taken while another client keeps inserting rows is a consistent copy, and
// that the copy can be restored and read.
TEST(AccountSets, BackupWhileWritingThenRestore) {
    TestServer server;
    HttpJson writer(server.port(), "writer");
    // The writer enters set 001 through ConnectAct; its result is not checked here.
    writer.ok("/v1/method", q({{u"name"_s, u"ConnectAct"_s}, {u"args"_s, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    // Inserts CK rows with consecutive IDs from 1000 upward until stop is set or 2999 is reached,
    // counting each acknowledged insert.
    std::thread t([&] {
        for (int i = 1000; !stop && i < 3000; ++i) {
            writer.ok("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                                        {u"sql"_s, u"insert into CK(ID, MC) values (%1, 'w%1')"_s.arg(i)}}));
            ++written;
        }
    });
    while (written < 20) std::this_thread::yield();
    HttpJson admin(server.port(), "admin");
    HttpReply backup = admin.post("/v1/accounts/backup", q({{u"AccountNo"_s, u"001"_s}}));
    // Stopping only after the backup reply has arrived keeps writes running for the whole backup.
    stop = true;
    t.join();
    ASSERT_EQ(backup.status, 200);
    // A body that begins with the SQLite header string is a whole database file.
    ASSERT_EQ(backup.body.substr(0, 15), "SQLite format 3");

    // No AccountName is given, and only written is checked; the list row for 003 is added by hand
    // just below.
    HttpReply restored = admin.postRaw("/v1/accounts/restore?AccountNo=003", backup.body, "application/octet-stream");
    ASSERT_EQ(restored.status, 200) << restored.body;
    EXPECT_TRUE(restored.json.value(u"written"_s).toBool());
    admin.ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                               {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('003','恢复')"_s}}));
    // Counts CK rows with ID 1000 or more, and reads the highest such ID, in the account passed.
    auto count = [&](const char* account) {
        return admin
            .ok("/v1/open", q({{u"provider"_s, u"pTmp"_s},
                               {u"account"_s, QLatin1String(account)},
                               {u"sql"_s, u"select count(*), max(ID) from CK where ID >= 1000"_s}}))
            .value(u"rows"_s)
            .toArray()
            .at(0)
            .toArray();
    };
    // Tokens hold for one set only, so reading 003 takes a client signed in to 003.
    HttpJson reader(server.port(), "reader", HttpJson::SignIn::None);
    reader.signIn("003");
    const QJsonArray copy = reader
                                .ok("/v1/open", q({{u"provider"_s, u"pTmp"_s},
                                                   {u"account"_s, u"003"_s},
                                                   {u"sql"_s, u"select count(*), max(ID) from CK where ID >= 1000"_s}}))
                                .value(u"rows"_s)
                                .toArray()
                                .at(0)
                                .toArray();
    // Because the writer's IDs are consecutive from 1000, a consistent copy has count = max - 999;
    // for example, rows 1000 to 1041 give count 42 and max 1041, while a missing row breaks the
    // equality.
    EXPECT_GE(copy.at(0).toInt(), 20);
    // A consistent snapshot: every row up to the highest one copied is there.
    EXPECT_EQ(copy.at(0).toInt(), copy.at(1).toInt() - 999);
    // The live set kept taking writes after the backup, so it holds at least as many of these rows
    // as the copy.
    EXPECT_GE(count("001").at(0).toInt(), copy.at(0).toInt());

    // Never overwritten, and junk is refused.
    EXPECT_FALSE(admin.postRaw("/v1/accounts/restore?AccountNo=003", backup.body, "application/octet-stream")
                     .json.value(u"written"_s)
                     .toBool());
    // Junk posted to a number with no database is refused, and no file is left behind (checked
    // next).
    EXPECT_EQ(admin.postRaw("/v1/accounts/restore?AccountNo=004", "not a database", "application/octet-stream").status,
              400);
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/004/ZrData.mdb"_s));
}

// A right in one's own account set says nothing about another company's
// books: deleting another set needs that set's SYS password.
TEST(AccountSets, AnotherSetIsDeletedOnlyWithItsSysPassword) {
    // Holding rights in 001 is not enough to delete 002.
    TestServer server;
    HttpJson admin(server.port(), "admin");
    admin.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}}));
    admin.ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                               {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"_s}}));
    // Changes 002's SYS password directly in its database, so an empty password no longer matches.
    server.runAsServer("002", "update AppUser set uPassword = 'branch-pw' where uCode = 'SYS'");
    // Each attempt pairs a body with the status and code expected: omitting sysPassword gives
    // forbidden, and a wrong one gives wrong_password, both 403.
    const struct {
        QJsonObject body;
        int status;
        const char* code;
    } attempts[] = {
        {q({{u"AccountNo"_s, u"002"_s}}), 403, "forbidden"},
        {q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u""_s}}), 403, "wrong_password"},
    };
    for (const auto& a : attempts) {
        const HttpReply r = admin.post("/v1/accounts/delete", a.body);
        EXPECT_EQ(r.status, a.status) << r.body;
        EXPECT_EQ(r.json.value(u"code"_s).toString().toStdString(), a.code);
        // The database must survive every refused attempt.
        EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + u"/data/002/ZrData.mdb"_s));
    }
    // Only the matching SYS password of 002 lets the delete through.
    admin.ok("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u"branch-pw"_s}}));
    EXPECT_FALSE(QFileInfo::exists(server.dataRoot() + u"/data/002"_s));
    // The deleter's own set records it.
    EXPECT_EQ(server.scalarAsServer("001", "select count(*) from AppLog where CZ = '删除帐套 002'"), "1");
}

// Server folders and unlisted numbers cannot be deleted or created as account sets.
TEST(AccountSets, DeleteOnlyListedSetsAndNeverTheServersFolders) {
    TestServer server;
    HttpJson admin(server.port(), "admin");
    // An empty file under data/Backup lets the test detect whether that folder was ever removed.
    QFile keep(server.dataRoot() + u"/data/Backup/keep.db"_s);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    struct Case {
        const char* path;
        const char* account;
        int status;
    };
    // Backup is refused in either letter case with 400. An unlisted number with no database gives
    // 404, and every refusal carries an error text.
    for (const Case& c : {Case{"/v1/accounts/delete", "Backup", 400}, Case{"/v1/accounts/delete", "backup", 400},
                          Case{"/v1/accounts/create", "Backup", 400}, Case{"/v1/accounts/delete", "777", 404}}) {
        auto r = admin.post(c.path, q({{u"AccountNo"_s, QLatin1String(c.account)}}));
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.account;
        EXPECT_FALSE(r.json.value(u"error"_s).toString().isEmpty());
    }
    EXPECT_TRUE(keep.exists());
    // Created but not listed: not an account set to delete.
    admin.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"005"_s}}));
    // 005 has a database but no list row, so deleting it gives 404 and its file stays.
    EXPECT_EQ(admin.post("/v1/accounts/delete", q({{u"AccountNo"_s, u"005"_s}})).status, 404);
    EXPECT_TRUE(QFileInfo::exists(server.dataRoot() + u"/data/005/ZrData.mdb"_s));
}

// Writers keep going (signing in again whenever their sign-in ended) while
// the set is deleted and made again under the same number: a write
// acknowledged after that lands in the new database, never in the deleted one.
TEST(AccountSets, DeleteWhileWritingServesNoStaleSet) {
    // Two writers keep inserting while 002 is deleted and created again.
    TestServer server;
    HttpJson admin(server.port(), "admin");
    admin.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}}));
    admin.ok("/v1/execute", q({{u"provider"_s, u"dspAccounts"_s},
                               {u"sql"_s, u"insert into Act_UJSys(AccountNo,AccountName) values('002','分店')"_s}}));

    using Clock = std::chrono::steady_clock;
    // One send record per request. The time is taken before the post, and it is compared with the
    // moments of deletion and re-creation.
    struct Write {
        int id;
        Clock::time_point sent;
        int status;
    };
    std::atomic<bool> stop{false};
    std::atomic<int> acknowledged{0};
    // One list per writer, and each thread appends only to its own, so no lock is needed; they are
    // read only after join.
    std::vector<std::vector<Write>> writes(2);
    std::vector<std::thread> writers;
    for (int w = 0; w < 2; ++w)
        writers.emplace_back([&, w] {
            // Created unsigned, so the loop below decides when to sign in and can retry.
            HttpJson client(server.port(), "writer" + std::to_string(w), HttpJson::SignIn::None);
            // A slow start may find the set deleted already: try until it is back.
            for (bool in = false; !in && !stop;) {
                // Sign-in fails while 002 is gone; the loop waits 100 ms and tries again until
                // stop.
                try {
                    client.signIn("002");
                    in = true;
                } catch (const std::exception&) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                }
            }
            // Each writer stops at stop or after 5000 writes.
            for (int i = 0; !stop && i < 5000; ++i) {
                // Writer 0 uses IDs 1000 to 5999 and writer 1 uses 11000 to 15999, so the ranges
                // never meet and each ID belongs to one write.
                const int id = 1000 + w * 10000 + i;
                const auto sent = Clock::now();
                auto r =
                    client.post("/v1/execute", q({{u"provider"_s, u"pTmp"_s},
                                                  {u"account"_s, u"002"_s},
                                                  {u"sql"_s, u"insert into CK(ID, MC) values (%1, 'w')"_s.arg(id)}}));
                writes[w].push_back({id, sent, r.status});
                // Only 200 replies count as acknowledged; the main thread waits on this counter.
                if (r.status == 200) ++acknowledged;
                if (r.status == 401) {
                    // Signed out for the deletion: come back a little later.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    // A failed sign-in is ignored; the next write then gets 401 again and retries
                    // after another pause.
                    try {
                        client.signIn("002");
                    } catch (const std::exception&) {}
                }
            }
        });
    // Lets both writers sign in and start writing before any deletion is tried.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Nobody may stay signed in to a set being deleted: the sign-ins end first.
    HttpReply deletion;
    // Writers may sign in again between endAllSignIns and the delete, giving 409, so up to 50
    // rounds are tried. The admin signs in to 001 again in each round.
    for (int tries = 0; tries < 50; ++tries) {
        server.endAllSignIns();
        admin.signIn("001");
        deletion = admin.post("/v1/accounts/delete", q({{u"AccountNo"_s, u"002"_s}, {u"sysPassword"_s, u""_s}}));
        if (deletion.status != 409) break;
    }
    // The delete must have passed within those rounds.
    ASSERT_EQ(deletion.status, 200) << deletion.body;
    const auto deleted = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The same number is created again; writers that sign in now land in this new database.
    admin.ok("/v1/accounts/create", q({{u"AccountNo"_s, u"002"_s}}));
    const auto created = Clock::now();
    const int before = acknowledged;
    // Waits for 40 more acknowledged writes after re-creation, but no longer than 20 seconds.
    while (acknowledged < before + 40 && Clock::now() < created + std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    stop = true;
    for (auto& t : writers) t.join();

    // The admin moves to 002 to read which IDs the new database holds.
    admin.ok("/v1/signOut", {});
    admin.signIn("002");
    std::set<int> stored;
    for (const auto& row : admin
                               .ok("/v1/open", q({{u"provider"_s, u"pTmp"_s},
                                                  {u"account"_s, u"002"_s},
                                                  {u"sql"_s, u"select ID from CK where ID >= 1000"_s}}))
                               .value(u"rows"_s)
                               .toArray())
        stored.insert(row.toArray().at(0).toInt());
    // Every write sent after re-creation that got 200 must be stored in the new database.
    int after = 0;
    for (const auto& list : writes)
        for (const Write& w : list)
            if (w.sent > created && w.status == 200) {
                ++after;
                EXPECT_TRUE(stored.count(w.id)) << "acknowledged write " << w.id << " is lost";
            }
    // At least one such write must exist, otherwise the check above proves nothing.
    EXPECT_GT(after, 0);
    // Every stored ID must come from a write sent after the deletion; any older one would have
    // been kept from the deleted database.
    for (int id : stored) {
        bool sentAfterDelete = false;
        for (const auto& list : writes)
            for (const Write& w : list) sentAfterDelete |= w.id == id && w.sent > deleted;
        EXPECT_TRUE(sentAfterDelete) << id << " comes from the deleted set";
    }
}

}  // namespace
