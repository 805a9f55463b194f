/*
 * Wraps one non-blocking socket, plain or with a TLS session, behind calls that report Done,
 * WouldBlock, Closed or Failed. readSome and handshake return at once, while readWaiting and
 * writeAll add poll waits bounded by a deadline or a stall limit. For TLS, tlsResult records in
 * wantsWrite_ which direction the session waits on, so polls watch the right event. It also sets
 * broken_, so a failed session gets no close notice.
 */
#include "SocketStream.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace server {

namespace {

int millisUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Clamped to 0..INT_MAX for poll(): a deadline already past gives 0, so the poll only checks
    // readiness.
    return left.count() <= 0 ? 0 : int(std::min<long long>(left.count(), INT_MAX));
}

// True only when poll reports the fd ready, or flags an error or hang-up on it. A timeout and any
// failure other than EINTR both give false, and EINTR retries with the full wait.
bool waitFor(int fd, short events, int millis) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, millis);
        if (rc > 0) return true;
        if (rc == 0) return false;
        if (errno != EINTR) return false;
    }
}

}  // namespace

SocketStream::SocketStream(int fd, ssl_st* tls) : fd_(fd), tls_(tls) {}

SocketStream::~SocketStream() {
    if (tls_) {
        if (!broken_) SSL_shutdown(tls_);  // one close_notify, not waiting for the answer
        SSL_free(tls_);
        ERR_clear_error();
    }
    ::close(fd_);
}

SocketStream::Io SocketStream::tlsResult(int rc) {
    const int error = SSL_get_error(tls_, rc);
    // SSL_get_error has already read the thread's error queue; clearing it keeps stale entries
    // from misleading the next TLS call on this thread.
    ERR_clear_error();
    switch (error) {
    case SSL_ERROR_WANT_READ: wantsWrite_ = false; return Io::WouldBlock;
    case SSL_ERROR_WANT_WRITE: wantsWrite_ = true; return Io::WouldBlock;
    case SSL_ERROR_ZERO_RETURN: return Io::Closed;
    default: broken_ = true; return Io::Failed;
    }
}

SocketStream::Io SocketStream::handshake() {
    if (!tls_ || SSL_is_init_finished(tls_)) return Io::Done;
    const int rc = SSL_do_handshake(tls_);
    if (rc == 1) return Io::Done;
    return tlsResult(rc);
}

bool SocketStream::hasBuffered() const { return tls_ && SSL_pending(tls_) > 0; }

SocketStream::Io SocketStream::readSome(char* data, std::size_t size, std::size_t& got) {
    got = 0;
    if (tls_) {
        const int rc = SSL_read(tls_, data, int(std::min<std::size_t>(size, INT_MAX)));
        if (rc > 0) {
            got = std::size_t(rc);
            return Io::Done;
        }
        return tlsResult(rc);
    }
    for (;;) {
        const ssize_t n = ::recv(fd_, data, size, 0);
        if (n > 0) {
            got = std::size_t(n);
            return Io::Done;
        }
        if (n == 0) return Io::Closed;
        if (errno == EINTR) continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? Io::WouldBlock : Io::Failed;
    }
}

SocketStream::Io SocketStream::readWaiting(char* data, std::size_t size, std::size_t& got,
                                           std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const Io io = readSome(data, size, got);
        if (io != Io::WouldBlock) return io;
        // A TLS read may report WANT_WRITE, and wantsWrite_ then makes the wait watch POLLOUT
        // instead of POLLIN.
        if (!waitFor(fd_, wantsWrite_ ? POLLOUT : POLLIN, millisUntil(deadline))) {
            // Nothing came by the deadline (or the wait failed): one more try tells which.
            const Io last = readSome(data, size, got);
            // WouldBlock before the deadline means the poll itself failed, so it is reported as
            // Failed. WouldBlock after the deadline is the timeout the caller expects, and any
            // other result stands as is.
            return last == Io::WouldBlock && std::chrono::steady_clock::now() < deadline ? Io::Failed : last;
        }
    }
}

bool SocketStream::writeAll(std::string_view data, std::chrono::milliseconds stall, const std::atomic<bool>* stopping) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastProgress = Clock::now();
    Clock::time_point stopSeen{};
    while (!data.empty()) {
        std::size_t wrote = 0;
        bool again = false;
        if (tls_) {
            // Each SSL_write offers at most 1 MiB; partial-write mode lets it take fewer bytes,
            // which the loop then steps past.
            const int rc = SSL_write(tls_, data.data(), int(std::min<std::size_t>(data.size(), 1u << 20)));
            if (rc > 0)
                wrote = std::size_t(rc);
            else if (tlsResult(rc) == Io::WouldBlock)
                again = true;
            else
                return false;
        } else {
            // MSG_NOSIGNAL makes a vanished peer an EPIPE failure rather than a SIGPIPE to the
            // process.
            const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (n >= 0)
                wrote = std::size_t(n);
            else if (errno == EINTR)
                continue;
            else if (errno == EAGAIN || errno == EWOULDBLOCK)
                again = true;
            else
                return false;
        }
        if (again) {
            // Waited in slices, so that a stopping server is not held by a
            // client that reads nothing, or next to nothing.
            Clock::time_point until = lastProgress + stall;
            // Example with stall 30 s: once stopping is seen, the limit becomes the earliest of 30
            // s and 1 s after the last progress and 2 s after the stop was first noticed.
            if (stopping && stopping->load()) {
                if (stopSeen == Clock::time_point()) stopSeen = Clock::now();
                until = std::min(
                    {until, lastProgress + std::chrono::milliseconds(1000), stopSeen + std::chrono::seconds(2)});
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
            if (left.count() <= 0) return false;
            // Polls at most 250 ms at a time, so a stop raised mid-wait is seen within one slice.
            // A TLS write stalled on WANT_READ polls for input.
            waitFor(fd_, tls_ && !wantsWrite_ ? POLLIN : POLLOUT, int(std::min<long long>(left.count(), 250)));
            continue;
        }
        // Any bytes taken restart the stall clock, so a slow but moving client keeps getting time.
        lastProgress = Clock::now();
        data.remove_prefix(wrote);
    }
    return true;
}

bool SocketStream::shutdownWrite() {
    if (tls_ && !broken_) {
        SSL_shutdown(tls_);
        ERR_clear_error();
        broken_ = true;  // no second close notice at the end
    }
    return ::shutdown(fd_, SHUT_WR) == 0;
}

bool SocketStream::discard() {
    char scratch[16384];
    // 64 reads of 16 KiB cap one call at 1 MiB read and dropped.
    for (int pieces = 0; pieces < 64; ++pieces) {  // a share at a time; the loop comes back for more
        const ssize_t n = ::recv(fd_, scratch, sizeof scratch, 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        // True only when the socket ran dry (EAGAIN). n == 0 means the client closed, and that,
        // like any other error, gives false.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

bool SocketStream::writeNow(std::string_view data) {
    while (!data.empty()) {
        if (tls_) {
            const int rc = SSL_write(tls_, data.data(), int(data.size()));
            if (rc <= 0) {
                tlsResult(rc);
                return false;
            }
            data.remove_prefix(std::size_t(rc));
            continue;
        }
        // MSG_DONTWAIT keeps this call from waiting even on a blocking socket. Zero bytes, or any
        // error but EINTR, counts as not all sent.
        const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

}  // namespace server
