#include "HttpJson.h"

#include "Version.h"

#include <httplib.h>

#include <QJsonDocument>
#include <stdexcept>

HttpJson::HttpJson(int port, std::string session, SignIn signIn)
    : client_(std::make_unique<httplib::Client>("127.0.0.1", port)), session_(std::move(session)) {
    client_->set_tcp_nodelay(true);
    client_->set_keep_alive(true);
    client_->set_read_timeout(60, 0);
    // Signing in goes through ok, so a refused sign-in throws out of the constructor.
    if (signIn == SignIn::Sys001) this->signIn();
}

void HttpJson::signIn(const std::string& account, const std::string& user, const std::string& password) {
    const QJsonObject r =
        ok("/v1/signIn", QJsonObject{{QStringLiteral("account"), QString::fromStdString(account)},
                                     {QStringLiteral("user"), QString::fromStdString(user)},
                                     {QStringLiteral("password"), QString::fromStdString(password)},
                                     {QStringLiteral("workstation"), QStringLiteral("test")},
                                     {QStringLiteral("clientVersion"), QLatin1String(shopdesk::version())}});
    // A missing or non-string token gives an empty string, which the next line turns into an
    // exception.
    token_ = r.value(QStringLiteral("token")).toString().toStdString();
    if (token_.empty()) throw std::runtime_error("the sign-in gave no token");
}

HttpJson::~HttpJson() = default;

HttpReply HttpJson::postRaw(const std::string& path, const std::string& body, const std::string& contentType) {
    httplib::Headers headers{{"X-Session", session_}};
    // Before sign-in the token is empty and the header is left out.
    if (!token_.empty()) headers.emplace("X-Token", token_);
    auto res = client_->Post(path.c_str(), headers, body, contentType.c_str());
    if (!res) throw std::runtime_error("no answer from the server: " + httplib::to_string(res.error()));
    HttpReply r;
    r.status = res->status;
    r.body = res->body;
    // Other content types leave json as an empty object, as does a json body that does not parse
    // to an object; the raw body is kept either way.
    if (res->get_header_value("Content-Type").find("json") != std::string::npos)
        r.json = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
    return r;
}

HttpReply HttpJson::post(const std::string& path, const QJsonObject& body) {
    return postRaw(path, QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QJsonObject HttpJson::ok(const std::string& path, const QJsonObject& body) {
    HttpReply r = post(path, body);
    if (r.status != 200) throw std::runtime_error(path + " failed with " + std::to_string(r.status) + ": " + r.body);
    return r.json;
}
