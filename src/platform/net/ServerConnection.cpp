/*
 * Carries the program's calls to the server as JSON POSTs over HTTP or HTTPS with cpp-httplib.
 * Each connection has one keep-alive client, held in Client; any settings change or failure drops
 * it, and ensureClient builds it again lazily. call is the common path: it adds the account and a
 * request id to writes, lets an installed CallDetour answer first or stand in after a network
 * failure, and passes through send. send numbers each attempt, renews an expired sign-in once and
 * retries a dropped socket once. A connection with a leader takes the leader's address and
 * account, and uses its token when it has none of its own. Certificates are checked either against
 * a CA file or by verifyServerCertificate against a pinned fingerprint; backups and restores
 * stream files through the same client.
 */
#include "ServerConnection.h"
#include "CallDetour.h"
#include "ServerError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

#include "BillActCall.h"
#include "BillSaveCall.h"
#include "MalformedMessage.h"
#include "Protocol.h"
#include "ProtocolApply.h"
#include "ProtocolBatch.h"
#include "ProtocolErrorAnswer.h"
#include "ProtocolOpen.h"
#include "TillSaleCall.h"
#include "Version.h"

namespace platform {

namespace proto = shopdesk::protocol;
namespace route = shopdesk::protocol::route;
namespace key = shopdesk::protocol::key;

// What one HTTP client's handshakes compare: the pinned fingerprint (empty:
// the system store decides) and the fingerprint the server last showed.
struct CertificateCheck {
    QString pinned;
    // This is cleared before each attempt and filled by the handshake, so after an SSL failure it
    // shows what this attempt's server presented.
    QString presented;
};

// Shared between the calling thread and abort, which may run on another thread.
struct ServerConnection::Client {
    std::unique_ptr<httplib::Client> http;
    CertificateCheck pin;
    // The socket may be cut from another thread (abort); the pointer is
    // replaced and dropped under this lock.
    std::mutex lock;
    // abort sets this and send clears it at the start of each call. A transfer failure seen while
    // it is set is reported as a cancellation.
    std::atomic<bool> aborted{false};
    // Incremented for every attempt, retries included. abort sends the current value so the server
    // can cancel everything up to it.
    std::atomic<std::uint64_t> calls{0};  // numbers this connection's calls (X-Call)

    // Stopping and resetting under the same lock that abort takes means abort never stops a client
    // that is being freed.
    void drop() {
        std::lock_guard<std::mutex> guard(lock);
        if (http) {
            http->stop();
            http.reset();
        }
    }
    void install(std::unique_ptr<httplib::Client> client) {
        std::lock_guard<std::mutex> guard(lock);
        http = std::move(client);
    }
};

namespace {

// The refusal an error answer describes: message, code, failing batch item and row, key columns.
ServerError refusal(const httplib::Response& res) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(res.body));
    const proto::ErrorAnswer answer = proto::ErrorAnswer::fromJson(doc.object());
    QString message = answer.message;
    if (message.isEmpty()) message = QString::fromUtf8(res.body.data(), qsizetype(res.body.size())).trimmed();
    // The message falls back from the answer's message, to the trimmed raw body, to the status: a
    // 502 with an empty body reads "HTTP 502".
    if (message.isEmpty()) message = QStringLiteral("HTTP %1").arg(res.status);
    ServerError error(message, res.status, answer.item, answer.code, answer.columns);
    error.setRow(answer.row);
    return error;
}

// An answer of a call that succeeded but lacks the protocol's form: the call
// counts as failed (nothing the answer says can be relied on).
template <typename Decode>
auto decoded(Decode decode) {
    try {
        return decode();
    } catch (const proto::MalformedMessage& e) {
        // A malformed answer becomes a ServerError with status 500, like any other failed call.
        throw ServerError(QStringLiteral("服务器的应答无效: %1").arg(QString::fromUtf8(e.what())), 500);
    }
}

httplib::Headers headersFor(const QString& sessionId, const QString& token) {
    // The session header goes on every call; the token only when one is held.
    httplib::Headers headers{{proto::header::Session, sessionId.toStdString()}};
    if (!token.isEmpty()) headers.emplace(proto::header::Token, token.toStdString());
    return headers;
}

