#include "ConnectionLoop.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "ElasticPool.h"
#include "SocketStream.h"
#include "TlsContext.h"
#include "api/MemoryBudget.h"

namespace server {

namespace {

constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::size_t kReadPiece = 64u << 10;
// Bytes of later requests read ahead while one is still arriving.
constexpr std::size_t kReadAhead = 64u << 10;
// A refused connection drops what its client still sends for at most this
// long, or until the client pauses.
constexpr std::chrono::seconds kLingerTime{10};
constexpr std::chrono::seconds kLingerIdle{2};
// How long a worker waits for a connection's next request after an answer.
constexpr std::chrono::milliseconds kStayForNext{2};
// A client that ends its sending side this soon after its request has
// arrived is taken to wait for the answer (it had nothing more to send); a
// connection that ends later, while its request runs, has been given up.
constexpr std::chrono::milliseconds kHalfCloseGrace{500};
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

std::string addressOf(const sockaddr_storage& addr) {
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(addr).sin_addr, text, sizeof text);
    else if (addr.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr, text, sizeof text);
    return text;
}

}  // namespace

struct ConnectionLoop::Connection {
    std::uint64_t id = 0;
    std::string address;
    std::unique_ptr<SocketStream> stream;
    bool handshaken = false;
    Clock::time_point lastActive{};    // the last answer, or the accept
    Clock::time_point requestStart{};  // the first byte of the request now arriving
    std::string in;                    // bytes read and not yet used
    bool haveHead = false;
    HttpRequest request;
    std::size_t headLength = 0;
    bool streamed = false;
    bool continueSent = false;
    std::uint64_t bodyLeft = 0;           // streamed body bytes not yet read
    bool closeAfter = false;              // set by the worker: end the connection once it is back
    bool lingerAfter = false;             // and drop what the client still sends for a while first
    std::optional<HttpAnswer> refusal;    // a request a worker read and refused unrun
    MemoryBudget::Hold body;              // the memory budget's share for the body now arriving
    Clock::time_point memoryWaitUntil{};  // set while the body waits, unread, for room in the budget
    bool peerShut = false;                // the client ended its sending side: what it sent is still answered
    Clock::time_point dispatched{};       // the request now with a worker was handed over
    bool draining = false;                // refused with its body unsent: what still comes is read and dropped
    Clock::time_point drainUntil{};
    std::uint32_t watching = 0;  // the events asked for (loop thread only)
    std::atomic<bool> withWorker{false};
    std::atomic<bool> gone{false};    // the request's statements stop: the client left, or the server stops
    std::atomic<bool> hungUp{false};  // the connection broke: no answer can reach the client
};

// A worker's view of the request it serves.
class ConnectionLoop::Exchange final : public HttpExchange {
public:
    Exchange(ConnectionLoop& loop, Connection& c) : loop_(loop), c_(c) {}
    const HttpRequest& request() const override { return c_.request; }
    const std::atomic<bool>& clientGone() const override { return c_.gone; }

