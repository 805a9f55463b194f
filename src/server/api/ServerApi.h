#pragma once
// The server's calls, independent of the transport: the HTTP front and the
// command-line tool both go through here.

#include <QJsonObject>
#include <atomic>
#include <memory>
#include <string>

#include "ApiError.h"
#include "Auth.h"
#include "ServerLimits.h"
#include "Sessions.h"

namespace server {

class AccountRegistry;
class AccountSet;
class DbConnection;

class ServerApi {
public:
    explicit ServerApi(AccountRegistry& registry, ServerLimits limits = {});
    ~ServerApi();

    // path is "/v1/open" and so on. Throws ApiError. Every call that reads or
    // writes an account set needs the caller's sign-in token for it.
    QJsonObject call(const std::string& path, const Caller& caller, const QJsonObject& body);
    // A call without a token (only what the start-up road needs works).
    QJsonObject call(const std::string& path, const std::string& sessionId, const QJsonObject& body) {
        return call(path, Caller{sessionId, {}, false}, body);
    }

    // Writes a consistent copy of the account set's database to a new
    // staging file (mode 0600, in the data root) and returns its path; the
    // caller removes it with StagingFile::removeWithCompanions. Needs the
    // menu right mnuBackup on that account set (or SYS).
    std::string backupToStagingFile(const Caller& caller, const std::string& accountNo);
    // Puts an uploaded database file in place as the account set's database
    // (never over an existing one) and, given a name, lists the account set
    // when it is not listed yet. Needs the menu right mnuRestore (or SYS).
    // Answers {"written": bool, "listed": bool}.
    // What a restore can be judged by before its file arrives: the account
    // number and name, the sign-in and the right. Throws ApiError.
    std::optional<SignedInUser> checkRestore(const Caller& caller, const std::string& accountNo,
                                             const std::string& accountName);
    QJsonObject restore(const Caller& caller, const std::string& accountNo, const std::string& accountName,
                        const std::string& uploadedFile);

    // Set when the server listens beyond loopback: a new account set is made
    // only with its SYS password, so that none is open on the network.
    void requirePasswords(bool on) { requirePasswords_ = on; }

    Sessions& sessions() { return sessions_; }
    const ServerLimits& limits() const { return limits_; }
    Auth& auth() { return auth_; }
    AccountRegistry& registry() { return registry_; }

private:
    struct Context;
    QJsonObject ping(Context&);
    QJsonObject disconnect(Context&);
    QJsonObject cancel(Context&);
    QJsonObject method(Context&);
    QJsonObject open(Context&);
    QJsonObject fetch(Context&);
    QJsonObject closeCursor(Context&);
    QJsonObject execute(Context&);
    QJsonObject apply(Context&);
    QJsonObject batch(Context&);
    QJsonObject billNo(Context&);
    QJsonObject nextId(Context&);
    QJsonObject createAccount(Context&);
    QJsonObject deleteAccount(Context&);
    QJsonObject loginUsers(Context&);
    QJsonObject signIn(Context&);
    QJsonObject signOut(Context&);
    QJsonObject changePassword(Context&);
    QJsonObject groupRights(Context&);
    QJsonObject auditLevels(Context&);
    QJsonObject deleteLog(Context&);
    QJsonObject setPassword(Context&);
    QJsonObject tillApproval(Context&);
    QJsonObject tillShift(Context&);
    QJsonObject billAct(Context&);
    QJsonObject billSave(Context&);
    QJsonObject tillHello(Context&);
    QJsonObject tillVoid(Context&);
    QJsonObject tillSale(Context&);
    // A batch's items, composed in its transaction (after its request id was
    // looked up), run in order and judged as one write; `answerOf` shapes
    // the answer kept under the request id. `tillSale`: the server's own
    // writes of a till's sale, which may leave the sale paid.
    template <typename Compose, typename Answer>
    QJsonObject runBatch(Context& c, const std::string& firstProvider, Compose compose, Answer answerOf, bool tillSale);
    // One of the server's own write calls (AdminCalls.h) in a transaction
    // of its own, with its log line.
    template <typename Work>
    QJsonObject ownCall(Context& c, Work work);

    std::shared_ptr<AccountSet> target(Context& c, const std::string& provider);
    void requireListWrite(Context& c, const std::string& provider);
    void requireOwnCursors(Context& c);
    std::optional<SignedInUser> admitManagement(const Caller& caller, const std::string& accountNo,
                                                const char* menuRight);
    // A line in the operation log of the user's own account set; a failure
    // to write it does not undo the work it records.
    void logOnOwnSet(const std::optional<SignedInUser>& user, const std::string& operation);
    std::string commandFor(Context& c, const std::string& provider, std::string sql);

    // Runs a write's statements under the time limit.
    template <typename Work>
    auto timed(DbConnection& db, Work work);

    AccountRegistry& registry_;
    std::atomic<bool> requirePasswords_{false};
    ServerLimits limits_;
    Sessions sessions_;
    Auth auth_{registry_, sessions_};
};

}  // namespace server
