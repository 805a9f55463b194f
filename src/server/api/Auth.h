#pragma once
// Who may call: sign-in with the password checked here (hashes never leave
// the server), the token every account-set call must carry, the password
// change, and the menu rights that guard account-set management.

#include <QJsonObject>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "SignIns.h"

namespace server {

class AccountRegistry;
class AnswerMeter;
class Sessions;

// The caller of one request.
struct Caller {
    std::string session;       // X-Session: per-connection state
    std::string token;         // X-Token: the sign-in, may be empty
    bool local = false;        // the command-line tool on the server machine: trusted
    std::string address = {};  // the client's network address ("" for the local tool)
    std::uint64_t call = 0;    // X-Call: the connection's call number; 0 when not sent
    // Raised by the front when the client hangs up while its request runs.
    const std::atomic<bool>* clientGone = nullptr;
    // The front's share of memory for the rows of this call's answer (none: not counted).
    AnswerMeter* meter = nullptr;
};

class Auth {
public:
    Auth(AccountRegistry& registry, Sessions& sessions);

    SignIns& signIns() { return signIns_; }

    // The signed-in user of the request (none without a token). Throws 401
    // when the token is unknown or ended, or when the connection's session
    // belongs to another live sign-in. A session takes the token it first
    // comes with.
    std::optional<SignedInUser> identify(const Caller& caller);
    // Gives the session to a new sign-in; nothing of the old one stays.
    void bindSession(const std::string& sessionId, const std::string& token);
    // Whether the session has been used under a sign-in that is still live.
    bool sessionSignedIn(const std::string& sessionId);

    // Throws 401 unless `user` is signed in to `account`.
    static void requireAccount(const std::optional<SignedInUser>& user, const std::string& account);
    static void requireSignedIn(const std::optional<SignedInUser>& user);
    // Throws 403 unless the user is SYS or the group holds the menu right.
    void requireRight(const std::optional<SignedInUser>& user, const char* menuRight);

    // Before sign-in: the user codes and names of an account set (no passwords).
    QJsonObject loginUsers(const QJsonObject& body);
    // {account, user, password, workstation} -> {token, user: {ID, uCode, uName, gName}}.
    // Password tries are slowed per user and client `address`.
    QJsonObject signIn(const QJsonObject& body, const std::string& address);
    QJsonObject signOut(const std::string& token);
    // {password, newPassword}: the signed-in user's own password. The user's
    // other sign-ins end; the one of `token` goes on.
    QJsonObject changePassword(const SignedInUser& user, const std::string& token, const QJsonObject& body,
                               const std::string& address);
    // After `by` (signed in with `byToken`) set the password of user `userId`
    // of their account set: that user's sign-ins end but the caller's own.
    void passwordSet(const SignedInUser& by, const std::string& byToken, int userId);
    // Throws unless `password` is the SYS password of the account set
    // (slowed like a sign-in after repeated failures).
    void checkSysPassword(const std::string& account, const QString& password, const std::string& address);
    // The user of `account` whose code and password these are (a supervisor
    // approving a till action), slowed like a sign-in; throws when refused.
    SignedInUser checkUser(const std::string& account, const QString& code, const QString& password,
                           const std::string& address);

private:
    struct UserRow;
    std::optional<UserRow> readUser(const std::string& account, const QString& code);
    // A sign-in kept from before a restart, as the account set holds its user
    // now; none when the user is gone, renamed or has another password.
    std::optional<SignedInUser> stillStands(const std::string& token, const SignedInUser& kept);
    // Verifies the password against the row (throttled); throws on failure.
    // The password as stored once it passed (a plain one is hashed now).
    std::string verify(const std::string& account, const UserRow& row, const QString& password,
                       const std::string& address);
    void storeHash(const std::string& account, int userId, const QString& hash);

    AccountRegistry& registry_;
    Sessions& sessions_;
    SignIns signIns_;
};

}  // namespace server