    bool readBody(const std::function<bool(const char*, std::size_t)>& sink) override {
        const auto& o = loop_.options_;
        const Clock::time_point deadline =
            Clock::now() + o.requestTime +
            std::chrono::seconds(c_.bodyLeft / std::max<std::uint64_t>(o.streamedBytesPerSecond, 1));
        if (c_.bodyLeft > 0 && c_.in.empty() && c_.request.expectsContinue() && !c_.continueSent) {
            c_.continueSent = true;
            if (!c_.stream->writeAll(kContinue, std::chrono::duration_cast<std::chrono::milliseconds>(o.stall),
                                     &loop_.stopping_))
                return false;
        }
        const std::size_t buffered = std::size_t(std::min<std::uint64_t>(c_.in.size(), c_.bodyLeft));
        if (buffered) {
            c_.bodyLeft -= buffered;
            const bool more = sink(c_.in.data(), buffered);
            c_.in.erase(0, buffered);
            if (!more) return c_.bodyLeft == 0;
        }
        std::string piece(std::size_t(std::min<std::uint64_t>(c_.bodyLeft, 256u << 10)), '\0');
        Clock::time_point lastByte = Clock::now();
        while (c_.bodyLeft > 0) {
            // Waited in short slices: a stopping server does not wait for a slow sender.
            if (loop_.stopping_) return false;
            const Clock::time_point now = Clock::now();
            if (now >= deadline || now - lastByte >= o.stall) return false;
            std::size_t got = 0;
            const Clock::time_point until =
                std::min({deadline, lastByte + o.stall, now + std::chrono::milliseconds(250)});
            const auto want = std::size_t(std::min<std::uint64_t>(c_.bodyLeft, piece.size()));
            const SocketStream::Io io = c_.stream->readWaiting(piece.data(), want, got, until);
            if (io == SocketStream::Io::WouldBlock) continue;  // no byte in this slice
            if (io != SocketStream::Io::Done) return false;
            lastByte = Clock::now();
            c_.bodyLeft -= got;
            if (!sink(piece.data(), got)) return c_.bodyLeft == 0;
        }
        return true;
    }

private:
    ConnectionLoop& loop_;
    Connection& c_;
};

ConnectionLoop::ConnectionLoop(LoopOptions options, LoopHandlers handlers)
    : options_(std::move(options)), handlers_(std::move(handlers)) {
    if (!options_.tlsCertificate.empty() || !options_.tlsKey.empty())
        tls_ = std::make_unique<TlsContext>(options_.tlsCertificate, options_.tlsKey);
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epollFd_ < 0 || wakeFd_ < 0) {
        if (epollFd_ >= 0) ::close(epollFd_);
        if (wakeFd_ >= 0) ::close(wakeFd_);
        throw std::runtime_error(std::string("cannot set up the connection loop: ") + std::strerror(errno));
    }
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeId;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
}

ConnectionLoop::~ConnectionLoop() {
    stop();
    if (pool_) pool_->shutdown();
    connections_.clear();
    if (listenFd_ >= 0) ::close(listenFd_);
    ::close(wakeFd_);
    ::close(epollFd_);
}

int ConnectionLoop::bind() {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string where = options_.host + ":" + std::to_string(options_.port);
    if (getaddrinfo(options_.host.empty() ? nullptr : options_.host.c_str(), std::to_string(options_.port).c_str(),
                    &hints, &found) != 0)
        throw std::runtime_error("cannot listen on " + where + ": unknown address");
    std::string failure = "no address";
    for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        const int yes = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // The backlog takes a burst of new connections; the loop empties it at once.
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, SOMAXCONN) == 0) {
            listenFd_ = fd;
        } else {
            failure = std::strerror(errno);
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    if (listenFd_ < 0) throw std::runtime_error("cannot listen on " + where + ": " + failure);
    // Every connection is a file handle; the databases need theirs as well.
    connectionCap_ = options_.connections;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
        if (files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
            getrlimit(RLIMIT_NOFILE, &files);
        }
        if (files.rlim_cur != RLIM_INFINITY)
            connectionCap_ = std::min<std::size_t>(options_.connections,
                                                   files.rlim_cur > 512 ? files.rlim_cur - 256 : files.rlim_cur / 2);
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound), &length);
    const int port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port)
                                                 : ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kListenId;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
    return port;
}

