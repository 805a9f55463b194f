#pragma once
// The server's calls, independent of the transport: the HTTP front and the
// command-line tool both go through here.

#include <QJsonObject>
#include <memory>
#include <string>

#include "ApiError.h"
#include "Sessions.h"

namespace server {

class AccountRegistry;
class AccountSet;

class ServerApi {
public:
    explicit ServerApi(AccountRegistry& registry);
    ~ServerApi();

    // path is "/v1/open" and so on. Throws ApiError.
    QJsonObject call(const std::string& path, const std::string& sessionId, const QJsonObject& body);

    // Writes a consistent copy of the account set's database to a new
    // temporary file and returns its path (the caller removes it).
    std::string backupToTempFile(const std::string& accountNo);
    // Puts the uploaded bytes in place as the account set's database.
    QJsonObject restore(const std::string& accountNo, const std::string& bytes);

    Sessions& sessions() { return sessions_; }
    AccountRegistry& registry() { return registry_; }

private:
    struct Context;
    QJsonObject ping(Context&);
    QJsonObject disconnect(Context&);
    QJsonObject method(Context&);
    QJsonObject open(Context&);
    QJsonObject fetch(Context&);
    QJsonObject closeCursor(Context&);
    QJsonObject execute(Context&);
    QJsonObject apply(Context&);
    QJsonObject batch(Context&);
    QJsonObject billNo(Context&);
    QJsonObject createAccount(Context&);
    QJsonObject deleteAccount(Context&);

    std::shared_ptr<AccountSet> target(Context& c, const std::string& provider);
    std::string commandFor(Context& c, const std::string& provider, const QJsonObject& body);

    AccountRegistry& registry_;
    Sessions sessions_;
};

}  // namespace server
