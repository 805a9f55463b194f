#pragma once
// The till's own store: one SQLite file per account set in the workstation's
// program folder (`till-<account set>.db`), so the till keeps selling while
// the server cannot be reached. It mirrors what a sale needs (goods, members,
// payment methods), refreshed by the server's change counters; it keeps a
// block of reserved bill numbers per month, the sales made offline waiting
// for upload (the outbox), and the sales held on this till while offline.
// Every write is one transaction; the file is in WAL mode. Failures throw
// TillStoreError. Not thread-safe: one store per till window.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include "TillGoods.h"
#include "TillPayments.h"
#include "dataset/DataSetErrors.h"

struct sqlite3;
namespace platform {
class ServerConnection;
}

// A failure of the store's file; shown as its message (a DataSetError).
class TillStoreError : public platform::DataSetError {
public:
    using platform::DataSetError::DataSetError;
};

// A member as the till uses one: the name shown and the discount factor.
struct TillMember {
    qint64 id = 0;
    QString card;         // VIPCardID
    QString name;         // VIPName
    double discount = 1;  // iDiscount as stored (0 < d < 1 discounts; anything else is none)
    bool closed = false;  // IsClose
};

// What one refresh brought: rows changed (inserted or updated) and deleted per table.
struct TillRefreshResult {
    bool full = false;  // a first refresh: every table read whole
    int goodsChanged = 0, goodsDeleted = 0;
    int membersChanged = 0, membersDeleted = 0;
    int methodsChanged = 0;  // the payment methods are read whole whenever SFKFS or ZH changed
    bool any() const {
        return full || goodsChanged || goodsDeleted || membersChanged || membersDeleted || methodsChanged;
    }
};

// A sale made while offline, waiting in the outbox until the server stores it.
struct OfflineSale {
    enum class State { Pending, Stored, Refused };

    qint64 seq = 0;      // the outbox's own order (set by Enqueue): uploads go in this order
    QString saleNo;      // DJBH as on the receipt (a reserved number, or a temporary one)
    QString replacedNo;  // the temporary number a real one replaced before upload; empty otherwise
    QString requestId;   // the payment's request id, fixed when the sale was paid
    // The body of the till's sale call (TillSaleCall.h) with its requestId and
    // "offline"; a sale kept by an older version holds its batch
    // (BatchRequest::toJson), which the upload turns into the call's body.
    QJsonObject batch;
    QDateTime soldAt;  // when the customer paid (till's clock)
    double total = 0;  // the sale's amount, for the manager's list
    State state = State::Pending;
    QString reason;       // the server's message when refused
    QDateTime storedAt;   // when the server's answer came (stored or refused)
    QJsonObject receipt;  // the customer's receipt as printed (RetailReceipt::ToJson), for reprints offline
};

// A sale the cashier gave up unstored while offline, kept until the server
// logged it: the body of its call (TillSyncCall.h, /v1/tillVoid, with its request id).
struct OfflineVoid {
    qint64 seq = 0;
    QJsonObject body;
};

// A user who signed in online at this workstation: the row the till needs
// and a verifier of the password, so the user can sign in while the server
// cannot be reached. The verifier is PBKDF2-SHA256 over a random salt; the
// password itself is never stored.
struct TillUser {
    qint64 id = 0;
    QString code;       // uCode
    QString name;       // uName
    QString group;      // gName
    QString tillItems;  // the group's till items (Sys_GroupFuncRight.FuncItems of the till)
    QDateTime savedAt;  // the online sign-in that stored it
};

// The verifier of one password, made once at an online sign-in.
struct TillUserVerifier {
    QByteArray salt;
    int iterations = 0;
    QByteArray key;
    // A fresh random salt and the derived key.
    static TillUserVerifier Make(const QString& password, int iterations);
    bool Matches(const QString& password) const;
};

// A sale held on this till while offline: its header and line rows as the
// till's data sets hold them (field name -> value), kept until taken back.
struct LocalHeldSale {
    qint64 id = 0;  // the store's own id of the held sale
    QDateTime heldAt;
    double total = 0;
    QString note;        // what the recall list shows beside the time (cashier, member)
    QJsonObject header;  // LSKDZB row
    QJsonArray lines;    // LSKD rows, in order
};

class TillLocalStore {
public:
    // Opens the file, creating it and its tables when missing. `till` is this
    // workstation's till name; it marks temporary bill numbers (see TakeNumber).
    explicit TillLocalStore(const QString& path, const QString& till = QString());
    ~TillLocalStore();
    TillLocalStore(const TillLocalStore&) = delete;
    TillLocalStore& operator=(const TillLocalStore&) = delete;

    // The store file of an account set in the program folder:
    // <session::ProgramFolder()>/till-<accountNo>.db
    static QString PathFor(const QString& accountNo);
    QString path() const { return m_path; }
    QString till() const { return m_till; }

    // ---- the mirror -------------------------------------------------------
    // Brings goods, members and payment methods up to the server's state:
    // the first time whole tables, afterwards only the rows whose change
    // counter passed the one of the last refresh. Throws ServerError when the
    // server cannot answer; the store keeps what it had (a refresh is one
    // transaction).
    TillRefreshResult Refresh(platform::ServerConnection& connection);
    // The change counter the store holds for a table ("HP", "VIP", "SFKFS",
    // "ZH"); 0 before the first refresh.
    qint64 Version(const QString& table) const;
    // When the last refresh ended; invalid before the first.
    QDateTime LastRefresh() const;
    // The goods item whose code, or else bar code, is `code` (as FindTillGoods).
    bool FindGoods(const QString& code, TillGoods& found) const;
    // The goods item of an ID (a scale's code is looked up by its code first).
    bool GoodsById(qint64 id, TillGoods& found) const;
    // The methods that name an account, in the order of their IDs (as TillPaymentMethods).
    QVector<TillPaymentMethod> PaymentMethods() const;
    // The member of an ID; false when the store has none.
    bool Member(qint64 id, TillMember& found) const;
    // The discount factor a member gives (as the till applies it): 0 < d < 1, else 1.
    double MemberFactor(qint64 id) const;