void ConnectionLoop::stop() {
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

void ConnectionLoop::run() {
    // A client that hangs up while its answer is written must not end the server.
    ::signal(SIGPIPE, SIG_IGN);
    if (stopping_) return;
    // Made here, so that the workers share the signal mask of the thread
    // that serves (a caller may block the stop signals for all but one thread).
    pool_ = std::make_unique<ElasticPool>(options_.threads, options_.maxThreads, options_.maxWaiting);
    std::vector<epoll_event> events(256);
    Clock::time_point nextSweep = Clock::now();
    while (!stopping_) {
        const int n = epoll_wait(epollFd_, events.data(), int(events.size()), waitingForMemory_.empty() ? 100 : 20);
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t id = events[std::size_t(i)].data.u64;
            if (id == kListenId) {
                acceptAll();
            } else if (id == kWakeId) {
                std::uint64_t count = 0;
                [[maybe_unused]] const auto r = ::read(wakeFd_, &count, sizeof count);
            } else if (auto it = connections_.find(id); it != connections_.end()) {
                const ConnectionPtr c = it->second;
                onEvent(c, events[std::size_t(i)].events);
            }
        }
        takeHandbacks();
        retryMemoryWaits();
        if (Clock::now() >= nextSweep) {
            sweep();
            nextSweep = Clock::now() + std::chrono::milliseconds(200);
        }
    }
    // Running requests stop at their statements' next check; their answers
    // still go out, then every connection closes.
    for (auto& [id, c] : connections_) c->gone = true;
    pool_->shutdown();
    {
        std::lock_guard lock(handbackMutex_);
        handedBack_.clear();
    }
    connections_.clear();
    perAddress_.clear();
    waitingForMemory_.clear();
}

void ConnectionLoop::watch(Connection& c, std::uint32_t events, bool add) {
    if (!add && events == c.watching) return;
    c.watching = events;
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = c.id;
    epoll_ctl(epollFd_, add ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, c.stream->fd(), &ev);
}

bool ConnectionLoop::makeRoomFor(const std::string& address) {
    // The connection of that address (any address when empty) idle longest
    // gives way: a kept-alive connection may be closed at any time, its
    // client opens another.
    ConnectionPtr idlest;
    for (auto& [id, c] : connections_) {
        if ((!address.empty() && c->address != address) || c->withWorker.load(std::memory_order_acquire) ||
            !c->in.empty() || c->haveHead)
            continue;
        if (!idlest || c->lastActive < idlest->lastActive) idlest = c;
    }
    if (!idlest) return false;
    close(idlest);
    return true;
}

void ConnectionLoop::acceptAll() {
    for (;;) {
        sockaddr_storage addr{};
        socklen_t length = sizeof addr;
        const int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of file handles: stop accepting for a moment rather than spin.
                epoll_ctl(epollFd_, EPOLL_CTL_DEL, listenFd_, nullptr);
                acceptPaused_ = true;
                acceptResume_ = Clock::now() + std::chrono::milliseconds(100);
            }
            return;
        }
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        const std::string address = addressOf(addr);
        const bool addressFull = perAddress_[address] >= options_.connectionsPerAddress;
        const bool serverFull = connections_.size() >= connectionCap_;
        if ((addressFull && !makeRoomFor(address)) || (serverFull && !makeRoomFor({}))) {
            if (perAddress_[address] == 0) perAddress_.erase(address);
            // Plain clients are told why; a TLS client only sees the connection end.
            if (!tls_) {
                const HttpAnswer refusal = handlers_.refusal(503, "too many connections from " + address);
                const std::string head =
                    answerHead(503, refusal.contentType, refusal.body.size(), false, 0, refusal.retryAfter);
                SocketStream(fd, nullptr).writeNow(head + refusal.body);
            } else {
                ::close(fd);
            }
            continue;
        }
        if (perAddress_[address] == 0) perAddress_.erase(address);  // counted again below
        auto c = std::make_shared<Connection>();
        c->id = nextId_++;
        c->address = address;
        c->stream = std::make_unique<SocketStream>(fd, tls_ ? tls_->newSession(fd) : nullptr);
        if (tls_ && !c->stream->tls()) continue;  // no memory for the session: the stream closes the socket
        c->handshaken = !tls_;
        c->lastActive = c->requestStart = Clock::now();
        ++perAddress_[address];
        connections_.emplace(c->id, c);
        open_.store(connections_.size(), std::memory_order_relaxed);
        watch(*c, EPOLLIN | EPOLLRDHUP, true);
    }
}

