#include "TillOffline.h"

#include "TillLocalStore.h"
#include "TillUploader.h"

#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/ErrorBarrier.h"

#include "Protocol.h"
#include "TillRights.h"
#include "TillSaleCall.h"
#include "TillShiftCall.h"
#include "TillSyncCall.h"

#include <QDate>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

namespace proto = shopdesk::protocol;

namespace {

QString offlineMessage() { return QStringLiteral("离线：连不上服务器，这一步要等连上服务器后才能进行。"); }

}  // namespace

TillOffline::TillOffline(platform::ServerConnection& connection, const QString& storePath, const QString& till,
                         QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_till(till),
      m_store(std::make_unique<TillLocalStore>(storePath, till)),
      m_uploader(std::make_unique<TillUploader>(*m_store, connection, till)),
      m_timer(new QTimer(this)) {
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, [this] { platform::guardedCall([this] { Tick(); }); });
    m_timer->start();
    m_connection.setDetour(this);
}

TillOffline::~TillOffline() {
    if (m_connection.detour() == this) m_connection.setDetour(nullptr);
}

QString TillOffline::CannotMessage(const QString& operation) {
    return QStringLiteral("离线时不能%1：请等连上服务器后再做。").arg(operation);
}

void TillOffline::SetIntervals(int pingSeconds, int syncSeconds) {
    m_timer->setInterval(pingSeconds * 1000);
    m_syncSeconds = syncSeconds;
}

void TillOffline::ExpectSale(const QString& saleNo, double total, const QJsonObject& receipt) {
    m_sale = saleNo;
    m_total = total;
    m_receipt = receipt;
}

void TillOffline::setOffline(bool offline) {
    if (offline == m_offline) return;
    m_offline = offline;
    emit StateChanged(offline);
}

void TillOffline::GoOffline() { setOffline(true); }

// ---------------------------------------------------------------- the server again

void TillOffline::Tick() {
    if (m_direct) return;  // a sync under way (the timer fires during its calls' waits)
    if (m_offline) return probe();
    if (m_lastSync.isValid() && m_lastSync.secsTo(QDateTime::currentDateTime()) < m_syncSeconds) return;
    Sync();
}

// Offline: whether the server's port takes a connection again, found out
// without holding up the cashier (a network that drops packets would keep a
// blocking connect waiting); the server is asked only once it does.
void TillOffline::probe() {
    if (m_probe) return;  // one at a time
    auto* socket = new QTcpSocket(this);
    m_probe = socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket] {
        socket->abort();
        socket->deleteLater();
        platform::guardedCall([this] { reached(); });
    });
    connect(socket, &QTcpSocket::errorOccurred, socket, &QObject::deleteLater);
    QTimer::singleShot(3000, socket, [socket] {  // no answer at all: still away
        socket->abort();
        socket->deleteLater();
    });
    socket->connectToHost(m_connection.host(), quint16(m_connection.port()));
}

void TillOffline::reached() {
    if (m_direct || !m_offline) return;
    {
        QScopedValueRollback<bool> direct(m_direct, true);
        // short timeouts all the same: the port may be taken by a server that does not answer
        const int connectSeconds = m_connection.connectTimeout(), readSeconds = m_connection.readTimeout();
        const auto restore = qScopeGuard([&] { m_connection.setTimeouts(connectSeconds, readSeconds); });
        m_connection.setTimeouts(2, 5);
        try {
            m_connection.call(QLatin1String(proto::route::Ping), {});
        } catch (const platform::ServerError&) {
            return;  // still away
        }
    }
    if (!m_connection.isSignedIn() && m_signIn) {
        QScopedValueRollback<bool> direct(m_direct, true);
        if (!m_signIn()) return;  // asked again at the next tick
    }
    Sync();
}

bool TillOffline::Sync() {
    QScopedValueRollback<bool> direct(m_direct, true);
    m_problem.clear();
    try {
        const TillUploadRound round = m_uploader->Run();
        // what the server has for good leaves the outbox once old enough, whatever became of the round
        m_store->PruneStored(QDateTime::currentDateTime().addDays(-m_outboxDays));
        if (round.stored > 0 || round.refused > 0) emit Uploaded(round.stored, round.refused, round.pending);
        if (round.interrupted) {
            setOffline(true);
            return false;
        }
        // numbers first: a till that cannot refresh its goods still sells what it knows
        m_store->ReserveNumbers(m_connection, QDate::currentDate(), m_numberBlock);
        m_store->Refresh(m_connection);
        // a user removed on the server no longer signs in here offline
        if (!m_connection.accountNo().isEmpty()) {
            QStringList codes;
            for (const platform::LoginUser& u : m_connection.loginUsers(m_connection.accountNo())) codes << u.code;
            m_store->ForgetUsersExcept(codes);
        }
    } catch (const platform::ServerError& e) {
        if (e.isTransportError()) {
            setOffline(true);
            return false;
        }
        m_problem = e.message();  // answered: the server is there, the till sells online
    } catch (const TillStoreError& e) {
        m_problem = e.message();
    }
    m_lastSync = QDateTime::currentDateTime();
    setOffline(false);
    return true;
}