    // ---- bill numbers -----------------------------------------------------
    // Keeps a block of retail numbers ("PS" + yyyyMM + sequence) for the month
    // of `month`: when fewer than half of `count` are left, reserves `count`
    // more from the server's counter (one call) and stores them. Returns the
    // numbers now left for that month. Throws ServerError when offline.
    int ReserveNumbers(platform::ServerConnection& connection, const QDate& month, int count);
    // Numbers left in the block of the month of `day`.
    int NumbersLeft(const QDate& day) const;
    // Takes the next reserved number of the month of `day` (never given
    // twice). When none is left, a temporary number marked with this till:
    //     "PS9" + TTT + SSSSSS
    // TTT the till's tag (the last three digits of its name, or a fixed hash
    // of the name when it ends in no digit), SSSSSS the store's own sequence.
    // It fits the header's number column (12 characters) like a real one; its
    // number (BillNoToNumber, the sale's ID while it is on the till) is
    // 9TTTSSSSSS, ten digits from 9000000001: a real number's ten digits start
    // with its year (below 9000), from the 10000th of a month it has eleven.
    // So no real number equals it, and its digits are found again when the
    // uploader gives the sale a real number (ReplaceTemporaryNumber).
    QString TakeNumber(const QDate& day);
    static bool isTemporary(const QString& billNo);

    // ---- the outbox -------------------------------------------------------
    // Adds a paid sale, pending. Call before the receipt prints: once this
    // returns the sale is on disk. Returns its seq. A second sale with the
    // same number or request id throws.
    qint64 Enqueue(const OfflineSale& sale);
    // Pending sales in upload order; refused ones (not pending); one of a seq.
    QVector<OfflineSale> Pending() const;
    QVector<OfflineSale> Refused() const;
    bool Sale(qint64 seq, OfflineSale& found) const;
    // Every sale of the outbox sold on `day` (any state), the latest first.
    QVector<OfflineSale> SalesOn(const QDate& day) const;
    // The sale of a number: the one it has, or the temporary one it replaced.
    bool SaleByNumber(const QString& billNo, OfflineSale& found) const;
    int PendingCount() const;
    int RefusedCount() const;
    // The outcome of an upload (the uploader's calls).
    void MarkStored(qint64 seq);
    void MarkRefused(qint64 seq, const QString& reason);
    // A refused sale sent again (after the manager mended the cause): pending again, last in line.
    void Retry(qint64 seq);
    // Gives a pending sale with a temporary number a real one: draws one
    // number from the server, rewrites the stored batch (the number and the
    // sale's ID in the header, its lines, payments and statements), keeps the
    // temporary number in replacedNo and in the header's ManualBillNo (so the
    // server keeps it for reprints), and commits, all before any upload, so
    // a retry sends the same number. Does nothing for a real number. Returns
    // the sale's number now. Throws ServerError when offline.
    QString ReplaceTemporaryNumber(platform::ServerConnection& connection, qint64 seq);

    // Deletes the sales the server stored that were sold before `soldBefore`;
    // pending and refused sales stay whatever their age. Returns how many went.
    int PruneStored(const QDateTime& soldBefore);

    // ---- voided sales waiting for the server's log --------------------------
    qint64 KeepVoid(const QJsonObject& body);  // returns its seq
    QVector<OfflineVoid> Voids() const;        // oldest first
    void VoidLogged(qint64 seq);               // the server logged it: gone from here

    // ---- sales held on this till ------------------------------------------
    qint64 HoldSale(const LocalHeldSale& sale);  // returns its id
    QVector<LocalHeldSale> HeldSales() const;    // oldest first
    // Takes a held sale off the list; false when it is no longer there.
    bool TakeHeldSale(qint64 id, LocalHeldSale& taken);

    // ---- users who may sign in offline ------------------------------------
    // PBKDF2 rounds of a new verifier: about a tenth of a second on a till PC.
    static constexpr int kVerifierIterations = 200000;
    // Stores or replaces the user (by code, any letter case) with its verifier.
    void RememberUser(const TillUser& user, const TillUserVerifier& verifier);
    QVector<TillUser> Users() const;  // by code
    bool User(const QString& code, TillUser& found) const;
    // True when `password` is the one the user had at the last online sign-in here.
    bool CheckUser(const QString& code, const QString& password, TillUser& found) const;
    // Drops every user whose code is not in `codes` (removed on the server); returns how many.
    int ForgetUsersExcept(const QStringList& codes);

    // ---- reads answered offline -------------------------------------------
    // The server's answer of a read the till opens with (the empty sale, the
    // warehouses, the company's settings), kept for a till started offline.
    void KeepRead(const QString& sql, const QJsonObject& answer);
    bool KeptRead(const QString& sql, QJsonObject& answer) const;
    int KeptReadCount() const;

private:
    class Tx;
    void exec(const char* sql) const;
    QString m_path;
    QString m_till;
    sqlite3* m_db = nullptr;
};
