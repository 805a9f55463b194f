#pragma once
// The acts on a stored bill (BillActCall.h): audit, un-audit and delete,
// each judged and written by the server in the caller's transaction. The
// locks come first (BookLocks.h); only then is the bill read as stored, its
// version and audit counter compared with the window's reading, the caller's
// right for the act checked and the act's writes derived from what is stored:
// counter and version, ledger rows (BillPosting.h), the settlement checks of
// a payment, the kept balances of the partner and accounts the bill moves,
// and the operation log line. Every refusal is an ApiError with a message for
// the user.

#include <QJsonObject>
#include <string>

namespace shopdesk {
struct BillKind;
}

namespace server {

class AccountSet;
class BookLocks;
class CallerRights;
class DbConnection;
struct SignedInUser;

class BillActs {
public:
    // `user` null: the server's own tool; `logUser` who the log names.
    BillActs(AccountSet& set, DbConnection& db, CallerRights& rights, const SignedInUser* user,
             const SignedInUser& logUser)
        : m_set(set), m_db(db), m_rights(rights), m_user(user), m_logUser(logUser) {}

    // Runs the act the request names; answers {"flag", "version"} as stored now.
    QJsonObject run(const QJsonObject& body);

private:
    struct Stored {
        int flag = 0;
        int version = 0;
        std::string billNo;
        std::string stockKind;     // BillType (older sets: CZY) of a stock bill
        std::string transferKind;  // DBTYPE of a transfer
        std::string saleType;      // the retail sale's BillType: "" once paid
    };
    bool readStored(const shopdesk::BillKind& kind, long long id, Stored& out);
    void requireRight(const shopdesk::BillKind& kind, const char* item, int level = 0);
    void refuseWhileUsed(const shopdesk::BillKind& kind, const Stored& bill, const char* action);
    void stamp(const shopdesk::BillKind& kind, Stored& bill, int flag);
    void recountBalances();
    void audit(const shopdesk::BillKind& kind, Stored& bill);
    void refuseLinesWithoutGoods(const shopdesk::BillKind& kind);
    void refuseWithoutPartner(const shopdesk::BillKind& kind);
    void refuseAdvanceOverdrawn(const shopdesk::BillKind& kind, const char* action);
    void unaudit(const shopdesk::BillKind& kind, Stored& bill);
    void remove(const shopdesk::BillKind& kind, Stored& bill, const QJsonObject& body);

    AccountSet& m_set;
    DbConnection& m_db;
    CallerRights& m_rights;
    const SignedInUser* m_user;
    const SignedInUser& m_logUser;
    long long m_id = 0;            // the bill's header ID
    BookLocks* m_locks = nullptr;  // the keys this act holds
};

}  // namespace server