ServerError transferFailure(const QString& host, int port, httplib::Error err) {
    return ServerError(QStringLiteral("无法连接服务器 %1:%2 (%3)")
                           .arg(host)
                           .arg(port)
                           .arg(QString::fromStdString(httplib::to_string(err))));
}

QString fingerprintOf(X509* certificate) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(certificate, EVP_sha256(), md, &n) != 1) return QString();
    QStringList pairs;
    // Two uppercase hex digits per digest byte, joined by ':'. A SHA-256 digest gives 32 pairs, 95
    // characters.
    for (unsigned int i = 0; i < n; ++i) pairs << QStringLiteral("%1").arg(md[i], 2, 16, QLatin1Char('0')).toUpper();
    return pairs.join(QLatin1Char(':'));
}

// The handshake's verdict on the server's certificate (OpenSSL calls it for
// each certificate of the chain and each fault found; 0 ends the handshake).
// With a pin only the pinned certificate passes, whatever signed it; without
// one, what the system store and the host check decided.
int verifyServerCertificate(int preverified, X509_STORE_CTX* store) {
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    // The CertificateCheck is reached through ex-data slot 0 of the SSL context, which
    // configureTls sets.
    auto* check = ssl ? static_cast<CertificateCheck*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), 0)) : nullptr;
    // get0_cert is the certificate being verified, not the chain member under inspection, so
    // presented is always the server's own certificate.
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    if (!check || !leaf) return 0;
    check->presented = fingerprintOf(leaf);
    // With a pin, the store's verdict (preverified) is ignored entirely.
    if (!check->pinned.isEmpty()) return check->presented == check->pinned ? 1 : 0;
    return preverified;
}

}  // namespace

bool isLoopbackHost(const QString& host) {
    const QString h = host.trimmed();
    // Loopback means "localhost" in any case, ::1 with or without brackets, or any 127.x address.
    return h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || h == QLatin1String("::1") ||
           h == QLatin1String("[::1]") || h.startsWith(QLatin1String("127."));
}

// An explicit https setting wins. Otherwise every host except a loopback one uses TLS.
bool HostConfig::tlsFor(const QString& serverHost) const { return httpsGiven ? https : !isLoopbackHost(serverHost); }

// The session id is made once per connection and goes with every call.
ServerConnection::ServerConnection()
    : m_client(std::make_unique<Client>()), m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

// Closing signs out and tells the server the session ended.
ServerConnection::~ServerConnection() { close(); }

void ServerConnection::setHost(const QString& host) {
    // Setting the same host is a no-op, so it does not cost a sign-out; setting a new one closes
    // the connection, signing out. setPort below works the same way.
    if (host == m_host) return;
    close();
    m_host = host;
}

void ServerConnection::setPort(int port) {
    if (port == m_port) return;
    close();
    m_port = port;
}

void ServerConnection::setTimeouts(int connectSeconds, int readWriteSeconds) {
    m_connectTimeout = connectSeconds;
    m_readTimeout = readWriteSeconds;
    // Only the client is dropped, not the sign-in; the next call builds a client with the new
    // timeouts.
    m_client->drop();
}

