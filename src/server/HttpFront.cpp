/*
 * Puts ServerApi behind an httplib server, either plain or TLS. The constructor sets timeouts and
 * the elastic worker pool, then registers a pre-routing check that refuses compressed, oversized
 * or length-less bodies from their headers alone. It also registers a streamed restore upload, a
 * streamed backup download, and one route that hands every other /v1 call to handleJsonRequest.
 * bind() must run before serve(); serve() blocks, and it also starts a thread that sweeps sessions
 * and sign-ins once a minute. stop() ends both. Every failure is written to the ErrorLog with an
 * outline of its request.
 */
#include "HttpFront.h"

#include <httplib.h>
#include <sys/socket.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "AccountRegistry.h"
#include "ElasticPool.h"
#include "ErrorLog.h"
#include "JsonRequest.h"
#include "ServerApi.h"
#include "StagingFile.h"

namespace server {

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kRestorePath = "/v1/accounts/restore";

void sendJson(httplib::Response& res, int status, const QJsonObject& body) {
    res.status = status;
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    res.set_content(bytes.constData(), size_t(bytes.size()), kJson);
}

QJsonObject errorJson(const ApiError& e) { return e.body(); }

// Callers are identified by the session and token headers. The last field is false here, unlike in
// the command-line tool's caller.
Caller callerOf(const httplib::Request& req) {
    namespace header = shopdesk::protocol::header;
    return Caller{req.get_header_value(header::Session), req.get_header_value(header::Token), false};
}

std::unique_ptr<httplib::Server> makeServer(const HttpOptions& o) {
    // An empty certificate path gives a plain HTTP server. A certificate and key that httplib
    // cannot load stop the start with an exception.
    if (o.tlsCertificate.empty()) return std::make_unique<httplib::Server>();
    auto tls = std::make_unique<httplib::SSLServer>(o.tlsCertificate.c_str(), o.tlsKey.c_str());
    if (!tls->is_valid())
        throw std::runtime_error("cannot use the TLS certificate " + o.tlsCertificate + " with the key " + o.tlsKey);
    return tls;
}

}  // namespace

HttpFront::HttpFront(ServerApi& api, HttpOptions options)
    : api_(api), options_(std::move(options)), log_(std::make_unique<ErrorLog>(options_.logPath)),
      http_(makeServer(options_)) {
    auto& s = *http_;
    s.set_tcp_nodelay(true);
    // Keeps the listening socket so that bind() can listen on it again with a longer backlog.
    s.set_socket_options([this](int sock) {
        httplib::default_socket_options(sock);
        listenSocket_ = sock;
    });
    s.set_keep_alive_max_count(1000000);
    s.set_keep_alive_timeout(options_.keepAliveSeconds);
    // The server waits up to 20 seconds on a read from a client and 60 on a write. Idle keep-alive
    // connections close after keepAliveSeconds.
    s.set_read_timeout(20, 0);
    s.set_write_timeout(60, 0);
    const ServerLimits& limits = api_.limits();
    // The library's own bound is the larger of the two limits, and the pre-routing handler applies
    // the limit for the path asked.
    s.set_payload_max_length(std::max(limits.requestBytes, limits.uploadBytes));
    const std::size_t threads = std::size_t(options_.threads), maxThreads = std::size_t(options_.maxThreads);
    s.new_task_queue = [threads, maxThreads] { return new ElasticPool(threads, maxThreads); };

    // Bodies are judged by their headers before a byte of them is read: a
    // compressed body could grow a thousandfold once unpacked, and a JSON
    // call longer than its limit is never buffered.
    s.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const ServerLimits& limits = api_.limits();
        const bool upload = req.path == kRestorePath;
        const std::size_t allowed = upload ? limits.uploadBytes : limits.requestBytes;
        const std::string encoding = req.get_header_value("Content-Encoding");
        int status = 0;
        std::string refusal;
        if (!encoding.empty() && encoding != "identity") {
            status = 415;
            refusal = "compressed request bodies are not accepted";
        } else if (req.has_header("Content-Length")) {
            // With requestBytes at 1000000, a JSON call whose Content-Length is 1000001 is refused
            // with 413 before any of its body is read.
            const unsigned long long length = std::strtoull(req.get_header_value("Content-Length").c_str(), nullptr, 10);
            if (length > allowed) {
                status = 413;
                refusal = "the request is too large (more than " + std::to_string(allowed) + " bytes)";
            }
        } else if (!upload && req.has_header("Transfer-Encoding")) {
            status = 411;
            refusal = "the request needs a Content-Length";
        }
        if (status == 0) return httplib::Server::HandlerResponse::Unhandled;
        logError(req.path, "(body not read)", status, refusal);
        // The unread body must not be taken for the next request.
        res.set_header("Connection", "close");
        sendJson(res, status, QJsonObject{{QStringLiteral("error"), QString::fromStdString(refusal)},
                                          {QStringLiteral("code"), QStringLiteral("too_large")}});
        return httplib::Server::HandlerResponse::Handled;
    });

    // The uploaded database goes to a staging file piece by piece.
    s.Post(kRestorePath, [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
        const std::string account = req.get_param_value("AccountNo");
        const std::string accountName = req.get_param_value("AccountName");
        try {
            StagingFile upload(api_.registry().stagingFolder(), "restore");
            const std::size_t allowed = api_.limits().uploadBytes;
            std::size_t total = 0;
            bool tooLarge = false, writeFailed = false;
            // Returning false stops the reading, so an oversized upload is cut off at the first
            // piece past the limit. No piece after that is written.
            read([&](const char* data, size_t length) {
                total += length;
                if (total > allowed) tooLarge = true;
                else if (!upload.write(data, length)) writeFailed = true;
                return !tooLarge && !writeFailed;
            });
            if (tooLarge) throw ApiError(413, "the upload is too large (more than " + std::to_string(allowed) + " bytes)");
            if (writeFailed) throw ApiError(503, "cannot store the uploaded file", {{QStringLiteral("code"), QStringLiteral("unavailable")}});
            upload.closeForWriting();
            sendJson(res, 200, api_.restore(callerOf(req), account, accountName, upload.path()));
        } catch (const ApiError& e) {
            logError(req.path, "AccountNo=" + account, e.status(), e.what());
            // The rest of an oversized upload is left unread on the connection, so the connection
            // is closed after the answer.
            if (e.status() == 413) res.set_header("Connection", "close");
            sendJson(res, e.status(), errorJson(e));
        } catch (const std::exception& e) {
            logError(req.path, "AccountNo=" + account, 500, e.what());
            sendJson(res, 500, ApiError(500, e.what()).body());
        }
    });

    s.Post(R"(/v1/accounts/backup)", [this](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        const std::string account = body.value(QStringLiteral("AccountNo")).toString().toStdString();
        try {
            const std::string path = api_.backupToStagingFile(callerOf(req), account);
            // The copy is streamed from its file in pieces and removed once sent.
            auto file = std::make_shared<QFile>(QString::fromStdString(path));
            if (!file->open(QIODevice::ReadOnly)) {
                StagingFile::removeWithCompanions(path);
                throw ApiError(500, "cannot read the backup copy");
            }
            res.status = 200;
            // Each call reads at most 1 MiB at the requested offset, and an empty read or a failed
            // seek ends the transfer. The shared QFile lives as long as the provider does.
            res.set_content_provider(
                size_t(file->size()), "application/octet-stream",
                [file](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (!file->seek(qint64(offset))) return false;
                    const QByteArray piece = file->read(qint64(std::min<size_t>(length, 1u << 20)));
                    if (piece.isEmpty()) return false;
                    return sink.write(piece.constData(), size_t(piece.size()));
                },
                [file, path](bool) {
                    file->close();
                    StagingFile::removeWithCompanions(path);
                });
        } catch (const ApiError& e) {
            logError(req.path, "AccountNo=" + account, e.status(), e.what());
            sendJson(res, e.status(), errorJson(e));
        }
    });

    // Registered after the restore and backup routes, so those paths reach their own handlers
    // first.
    s.Post(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        const JsonReply reply =
            handleJsonRequest(api_, req.path, callerOf(req), req.body, api_.limits().requestBytes);
        if (reply.status != 200) {
            // An oversized body is logged by its size only. Other bodies are logged by an outline
            // that masks the statement's literals.
            const std::string outline = reply.status == 413 ? "(body of " + std::to_string(req.body.size()) + " bytes)"
                                                            : ErrorLog::outline(req.body);
            logError(req.path, outline, reply.status, reply.error);
        }
        sendJson(res, reply.status, reply.body);
    });
}

