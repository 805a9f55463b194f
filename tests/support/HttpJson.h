#pragma once
// A bare JSON-over-HTTP caller for server tests: what a client sends, nothing more.
// It signs in to the demo account set "001" as SYS when made, unless told not to.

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
    enum class SignIn { Sys001, None };
    HttpJson(int port, std::string session = "test-session", SignIn signIn = SignIn::Sys001);
    ~HttpJson();
    HttpReply post(const std::string& path, const QJsonObject& body);
    HttpReply postRaw(const std::string& path, const std::string& body, const std::string& contentType);
    // Calls that must succeed: fail the test otherwise.
    QJsonObject ok(const std::string& path, const QJsonObject& body);
    const std::string& session() const { return session_; }

    // Signs in and sends the token with every later call; throws when refused.
    void signIn(const std::string& account = "001", const std::string& user = "SYS", const std::string& password = "");
    const std::string& token() const { return token_; }
    void setToken(std::string token) { token_ = std::move(token); }

private:
    std::unique_ptr<httplib::Client> client_;
    std::string session_;
    std::string token_;
};