void ConnectionLoop::onEvent(const ConnectionPtr& c, std::uint32_t events) {
    if (c->withWorker.load(std::memory_order_acquire)) {
        // Its request is running: the only news can be that the client left.
        // A client that ended its sending side with its request, before it
        // ran or just after, has not left: it waits for the answer.
        if ((events & EPOLLRDHUP) && !c->peerShut) {
            if (Clock::now() - c->dispatched < kHalfCloseGrace)
                c->peerShut = true;
            else
                c->gone = true;
        }
        // Only a broken connection takes the answer away: a client that
        // merely ended its sending side still reads.
        if (events & (EPOLLHUP | EPOLLERR)) c->gone = c->hungUp = true;
        return;
    }
    if (c->memoryWaitUntil != Clock::time_point{}) {
        // Waiting for room with its body unread: only a broken connection is news.
        if (events & (EPOLLHUP | EPOLLERR)) close(c);
        return;
    }
    if (c->draining) {
        if (c->stream->discard())
            c->lastActive = Clock::now();
        else
            close(c);
        return;
    }
    if (!c->handshaken) {
        switch (c->stream->handshake()) {
        case SocketStream::Io::Done: c->handshaken = true; break;
        case SocketStream::Io::WouldBlock:
            watch(*c, (c->stream->wantsWrite() ? EPOLLOUT : EPOLLIN) | EPOLLRDHUP);
            return;
        default: close(c); return;
        }
        watch(*c, EPOLLIN | EPOLLRDHUP);
    }
    drive(c);
}

void ConnectionLoop::drive(const ConnectionPtr& c) {
    // Once a head is read the request's size is known: read on for its body.
    for (int round = 0; round < 2; ++round) {
        if (!readAvailable(*c)) {
            close(c);
            return;
        }
        const bool hadHead = c->haveHead;
        advance(c);
        // Once handed to a worker the connection is not touched here again.
        if (c->withWorker.load(std::memory_order_acquire) || !connections_.count(c->id) || c->draining) return;
        if (c->memoryWaitUntil != Clock::time_point{}) return;
        // The client sends nothing more: what is here was answered or can never be whole.
        if (c->peerShut) {
            close(c);
            return;
        }
        if (hadHead || !c->haveHead) return;
    }
}

// Reads what the socket holds, up to what the request now arriving needs
// and a little read-ahead. False when the client closed or the socket failed.
bool ConnectionLoop::readAvailable(Connection& c) {
    for (;;) {
        std::size_t wanted = options_.maxHeadBytes + 1;
        if (c.haveHead) wanted = c.streamed ? 0 : c.headLength + std::size_t(c.request.contentLength) + kReadAhead;
        if (c.in.size() >= wanted) return true;
        const std::size_t before = c.in.size();
        const std::size_t piece = std::min(kReadPiece, wanted - before);
        c.in.resize(before + piece);
        std::size_t got = 0;
        const SocketStream::Io io = c.stream->readSome(c.in.data() + before, piece, got);
        c.in.resize(before + got);
        if (io == SocketStream::Io::WouldBlock) {
            // TLS may need to send before it can read on.
            watch(c, (c.stream->wantsWrite() ? EPOLLOUT : EPOLLIN) | EPOLLRDHUP);
            return true;
        }
        if (io == SocketStream::Io::Closed) {
            // Ended sending (or closed): a request that arrived whole is still served.
            c.peerShut = true;
            return !c.in.empty();
        }
        if (io != SocketStream::Io::Done) return false;
        if (before == 0 && !c.haveHead) c.requestStart = Clock::now();
    }
}

