#pragma once
// A bare JSON-over-HTTP caller for server tests: what a client sends, nothing more.

#include <QJsonObject>
#include <memory>
#include <string>

namespace httplib {
class Client;
}

struct HttpReply {
    int status = 0;
    QJsonObject json;
    std::string body;
};

class HttpJson {
public:
    HttpJson(int port, std::string session = "test-session");
    ~HttpJson();
    HttpReply post(const std::string& path, const QJsonObject& body);
    HttpReply postRaw(const std::string& path, const std::string& body, const std::string& contentType);
    // Calls that must succeed: fail the test otherwise.
    QJsonObject ok(const std::string& path, const QJsonObject& body);
    const std::string& session() const { return session_; }

private:
    std::unique_ptr<httplib::Client> client_;
    std::string session_;
};
