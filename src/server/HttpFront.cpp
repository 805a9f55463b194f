#include "HttpFront.h"

#include <httplib.h>

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>

#include "JsonRequest.h"
#include "ServerApi.h"

namespace server {

namespace {

constexpr const char* kJson = "application/json";

void sendJson(httplib::Response& res, int status, const QJsonObject& body) {
    res.status = status;
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    res.set_content(bytes.constData(), size_t(bytes.size()), kJson);
}

std::mutex g_logMutex;

// What the log keeps of a request: never a password, nor a huge body.
std::string loggedBody(const httplib::Request& req) {
    namespace route = shopdesk::protocol::route;
    if (req.path == route::SignIn || req.path == route::ChangePassword || req.path == route::AccountDelete)
        return "(not logged: it holds a password)";
    if (req.body.size() > 32u << 20) return "(body of " + std::to_string(req.body.size()) + " bytes)";
    return req.body;
}

Caller callerOf(const httplib::Request& req) {
    namespace header = shopdesk::protocol::header;
    return Caller{req.get_header_value(header::Session), req.get_header_value(header::Token), false};
}

}  // namespace

namespace {
std::unique_ptr<httplib::Server> makeServer(const HttpOptions& o) {
    if (o.tlsCertificate.empty()) return std::make_unique<httplib::Server>();
    auto tls = std::make_unique<httplib::SSLServer>(o.tlsCertificate.c_str(), o.tlsKey.c_str());
    if (!tls->is_valid())
        throw std::runtime_error("cannot use the TLS certificate " + o.tlsCertificate + " with the key " + o.tlsKey);
    return tls;
}
}  // namespace

HttpFront::HttpFront(ServerApi& api, HttpOptions options)
    : api_(api), options_(std::move(options)), http_(makeServer(options_)) {
    auto& s = *http_;
    s.set_tcp_nodelay(true);
    s.set_keep_alive_max_count(1000000);
    s.set_keep_alive_timeout(options_.keepAliveSeconds);
    s.set_read_timeout(60, 0);
    s.set_write_timeout(60, 0);
    s.set_payload_max_length(options_.maxUploadBody);
    const int threads = options_.threads;
    s.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };

    s.Post(R"(/v1/accounts/restore)", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string account = req.get_param_value("AccountNo");
        try {
            sendJson(res, 200, api_.restore(callerOf(req), account, req.body));
        } catch (const ApiError& e) {
            logError(req.path, "AccountNo=" + account, e.status(), e.what());
            sendJson(res, e.status(), e.body());
        }
    });

    s.Post(R"(/v1/accounts/backup)", [this](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        const std::string account = body.value(QStringLiteral("AccountNo")).toString().toStdString();
        try {
            const std::string path = api_.backupToTempFile(callerOf(req), account);
            // The copy is streamed from its file in pieces and removed once sent.
            auto file = std::make_shared<QFile>(QString::fromStdString(path));
            if (!file->open(QIODevice::ReadOnly)) {
                QFile::remove(QString::fromStdString(path));
                throw ApiError(500, "cannot read the backup copy");
            }
            res.status = 200;
            res.set_content_provider(
                size_t(file->size()), "application/octet-stream",
                [file](size_t offset, size_t length, httplib::DataSink& sink) {
                    if (!file->seek(qint64(offset))) return false;
                    const QByteArray piece = file->read(qint64(std::min<size_t>(length, 1u << 20)));
                    if (piece.isEmpty()) return false;
                    return sink.write(piece.constData(), size_t(piece.size()));
                },
                [file](bool) {
                    file->close();
                    file->remove();
                });
        } catch (const ApiError& e) {
            logError(req.path, req.body, e.status(), e.what());
            sendJson(res, e.status(), e.body());
        }
    });

    s.Post(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        const JsonReply reply = handleJsonRequest(api_, req.path, callerOf(req), req.body, options_.maxJsonBody);
        if (reply.status != 200) logError(req.path, loggedBody(req), reply.status, reply.error);
        sendJson(res, reply.status, reply.body);
    });
}

HttpFront::~HttpFront() { stop(); }

int HttpFront::bind() {
    int port = options_.port;
    if (port == 0) {
        port = http_->bind_to_any_port(options_.host);
        if (port < 0) throw std::runtime_error("cannot listen on " + options_.host);
    } else if (!http_->bind_to_port(options_.host, port)) {
        throw std::runtime_error("cannot listen on " + options_.host + ":" + std::to_string(port));
    }
    return port;
}

void HttpFront::serve() {
    sweeper_ = std::thread([this] {
        using namespace std::chrono;
        auto next = steady_clock::now() + seconds(60);
        while (!stopping_) {
            std::this_thread::sleep_for(milliseconds(200));
            if (steady_clock::now() < next) continue;
            next = steady_clock::now() + seconds(60);
            api_.sessions().sweep(minutes(10), hours(12));
            api_.auth().signIns().sweep();
        }
    });
    http_->listen_after_bind();
}

void HttpFront::stop() {
    stopping_ = true;
    if (http_) http_->stop();
    if (sweeper_.joinable()) sweeper_.join();
}

void HttpFront::logError(const std::string& path, const std::string& body, int status, const std::string& message) {
    std::string shown = body.size() > 2000 ? body.substr(0, 2000) + "..." : body;
    const std::string line = QDateTime::currentDateTime().toString(Qt::ISODate).toStdString() + " " +
                             std::to_string(status) + " " + path + ": " + message + " | request: " + shown + "\n";
    std::lock_guard lock(g_logMutex);
    std::fputs(line.c_str(), stderr);
    if (!options_.logPath.empty()) {
        std::ofstream out(options_.logPath, std::ios::app);
        out << line;
    }
}

}  // namespace server