void ConnectionLoop::advance(const ConnectionPtr& c) {
    if (c->draining) return;  // refused: nothing more is read from it
    if (!c->haveHead) {
        if (c->in.empty()) return;
        const HeadParse parse = parseRequestHead(c->in, c->request, options_.maxHeadBytes);
        if (parse.result == HeadParse::Incomplete) return;
        if (parse.result == HeadParse::Bad) {
            refuseNow(c, parse.status, parse.error);
            return;
        }
        c->haveHead = true;
        c->request.address = c->address;
        c->headLength = parse.headLength;
        c->continueSent = false;
        if (handlers_.admit) {
            if (std::optional<HttpAnswer> refusal = handlers_.admit(c->request)) {
                answerNowAndClose(c, *refusal);
                return;
            }
        }
        c->streamed = handlers_.streamsBody && handlers_.streamsBody(c->request);
    }
    if (!reserveBody(c)) return;
    if (c->streamed) {
        c->in.erase(0, c->headLength);
        c->bodyLeft = c->request.contentLength;
        dispatch(c);
        return;
    }
    const std::uint64_t length = c->request.contentLength;
    if (c->in.size() - c->headLength >= length) {
        c->request.body.assign(c->in, c->headLength, std::size_t(length));
        c->in.erase(0, c->headLength + std::size_t(length));
        // A large body's buffer is given back, not kept for the connection's life.
        if (c->in.capacity() > (1u << 20)) c->in.shrink_to_fit();
        dispatch(c);
        return;
    }
    if (!c->continueSent && c->request.expectsContinue()) {
        c->continueSent = true;
        if (!c->stream->writeNow(kContinue)) close(c);
    }
}

// A large body is held whole in memory: its length must fit the budget
// before it is read. One that does not fit waits a moment, unread and not
// polled, and is tried again from the loop; then it is refused.
bool ConnectionLoop::reserveBody(const ConnectionPtr& c) {
    if (c->streamed || !options_.memory || c->request.contentLength <= kReadAhead || c->body) return true;
    const MemoryBudget::Share share = handlers_.signedIn && handlers_.signedIn(c->request)
                                          ? MemoryBudget::Share::SignedIn
                                          : MemoryBudget::Share::Unsigned;
    c->body = options_.memory->take(c->request.contentLength, std::chrono::milliseconds(0), share);
    const bool waited = c->memoryWaitUntil != Clock::time_point{};
    if (c->body) {
        c->memoryWaitUntil = {};
        if (waited) watch(*c, EPOLLIN | EPOLLRDHUP);
        return true;
    }
    const Clock::time_point now = Clock::now();
    if (!waited) {
        c->memoryWaitUntil = now + options_.memoryWait;
        watch(*c, 0);
        waitingForMemory_.push_back(c);
        return false;
    }
    if (now < c->memoryWaitUntil) {
        waitingForMemory_.push_back(c);
        return false;
    }
    c->memoryWaitUntil = {};
    answerNowAndClose(c, handlers_.refusal(503, MemoryBudget::kRefusal));
    return false;
}

void ConnectionLoop::retryMemoryWaits() {
    if (waitingForMemory_.empty()) return;
    std::vector<ConnectionPtr> waiting;
    waiting.swap(waitingForMemory_);
    for (const ConnectionPtr& c : waiting) {
        if (!connections_.count(c->id) || c->memoryWaitUntil == Clock::time_point{}) continue;
        // Room now: the body is read on (and the request served once whole).
        if (reserveBody(c)) drive(c);
    }
}

void ConnectionLoop::dispatch(const ConnectionPtr& c) {
    c->dispatched = Clock::now();
    c->withWorker.store(true, std::memory_order_release);
    // Only a hang-up is reported while the request runs (once).
    watch(*c, EPOLLRDHUP | EPOLLONESHOT);
    if (pool_->enqueue([this, c] { serveOnWorker(c); })) return;
    c->withWorker.store(false, std::memory_order_release);
    watch(*c, EPOLLIN | EPOLLRDHUP);
    // The waiting line is full; the body, when streamed, is still unread.
    answerNowAndClose(c, handlers_.refusal(503, "the server is busy, try again"));
}

