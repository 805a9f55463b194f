#pragma once
// The server's calls, independent of the transport: the HTTP front and the
// command-line tool both go through here.

#include <QJsonObject>
#include <memory>
#include <stdexcept>
#include <string>

#include "ServerLimits.h"
#include "Sessions.h"

namespace server {

class AccountRegistry;
class AccountSet;
class SqliteDb;

// A request that cannot be served; status is the HTTP status to answer with.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, const std::string& message, QJsonObject extra = {})
        : std::runtime_error(message), status_(status), extra_(std::move(extra)) {}
    int status() const { return status_; }
    const QJsonObject& extra() const { return extra_; }

private:
    int status_;
    QJsonObject extra_;
};

class ServerApi {
public:
    explicit ServerApi(AccountRegistry& registry, ServerLimits limits = {});
    ~ServerApi();

    // path is "/v1/open" and so on. Throws ApiError.
    QJsonObject call(const std::string& path, const std::string& sessionId, const QJsonObject& body);

    // Writes a consistent copy of the account set's database to a new
    // staging file (mode 0600, in the data root) and returns its path; the
    // caller removes it with StagingFile::removeWithCompanions.
    std::string backupToStagingFile(const std::string& accountNo);
    // Puts an uploaded database file in place as the account set's database.
    QJsonObject restore(const std::string& accountNo, const std::string& uploadedFile);

    Sessions& sessions() { return sessions_; }
    const ServerLimits& limits() const { return limits_; }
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

    // Runs a write's statements under the time limit.
    template <typename Work>
    auto timed(SqliteDb& db, Work work);

    AccountRegistry& registry_;
    ServerLimits limits_;
    Sessions sessions_;
};

}  // namespace server