// Reads HostName, port, https and certfile from lines of the form name=value, matching names
// regardless of case. Lines without '=' are skipped, and for each name only the first line counts.
HostConfig ServerConnection::readHostConfig(const QString& iniPath, const HostConfig& fallback) {
    HostConfig config = fallback;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return config;
    bool hostSeen = false;
    bool portSeen = false;
    bool httpsSeen = false;
    bool certSeen = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromLocal8Bit(raw);
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (!hostSeen && name.compare(QLatin1String("HostName"), Qt::CaseInsensitive) == 0) {
            config.host = value;
            hostSeen = true;
        } else if (!portSeen && name.compare(QLatin1String("port"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const int port = value.toInt(&ok);
            // A port outside 1..65535, or not a number, keeps the fallback port but still counts
            // as seen. So "port=abc" followed by "port=8080" leaves the fallback.
            if (ok && port > 0 && port < 65536) config.port = port;
            portSeen = true;
        } else if (!httpsSeen && name.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
            // Only "1" or "true" turn TLS on. Any other value turns it off and still marks it as
            // given, so tlsFor then follows the file rather than the host.
            config.https =
                value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            config.httpsGiven = true;
            httpsSeen = true;
        } else if (!certSeen && name.compare(QLatin1String("certfile"), Qt::CaseInsensitive) == 0) {
            config.certificateFile = value;
            certSeen = true;
        }
    }
    return config;
}

void ServerConnection::setPinnedCertificate(const QString& fingerprint) {
    if (fingerprint == m_pin) return;
    // A new pin closes the connection, because the TLS check is set up only when the client is
    // built.
    close();
    m_pin = fingerprint;
}

void ServerConnection::setHttps(bool on, const QString& certificateFile) {
    if (on == m_https && certificateFile == m_certificateFile) return;
    // Changing either value closes the connection so that the next client is built with the new
    // TLS settings.
    close();
    m_https = on;
    m_certificateFile = certificateFile;
}

void ServerConnection::adoptLeaderAddress() {
    if (!m_leader) return;
    // All five settings are copied together when any of them differs. Unlike setHost, only the
    // client is dropped: there is no sign-out.
    if (m_leader->m_host != m_host || m_leader->m_port != m_port || m_leader->m_https != m_https ||
        m_leader->m_certificateFile != m_certificateFile || m_leader->m_pin != m_pin) {
        m_client->drop();
        m_host = m_leader->m_host;
        m_port = m_leader->m_port;
        m_https = m_leader->m_https;
        m_certificateFile = m_leader->m_certificateFile;
        m_pin = m_leader->m_pin;
    }
}

QString ServerConnection::token() const {
    // The connection's own token comes first; the leader's is used only when this connection has
    // none.
    if (m_leader && m_token.isEmpty()) return m_leader->token();
    return m_token;
}

bool ServerConnection::renewSignIn() {
    // Signing in again asks the user: never from a worker thread (its call
    // fails as not signed in, and the window asks on its own thread).
    if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        return false;
    ServerConnection* owner = this;
    // The report connection borrows the main connection's sign-in.
    if (m_leader && m_token.isEmpty()) owner = const_cast<ServerConnection*>(m_leader);
    // No renewer, or a renewal already running on the owner, means no renewal: a call made by the
    // renewer cannot start another one.
    if (!owner->m_renewer || owner->m_renewing) return false;
    owner->m_renewing = true;
    bool renewed = false;
    try {
        // Clearing the token first makes the renewer's calls go without the expired token. Success
        // also requires a fresh token to have been set.
        owner->m_token.clear();
        renewed = owner->m_renewer() && !owner->m_token.isEmpty();
    } catch (...) {
        // The flag is reset on a throw too; otherwise renewal would stay blocked for good.
        owner->m_renewing = false;
        throw;
    }
    owner->m_renewing = false;
    return renewed;
}

void ServerConnection::adoptLeaderAccount() {
    // Nothing to do without a leader, while an adoption is running, when the leader has no
    // account, or when both accounts already agree.
    if (!m_leader || m_adopting || m_leader->m_account.isEmpty() || m_leader->m_account == m_account) return;
    m_adopting = true;
    try {
        QString account = m_leader->m_account;
        // The calls inside connectAct go through send again; m_adopting stops them from adopting
        // once more.
        connectAct(QString(), account, QString(), QString());
    } catch (...) {
        m_adopting = false;
        throw;
    }
    m_adopting = false;
}

void ServerConnection::ensureClient() {
    if (m_client->http) return;
    const std::string address =
        (m_https ? "https://" : "http://") + m_host.toStdString() + ":" + std::to_string(m_port);
    auto http = std::make_unique<httplib::Client>(address);
    // The check object lives in Client, so it outlives each httplib client built with it.
    configureTls(*http, &m_client->pin);
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
    http->set_connection_timeout(m_connectTimeout, 0);
    http->set_read_timeout(m_readTimeout, 0);
    http->set_write_timeout(m_readTimeout, 0);
    m_client->install(std::move(http));
}

void ServerConnection::configureTls(httplib::Client& http, CertificateCheck* check) const {
    if (!m_https) return;
    if (!m_certificateFile.isEmpty()) {
        // A certificate file of the shop's own: verified against it, host included.
        http.enable_server_certificate_verification(true);
        http.set_ca_cert_path(m_certificateFile.toStdString());
        return;
    }
    // The verdict is ours (verifyServerCertificate): the library's own check
    // would refuse every self-signed certificate, pinned or not.
    http.enable_server_certificate_verification(false);
    SSL_CTX* ctx = http.ssl_context();
    // Without an SSL context there is nothing to configure.
    if (!ctx) return;
    check->pinned = m_pin;
    check->presented.clear();
    SSL_CTX_set_ex_data(ctx, 0, check);
    // The system store judges unpinned certificates; its verdict arrives as preverified.
    SSL_CTX_set_default_verify_paths(ctx);
    X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
    const std::string host = m_host.toStdString();
    // An IP literal is checked as an address; anything else falls back to a host name check.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1) X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
    // SSL_VERIFY_PEER makes a zero from the callback end the handshake.
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, verifyServerCertificate);
}

