// Clerks acting on the same books at the same moment, on either engine: each
// clerk has a connection of its own, signed in, and the clerks of a round are
// let go together. Whatever the order the server takes them in, a bill is
// never settled beyond what it owes, an audited payment never settles a draft,
// and the kept balances stay what the bills make them. Then a server killed
// at random moments while a clerk audits, un-audits, deletes and pays: after
// the restart nothing is half posted.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QUuid>
#include <functional>
#include <latch>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BillActCall.h"
#include "EngineParam.h"
#include "HttpJson.h"
#include "PgTestDatabase.h"
#include "Protocol.h"
#include "TestServer.h"
#include "TestSignIn.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"

#ifndef _WIN32
#include <QTemporaryDir>

#include "KillDuringWrites.h"
#endif

using namespace Qt::StringLiterals;
namespace acts = shopdesk::bills;
namespace key = shopdesk::protocol::key;

namespace {

constexpr int kRounds = 30;

QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

// An act on a bill as a window read it (its version not compared when negative).
QJsonObject actBody(const char* kind, long long id, QLatin1StringView act, int flag, int version = -1) {
    QJsonObject body = q({{key::Account, u"001"_s},
                          {acts::kKind, QLatin1String(kind)},
                          {acts::kId, id},
                          {acts::kAct, act},
                          {acts::kFlag, flag},
                          {key::RequestId, QUuid::createUuid().toString(QUuid::WithoutBraces)}});
    if (version >= 0) body.insert(acts::kVersion, version);
    return body;
}

// Jet SQL statements stored in one batch, as a bill window saves a draft.
QJsonObject batchOf(const QStringList& statements) {
    QJsonArray items;
    for (const QString& sql : statements)
        items.append(q({{key::Kind, u"execute"_s}, {key::Provider, u"pTmp"_s}, {key::Sql, sql}}));
    return q({{key::Items, items}});
}

// A purchase receipt of `vendor` for 100.00 (ten of goods 1 at 10.00), a draft.
QStringList draftReceipt(long long id, int vendor) {
    return {
        u"insert into CGSHZB(ID, DJBH, RQ, GYSID, CKID, FPLX, CGLX, JE, XFJE, YFJE, uFlag) values "
        "(%1, 'CS%1', #2026-03-01#, %2, 1, 1, 1, 100, 0, 0, 0)"_s.arg(id)
            .arg(vendor),
        u"insert into CGSH(ZBID, HH, RQ, CKID, HPID, SL, DJ, NSL, DJBH) values "
        "(%1, 1, #2026-03-01#, 1, 1, 10, 10, 0, 'CS%1')"_s.arg(id)};
}

// A payment of payables (FKLX 1) or a prepayment (2) to `vendor` out of the
// bank account, a draft: `amount` settled and paid, applied to `receipt`
// (none when 0).
QStringList draftPayment(long long id, int vendor, double amount, long long receipt, int type = 1) {
    QStringList out{
        u"insert into CGFKZB(ID, DJBH, RQ, GYSID, FKLX, SFKFSID, ZHID, JE, FKJE, YFJE, ZKJE, uFlag) "
        "values (%1, 'CF%1', #2026-03-02#, %2, %3, 2, 2, %4, %4, %4, 0, 0)"_s.arg(id)
            .arg(vendor)
            .arg(type)
            .arg(amount)};
    if (receipt)
        out << u"insert into CGFK(ZBID, HH, RQ, SRCBillNo, DDID, S1, JE, YFJE, FKJE, DJBH) values "
               "(%1, 1, #2026-03-02#, 'CS%2', %2, 'CGSH', 100, 0, %3, 'CF%1')"_s.arg(id)
                   .arg(receipt)
                   .arg(amount);
    return out;
}

// One clerk per thread, each signed in on a connection of its own.
class Clerks {
public:
    Clerks(int port, int count) {
        for (int i = 0; i < count; ++i) {
            auto clerk = std::make_unique<HttpJson>(port, "clerk-" + std::to_string(i));
            clerk->ok("/v1/method",
                      q({{key::Name, u"ConnectAct"_s}, {key::Args, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
            clerks_.push_back(std::move(clerk));
        }
    }
    HttpJson& operator[](int i) { return *clerks_.at(std::size_t(i)); }

    // Runs work(clerk) on every clerk at once and gives each one's answer.
    std::vector<HttpReply> atOnce(const std::function<HttpReply(int clerk)>& work) {
        const int n = int(clerks_.size());
        std::vector<HttpReply> replies(std::size_t(n), HttpReply{});
        std::vector<std::string> failures(clerks_.size());
        std::latch start(n);
        {
            std::vector<std::jthread> threads;
            for (int i = 0; i < n; ++i)
                threads.emplace_back([&, i] {
                    start.arrive_and_wait();
                    try {
                        replies[std::size_t(i)] = work(i);
                    } catch (const std::exception& e) {
                        failures[std::size_t(i)] = e.what();
                    }
                });
        }
        for (const std::string& f : failures) EXPECT_EQ(f, "");
        return replies;
    }

private:
    std::vector<std::unique_ptr<HttpJson>> clerks_;
};

class BookRaces : public ::testing::TestWithParam<jetsql::Engine> {
protected:
    void SetUp() override {
        SERVE_ON_ENGINE(GetParam(), server, onPostgres);
        // vendors 101 ... 120, beside the demo's vendor 2
        QStringList vendors;
        for (int v = 101; v <= 120; ++v)
            vendors << u"insert into GYS(ID, BH, MC, QCJE, YXJE, QMJE, ZT) values (%1, 'G%1', '供应商%1', 0, 0, 0, 0)"_s
                           .arg(v);
        office().ok("/v1/batch", batchOf(vendors));
    }

    HttpJson& office() {
        if (!office_) {
            office_ = std::make_unique<HttpJson>(server.port(), "office");
            office_->ok("/v1/method",
                        q({{key::Name, u"ConnectAct"_s}, {key::Args, QJsonArray{u""_s, u"001"_s, u""_s, u""_s}}}));
        }
        return *office_;
    }
    void store(const QStringList& statements) { office().ok("/v1/batch", batchOf(statements)); }
    void audit(const char* kind, long long id) {
        const HttpReply r = office().post(acts::kActRoute, actBody(kind, id, acts::kActAudit, 0));
        ASSERT_EQ(r.status, 200) << kind << " " << id << ": " << r.body;
    }

    long long number(const std::string& sql) {
        const std::string v = server.scalarAsServer("001", sql);
        return v.empty() ? 0 : std::stoll(v);
    }
    double amount(const std::string& sql) {
        const std::string v = server.scalarAsServer("001", sql);
        return v.empty() ? 0 : std::stod(v);
    }
    // What the audited payments apply to a purchase receipt.
    double settled(long long receipt) {
        return amount(
            "SELECT SUM(M.FKJE) FROM CGFK M INNER JOIN CGFKZB Z ON Z.ID = M.ZBID WHERE Z.uFlag >= 1 AND M.DDID = " +
            std::to_string(receipt) + " AND M.S1 = 'CGSH'");
    }
    // What the server's own check finds, one line per difference.
    std::string checkFindings() {
        auto lease = server.api().registry().open("001")->acquire();
        std::string out;
        for (const server::AccountCheck& check : server::accountChecks())
            for (const std::string& line : check.run(lease.db())) out += std::string(check.name) + ": " + line + "\n";
        return out;
    }

    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;

private:
    std::unique_ptr<HttpJson> office_;
};

INSTANTIATE_TEST_SUITE_P(Engines, BookRaces, bothEngines(), engineParamName);

// Two clerks audit payments of the same receipt's 100.00, 100.00 each: one
// goes through, the other is refused as a conflict of the books.
TEST_P(BookRaces, TwoPaymentsOfOneBillAuditedAtOnceSettleItOnce) {
    Clerks clerks(server.port(), 2);
    for (int round = 0; round < kRounds; ++round) {
        const long long receipt = 1000 + round, payment = 2000 + 2 * round;
        store(draftReceipt(receipt, 2) + draftPayment(payment, 2, 100, receipt) +
              draftPayment(payment + 1, 2, 100, receipt));
        audit("CGSH", receipt);
        const auto replies = clerks.atOnce([&](int clerk) {
            return clerks[clerk].post(acts::kActRoute, actBody("CGFK", payment + clerk, acts::kActAudit, 0));
        });
        int passed = 0;
        for (const HttpReply& r : replies) {
            if (r.status == 200)
                ++passed;
            else
                EXPECT_EQ(r.status, 409) << "round " << round << ": " << r.body;
        }
        EXPECT_EQ(passed, 1) << "round " << round << ": " << replies[0].body << " / " << replies[1].body;
        EXPECT_EQ(settled(receipt), 100) << "round " << round;
        EXPECT_EQ(number("SELECT COUNT(*) FROM CGFKZB WHERE uFlag >= 1 AND ID IN (" + std::to_string(payment) + ", " +
                         std::to_string(payment + 1) + ")"),
                  passed)
            << "round " << round << ": an answer that says otherwise than the books";
        if (HasFailure()) break;
    }
    EXPECT_EQ(checkFindings(), "");
}

// One clerk audits a payment while another takes the receipt it settles back
// to draft: one of them is refused, and the receipt never stays a draft under
// an audited payment.
TEST_P(BookRaces, AnAuditOfAPaymentRacingAnUnauditOfItsBillLeavesNoPaymentOnADraft) {
    Clerks clerks(server.port(), 2);
    for (int round = 0; round < kRounds; ++round) {
        const long long receipt = 1000 + round, payment = 2000 + round;
        store(draftReceipt(receipt, 2) + draftPayment(payment, 2, 100, receipt));
        audit("CGSH", receipt);
        const auto replies = clerks.atOnce([&](int clerk) {
            return clerk == 0 ? clerks[0].post(acts::kActRoute, actBody("CGFK", payment, acts::kActAudit, 0))
                              : clerks[1].post(acts::kActRoute, actBody("CGSH", receipt, acts::kActUnaudit, 1));
        });
        const std::string where = "round " + std::to_string(round) + ": " + replies[0].body + " / " + replies[1].body;
        EXPECT_EQ((replies[0].status == 200) + (replies[1].status == 200), 1) << where;
        for (const HttpReply& r : replies) EXPECT_TRUE(r.status == 200 || r.status == 409) << where;
        const bool paid = number("SELECT uFlag FROM CGFKZB WHERE ID = " + std::to_string(payment)) >= 1;
        const bool receiptAudited = number("SELECT uFlag FROM CGSHZB WHERE ID = " + std::to_string(receipt)) >= 1;
        EXPECT_TRUE(!paid || receiptAudited) << "an audited payment settles a draft, " << where;
        EXPECT_EQ(paid, replies[0].status == 200) << where;
        EXPECT_EQ(receiptAudited, replies[1].status != 200) << where;
        if (HasFailure()) break;
    }
    EXPECT_EQ(checkFindings(), "");
}

// One clerk saves a draft payment with a lower amount (its first statement
// the guard a window's save starts with: the version it read, raised) while
// another audits the payment as read before that save. One of them is told
// the bill changed: an audit never passes a bill its auditor did not see.
TEST_P(BookRaces, ASaveAndAnAuditOfOneDraftAtOnceDoNotBothGoThrough) {
    Clerks clerks(server.port(), 2);
    for (int round = 0; round < kRounds; ++round) {
        const long long receipt = 1000 + round, payment = 2000 + round;
        store(draftReceipt(receipt, 2) + draftPayment(payment, 2, 100, receipt));
        audit("CGSH", receipt);
        const int version = int(number("SELECT uVersion FROM CGFKZB WHERE ID = " + std::to_string(payment)));
        QJsonObject save = batchOf({u"update CGFK set FKJE = 40 where ZBID = %1"_s.arg(payment),
                                    u"update CGFKZB set JE = 40, FKJE = 40, YFJE = 40 where ID = %1"_s.arg(payment)});
        QJsonArray items = save.value(key::Items).toArray();
        items.prepend(q({{key::Kind, u"execute"_s},
                         {key::Provider, u"pTmp"_s},
                         {key::Sql, u"update CGFKZB set uVersion = %1 where ID = %2 and uFlag = 0 and uVersion = %3"_s
                                        .arg(version + 1)
                                        .arg(payment)
                                        .arg(version)},
                         {key::ExpectRows, 1}}));
        save.insert(key::Items, items);
        const auto replies = clerks.atOnce([&](int clerk) {
            return clerk == 0 ? clerks[0].post("/v1/batch", save)
                              : clerks[1].post(acts::kActRoute, actBody("CGFK", payment, acts::kActAudit, 0, version));
        });
        const std::string where = "round " + std::to_string(round) + ": " + replies[0].body + " / " + replies[1].body;
        EXPECT_EQ((replies[0].status == 200) + (replies[1].status == 200), 1) << where;
        for (const HttpReply& r : replies) EXPECT_TRUE(r.status == 200 || r.status == 409) << where;
        const bool audited = number("SELECT uFlag FROM CGFKZB WHERE ID = " + std::to_string(payment)) >= 1;
        EXPECT_EQ(audited, replies[1].status == 200) << where;
        EXPECT_EQ(settled(receipt), audited ? 100 : 0) << where;
        if (HasFailure()) break;
    }
    EXPECT_EQ(checkFindings(), "");
}

// Twenty clerks audit twenty payments at once: each round all on one vendor
// (payables and prepayments), then each of another vendor, all out of one
// bank account. After every round the kept payables, prepayments and the
// account's balance are what the bills make them.
TEST_P(BookRaces, TwentyPaymentsAuditedAtOnceKeepTheBalancesWhole) {
    constexpr int kClerks = 20;
    Clerks clerks(server.port(), kClerks);
    const struct {
        const char* what;
        std::function<int(int clerk)> vendor;
    } cases[] = {
        {"one vendor", [](int) { return 2; }},
        {"a vendor each, one account", [](int clerk) { return 101 + clerk; }},
    };
    long long next = 3000;
    for (const auto& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            const long long first = next;
            QStringList drafts;
            for (int clerk = 0; clerk < kClerks; ++clerk)
                drafts += draftPayment(next++, c.vendor(clerk), 10 + clerk, 0, clerk % 4 == 3 ? 2 : 1);
            store(drafts);
            const auto replies = clerks.atOnce([&](int clerk) {
                return clerks[clerk].post(acts::kActRoute, actBody("CGFK", first + clerk, acts::kActAudit, 0));
            });
            for (const HttpReply& r : replies)
                EXPECT_EQ(r.status, 200) << c.what << ", round " << round << ": " << r.body;
            EXPECT_EQ(checkFindings(), "") << c.what << ", round " << round;
            if (HasFailure()) return;
        }
    }
}

// Clerks audit payments out of the bank account while others, at the same
// moment, enter transfers out of it into the cash account: a write of the
// account's money that is no act on a bill and takes no lock of the acts.
// However the transactions interleave, both accounts' kept balances count
// every payment and every transfer.
TEST_P(BookRaces, AuditsAndTransfersOfOneAccountAtOnceKeepItsBalance) {
    constexpr int kClerks = 10;
    Clerks clerks(server.port(), kClerks);
    long long next = 3000;
    for (int round = 0; round < kRounds; ++round) {
        const long long first = next;
        next += kClerks;
        QStringList drafts;
        for (int clerk = 0; clerk < kClerks; clerk += 2) drafts += draftPayment(first + clerk, 101 + clerk, 10, 0);
        store(drafts);
        const auto replies = clerks.atOnce([&](int clerk) {
            const long long id = first + clerk;
            if (clerk % 2 == 0) return clerks[clerk].post(acts::kActRoute, actBody("CGFK", id, acts::kActAudit, 0));
            return clerks[clerk].post(
                "/v1/batch", batchOf({u"insert into YHCKQK(ID, RQ, ZCZHID, ZRZHID, JE) values (%1, #2026-03-03#, 2, "
                                      "1, 7)"_s.arg(id)}));
        });
        for (const HttpReply& r : replies) EXPECT_EQ(r.status, 200) << "round " << round << ": " << r.body;
        EXPECT_EQ(checkFindings(), "") << "round " << round;
        if (HasFailure()) return;
    }
}

#ifndef _WIN32  // killing the server mid-write needs fork()

// A clerk on the client library's connection.
struct Bookkeeper {
    explicit Bookkeeper(int port) { connectAndSignIn(cn, port); }
    void act(const char* kind, long long id, QLatin1StringView act, int flag) {
        cn.call(QLatin1String(acts::kActRoute), actBody(kind, id, act, flag));
    }
    void store(const QStringList& statements) { cn.call(u"/v1/batch"_s, batchOf(statements)); }
    double scalar(const QString& sql) {
        const QJsonArray rows =
            cn.call(u"/v1/open"_s, q({{key::Provider, u"pTmp"_s}, {key::Sql, sql}})).value(key::Rows).toArray();
        return rows.at(0).toArray().at(0).toDouble();
    }
    platform::ServerConnection cn;
};

class KilledDuringActs : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, KilledDuringActs, bothEngines(), engineParamName);

// A clerk enters receipts and payments, audits them, takes them back to
// draft and deletes them while the server is killed at random moments. After
// each restart the check finds the kept figures equal to the bills, every
// audited receipt has its stock posting and no draft has one, and no audited
// payment settles a draft.
TEST_P(KilledDuringActs, NothingIsLeftHalfPosted) {
    std::unique_ptr<PgTestDatabase> pg;
    if (GetParam() == jetsql::Engine::Postgres) {
        if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
        pg = std::make_unique<PgTestDatabase>();
    }
    const std::string database = pg ? pg->conninfo() : std::string();
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    long long next = 5000;
    int kept = 0;  // answered steps that leave their receipt stored
    killDuringWrites<Bookkeeper>(
        root, 20261214, 6,
        [&](Bookkeeper& clerk, const std::string& when, int answered) {
            {
                server::AccountRegistry registry(root, database);
                std::ostringstream out, err;
                EXPECT_EQ(server::runCheckCommand(registry, "001", out, err), 0) << when << ":\n"
                                                                                 << out.str() << err.str();
            }
            EXPECT_EQ(clerk.scalar(u"select count(*) from CGSHZB B where B.ID >= 5000 and B.uFlag >= 1 and not exists "
                                   "(select * from Inv_ItemList L where L.DJBH = B.DJBH)"_s),
                      0)
                << when << ": an audited receipt without its posting";
            EXPECT_EQ(clerk.scalar(u"select count(*) from CGSHZB B where B.ID >= 5000 and B.uFlag < 1 and exists "
                                   "(select * from Inv_ItemList L where L.DJBH = B.DJBH)"_s),
                      0)
                << when << ": a draft receipt posted";
            EXPECT_EQ(clerk.scalar(u"select count(*) from CGFK M, CGFKZB Z, CGSHZB B where M.ZBID = Z.ID and "
                                   "M.DDID = B.ID and Z.uFlag >= 1 and B.uFlag < 1"_s),
                      0)
                << when << ": an audited payment settles a draft";
            EXPECT_GE(clerk.scalar(u"select count(*) from CGSHZB where ID >= 5000"_s), kept)
                << when << " (" << answered << " steps answered)";
        },
        [&](Bookkeeper& clerk, int step) {
            const long long receipt = next, payment = next + 100000;
            ++next;
            clerk.store(draftReceipt(receipt, 2) + draftPayment(payment, 2, 60, receipt));
            clerk.act("CGSH", receipt, acts::kActAudit, 0);
            clerk.act("CGFK", payment, acts::kActAudit, 0);
            switch (step % 4) {
            case 1:  // while the payment counts, the receipt stays audited
                try {
                    clerk.act("CGSH", receipt, acts::kActUnaudit, 1);
                    ADD_FAILURE() << "a receipt under an audited payment went back to draft";
                } catch (const platform::ServerError& e) {
                    if (e.isTransportError()) throw;
                    EXPECT_EQ(e.status(), 409) << e.what();
                }
                break;
            case 2:
                clerk.act("CGFK", payment, acts::kActUnaudit, 1);
                clerk.act("CGSH", receipt, acts::kActUnaudit, 1);
                break;
            case 3:
                clerk.act("CGFK", payment, acts::kActUnaudit, 1);
                clerk.act("CGFK", payment, acts::kActDelete, 0);
                clerk.act("CGSH", receipt, acts::kActUnaudit, 1);
                clerk.act("CGSH", receipt, acts::kActDelete, 0);
                return;  // the receipt is gone
            default: break;
            }
            ++kept;
        },
        database);
}
#endif  // _WIN32

}  // namespace