HttpFront::~HttpFront() { stop(); }

int HttpFront::bind() {
    int port = options_.port;
    if (port == 0) {
        // Port 0 lets the system pick any free port, and the chosen port is returned.
        port = http_->bind_to_any_port(options_.host);
        if (port < 0) throw std::runtime_error("cannot listen on " + options_.host);
    } else if (!http_->bind_to_port(options_.host, port)) {
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port));
    }
    // The library listens with a backlog of five: a burst of new connections
    // would be dropped and retried by the clients seconds later.
    if (listenSocket_ >= 0) ::listen(listenSocket_, SOMAXCONN);
    return port;
}

void HttpFront::serve() {
    {
        std::lock_guard lock(stopMutex_);
        // A stop() that came first leaves serve() with nothing to do.
        if (stopping_) return;
        serving_ = true;
        sweeper_ = std::thread([this] {
            using namespace std::chrono;
            auto next = steady_clock::now() + seconds(60);
            while (!stopping_) {
                // Sleeping in 200 ms steps lets stop() end the thread promptly, while the sweeps
                // still run only once a minute.
                std::this_thread::sleep_for(milliseconds(200));
                if (steady_clock::now() < next) continue;
                next = steady_clock::now() + seconds(60);
                api_.sessions().sweep(minutes(10), hours(12));
                api_.auth().signIns().sweep();
            }
        });
    }
    // Blocks until http_->stop() is called. listenEnded_ then tells stop() not to wait for a
    // listener that has already ended.
    http_->listen_after_bind();
    listenEnded_ = true;
}

void HttpFront::stop() {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
    if (serving_) {
        // A stop between serve() and the listener's start would be lost.
        while (!http_->is_running() && !listenEnded_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        http_->stop();
    }
    // The sweeper is joined only when stop() isn't running on it, since a thread cannot join
    // itself.
    if (sweeper_.joinable() && sweeper_.get_id() != std::this_thread::get_id()) sweeper_.join();
}

void HttpFront::logError(const std::string& path, const std::string& outline, int status, const std::string& message) {
    log_->write(status, path, message, outline);
}

}  // namespace server
