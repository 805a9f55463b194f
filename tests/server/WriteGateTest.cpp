// The server's writers to one file enter their transactions in the order
// they came, a writer that gives up does not hold up those behind it, and
// the database's own rule (one writer at a time) still holds behind the gate.

#include "db/SqliteDb.h"
#include "db/WriteGate.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace server;
using namespace std::chrono_literals;

namespace {

auto later(std::chrono::milliseconds d) { return std::chrono::steady_clock::now() + d; }

void waitForQueue(const WriteGate& gate, std::size_t n) {
    const auto until = later(10s);
    while (gate.waiting() < n && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(gate.waiting(), n);
}

}  // namespace

TEST(WriteGate, WritersEnterInTheOrderTheyCame) {
    WriteGate gate;
    ASSERT_TRUE(gate.enter(later(1s), {}));
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread> writers;
    for (int i = 0; i < 6; ++i) {
        writers.emplace_back([&, i] {
            if (!gate.enter(later(10s), {})) return;
            {
                std::lock_guard<std::mutex> lock(m);
                order.push_back(i);
            }
            gate.leave();
        });
        waitForQueue(gate, std::size_t(i) + 1);  // the next one comes after this one waits
    }
    gate.leave();
    for (auto& t : writers) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(WriteGate, AWriterThatGivesUpDoesNotHoldUpTheNext) {
    WriteGate gate;
    ASSERT_TRUE(gate.enter(later(1s), {}));
    // one runs out of time, one is told to stop, both while the gate is held
    EXPECT_FALSE(gate.enter(later(30ms), {}));
    std::atomic<bool> stop{false};
    std::thread stopped([&] { EXPECT_FALSE(gate.enter(later(10s), [&] { return stop.load(); })); });
    waitForQueue(gate, 1);
    std::atomic<bool> entered{false};
    std::thread next([&] {
        entered = gate.enter(later(10s), {});
        if (entered) gate.leave();
    });
    waitForQueue(gate, 2);
    stop = true;
    stopped.join();
    gate.leave();
    next.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(gate.waiting(), 0u);
}

// Two connections to one file: the second writer waits for the first's
// commit instead of failing or sleeping in the engine, and both writes land.
TEST(WriteGate, ConnectionsToOneFileTakeTurns) {
    QTemporaryDir dir;
    const std::string path = (dir.path() + QStringLiteral("/g.db")).toStdString();
    SqliteDb a(path, SqliteDb::Mode::ReadWrite, true);
    a.exec("create table T(n integer)");
    SqliteDb b(path);
    a.begin();
    a.exec("insert into T values (1)");
    std::atomic<bool> bCommitted{false};
    std::thread writer([&] {
        b.begin();
        b.exec("insert into T values (2)");
        b.commit();
        bCommitted = true;
    });
    waitForQueue(*WriteGate::forFile(sqlite3_db_filename(a.handle(), "main")), 1);
    EXPECT_FALSE(bCommitted);
    a.commit();
    writer.join();
    EXPECT_TRUE(bCommitted);
    auto st = a.prepareOnce("select count(*) from T");
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->columnInt(0), 2);
    // a failed begin or a rollback gives the turn back
    a.begin();
    a.rollback();
    b.begin();
    b.commit();
}
