#pragma once
// The connections of the HTTP front. One thread accepts connections and
// reads requests without waiting on any of them (epoll); a request is handed
// to a worker only once it has arrived whole, so idle and slow clients hold
// no worker. A connection serves its requests one after another, also those
// sent ahead without waiting for an answer, and each answer goes out in the
// order of the requests. While a request runs its connection is watched for
// the client hanging up.
//
// Limits: connections per client address (an idle one gives way to a new one
// first), a time for a whole request to arrive, an idle time for kept-alive
// connections, a ceiling of workers with a short waiting line (beyond it a
// request is answered 503 at once).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "HttpMessage.h"

namespace server {

class ElasticPool;
class MemoryBudget;
class TlsContext;

struct HttpAnswer {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    bool close = false;  // the connection ends after this answer
    int retryAfter = 0;  // seconds, for a refusal the client may try again after
    // A streamed answer: `length` bytes handed out piece by piece by `next`
    // (an empty piece ends it, false means the source failed).
    std::uint64_t length = 0;
    std::function<bool(std::string& piece)> next;
    std::function<void()> finished;  // called once the answer is out (or given up), whatever happened
};

// What a handler gets: the request, the hang-up flag and, for a streamed
// body, the means to read it.
class HttpExchange {
public:
    virtual ~HttpExchange() = default;
    virtual const HttpRequest& request() const = 0;
    // Raised when the client hangs up while the request runs.
    virtual const std::atomic<bool>& clientGone() const = 0;
    // Passes a streamed body to `sink` piece by piece; the sink may stop it
    // by returning false. False when the body did not arrive whole in time.
    virtual bool readBody(const std::function<bool(const char*, std::size_t)>& sink) = 0;
};

struct LoopOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::size_t threads = 16;
    std::size_t maxThreads = 256;
    std::size_t maxWaiting = 1024;  // requests waiting for a worker once maxThreads are busy
    std::chrono::seconds keepAlive{5};
    std::chrono::seconds requestTime{30};  // from a request's first byte to its last (head and body)
    std::chrono::seconds stall{20};        // a streamed body or an answer that stops moving this long is cut
    std::uint64_t streamedBytesPerSecond = 64u << 10;  // a streamed body gets requestTime plus its size at this rate
    std::size_t connectionsPerAddress = 128;
    std::size_t connections = 8192;
    std::size_t maxHeadBytes = 64u << 10;
    std::string tlsCertificate;  // both set: TLS on every connection
    std::string tlsKey;
    // Bodies being received take their length from it before they are read
    // (none: no bound but the per-request one); one that does not fit waits
    // this long for room, unread, then is refused.
    std::shared_ptr<MemoryBudget> memory;
    std::chrono::milliseconds memoryWait{2000};
};

struct LoopHandlers {
    // Loop thread, once a head has arrived: an answer refuses the request
    // with its body unread, and the connection ends after it.
    std::function<std::optional<HttpAnswer>(const HttpRequest&)> admit;
    // Loop thread: the handler reads this request's body itself (streamed).
    std::function<bool(const HttpRequest&)> streamsBody;
    // Loop thread, cheap: whether the request comes from a signed-in caller
    // (its body then counts against the larger share of the memory budget).
    std::function<bool(const HttpRequest&)> signedIn;
    // Worker thread: the answer to a whole request.
    std::function<HttpAnswer(HttpExchange&)> handle;
    // Any thread: the answer for a refusal the loop makes itself.
    std::function<HttpAnswer(int status, const std::string& message)> refusal;
};

class ConnectionLoop {
public:
    // Throws std::runtime_error when the TLS files cannot be used.
    ConnectionLoop(LoopOptions options, LoopHandlers handlers);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;

    // Binds and listens; returns the port. Throws when it cannot.
    int bind();
    // Serves until stop(); then waits for running requests and closes every connection.
    void run();
    // Any thread, any number of times, also before run().
    void stop();

    // Requests whose handler is running now.
    std::size_t requestsRunning() const { return running_.load(); }
    // Connections open now (as the loop last counted them).
    std::size_t connectionsOpen() const { return open_.load(std::memory_order_relaxed); }

private:
    struct Connection;
    class Exchange;
    using ConnectionPtr = std::shared_ptr<Connection>;
    using Clock = std::chrono::steady_clock;

    void acceptAll();
    void onEvent(const ConnectionPtr& c, std::uint32_t events);
    void drive(const ConnectionPtr& c);
    bool readAvailable(Connection& c);
    void advance(const ConnectionPtr& c);
    void dispatch(const ConnectionPtr& c);
    bool reserveBody(const ConnectionPtr& c);
    void retryMemoryWaits();
    void serveOnWorker(const ConnectionPtr& c);
    bool takeNextRequest(Connection& c);
    bool writeAnswer(Connection& c, HttpAnswer& answer, bool keepAlive);
    void refuseNow(const ConnectionPtr& c, int status, const std::string& message);
    void answerNowAndClose(const ConnectionPtr& c, const HttpAnswer& answer);
    void linger(const ConnectionPtr& c);
    void takeHandbacks();
    void sweep();
    void watch(Connection& c, std::uint32_t events, bool add = false);
    void close(const ConnectionPtr& c);
    // Closes the idlest connection of that address (of any when empty); false when none is idle.
    bool makeRoomFor(const std::string& address);

    LoopOptions options_;
    LoopHandlers handlers_;
    std::unique_ptr<TlsContext> tls_;
    std::unique_ptr<ElasticPool> pool_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
    std::size_t connectionCap_ = 0;  // options_.connections, within the file handles the process may open
    bool acceptPaused_ = false;
    Clock::time_point acceptResume_{};
    std::uint64_t nextId_ = 2;                                      // 0: the listening socket, 1: the wake-up
    std::unordered_map<std::uint64_t, ConnectionPtr> connections_;  // loop thread only
    std::unordered_map<std::string, std::size_t> perAddress_;       // loop thread only
    std::vector<ConnectionPtr> waitingForMemory_;                   // loop thread only
    std::mutex handbackMutex_;
    std::vector<ConnectionPtr> handedBack_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> running_{0};
    std::atomic<std::size_t> open_{0};
};

}  // namespace server
