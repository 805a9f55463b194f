/*
 * Signs users in and out of an account set, checks their passwords against the AppUser row, and
 * guards calls by token, session and menu right. Sign-ins live in a store that sits either on the
 * shared Postgres registry or in a file beside the registry. A sign-in kept from before a restart
 * counts again only when stillStands finds the same user code and password mark. identify binds a
 * connection's session to the token it comes with, and bindSession drops the session's cursors and
 * filters when that token changes. Typed passwords go through verify, which claims a throttled try
 * before checking and replaces a plain stored password with its hash.
 */
#include "Auth.h"

#include <QJsonArray>

#include "ApiError.h"
#include "Cursor.h"
#include "OperationLog.h"
#include "Sessions.h"
#include "StoredPassword.h"
#include "Version.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "accounts/FileSignInStore.h"
#include "accounts/PasswordResets.h"
#include "accounts/PgSignInStore.h"
#include "db/DbConnection.h"

namespace server {

using shopdesk::protocol::ErrorCode;
namespace key = shopdesk::protocol::key;

namespace {

// A missing or non-string key gives an empty string, and surrounding spaces are cut.
std::string str(const QJsonObject& o, QLatin1StringView k) { return o.value(k).toString().trimmed().toStdString(); }

// Case and surrounding spaces are ignored, so " sys " counts as SYS.
bool isSysCode(const QString& code) { return code.trimmed().toUpper() == QLatin1String("SYS"); }

// Any failure to open the set becomes a 404 carrying its message. checkNow picks openChecked
// instead of open.
std::shared_ptr<AccountSet> openSet(AccountRegistry& registry, const std::string& account, bool checkNow = false) {
    if (account.empty()) throw ApiError(400, "no account set named");
    try {
        return checkNow ? registry.openChecked(account) : registry.open(account);
    } catch (const std::exception& e) {
        throw ApiError(404, e.what());
    }
}

}  // namespace

// stored is the password column as kept, either a hash or plain text. It is read only to check
// against and is never put into an answer.
struct Auth::UserRow {
    int id = 0;
    QString code, name, group, stored;
};

Auth::Auth(AccountRegistry& registry, Sessions& sessions)
    : registry_(registry),
      sessions_(sessions),
      // Servers sharing a database share the sign-ins too; a server of files
      // keeps them in a file of its own beside the registry.
      signIns_(registry.onPostgres()
                   ? std::unique_ptr<SignInStore>(std::make_unique<PgSignInStore>(registry.registry()))
                   : std::make_unique<FileSignInStore>(registry.dataRoot() + "/signins.db")) {
    // The store is handed stillStands as its check for sign-ins restored from before a restart.
    signIns_.setRestoreCheck(
        [this](const std::string& token, const SignedInUser& kept) { return stillStands(token, kept); });
}

std::optional<SignedInUser> Auth::stillStands(const std::string& token, const SignedInUser& kept) {
    std::shared_ptr<AccountSet> set;
    try {
        set = openSet(registry_, kept.account);
    } catch (const ApiError&) {
        return std::nullopt;  // the account set is gone
    }
    auto lease = set->acquire();
    // Not cached: the statement reads the password column.
    auto st = lease.db().prepareOnce("SELECT uCode, uName, gName, uPassword FROM AppUser WHERE ID = ?");
    st->bind(1, static_cast<long long>(kept.userId));
    if (!st->step()) return std::nullopt;
    const QString code = QString::fromStdString(st->columnText(0));
    // The codes are compared trimmed and without case. The code as stored now then replaces the
    // kept one.
    if (code.trimmed().compare(QString::fromStdString(kept.userCode).trimmed(), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The mark ties the token to the stored password, so a password changed since the sign-in
    // gives another mark and the kept sign-in is dropped.
    if (SignIns::passwordMark(token, kept.account, kept.userId, st->columnText(3)) != kept.passwordMark)
        return std::nullopt;
    SignedInUser user = kept;
    user.userCode = code.toStdString();
    user.userName = st->columnText(1);
    user.group = st->columnText(2);
    // The name, group and SYS flag are taken from the row as it stands now, not from the kept
    // copy.
    user.sys = isSysCode(code);
    return user;
}

std::optional<SignedInUser> Auth::identify(const Caller& caller) {
    // A local caller never has a signed-in user, whatever token it sends.
    if (caller.local) return std::nullopt;
    std::optional<SignedInUser> user = signIns_.find(caller.token);
    // A token that is sent but not found is refused instead of treated as no sign-in.
    if (!caller.token.empty() && !user)
        throw ApiError(ErrorCode::NotSignedIn, 401, "the sign-in has ended or is unknown: sign in again");
    const std::string bound = sessions_.with(caller.session, [](Session& s) { return s.token; });
    // With no token, or with the token the session already holds, the session is left as it is.
    if (caller.token.empty() || bound == caller.token) return user;
    // A session still bound to another live sign-in is not taken over. One whose sign-in has ended
    // may pass to the new token.
    if (!bound.empty() && signIns_.isLive(bound))
        throw ApiError(ErrorCode::NotSignedIn, 401, "this connection belongs to another sign-in");
    bindSession(caller.session, caller.token);
    // A connection the server has not seen under this sign-in (one made before
    // a restart): it has chosen the sign-in's account set.
    sessions_.with(caller.session, [&](Session& s) {
        // user is set here, since a non-empty token without a sign-in threw above. Only an empty
        // account is filled, so a session that already chose a set keeps it.
        if (s.account.empty()) s.account = user->account;
    });
    return user;
}

void Auth::bindSession(const std::string& sessionId, const std::string& token) {
    // The cursors are moved out under the lock and destroyed when dropped goes out of scope, after
    // with has returned.
    std::map<std::string, std::shared_ptr<Cursor>> dropped;  // closed outside the lock
    const bool changed = sessions_.with(sessionId, [&](Session& s) {
        // With the same token there is nothing to drop and no need to sign the session again.
        if (s.token == token) return false;
        dropped = std::move(s.cursors);
        s.cursors.clear();
        s.filters.clear();
        return true;
    });
    if (changed) sessions_.sign(sessionId, token);
}

bool Auth::sessionSignedIn(const std::string& sessionId) {
    const std::string token = sessions_.with(sessionId, [](Session& s) { return s.token; });
    // A session that was never signed, or whose sign-in has ended, counts as not signed in.
    return !token.empty() && signIns_.isLive(token);
}

void Auth::requireSignedIn(const std::optional<SignedInUser>& user) {
    if (!user) throw ApiError(ErrorCode::NotSignedIn, 401, "not signed in: sign in first");
}

void Auth::requireAccount(const std::optional<SignedInUser>& user, const std::string& account) {
    requireSignedIn(user);
    if (user->account != account)
        throw ApiError(ErrorCode::NotSignedIn, 401, "not signed in to account set " + account);
}

void Auth::requireRight(const std::optional<SignedInUser>& user, const char* menuRight) {
    requireSignedIn(user);
    // A SYS user never reads the rights table.
    if (user->sys) return;
    auto set = openSet(registry_, user->account);
    auto lease = set->acquire();
    auto st =
        lease.db().prepareOnce("SELECT 1 FROM Sys_GroupFuncRight WHERE UserGroupNo = ? AND ObjectName = ? LIMIT 1");
    // Rights are held per group: the user's group name must have a row for this object name.
    st->bind(1, user->group).bind(2, std::string(menuRight));
    if (!st->step())
        throw ApiError(ErrorCode::Forbidden, 403,
                       "the user " + user->userCode + " has no right to this function (" + menuRight + ")");
}

std::optional<Auth::UserRow> Auth::readUser(const std::string& account, const QString& code) {
    auto set = openSet(registry_, account);
    auto lease = set->acquire();
    // Not cached: the statement reads the password column.
    auto st = lease.db().prepareOnce("SELECT ID, uCode, uName, gName, uPassword FROM AppUser WHERE uCode = ?");
    // The code is matched exactly as given, so callers trim it first.
    const QByteArray utf8 = code.toUtf8();
    st->bind(1, std::string_view(utf8.constData(), size_t(utf8.size())));
    if (!st->step()) return std::nullopt;
    UserRow row;
    row.id = int(st->columnInt(0));
    row.code = QString::fromStdString(st->columnText(1));
    row.name = QString::fromStdString(st->columnText(2));
    row.group = QString::fromStdString(st->columnText(3));
    row.stored = QString::fromStdString(st->columnText(4));
    return row;
}

void Auth::storeHash(const std::string& account, int userId, const QString& hash) {
    auto set = openSet(registry_, account);
    auto lease = set->acquire();
    // The new hash is written in its own write transaction, which is committed before the lease
    // goes back.
    WriteTransaction tx(lease.db());
    auto st = lease.db().prepareOnce("UPDATE AppUser SET uPassword = ? WHERE ID = ?");
    const QByteArray utf8 = hash.toUtf8();
    st->bind(1, std::string_view(utf8.constData(), size_t(utf8.size()))).bind(2, static_cast<long long>(userId));
    st->step();
    tx.commit();
}

std::string Auth::verify(const std::string& account, const UserRow& row, const QString& password,
                         const std::string& address) {
    const std::string code = row.code.toStdString();
    // Counted before the (slow) check: tries sent at once are not all let through.
    const auto wait = signIns_.claimTry(account, code, address);
    // The wait's count is rounded up to thousands for the message, so a count of 1500 reads as 2
    // seconds.
    if (wait.count() > 0)
        throw ApiError(
            ErrorCode::Throttled, 429,
            "too many wrong passwords: try again in " + std::to_string((wait.count() + 999) / 1000) + " seconds");
    // A wrong password leaves its try claimed. Only a passing password reaches recordSuccess.
    if (!shopdesk::verifyPassword(password, row.stored))
        throw ApiError(ErrorCode::WrongPassword, 403, "wrong password");
    signIns_.recordSuccess(account, code, address);
    // A password still kept as plain text is replaced by its hash now.
    if (shopdesk::isHashedPassword(row.stored)) return row.stored.toStdString();
    const QString hash = shopdesk::hashPassword(password);
    storeHash(account, row.id, hash);
    return hash.toStdString();
}

QJsonObject Auth::loginUsers(const QJsonObject& body) {
    // The set is opened with the fresh check, as signIn does, so the list reflects the set as it
    // stands now.
    auto set = openSet(registry_, str(body, key::Account), true);
    auto lease = set->acquire();
    // The third value says the user has no password yet (the login's hint);
    // nothing else of the column leaves.
    auto st = lease.db().prepareOnce(
        "SELECT uCode, uName, CASE WHEN coalesce(uPassword, '') = '' THEN 1 ELSE 0 END FROM AppUser");
    QJsonArray users;
    // Each user is sent as [code, name, has-no-password].
    while (st->step())
        users.append(QJsonArray{QString::fromStdString(st->columnText(0)), QString::fromStdString(st->columnText(1)),
                                st->columnInt(2) != 0});
    return {{key::Users, users}};
}

QJsonObject Auth::signIn(const QJsonObject& body, const std::string& address) {
    // An older client is told to update before anything is looked at or
    // written: it would not send what the calls after the sign-in rely on.
    const QString client = body.value(key::ClientVersion).toString().trimmed();
    // The version shown in the message is cut to 20 characters, and an empty one shows as a
    // placeholder.
    if (shopdesk::versionOlder(client.toStdString().c_str(), shopdesk::minimumClientVersion()))
        throw ApiError(ErrorCode::ClientTooOld, 403,
                       "客户端版本过旧（" + (client.isEmpty() ? std::string("未知") : client.left(20).toStdString()) +
                           "），请升级到 " + shopdesk::minimumClientVersion() + " 或更高版本后再登录。");
    const std::string account = str(body, key::Account);
    // Servers sharing a database: the set as it is there now, not as this
    // server last saw it.
    openSet(registry_, account, true);
    const QString code = body.value(key::User).toString().trimmed();
    const QString password = body.value(key::Password).toString();
    const auto row = readUser(account, code);
    // A refused try is logged in the account set (not while throttled: a
    // flood of guesses leaves one line per allowed try).
    auto logFailure = [&] {
        // No user row names the try, so the typed code, cut to 20 characters, stands as both code
        // and name.
        SignedInUser who;
        who.userCode = who.userName = code.left(20).toStdString();
        who.workstation = body.value(key::Workstation).toString().trimmed().toStdString();
        try {
            // A failure to write the log is swallowed so the refusal itself still reaches the
            // client.
            OperationLog::record(*openSet(registry_, account), who, "登录失败");
        } catch (const std::exception&) {}
    };
    if (!row) {
        // Unknown codes are slowed too, so that codes cannot be probed quickly.
        const auto wait = signIns_.claimTry(account, code.toStdString(), address);
        // A throttled unknown code throws before logFailure, so a flood of guesses writes one line
        // per allowed try.
        if (wait.count() > 0) throw ApiError(ErrorCode::Throttled, 429, "too many failed sign-ins: try again later");
        logFailure();
        throw ApiError(ErrorCode::WrongUser, 403, "unknown user code: " + code.toStdString());
    }
    std::string stored;
    try {
        stored = verify(account, *row, password, address);
    } catch (const ApiError& e) {
        // Only a wrong password is logged. A throttled try is rethrown without a line.
        if (e.code() == ErrorCode::WrongPassword) logFailure();
        throw;
    }
    SignedInUser user;
    user.account = account;
    user.userId = row->id;
    user.userCode = row->code.toStdString();
    user.userName = row->name.toStdString();
    user.group = row->group.toStdString();
    user.sys = isSysCode(row->code);
    user.workstation = body.value(key::Workstation).toString().trimmed().toStdString();
    // The store is given the password as it is kept after verify, which is a hash.
    const std::string token = signIns_.start(user, stored);
    auto set = openSet(registry_, account);
    OperationLog::record(*set, user, "登录系统");
    bool mustChange = false;
    {
        auto lease = set->acquire();
        // A password set by someone else and not yet replaced makes the answer tell the client to
        // change it.
        mustChange = PasswordResets::pending(lease.db(), row->id);
    }
    return {{key::Token, QString::fromStdString(token)},
            {key::MustChangePassword, mustChange},
            {key::User, QJsonObject{{QStringLiteral("ID"), row->id},
                                    {QStringLiteral("uCode"), row->code},
                                    {QStringLiteral("uName"), row->name},
                                    {QStringLiteral("gName"), row->group}}}};
}

QJsonObject Auth::signOut(const std::string& token) {
    // The sign-in is read before it is ended, so the log still knows who left. An unknown token
    // ends with nothing logged.
    const auto user = signIns_.find(token);
    signIns_.end(token);
    if (user) {
        try {
            OperationLog::record(*openSet(registry_, user->account), *user, "退出系统");
        } catch (const std::exception&) {
            // the account set may be gone already: the sign-out itself stands
        }
    }
    return {};
}

QJsonObject Auth::changePassword(const SignedInUser& user, const std::string& token, const QJsonObject& body,
                                 const std::string& address) {
    const QString code = QString::fromStdString(user.userCode);
    const auto row = readUser(user.account, code);
    if (!row) throw ApiError(ErrorCode::NotFound, 404, "the user " + user.userCode + " no longer exists");
    // The current password is checked first, throttled like a sign-in.
    verify(user.account, *row, body.value(key::Password).toString(), address);
    const QString fresh = body.value(key::NewPassword).toString();
    // The limit counts UTF-16 units of the new password: more than 50 is refused.
    if (fresh.size() > 50) throw ApiError(ErrorCode::ValueTooLong, 400, "the new password is too long");
    const QString hash = shopdesk::hashPassword(fresh);
    storeHash(user.account, row->id, hash);
    // The user's other sign-ins end, and the one of token carries on with the new hash.
    signIns_.passwordChanged(user.account, row->id, token, hash.toStdString());
    {
        // Chosen by the user: no longer one someone else set.
        auto set = openSet(registry_, user.account);
        auto lease = set->acquire();
        WriteTransaction tx(lease.db());
        PasswordResets::clear(lease.db(), row->id);
        tx.commit();
    }
    OperationLog::record(*openSet(registry_, user.account), user, "修改密码");
    return {};
}

void Auth::passwordSet(const SignedInUser& by, const std::string& byToken, int userId) {
    std::string stored;
    {
        auto set = openSet(registry_, by.account);
        auto lease = set->acquire();
        auto st = lease.db().prepareOnce("SELECT uPassword FROM AppUser WHERE ID = ?");
        st->bind(1, static_cast<long long>(userId));
        // If no row is found, stored stays empty and the sign-ins are still told.
        if (st->step()) stored = st->columnText(0);
    }
    // The caller's token is spared only when they set their own password; otherwise an empty token
    // spares no sign-in.
    signIns_.passwordChanged(by.account, userId, by.userId == userId ? byToken : std::string(), stored);
}

SignedInUser Auth::checkUser(const std::string& account, const QString& code, const QString& password,
                             const std::string& address) {
    // The code is trimmed here, unlike the raw code passed in.
    const auto row = readUser(account, code.trimmed());
    if (!row) {
        // An unknown code claims a try as in signIn, but no line is logged.
        const auto wait = signIns_.claimTry(account, code.trimmed().toStdString(), address);
        if (wait.count() > 0) throw ApiError(ErrorCode::Throttled, 429, "too many failed tries: try again later");
        throw ApiError(ErrorCode::WrongUser, 403, "unknown user code: " + code.trimmed().toStdString());
    }
    verify(account, *row, password, address);
    SignedInUser user;
    user.account = account;
    user.userId = row->id;
    user.userCode = row->code.toStdString();
    user.userName = row->name.toStdString();
    user.group = row->group.toStdString();
    user.sys = isSysCode(row->code);
    return user;
}

void Auth::checkSysPassword(const std::string& account, const QString& password, const std::string& address) {
    // The row is looked up by the literal code SYS, and its password is checked and throttled like
    // any sign-in.
    const auto row = readUser(account, QStringLiteral("SYS"));
    if (!row) throw ApiError(ErrorCode::WrongUser, 403, "the account set has no SYS user");
    verify(account, *row, password, address);
}

}  // namespace server
