#include "TillSignIn.h"

#include "TillLocalStore.h"
#include "TillPermits.h"

#include "data/TData.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "session/PasswordHash.h"
#include "session/PasswordPrompt.h"
#include "session/SessionState.h"
#include "session/TfrmLogin.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <memory>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAskAgainSeconds = 60;

struct PendingUser {
    QString account;
    TillUser user;
    TillUserVerifier verifier;
};

// The verifier of this run's last online sign-in, until the till's store takes it.
std::optional<PendingUser>& pending() {
    static std::optional<PendingUser> p;
    return p;
}

QStringList knownCodes() {
    QStringList codes;
    for (const platform::LoginUser& u : Data->cn->loginUsers(CurrentAccountNo)) codes << u.code;
    return codes;
}

}  // namespace

void RememberTillUser(const QString& password) {
    if (!Data || CurrentAccountNo.isEmpty() || LoginUserCode.isEmpty()) return;
    try {
        PendingUser p;
        p.account = CurrentAccountNo;
        p.user.id = LoginUserID;
        p.user.code = LoginUserCode;
        p.user.name = LoginUserName;
        p.user.group = LoginUserGroup;
        p.user.tillItems = session::IsSysUser(LoginUserCode) ? QString() : TillPermits::ReadItems(LoginUserGroup);
        p.user.savedAt = QDateTime::currentDateTime();
        p.verifier = TillUserVerifier::Make(password, TillLocalStore::kVerifierIterations);
        pending() = std::move(p);
        const QString path = TillLocalStore::PathFor(CurrentAccountNo);
        if (!QFile::exists(path)) return;
        TillLocalStore store(path);
        StorePendingTillUser(store);
        store.ForgetUsersExcept(knownCodes());
    } catch (const platform::ServerError&) {
        // signed in all the same; the next online sign-in keeps it
    } catch (const TillStoreError&) {}
}

void StorePendingTillUser(TillLocalStore& store) {
    const std::optional<PendingUser>& p = pending();
    if (!p || store.path() != TillLocalStore::PathFor(p->account)) return;
    store.RememberUser(p->user, p->verifier);
}

QStringList OfflineAccountSets() {
    QStringList sets;
    const QDir folder(session::ProgramFolder());
    for (const QString& file : folder.entryList({u"till-*.db"_s}, QDir::Files, QDir::Name)) {
        const QString account = file.mid(5, file.size() - 8);
        if (account.isEmpty()) continue;
        try {
            // the till must have opened online once: what it opens with is kept from then
            const TillLocalStore store(folder.filePath(file));
            if (!store.Users().isEmpty() && store.KeptReadCount() > 0) sets << account;
        } catch (const TillStoreError&) {
            // a store that cannot be read offers no sign-in
        }
    }
    return sets;
}

std::function<bool()> TillSignInAgain(const QString& password) {
    // A cashier who cancelled the prompt is not asked again at every tick.
    auto declined = std::make_shared<QDateTime>();
    return [password, declined]() {
        if (declined->isValid() && declined->secsTo(QDateTime::currentDateTime()) < kAskAgainSeconds) return false;
        QString account = CurrentAccountNo;
        if (Data->cn->connectAct(QString(), account, QString(), QString())) return false;  // the set is closed
        QString used = password;
        try {
            Data->cn->signIn(CurrentAccountNo, LoginUserCode, password, LoginComputer);
        } catch (const platform::ServerError& e) {
            if (e.isTransportError()) return false;  // away again
            if (!session::IsPasswordRefusal(e)) throw;
            // the password was changed on the server since: the cashier types the new one
            TfrmLogin again(nullptr, TfrmLogin::Renewal);
            if (!again.usable() || again.exec() != QDialog::Accepted) {
                *declined = QDateTime::currentDateTime();
                return false;
            }
            used = again.edtPassword->text();
        }
        LoginUserPassword = session::HashPassword(used);
        RememberTillUser(used);
        // from now on as after an online start: an ended sign-in asks the user again
        Data->cn->setSignInRenewer([] {
            TfrmLogin again(nullptr, TfrmLogin::Renewal);
            const bool renewed = again.usable() && again.exec() == QDialog::Accepted;
            if (renewed) RememberTillUser(again.edtPassword->text());
            return renewed;
        });
        return true;
    };
}
