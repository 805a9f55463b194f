#pragma once
// Rounds of a server killed with SIGKILL at a random moment while a client
// writes to it through the client library. Whatever the moment, what the
// server stored must stay whole: each test states what "whole" means in its
// check.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "ChildServer.h"
#include "accounts/AccountRegistry.h"
#include "bills/BillRefusal.h"
#include "net/ServerError.h"

// `Client` is built from a port (its own connection, signed in). Each round
// starts a child server on `root`, runs `check` on what the last kill left,
// then calls `write(client, step)` for step 0, 1, … until the server is killed
// 40–500 ms in. A lost connection, or a refusal once the kill has happened,
// ends the round; any other failure fails the test. After the last round a
// fresh server runs `check` once more, with the number of writes that were
// answered (each of them must be stored). With `database` the servers keep
// the account sets in that PostgreSQL database.
template <class Client>
void killDuringWrites(const std::string& root, unsigned seed, int rounds,
                      const std::function<void(Client&, const std::string& when, int answered)>& check,
                      const std::function<void(Client&, int step)>& write, const std::string& database = {}) {
    { server::AccountRegistry prepare(root, database); }  // template and demo set, before any child exists
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(40, 500);
    int answered = 0;
    for (int round = 0; round < rounds; ++round) {
        ChildServer server(root, ChildServer::StopBy::Kill, 4, database);
        ASSERT_GT(server.port(), 0) << "round " << round;
        Client client(server.port());
        check(client, "after restart " + std::to_string(round), answered);
        std::atomic<bool> killed{false};
        std::thread killer([&server, &killed, ms = delay(random)] {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            killed = true;
            server.signal(SIGKILL);
        });
        try {
            for (int step = 0;; ++step) {  // until the server is gone
                write(client, step);
                ++answered;
            }
        } catch (const platform::ServerError& e) {
            EXPECT_TRUE(e.isTransportError()) << "round " << round << ": " << e.what();
        } catch (const BillRefusal& e) {
            // a write the dying server could not answer
            EXPECT_TRUE(killed) << "round " << round << ": " << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "round " << round << ": " << e.what();
        }
        killer.join();
    }
    ChildServer server(root, ChildServer::StopBy::Kill, 4, database);
    ASSERT_GT(server.port(), 0);
    Client client(server.port());
    check(client, "at the end", answered);
}
