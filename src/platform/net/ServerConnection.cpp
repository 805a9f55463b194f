#include "ServerConnection.h"
#include "ServerError.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QUrl>
#include <QUuid>

#include <httplib.h>

#include <chrono>

namespace platform {

struct ServerConnection::Client {
    std::unique_ptr<httplib::Client> http;
};

namespace {

QString answerMessage(const httplib::Response& res) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(res.body));
    if (doc.isObject()) {
        const QString message = doc.object().value(QStringLiteral("error")).toString();
        if (!message.isEmpty()) return message;
    }
    QString text = QString::fromUtf8(res.body.data(), qsizetype(res.body.size())).trimmed();
    if (text.isEmpty()) text = QStringLiteral("HTTP %1").arg(res.status);
    return text;
}

int answerItem(const httplib::Response& res) {
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(res.body));
    if (doc.isObject() && doc.object().contains(QStringLiteral("item")))
        return doc.object().value(QStringLiteral("item")).toInt(-1);
    return -1;
}

}  // namespace

ServerConnection::ServerConnection()
    : m_client(std::make_unique<Client>()),
      m_sessionId(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

ServerConnection::~ServerConnection() { close(); }

void ServerConnection::setHost(const QString& host) {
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
    m_client->http.reset();
}

HostConfig ServerConnection::readHostConfig(const QString& iniPath, const HostConfig& fallback) {
    HostConfig config = fallback;
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return config;
    bool hostSeen = false;
    bool portSeen = false;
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
            if (ok && port > 0 && port < 65536) config.port = port;
            portSeen = true;
        }
    }
    return config;
}

void ServerConnection::adoptLeaderAddress() {
    if (!m_leader) return;
    if (m_leader->m_host != m_host || m_leader->m_port != m_port) {
        if (m_client->http) {
            m_client->http->stop();
            m_client->http.reset();
        }
        m_host = m_leader->m_host;
        m_port = m_leader->m_port;
    }
}

void ServerConnection::adoptLeaderAccount() {
    if (!m_leader || m_adopting || m_leader->m_account.isEmpty() || m_leader->m_account == m_account) return;
    m_adopting = true;
    try {
        QString account = m_leader->m_account;
        connectAct(QString(), account, QString(), QString());
    } catch (...) {
        m_adopting = false;
        throw;
    }
    m_adopting = false;
}