void ConnectionLoop::serveOnWorker(const ConnectionPtr& c) {
    Connection& conn = *c;
    for (;;) {
        HttpAnswer answer;
        if (stopping_) {
            answer = handlers_.refusal(503, "the server is stopping");
            answer.close = true;
        } else if (conn.refusal) {
            answer = std::move(*conn.refusal);
            conn.refusal.reset();
        } else {
            ++running_;
            Exchange exchange(*this, conn);
            try {
                answer = handlers_.handle(exchange);
            } catch (const std::exception& e) {
                answer = handlers_.refusal(500, e.what());
            } catch (...) {
                answer = handlers_.refusal(500, "unexpected failure");
            }
            --running_;
        }
        // A streamed body left unread cannot be told from the next request.
        const bool keepAlive = conn.request.keepAlive && !answer.close && conn.bodyLeft == 0 && !stopping_;
        // Also when the server stops: what a request committed is answered.
        const bool written = !conn.hungUp && writeAnswer(conn, answer, keepAlive);
        if (answer.finished) answer.finished();

        conn.haveHead = conn.streamed = false;
        conn.request = HttpRequest();
        conn.body.release();
        conn.lastActive = Clock::now();
        conn.closeAfter = !written || !keepAlive;
        conn.lingerAfter = conn.lingerAfter || conn.bodyLeft > 0;
        if (conn.closeAfter || !takeNextRequest(conn)) break;
    }
    conn.withWorker.store(false, std::memory_order_release);
    {
        std::lock_guard lock(handbackMutex_);
        handedBack_.push_back(c);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
}

// A client that sends its next request as soon as it has its answer is
// served on by the same worker, without a round through the loop; anything
// else (no request within a moment, a streamed body, a malformed head) goes
// back to the loop with the bytes read so far. A request already here is
// taken even when no wait is allowed.
bool ConnectionLoop::takeNextRequest(Connection& c) {
    // Waiting here holds a worker: only while others are free for new work.
    const Clock::time_point until = Clock::now() + (pool_->hasRoom() ? kStayForNext : Clock::duration::zero());
    if (!c.in.empty()) c.requestStart = Clock::now();  // sent ahead: its time starts now
    for (;;) {
        if (!c.in.empty()) {
            HttpRequest next;
            const HeadParse parse = parseRequestHead(c.in, next, options_.maxHeadBytes);
            if (parse.result == HeadParse::Bad) return false;
            if (parse.result == HeadParse::Complete) {
                if (handlers_.streamsBody && handlers_.streamsBody(next)) return false;
                if (c.in.size() - parse.headLength >= next.contentLength) {
                    const std::size_t length = std::size_t(next.contentLength);
                    next.body.assign(c.in, parse.headLength, length);
                    c.in.erase(0, parse.headLength + length);
                    c.request = std::move(next);
                    c.request.address = c.address;
                    c.headLength = parse.headLength;
                    c.continueSent = false;
                    if (handlers_.admit) {
                        if (std::optional<HttpAnswer> refusal = handlers_.admit(c.request)) {
                            refusal->close = true;
                            c.refusal = std::move(*refusal);
                            c.lingerAfter = true;
                        }
                    }
                    return true;
                }
            }
            if (c.in.size() > options_.maxHeadBytes && parse.result != HeadParse::Complete) return false;
        }
        // Large bodies are the loop's: it judges them before reading them.
        if (c.in.size() >= options_.maxHeadBytes + kReadAhead) return false;
        const std::size_t before = c.in.size();
        c.in.resize(before + kReadPiece);
        std::size_t got = 0;
        const SocketStream::Io io = c.stream->readSome(c.in.data() + before, kReadPiece, got);
        c.in.resize(before + got);
        if (io == SocketStream::Io::Done) {
            if (before == 0) c.requestStart = Clock::now();
            continue;
        }
        // Closed or failed: the loop finds out for itself and ends the connection.
        if (io != SocketStream::Io::WouldBlock) return false;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{c.stream->fd(), short(c.stream->wantsWrite() ? POLLOUT : POLLIN), 0};
        const timespec wait{0, long(left.count()) * 1000};
        if (::ppoll(&p, 1, &wait, nullptr) <= 0) return false;
    }
}

bool ConnectionLoop::writeAnswer(Connection& c, HttpAnswer& answer, bool keepAlive) {
    const auto stall = std::chrono::duration_cast<std::chrono::milliseconds>(options_.stall);
    const int keepSeconds = int(options_.keepAlive.count());
    const std::atomic<bool>* stopping = &stopping_;
    if (!answer.next) {
        std::string head = answerHead(answer.status, answer.contentType, answer.body.size(), keepAlive, keepSeconds,
                                      answer.retryAfter);
        if (answer.body.size() <= (64u << 10)) return c.stream->writeAll(head + answer.body, stall, stopping);
        return c.stream->writeAll(head, stall, stopping) && c.stream->writeAll(answer.body, stall, stopping);
    }
    if (!c.stream->writeAll(answerHead(answer.status, answer.contentType, answer.length, keepAlive, keepSeconds), stall,
                            stopping))
        return false;
    std::uint64_t sent = 0;
    std::string piece;
    while (sent < answer.length) {
        piece.clear();
        // A stopping server sends no more of a streamed answer (a backup being
        // downloaded); a client that left is found out by the writes failing.
        if (stopping_ || !answer.next(piece) || piece.empty() || c.hungUp) return false;
        if (!c.stream->writeAll(piece, stall, stopping)) return false;
        sent += piece.size();
    }
    return sent == answer.length;
}

void ConnectionLoop::refuseNow(const ConnectionPtr& c, int status, const std::string& message) {
    answerNowAndClose(c, handlers_.refusal(status, message));
}

void ConnectionLoop::answerNowAndClose(const ConnectionPtr& c, const HttpAnswer& answer) {
    // Refusals are short: what the socket does not take at once is dropped.
    const std::string head =
        answerHead(answer.status, answer.contentType, answer.body.size(), false, 0, answer.retryAfter);
    if (c->stream->writeNow(head + answer.body))
        linger(c);
    else
        close(c);
}

// The client may still be sending the request just refused; closing now
// would reset the connection and could take the answer with it. The
// connection ends its sending side and drops what arrives for a while.
void ConnectionLoop::linger(const ConnectionPtr& c) {
    c->body.release();  // what still arrives is dropped, not kept
    if (!c->stream->shutdownWrite()) {
        close(c);
        return;
    }
    c->draining = true;
    c->lastActive = Clock::now();
    c->drainUntil = c->lastActive + kLingerTime;
    watch(*c, EPOLLIN | EPOLLRDHUP);
}

void ConnectionLoop::takeHandbacks() {
    std::vector<ConnectionPtr> back;
    {
        std::lock_guard lock(handbackMutex_);
        back.swap(handedBack_);
    }
    for (const ConnectionPtr& c : back) {
        if (!c->stream || connections_.find(c->id) == connections_.end()) continue;
        if (c->closeAfter || c->gone) {
            if (c->lingerAfter && !c->gone)
                linger(c);
            else
                close(c);
            continue;
        }
        watch(*c, EPOLLIN | EPOLLRDHUP);
        // Requests sent ahead may already be here (or inside the TLS session,
        // where polling the socket would not see them).
        drive(c);
    }
}

void ConnectionLoop::sweep() {
    const Clock::time_point now = Clock::now();
    if (acceptPaused_ && now >= acceptResume_) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u64 = kListenId;
        epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);
        acceptPaused_ = false;
    }
    std::vector<ConnectionPtr> idle, late;
    for (auto& [id, c] : connections_) {
        if (c->withWorker.load(std::memory_order_acquire)) continue;
        if (c->draining) {
            if (now > c->drainUntil || now - c->lastActive > kLingerIdle) idle.push_back(c);
            continue;
        }
        const bool arriving = !c->handshaken || c->haveHead || !c->in.empty();
        if (arriving && now - c->requestStart > options_.requestTime)
            late.push_back(c);
        else if (!arriving && now - c->lastActive > options_.keepAlive)
            idle.push_back(c);
    }
    for (const ConnectionPtr& c : idle) close(c);
    for (const ConnectionPtr& c : late) {
        if (!c->handshaken)
            close(c);
        else
            refuseNow(c, 408,
                      "the request did not arrive within " + std::to_string(options_.requestTime.count()) + " s");
    }
}

void ConnectionLoop::close(const ConnectionPtr& c) {
    if (connections_.erase(c->id) == 0) return;
    open_.store(connections_.size(), std::memory_order_relaxed);
    if (!c->withWorker.load(std::memory_order_acquire)) c->body.release();
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, c->stream->fd(), nullptr);
    if (auto it = perAddress_.find(c->address); it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

}  // namespace server
