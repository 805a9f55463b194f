#pragma once
// The HTTP side of the server: routes requests to ServerApi, logs failures.
// The connections themselves are kept by a ConnectionLoop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace server {

class ConnectionLoop;
class LiveTokens;
class ErrorLog;
class HttpExchange;
struct JsonReply;
class ServerStatus;
class MemoryBudget;
class ServerApi;
struct Caller;
class UploadGate;
struct HttpAnswer;
struct HttpRequest;

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 7350;           // 0: any free port
    int threads = 16;          // workers kept at all times (each runs one request at a time)
    int maxThreads = 256;      // the pool grows to this many when every worker is busy
    int maxWaiting = 1024;     // requests waiting for a worker beyond that; more are answered 503
    int keepAliveSeconds = 5;  // an idle connection is closed after this long
    int requestSeconds = 30;   // a request (head and body) must arrive within this time
    int connectionsPerAddress = 128;
    std::string logPath;         // errors are logged here too when set
    std::string tlsCertificate;  // both set: serve HTTPS with this certificate chain (PEM)
    std::string tlsKey;          // and its private key (PEM)
    // Addresses besides loopback that may read /v1/health.
    std::vector<std::string> healthFrom;
    // Uptime and backups for /v1/health (none: a fresh one made by the front).
    std::shared_ptr<ServerStatus> status;
};

class HttpFront {
public:
    HttpFront(ServerApi& api, HttpOptions options);
    ~HttpFront();

    // Binds the socket; returns the port in use. Throws when it cannot bind.
    int bind();
    // Serves until stop() (blocks).
    void serve();
    // Ends serving and waits for the front's own threads; any thread may call
    // it, as often as it likes.
    void stop();

    // Requests being handled at this moment.
    std::size_t requestsRunning() const;
    // Bytes of the memory budget held now by bodies and answers in flight.
    std::uint64_t memoryInUse() const;

    // The server's log (also for lines of the program's own: start, stop, backups).
    ErrorLog& log() { return *log_; }

private:
    std::optional<HttpAnswer> admit(const HttpRequest& req);
    HttpAnswer handle(HttpExchange& exchange);
    // Whether the caller's token is live (which share of the memory budget it takes).
    bool signedIn(const Caller& caller);
    HttpAnswer restore(HttpExchange& exchange);
    HttpAnswer backup(const HttpRequest& req, const std::atomic<bool>& gone);
    HttpAnswer health(const HttpRequest& req);
    void logSignInFailure(const HttpRequest& req, const JsonReply& reply);
    void logError(const std::string& path, const std::string& outline, int status, const std::string& message);
    // Account-set work that was done: which set, by whom, from which address.
    void logManagement(const std::string& path, const Caller& caller, const std::string& account);

    ServerApi& api_;
    HttpOptions options_;
    std::unique_ptr<ErrorLog> log_;
    std::unique_ptr<UploadGate> uploads_;
    std::shared_ptr<MemoryBudget> memory_;
    std::unique_ptr<LiveTokens> liveTokens_;
    std::unique_ptr<ConnectionLoop> loop_;
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> handled_{0};  // requests handled so far (the sweeper sees work done)
    std::mutex stopMutex_;
    std::thread sweeper_;
};

}  // namespace server
