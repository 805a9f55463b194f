#pragma once
// The HTTP side of the server: routes requests to ServerApi, logs failures.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace server {

class ServerApi;

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 7350;             // 0: any free port
    int threads = 64;            // one per open client connection
    int keepAliveSeconds = 10;
    size_t maxJsonBody = 32u << 20;
    size_t maxUploadBody = 1024u << 20;
    std::string logPath;         // errors are logged here too when set
    std::string tlsCertificate;  // both set: serve HTTPS with this certificate chain (PEM)
    std::string tlsKey;          // and its private key (PEM)
};

class HttpFront {
public:
    HttpFront(ServerApi& api, HttpOptions options);
    ~HttpFront();

    // Binds the socket; returns the port in use. Throws when it cannot bind.
    int bind();
    // Serves until stop() (blocks).
    void serve();
    void stop();

private:
    void logError(const std::string& path, const std::string& body, int status, const std::string& message);
    ServerApi& api_;
    HttpOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::atomic<bool> stopping_{false};
    std::thread sweeper_;
};

}  // namespace server
