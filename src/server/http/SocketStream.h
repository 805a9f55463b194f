#pragma once
// One accepted connection's byte stream, plain or TLS, on a non-blocking
// socket. Reads and the handshake never wait (the connection loop polls);
// writes and the reads of a streamed body wait with a time limit (workers).
// One thread at a time uses a stream.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string_view>

struct ssl_st;

namespace server {

class SocketStream {
public:
    enum class Io { Done, WouldBlock, Closed, Failed };

    // Takes over the socket (and the TLS session, when given).
    SocketStream(int fd, ssl_st* tls);
    ~SocketStream();
    SocketStream(const SocketStream&) = delete;
    SocketStream& operator=(const SocketStream&) = delete;

    int fd() const { return fd_; }
    bool tls() const { return tls_ != nullptr; }

    // Drives the TLS handshake on; Done at once for a plain socket.
    // WouldBlock: call again when the socket is readable (or writable, see wantsWrite()).
    Io handshake();
    bool wantsWrite() const { return wantsWrite_; }

    // Reads what is there without waiting; `got` bytes were read (Done).
    Io readSome(char* data, std::size_t size, std::size_t& got);
    // Bytes already decrypted and waiting inside the TLS session.
    bool hasBuffered() const;
    // Reads at least one byte, waiting until the deadline (WouldBlock: none came by then).
    Io readWaiting(char* data, std::size_t size, std::size_t& got, std::chrono::steady_clock::time_point deadline);

    // Writes everything, waiting at most `stall` for the socket to take more.
    // Once `stopping` is raised, a write that cannot go on for a second, or
    // has not ended two seconds later, is given up.
    bool writeAll(std::string_view data, std::chrono::milliseconds stall, const std::atomic<bool>* stopping = nullptr);
    // Writes what the socket takes at once (short refusals from the loop);
    // false when not all of it went.
    bool writeNow(std::string_view data);

    // Ends the sending side (after a TLS close notice); reading goes on.
    bool shutdownWrite();
    // Reads and drops what the socket holds; false once the client closed.
    bool discard();

private:
    Io tlsResult(int rc);
    int fd_;
    ssl_st* tls_;
    bool wantsWrite_ = false;
    bool broken_ = false;  // a TLS session that failed must not be shut down cleanly
};

}  // namespace server
