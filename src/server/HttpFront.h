#pragma once
// The HTTP side of the server: routes requests to ServerApi, logs failures.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace server {

class ErrorLog;
class ServerApi;

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 7350;             // 0: any free port
    int threads = 16;            // workers kept at all times (one per open client connection)
    int maxThreads = 256;        // the pool grows to this many when every worker is busy
    int keepAliveSeconds = 5;
    std::string logPath;         // errors are logged here too when set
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

private:
    void logError(const std::string& path, const std::string& outline, int status, const std::string& message);
    ServerApi& api_;
    HttpOptions options_;
    std::unique_ptr<ErrorLog> log_;
    int listenSocket_ = -1;
    std::unique_ptr<httplib::Server> http_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> listenEnded_{false};
    std::mutex stopMutex_;
    bool serving_ = false;  // under stopMutex_
    std::thread sweeper_;
};

}  // namespace server
