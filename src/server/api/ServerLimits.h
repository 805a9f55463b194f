#pragma once
// What one request may cost the server, and the refusal when it asks for more.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace server {

struct ServerLimits {
    // Statements of one call (a query's first rows, one fetch, one write) are
    // stopped when they run longer.
    std::chrono::milliseconds statementTime{120000};
    // One answer carries at most this many rows or about this many bytes of
    // them; the rest waits behind a cursor, whatever packet was asked for.
    int answerRows = 100000;
    std::size_t answerBytes = 16u << 20;
    // Rows read past the first packet: when the result ends within them, the
    // cursor keeps them and gives its connection back at once.
    int readAheadRows = 200;
    // Open cursors of all sessions, of one account set and of one session;
    // the least recently used gives way to a new one.
    std::size_t cursors = 512;
    std::size_t cursorsPerAccount = 256;
    std::size_t cursorsPerSession = 64;
    // PostgreSQL: connections the server has in use at once over all its
    // account sets (ConnectionBudget); a request waits up to connectionWait
    // for one, then is refused as a resource failure. Open cursors that still
    // hold a connection are kept to cursorConnections of them (the least
    // recently used gives way, as above) and closed after cursorHoldIdle
    // without a fetch, so running requests always find connections.
    std::size_t databaseConnections = 32;
    std::chrono::milliseconds connectionWait{10000};
    std::size_t cursorConnections = 16;
    std::chrono::seconds cursorHoldIdle{120};
    // Request bodies: JSON calls, and the database file of a restore (which
    // is streamed to disk, never held in memory). Compressed bodies are refused.
    std::size_t requestBytes = 32u << 20;
    std::size_t uploadBytes = 4ull << 30;
    // Sessions kept at once: those used under a sign-in, and those never
    // signed in (the start-up road, and anyone who only knocks). Each kind
    // has its own cap, where the idlest of that kind gives way to a new one:
    // sessions that were never signed in never push out signed-in ones.
    std::size_t sessions = 10000;
    std::size_t unsignedSessions = 2000;
    // Staged restore uploads (bytes on disk at once, over all uploads), and
    // uploads in progress at once: in all and from one client address.
    std::uint64_t stagedBytes = 8ull << 30;
    std::size_t uploads = 8;
    std::size_t uploadsPerAddress = 2;
    // Memory that request bodies being received and answers waiting to be
    // sent may hold at once; past it a request waits a moment, then is
    // refused with 503 (try again).
    std::uint64_t memoryBytes = 512ull << 20;
};

// A request went past one of the limits; which() names it ("time").
class LimitHit : public std::runtime_error {
public:
    LimitHit(std::string which, const std::string& message) : std::runtime_error(message), which_(std::move(which)) {}
    const std::string& which() const { return which_; }

private:
    std::string which_;
};

}  // namespace server