QJsonObject TillOffline::VoidBody(const QString& till, const QString& saleNo, int lines, double amount) {
    namespace t = shopdesk::till;
    return {{t::kTill, till},
            {t::kSale, saleNo},
            {t::kLines, lines},
            {t::kAmount, amount},
            {t::kAt, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
            {proto::key::RequestId, QUuid::createUuid().toString(QUuid::WithoutBraces)}};
}

void TillOffline::LogVoid(const QString& saleNo, int lines, double amount) {
    namespace t = shopdesk::till;
    const QJsonObject body = VoidBody(m_till, saleNo, lines, amount);
    if (!m_offline) {
        QScopedValueRollback<bool> direct(m_direct, true);
        try {
            m_connection.call(QLatin1String(t::kVoidRoute), body);
            return;
        } catch (const platform::ServerError& e) {
            // kept for the next upload round either way: the cashier is never held up by the log
            m_store->KeepVoid(body);
            if (e.isTransportError()) setOffline(true);
            return;
        }
    }
    m_store->KeepVoid(body);
}

// ---------------------------------------------------------------- the detour

std::optional<QJsonObject> TillOffline::before(const QString& path, const QJsonObject& body) {
    if (m_direct || !m_offline) return std::nullopt;
    if (std::optional<QJsonObject> answer = local(path, body)) return answer;
    throw platform::ServerError(offlineMessage());
}

std::optional<QJsonObject> TillOffline::unreachable(const QString& path, const QJsonObject& body,
                                                    const platform::ServerError&) {
    if (m_direct) return std::nullopt;
    setOffline(true);
    return local(path, body);
}

void TillOffline::answered(const QString& path, const QJsonObject& body, const QJsonObject& answer) {
    if (path != QLatin1String(proto::route::Open)) return;
    const QString sql = body.value(proto::key::Sql).toString();
    if (!m_kept.contains(sql)) return;
    const auto known = m_answers.constFind(sql);
    if (known != m_answers.constEnd() && *known == answer) return;  // on disk already: no write per sale
    m_answers.insert(sql, answer);
    // kept on disk too, for a till started while the server is away; selling
    // online goes on when the store cannot write
    try {
        m_store->KeepRead(sql, answer);
    } catch (const TillStoreError&) {}
}

std::optional<QJsonObject> TillOffline::local(const QString& path, const QJsonObject& body) {
    if (path == QLatin1String(proto::route::Open)) {
        const auto kept = m_answers.constFind(body.value(proto::key::Sql).toString());
        if (kept != m_answers.constEnd()) return *kept;
        QJsonObject stored;
        if (m_store->KeptRead(body.value(proto::key::Sql).toString(), stored)) return stored;
        return std::nullopt;
    }
    if (path == QLatin1String(proto::route::CloseCursor)) return QJsonObject();  // nothing held open offline
    if (path == QLatin1String(proto::route::Method)) {
        // the till's own clock stands in for the server's
        const QString name = body.value(proto::key::Name).toString();
        const QDateTime now = QDateTime::currentDateTime();
        if (name == proto::method::GetServerDateTime)
            return QJsonObject{{proto::key::Result, now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}};
        if (name == proto::method::GetServerDate)
            return QJsonObject{{proto::key::Result, now.toString(QStringLiteral("yyyy-MM-dd"))}};
        return std::nullopt;
    }
    if (path == QLatin1String(shopdesk::till::kSaleRoute) && !m_sale.isEmpty()) return toOutbox(body);
    return std::nullopt;
}

// The payment as the server would have received it, stored in the outbox
// with what the server needs to judge it later; answered as stored.
QJsonObject TillOffline::toOutbox(const QJsonObject& body) {
    namespace t = shopdesk::till;
    QJsonObject kept = body;
    const QDateTime soldAt = QDateTime::currentDateTime();
    // the prices the till knew: the server accepts a price it has changed since
    kept.insert(t::kOffline, QJsonObject{{QStringLiteral("ver"), m_store->Version(QStringLiteral("HP"))},
                                         {QStringLiteral("till"), m_till},
                                         {t::kSoldAt, soldAt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}});
    OfflineSale sale;
    sale.saleNo = m_sale;
    sale.requestId = body.value(proto::key::RequestId).toString();
    kept.remove(proto::key::RequestId);  // sent with the sale's own, kept beside it
    sale.batch = kept;
    sale.soldAt = soldAt;
    sale.total = m_total;
    sale.receipt = m_receipt;
    m_store->Enqueue(sale);
    ClearSale();
    const QJsonObject header = body.value(t::kSaleRow).toObject();
    return QJsonObject{{t::kId, header.value(QStringLiteral("ID"))},
                       {t::kBillNo, header.value(QStringLiteral("DJBH"))}};
}
