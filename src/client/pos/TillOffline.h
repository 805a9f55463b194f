#pragma once
// The till without the server. Installed on the till's connection, it
// notices when a call fails for the network and then answers what a sale
// needs itself: the till's clock for the date, the empty sale it opens
// (kept from the server's last answer), and the payment, which goes into the
// local store's outbox, fully formed, under its request id, before the
// receipt prints. Everything else fails at once with the offline message.
// A timer pings the server while offline (short timeouts, so the cashier is
// never held up for long); once it answers, the outbox is uploaded in order
// and the store brought up to date, which is repeated every few minutes
// while online.

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

#include "net/CallDetour.h"

class QTcpSocket;
class QTimer;
class TillLocalStore;
class TillUploader;
struct TillUploadRound;
namespace platform {
class ServerConnection;
}

class TillOffline : public QObject, public platform::CallDetour {
    Q_OBJECT
public:
    // `storePath`: the till's store file; `till` this workstation's till name.
    TillOffline(platform::ServerConnection& connection, const QString& storePath, const QString& till,
                QObject* parent = nullptr);
    ~TillOffline() override;

    // "离线时不能…": the offline refusal of an operation, e.g. "退货".
    static QString CannotMessage(const QString& operation);

    bool IsOffline() const { return m_offline; }
    TillLocalStore& Store() { return *m_store; }
    const QString& Till() const { return m_till; }

    // The answer of a read of `sql` is kept while online and given back
    // offline (the till's empty sale and its warehouses).
    void Keep(const QString& sql) { m_kept.insert(sql); }
    // The next batch is the payment of sale `saleNo` worth `total`: offline it
    // goes to the outbox, with the customer's receipt (RetailReceipt::ToJson)
    // for printing it again while offline. Cleared by ClearSale.
    void ExpectSale(const QString& saleNo, double total, const QJsonObject& receipt = {});
    void ClearSale() {
        m_sale.clear();
        m_receipt = {};
    }

    // Offline: tries the server's port without waiting for it and, once it
    // takes a connection and the server answers, syncs (from the event loop).
    // Online: syncs when the last sync is older than the sync interval.
    // Never throws for a lost server.
    void Tick();
    // Uploads the outbox, then refreshes the store and its block of numbers
    // and tells the server how the till stands; false (offline) when the
    // server could not be reached.
    bool Sync();
    // Retail numbers kept in hand for selling offline (refilled when half are used).
    void SetNumberBlock(int count) { m_numberBlock = count > 0 ? count : m_numberBlock; }
    // Days a sale the server stored stays in the outbox; pruned by every
    // sync, the first when the till opens. Below 1 keeps the default, so a
    // sale of today always stays: F10 and F11 offline read only today's sales
    // from the outbox, and online they read the server, which keeps them all.
    void SetOutboxDays(int days) { m_outboxDays = days >= 1 ? days : kOutboxDays; }
    int OutboxDays() const { return m_outboxDays; }
    static constexpr int kOutboxDays = 31;
    // A sale the cashier gave up with `lines` lines worth `amount` before it
    // was stored: logged on the server now, or kept in the store while
    // offline (and when the call fails) and sent with the next upload round.
    // Throws only for the store's file.
    void LogVoid(const QString& saleNo, int lines, double amount);
    // The call's body for such a sale, dated now, under a request id of its own.
    static QJsonObject VoidBody(const QString& till, const QString& saleNo, int lines, double amount);
    // Seconds between pings offline and between syncs online.
    void SetIntervals(int pingSeconds, int syncSeconds);
    // The last sync's message when it failed for another reason than the network.
    QString LastProblem() const { return m_problem; }
    // Becomes offline now (a failure seen elsewhere).
    void GoOffline();
    // A till started without the server has no sign-in: once the server
    // answers again, `signIn` signs in (true when it did) before the upload.
    void SetSignIn(std::function<bool()> signIn) { m_signIn = std::move(signIn); }

    // CallDetour.
    std::optional<QJsonObject> before(const QString& path, const QJsonObject& body) override;
    std::optional<QJsonObject> unreachable(const QString& path, const QJsonObject& body,
                                           const platform::ServerError& error) override;
    void answered(const QString& path, const QJsonObject& body, const QJsonObject& answer) override;

signals:
    void StateChanged(bool offline);
    // After each upload round that stored or refused sales.
    void Uploaded(int stored, int refused, int pending);

private:
    void probe();
    void reached();
    std::optional<QJsonObject> local(const QString& path, const QJsonObject& body);
    QJsonObject toOutbox(const QJsonObject& body);
    void setOffline(bool offline);

    platform::ServerConnection& m_connection;
    QString m_till;
    std::unique_ptr<TillLocalStore> m_store;
    std::unique_ptr<TillUploader> m_uploader;
    QTimer* m_timer;
    QPointer<QTcpSocket> m_probe;  // the connection tried while offline
    bool m_offline = false;
    bool m_direct = false;  // the till's own calls to the server: never answered here
    QSet<QString> m_kept;
    QHash<QString, QJsonObject> m_answers;  // kept reads by their statement
    QString m_sale;                         // the number of the expected sale; empty: none
    double m_total = 0;
    QJsonObject m_receipt;
    QDateTime m_lastSync;
    int m_syncSeconds = 180;
    int m_numberBlock = 100;
    int m_outboxDays = kOutboxDays;
    QString m_problem;
    std::function<bool()> m_signIn;
};