void ServerConnection::dropClient() { m_client->drop(); }

QByteArray ServerConnection::send(const std::string& path, const std::string& body, const char* contentType,
                                  bool retryable) {
    // The leader's address is taken before every call. Account adoption is skipped for ping and
    // disconnect.
    adoptLeaderAddress();
    if (path != route::Ping && path != route::Disconnect) adoptLeaderAccount();
    bool renewed = false;
    // An abort from before this call is forgotten; only one during it counts.
    m_client->aborted.store(false);
    // The loop repeats at most for one sign-in renewal and for one transport retry. The transport
    // retry follows only a failure of the first attempt.
    for (int attempt = 0;; ++attempt) {
        // The token is read on each attempt, so a retry after renewal carries the new token.
        const QString signIn = token();
        httplib::Headers headers = headersFor(m_sessionId, signIn);
        headers.emplace(proto::header::Call, std::to_string(++m_client->calls));
        ensureClient();
        m_client->pin.presented.clear();  // set again by a handshake of this call
        httplib::Result res = m_client->http->Post(path, headers, body, contentType);
        if (res) {
            if (res->status >= 200 && res->status < 300) return QByteArray::fromStdString(res->body);
            ServerError refused = refusal(*res);
            // The sign-in ended (idle hours): sign in again, then send the call once more.
            if (refused.isNotSignedIn() && !signIn.isEmpty() && !renewed && path != route::SignOut && renewSignIn()) {
                renewed = true;
                continue;
            }
            throw refused;
        }
        const httplib::Error err = res.error();
        const CertificateCheck seen = m_client->pin;
        // An SSL failure after a certificate was presented that is not the pinned one, or that was
        // presented while no pin is set, means the certificate was refused. UntrustedCertificate
        // carries both fingerprints.
        if (err == httplib::Error::SSLConnection && !seen.presented.isEmpty() && seen.presented != seen.pinned) {
            m_client->drop();
            throw UntrustedCertificate(seen.pinned.isEmpty()
                                           ? QStringLiteral("服务器 %1:%2 的证书不受本机信任 (SHA-256 指纹 %3)")
                                                 .arg(m_host)
                                                 .arg(m_port)
                                                 .arg(seen.presented)
                                           : QStringLiteral("服务器 %1:%2 的证书与本机记住的不同 (现在 %3，记住的 %4)")
                                                 .arg(m_host)
                                                 .arg(m_port)
                                                 .arg(seen.presented, seen.pinned),
                                       seen.presented, seen.pinned);
        }
        // A keep-alive socket the server closed while idle fails on write (or at
        // once on read); a fresh connection is tried once. A read failure is
        // retried only for calls that are safe to repeat: reads, and writes
        // that carry a request id.
        m_client->drop();
        // After an abort, the failure is reported as cancelled, with status 0, and is never
        // retried.
        if (m_client->aborted.load()) throw ServerError(QStringLiteral("已取消"), 0, -1, proto::ErrorCode::Cancelled);
        // Connection and write failures are always retried once. A read failure is retried only
        // when the caller passed retryable.
        const bool safe = err == httplib::Error::Connection || err == httplib::Error::Write ||
                          (err == httplib::Error::Read && retryable);
        if (attempt == 0 && safe) continue;
        // the call never reached the server (a lost answer is another matter: it may have been stored)
        m_unreachable = err != httplib::Error::Read;
        throw ServerError(QStringLiteral("无法连接服务器 %1:%2 (%3)")
                              .arg(m_host)
                              .arg(m_port)
                              .arg(QString::fromStdString(httplib::to_string(err))));
    }
}