QByteArray ServerConnection::send(const std::string& path, const std::string& body, const char* contentType,
                                  bool retryable) {
    adoptLeaderAddress();
    if (path != "/v1/ping" && path != "/v1/disconnect") adoptLeaderAccount();
    const httplib::Headers headers{{"X-Session", m_sessionId.toStdString()}};
    for (int attempt = 0;; ++attempt) {
        if (!m_client->http) {
            auto http = std::make_unique<httplib::Client>(m_host.toStdString(), m_port);
            http->set_keep_alive(true);
            http->set_tcp_nodelay(true);
            http->set_connection_timeout(m_connectTimeout, 0);
            http->set_read_timeout(m_readTimeout, 0);
            http->set_write_timeout(m_readTimeout, 0);
            m_client->http = std::move(http);
        }
        httplib::Result res = m_client->http->Post(path, headers, body, contentType);
        if (res) {
            if (res->status >= 200 && res->status < 300) return QByteArray::fromStdString(res->body);
            throw ServerError(answerMessage(*res), res->status, answerItem(*res));
        }
        const httplib::Error err = res.error();
        // A keep-alive socket the server closed while idle fails on write (or at
        // once on read); a fresh connection is tried once. A read failure is
        // retried only for calls that are safe to repeat: reads, and writes
        // that carry a request id.
        m_client->http->stop();
        const bool safe = err == httplib::Error::Connection || err == httplib::Error::Write ||
                          (err == httplib::Error::Read && retryable);
        if (attempt == 0 && safe) {
            m_client->http.reset();
            continue;
        }
        m_client->http.reset();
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
    static const QStringList readOnlyPaths{QStringLiteral("/v1/ping"), QStringLiteral("/v1/method"),
                                           QStringLiteral("/v1/open")};
    static const QStringList accountPaths{QStringLiteral("/v1/open"), QStringLiteral("/v1/execute"),
                                          QStringLiteral("/v1/apply"), QStringLiteral("/v1/batch"),
                                          QStringLiteral("/v1/billNo")};
    // Provider calls name the account set themselves, so they keep working when
    // the server has dropped an idle session (a till left open overnight).
    QJsonObject sent = body;
    if (!m_account.isEmpty() && !sent.contains(QStringLiteral("account")) && accountPaths.contains(path))
        sent.insert(QStringLiteral("account"), m_account);
    // A write carries an id of its own: sent again after a lost answer, the
    // server answers with the first answer instead of storing it twice.
    static const QStringList writePaths{QStringLiteral("/v1/execute"), QStringLiteral("/v1/apply"),
                                        QStringLiteral("/v1/batch"), QStringLiteral("/v1/billNo")};
    const bool write = writePaths.contains(path);
    if (write && !sent.contains(QStringLiteral("requestId")))
        sent.insert(QStringLiteral("requestId"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QByteArray answer = post(path, QJsonDocument(sent).toJson(QJsonDocument::Compact), "application/json",
                                   write || readOnlyPaths.contains(path));
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &error);
    if (!doc.isObject()) throw ServerError(QStringLiteral("服务器的应答无效: %1").arg(error.errorString()), 500);
    return doc.object();
}

void ServerConnection::open() {
    if (m_connected) return;
    call(QStringLiteral("/v1/ping"), {});
    m_connected = true;
}

void ServerConnection::close() {
    if (m_connected) {
        try {
            call(QStringLiteral("/v1/disconnect"), {});
        } catch (const std::exception&) {
            // the session times out on the server anyway
        }
    }
    m_connected = false;
    m_account.clear();
    if (m_client && m_client->http) {
        m_client->http->stop();
        m_client->http.reset();
    }
}

QJsonValue ServerConnection::callMethod(const QString& name, const QJsonArray& args) {
    QJsonObject body{{QStringLiteral("name"), name}};
    if (!args.isEmpty()) body.insert(QStringLiteral("args"), args);
    return call(QStringLiteral("/v1/method"), body).value(QStringLiteral("result"));
}

bool ServerConnection::connectAct(const QString& a1, QString& accountNo, const QString& a3, const QString& a4) {
    m_adopting = true;  // this call sets the account itself
    QJsonValue result;
    try {
        result = callMethod(QStringLiteral("ConnectAct"), QJsonArray{a1, accountNo, a3, a4});
    } catch (...) {
        m_adopting = false;
        throw;
    }
    m_adopting = false;
    if (!result.toBool()) m_account = accountNo;
    return result.toBool();
}

QString ServerConnection::getServerDate() { return callMethod(QStringLiteral("GetServerDate")).toString(); }

QString ServerConnection::getServerDateTime() { return callMethod(QStringLiteral("GetServerDateTime")).toString(); }

void ServerConnection::setFilter(const QString& providerWithoutP, const QString& filterText) {
    callMethod(QStringLiteral("SetFilter"), QJsonArray{providerWithoutP, filterText});
}

int ServerConnection::execute(const QString& provider, const QString& sql) {
    const QJsonObject answer =
        call(QStringLiteral("/v1/execute"), {{QStringLiteral("provider"), provider}, {QStringLiteral("sql"), sql}});
    return answer.value(QStringLiteral("rowsAffected")).toInt();
}

QJsonArray ServerConnection::batch(const QJsonArray& items) {
    return call(QStringLiteral("/v1/batch"), {{QStringLiteral("items"), items}})
        .value(QStringLiteral("results"))
        .toArray();
}

int ServerConnection::billNo(const QString& key) {
    const QJsonObject answer = call(QStringLiteral("/v1/billNo"), {{QStringLiteral("key"), key}});
    const QJsonValue seq = answer.value(QStringLiteral("seq"));
    if (!seq.isDouble()) throw ServerError(QStringLiteral("服务器没有给出单号序号"), 500);
    return seq.toInt();
}

bool ServerConnection::createAccount(const QString& accountNo) {
    return call(QStringLiteral("/v1/accounts/create"), {{QStringLiteral("AccountNo"), accountNo}})
        .value(QStringLiteral("created"))
        .toBool();
}

void ServerConnection::deleteAccount(const QString& accountNo) {
    call(QStringLiteral("/v1/accounts/delete"), {{QStringLiteral("AccountNo"), accountNo}});
}

void ServerConnection::backupAccount(const QString& accountNo, const QString& targetFile) {
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("AccountNo"), accountNo}}).toJson();
    const QByteArray data = post(QStringLiteral("/v1/accounts/backup"), body, "application/json", true);
    QSaveFile file(targetFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw ServerError(QStringLiteral("无法写入备份文件 %1: %2").arg(targetFile, file.errorString()));
}

void ServerConnection::restoreAccount(const QString& accountNo, const QString& sourceFile) {
    QFile file(sourceFile);
    if (!file.open(QIODevice::ReadOnly))
        throw ServerError(QStringLiteral("无法读取文件 %1: %2").arg(sourceFile, file.errorString()));
    const QByteArray data = file.readAll();
    const QString path = QStringLiteral("/v1/accounts/restore?AccountNo=") +
                         QString::fromLatin1(QUrl::toPercentEncoding(accountNo));
    const QByteArray answer = post(path, data, "application/octet-stream", false);
    const QJsonObject result = QJsonDocument::fromJson(answer).object();
    if (!result.value(QStringLiteral("written")).toBool())
        throw ServerError(QStringLiteral("服务器没有写入帐套 %1").arg(accountNo), 500);
}

}  // namespace platform