QByteArray ServerConnection::post(const QString& path, const QByteArray& body, const char* contentType,
                                  bool retryable) {
    return send(path.toStdString(), body.toStdString(), contentType, retryable);
}

QJsonObject ServerConnection::call(const QString& path, const QJsonObject& body) {
    // These paths only read, so call marks them as retryable after a read failure.
    static const QStringList readOnlyPaths{QLatin1String(route::Ping), QLatin1String(route::Method),
                                           QLatin1String(route::Open)};
    // A write carries an id of its own: sent again after a lost answer, the
    // server answers with the first answer instead of storing it twice.
    static const QStringList writePaths{QLatin1String(route::Execute),
                                        QLatin1String(route::Apply),
                                        QLatin1String(route::Batch),
                                        QLatin1String(route::BillNo),
                                        QLatin1String(route::NextId),
                                        QLatin1String(route::GroupRights),
                                        QLatin1String(route::AuditLevels),
                                        QLatin1String(route::DeleteLog),
                                        QLatin1String(shopdesk::bills::kActRoute),
                                        QLatin1String(shopdesk::till::kSaleRoute),
                                        QLatin1String(shopdesk::bills::kSaveRoute)};
    // Provider calls and the writes name the account set themselves, so they
    // keep working when the server has dropped an idle session (a till left
    // open overnight).
    QJsonObject sent = body;
    // The account is added only for Open and writes, only when it is known, and only when the body
    // does not already carry one.
    if (!m_account.isEmpty() && !sent.contains(key::Account) &&
        (path == QLatin1String(route::Open) || writePaths.contains(path)))
        sent.insert(key::Account, m_account);
    const bool write = writePaths.contains(path);
    // A request id the caller already set is kept, so sending the same batch again reuses its id.
    if (write && !sent.contains(key::RequestId))
        sent.insert(key::RequestId, QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (m_detour)
        if (std::optional<QJsonObject> local = m_detour->before(path, sent)) return *local;
    QByteArray answer;
    // The flag is reset before posting so that a value from an earlier call is not read here.
    m_unreachable = false;
    try {
        answer = post(path, QJsonDocument(sent).toJson(QJsonDocument::Compact), "application/json",
                      write || readOnlyPaths.contains(path));
    } catch (const ServerError& e) {
        // The detour is asked only when the call never reached the server. Refusals, lost answers
        // and cancellations are thrown as they are.
        if (!m_detour || !e.isTransportError() || !m_unreachable) throw;
        if (std::optional<QJsonObject> local = m_detour->unreachable(path, sent, e)) return *local;
        throw;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    // An answer that is not a JSON object fails with status 500 and the parser's message.
    if (!doc.isObject()) throw ServerError(QStringLiteral("服务器的应答无效: %1").arg(error.errorString()), 500);
    // answered sees only the server's parsed answers, never the detour's own.
    if (m_detour) m_detour->answered(path, sent, doc.object());
    return doc.object();
}

void ServerConnection::open() {
    if (m_connected) return;
    // The first open pings once; later calls do nothing until close.
    call(QLatin1String(route::Ping), {});
    m_connected = true;
}

void ServerConnection::close() {
    // Signing out comes first, while the session still exists. The account and the client are
    // cleared even when the disconnect fails or never ran.
    signOut();
    if (m_connected) {
        try {
            call(QLatin1String(route::Disconnect), {});
        } catch (const std::exception&) {
            // the session times out on the server anyway
        }
    }
    m_connected = false;
    m_account.clear();
    if (m_client) m_client->drop();
}

void ServerConnection::abort() {
    {
        std::lock_guard<std::mutex> guard(m_client->lock);
        m_client->aborted.store(true);
        // The flag is set and the socket stopped under the client's lock, the same one drop and
        // install take.
        if (m_client->http) m_client->http->stop();
    }
    // The server would run the statement on to its time limit: tell it, on a
    // connection of its own, that this session gave up.
    const std::string address =
        (m_https ? "https://" : "http://") + m_host.toStdString() + ":" + std::to_string(m_port);
    // A separate client with two-second timeouts is used, so the cancel request is not queued
    // behind the call it cancels.
    httplib::Client http(address);
    CertificateCheck check;
    // The local check lives until the Post below returns, which is as long as the handshake needs
    // it.
    configureTls(http, &check);
    http.set_connection_timeout(2, 0);
    http.set_read_timeout(2, 0);
    const httplib::Headers headers = headersFor(m_sessionId, token());
    // Every call numbered so far: the one being cut and any that was sent before it.
    const std::string body = "{\"upTo\":" + std::to_string(m_client->calls.load()) + "}";
    http.Post(route::Cancel, headers, body, "application/json");  // best effort: the time limit stops it otherwise
}

QJsonValue ServerConnection::callMethod(const QString& name, const QJsonArray& args) {
    QJsonObject body{{key::Name, name}};
    // An empty argument list is left out of the body.
    if (!args.isEmpty()) body.insert(key::Args, args);
    return call(QLatin1String(route::Method), body).value(key::Result);
}

bool ServerConnection::connectAct(const QString& a1, QString& accountNo, const QString& a3, const QString& a4) {
    // Without this flag, send would adopt the leader's account in place of the one being set here.
    m_adopting = true;  // this call sets the account itself
    QJsonValue result;
    try {
        result = callMethod(proto::method::ConnectAct, QJsonArray{a1, accountNo, a3, a4});
    } catch (...) {
        m_adopting = false;
        throw;
    }
    m_adopting = false;
    if (!result.toBool()) m_account = accountNo;
    return result.toBool();
}

QList<LoginUser> ServerConnection::loginUsers(const QString& accountNo) {
    QList<LoginUser> users;
    const QJsonObject answer = call(QLatin1String(route::LoginUsers), {{key::Account, accountNo}});
    for (const QJsonValue& v : answer.value(key::Users).toArray()) {
        const QJsonArray row = v.toArray();
        // Each user is an array of code, name and a flag. Missing entries read as empty text or
        // false.
        users.append(LoginUser{row.at(0).toString(), row.at(1).toString(), row.at(2).toBool()});
    }
    return users;
}

QJsonObject ServerConnection::signIn(const QString& accountNo, const QString& userCode, const QString& password,
                                     const QString& workstation) {
    // Any earlier sign-in is ended before the new one.
    signOut();
    const QJsonObject answer =
        call(QLatin1String(route::SignIn), {{key::Account, accountNo},
                                            {key::User, userCode},
                                            {key::Password, password},
                                            {key::Workstation, workstation},
                                            {key::ClientVersion, QLatin1String(shopdesk::version())}});
    m_token = answer.value(key::Token).toString();
    // A successful answer without a token is still an error, with status 500.
    if (m_token.isEmpty()) throw ServerError(QStringLiteral("服务器没有给出登录凭据"), 500);
    QJsonObject user = answer.value(key::User).toObject();
    // The must-change flag is folded into the returned user object.
    if (answer.value(key::MustChangePassword).toBool()) user.insert(key::MustChangePassword, true);
    return user;
}

void ServerConnection::signOut() {
    // Without a token nothing is sent. Failures are ignored and the token is cleared either way;
    // send also skips renewal for this path.
    if (m_token.isEmpty()) return;
    try {
        call(QLatin1String(route::SignOut), {});
    } catch (const std::exception&) {
        // an ended sign-in is gone on the server anyway
    }
    m_token.clear();
}

void ServerConnection::changePassword(const QString& oldPassword, const QString& newPassword) {
    call(QLatin1String(route::ChangePassword), {{key::Password, oldPassword}, {key::NewPassword, newPassword}});
}

QString ServerConnection::getServerDate() { return callMethod(proto::method::GetServerDate).toString(); }

QString ServerConnection::getServerDateTime() { return callMethod(proto::method::GetServerDateTime).toString(); }

void ServerConnection::setFilter(const QString& providerWithoutP, const QString& filterText) {
    callMethod(proto::method::SetFilter, QJsonArray{providerWithoutP, filterText});
}

proto::OpenAnswer ServerConnection::openProvider(const proto::OpenRequest& request) {
    const QJsonObject answer = call(QLatin1String(route::Open), request.toJson());
    return decoded([&] { return proto::OpenAnswer::fromJson(answer); });
}

proto::OpenAnswer ServerConnection::openProvider(const QString& provider, const QString& sql, int packet) {
    return openProvider(proto::OpenRequest{provider, sql, packet});
}

proto::FetchAnswer ServerConnection::fetch(const QString& cursor, int count) {
    const QJsonObject answer = call(QLatin1String(route::Fetch), proto::FetchRequest{cursor, count}.toJson());
    return decoded([&] { return proto::FetchAnswer::fromJson(answer); });
}

void ServerConnection::closeCursor(const QString& cursor) {
    call(QLatin1String(route::CloseCursor), {{key::Cursor, cursor}});
}

int ServerConnection::execute(const QString& provider, const QString& sql) {
    const QJsonObject answer = call(QLatin1String(route::Execute), {{key::Provider, provider}, {key::Sql, sql}});
    return answer.value(key::RowsAffected).toInt();
}

proto::ApplyAnswer ServerConnection::apply(const proto::ApplyRequest& changeLog) {
    const QJsonObject answer = call(QLatin1String(route::Apply), changeLog.toJson());
    return decoded([&] { return proto::ApplyAnswer::fromJson(answer); });
}

proto::BatchAnswer ServerConnection::batch(const proto::BatchRequest& request) {
    const QJsonObject answer = call(QLatin1String(route::Batch), request.toJson());
    return decoded([&] { return proto::BatchAnswer::fromJson(answer, request); });
}

int ServerConnection::billNo(const QString& counter, int count) {
    QJsonObject body{{key::Key, counter}};
    // A count of 1 is left out of the body. Below, nextId leaves out a count of 1 and any value of
    // above that is not positive.
    if (count != 1) body.insert(key::Count, count);
    const QJsonObject answer = call(QLatin1String(route::BillNo), body);
    const QJsonValue seq = answer.value(key::Seq);
    // A missing or non-numeric sequence counts as a failed call.
    if (!seq.isDouble()) throw ServerError(QStringLiteral("服务器没有给出单号序号"), 500);
    return seq.toInt();
}

qint64 ServerConnection::nextId(const QString& table, qint64 count, qint64 above) {
    QJsonObject body{{key::Table, table}};
    if (count != 1) body.insert(key::Count, count);
    if (above > 0) body.insert(key::Above, above);
    const QJsonObject answer = call(QLatin1String(route::NextId), body);
    const QJsonValue id = answer.value(key::Id);
    // toInteger(0) gives 0 for a non-integral or missing number, so anything but a whole id of at
    // least 1 is refused.
    if (!id.isDouble() || id.toInteger(0) < 1) throw ServerError(QStringLiteral("服务器没有给出新记录的编号"), 500);
    return id.toInteger();
}

bool ServerConnection::createAccount(const QString& accountNo, const QString& sysPassword) {
    QJsonObject body{{key::AccountNo, accountNo}};
    // An empty system password is left out of the body.
    if (!sysPassword.isEmpty()) body.insert(key::SysPassword, sysPassword);
    return call(QLatin1String(route::AccountCreate), body).value(key::Created).toBool();
}

void ServerConnection::deleteAccount(const QString& accountNo) {
    call(QLatin1String(route::AccountDelete), {{key::AccountNo, accountNo}});
}

void ServerConnection::deleteAccount(const QString& accountNo, const QString& sysPassword) {
    call(QLatin1String(route::AccountDelete), {{key::AccountNo, accountNo}, {key::SysPassword, sysPassword}});
}

bool ServerConnection::backupAccount(const QString& accountNo, const QString& targetFile,
                                     const TransferProgress& progress) {
    if (QFileInfo::exists(targetFile))
        throw ServerError(QStringLiteral("文件 %1 已经存在，不能覆盖。").arg(targetFile));
    adoptLeaderAddress();
    // Written beside the target under a temporary name, removed unless complete.
    QTemporaryFile part(targetFile + QStringLiteral(".XXXXXX.part"));
    if (!part.open()) throw ServerError(QStringLiteral("无法写入备份文件 %1: %2").arg(targetFile, part.errorString()));

    httplib::Request req;
    req.method = "POST";
    req.path = route::AccountBackup;
    req.headers = headersFor(m_sessionId, token());
    req.body = QJsonDocument(QJsonObject{{key::AccountNo, accountNo}}).toJson(QJsonDocument::Compact).toStdString();
    req.set_header("Content-Type", "application/json");
    int status = 0;
    std::string refusalBody;
    bool cancelled = false, writeFailed = false;
    // The status is known before the first body chunk, so the receiver can tell backup bytes from
    // error text.
    req.response_handler = [&](const httplib::Response& r) {
        status = r.status;
        return true;
    };
    req.content_receiver = [&](const char* data, size_t length, uint64_t offset, uint64_t total) {
        if (status != 200) {
            refusalBody.append(data, length);
            // Error text is collected up to 1 MiB. Beyond that the receiver returns false, the
            // transfer stops, and it is reported as a transfer failure rather than a refusal.
            return refusalBody.size() < (1u << 20);
        }
        if (part.write(data, qint64(length)) != qint64(length)) {
            writeFailed = true;
            return false;
        }
        // Progress gets the bytes so far and the size the response announces; returning false
        // cancels.
        if (progress && !progress(qint64(offset + length), qint64(total))) {
            cancelled = true;
            return false;
        }
        return true;
    };
    ensureClient();
    httplib::Result res = m_client->http->send(req);
    // After any stopped or failed transfer the socket's state is unknown, so the client is
    // dropped.
    if (!res || cancelled || writeFailed) dropClient();
    // A cancelled backup returns false; the partial file is removed along with part.
    if (cancelled) return false;
    if (writeFailed) throw ServerError(QStringLiteral("无法写入备份文件 %1: %2").arg(targetFile, part.errorString()));
    if (!res) throw transferFailure(m_host, m_port, res.error());
    if (status != 200) {
        httplib::Response answer = *res;
        answer.body = refusalBody;
        throw refusal(answer);
    }
    if (!part.flush()) throw ServerError(QStringLiteral("无法写入备份文件 %1: %2").arg(targetFile, part.errorString()));
    part.close();
    // Never over a file that appeared meanwhile.
    if (!part.rename(targetFile))
        throw ServerError(QStringLiteral("无法写入备份文件 %1: %2").arg(targetFile, part.errorString()));
    // Auto-removal is turned off only after the rename succeeds.
    part.setAutoRemove(false);
    return true;
}

RestoreResult ServerConnection::restoreAccount(const QString& accountNo, const QString& accountName,
                                               const QString& sourceFile, const TransferProgress& progress) {
    QFile file(sourceFile);
    if (!file.open(QIODevice::ReadOnly))
        throw ServerError(QStringLiteral("无法读取文件 %1: %2").arg(sourceFile, file.errorString()));
    adoptLeaderAddress();
    // The file is the body, so the account number and name go in the query string,
    // percent-encoded.
    QString path = QLatin1String(route::AccountRestore) + QLatin1String("?AccountNo=") +
                   QString::fromLatin1(QUrl::toPercentEncoding(accountNo));
    if (!accountName.isEmpty())
        path += QLatin1String("&AccountName=") + QString::fromLatin1(QUrl::toPercentEncoding(accountName));
    const qint64 size = file.size();
    RestoreResult result;
    bool readFailed = false;
    ensureClient();
    httplib::Result res = m_client->http->Post(
        path.toStdString(), headersFor(m_sessionId, token()), size_t(size),
        [&](size_t offset, size_t length, httplib::DataSink& sink) {
            // Asked before each piece: once the last byte is out the server restores.
            if (progress && !progress(qint64(offset), size)) {
                result.cancelled = true;
                return false;
            }
            if (!file.seek(qint64(offset))) {
                readFailed = true;
                return false;
            }
            // Each piece is at most 1 MiB, read after a seek to the requested offset, so the
            // library can ask for any range.
            const QByteArray piece = file.read(qint64(std::min<size_t>(length, 1u << 20)));
            // A short file, such as one that shrank after its size was taken, fails here as a read
            // error.
            if (piece.isEmpty()) {
                readFailed = true;
                return false;
            }
            return sink.write(piece.constData(), size_t(piece.size()));
        },
        "application/octet-stream");
    if (!res || result.cancelled || readFailed) dropClient();
    if (result.cancelled) return result;
    if (readFailed) throw ServerError(QStringLiteral("无法读取文件 %1: %2").arg(sourceFile, file.errorString()));
    if (!res) throw transferFailure(m_host, m_port, res.error());
    if (res->status < 200 || res->status >= 300) throw refusal(*res);
    // The answer is parsed leniently: a body that is not JSON leaves both flags false.
    const QJsonObject answer = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
    result.written = answer.value(key::Written).toBool();
    result.listed = answer.value(key::Listed).toBool();
    return result;
}

}  // namespace platform
