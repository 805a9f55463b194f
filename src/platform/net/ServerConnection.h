#pragma once
// Connection to the application server: synchronous JSON calls over one
// keep-alive HTTP connection, under a session id of its own (X-Session).
// Every failure is thrown as a ServerError carrying the server's message.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace httplib {
class Client;
}

namespace shopdesk::protocol {
struct ApplyAnswer;
struct ApplyRequest;
struct BatchAnswer;
struct BatchRequest;
struct FetchAnswer;
struct OpenAnswer;
struct OpenRequest;
}  // namespace shopdesk::protocol

namespace platform {

class CallDetour;
struct CertificateCheck;

// Host and port of the server as the configuration file names them.
struct HostConfig {
    QString host;
    int port = 7350;
    bool https = false;       // "https=1": the server speaks TLS
    bool httpsGiven = false;  // the file has an "https=" line
    QString certificateFile;  // "certfile=": trust this certificate (PEM) instead of the system store

    // Whether the server at `host` is reached over TLS: as the file says, else
    // TLS unless the server is this machine (a server listening beyond its
    // own machine always speaks TLS).
    bool tlsFor(const QString& serverHost) const;
};

// "localhost", "::1" and any 127.x.y.z address.
bool isLoopbackHost(const QString& host);

// Progress of a long transfer: bytes done and in all (0: not known yet).
// Returning false cancels the transfer.
using TransferProgress = std::function<bool(qint64 done, qint64 total)>;

// What a restore did on the server.
struct RestoreResult {
    bool cancelled = false;  // the upload was cancelled: nothing was changed
    bool written = false;    // false: a database of that number exists and was left as it was
    bool listed = false;     // the account set was added to the list
};

// One entry of the login window's user list.
struct LoginUser {
    QString code;
    QString name;
    bool noPassword = false;  // the user has no password yet
};

class ServerConnection {
public:
    static constexpr int DefaultPort = 7350;

    ServerConnection();
    virtual ~ServerConnection();
    ServerConnection(const ServerConnection&) = delete;
    ServerConnection& operator=(const ServerConnection&) = delete;

    QString host() const { return m_host; }
    void setHost(const QString& host);  // closes the connection when it changes
    int port() const { return m_port; }
    void setPort(int port);
    QString sessionId() const { return m_sessionId; }
    // TLS: the scheme and the certificate to trust (empty: the system store).
    void setHttps(bool on, const QString& certificateFile = QString());
    bool https() const { return m_https; }
    // TLS without a certificate file: the SHA-256 fingerprint ("AB:CD:...") of
    // the one certificate trusted for this server (a self-signed one pinned at
    // first contact). Empty: only a certificate the system store trusts for
    // the host is accepted. Any other is refused during the handshake, before
    // a byte of a call is sent, with an UntrustedCertificate naming it.
    void setPinnedCertificate(const QString& fingerprint);
    QString pinnedCertificate() const { return m_pin; }

    // Reads "hostname=" (any section, name compared case-insensitively, value
    // trimmed) and optional "port=", "https=" and "certfile=" lines from a
    // configuration file.
    // Missing values keep the defaults of `fallback`.
    static HostConfig readHostConfig(const QString& iniPath, const HostConfig& fallback = {});

    // Opens the connection (pings the server); throws ServerError on failure.
    void open();
    // Tells the server to drop the session, then closes the socket (never throws).
    void close();
    bool isConnected() const { return m_connected; }
    // The account set of the last ConnectAct that did not block the login.
    QString accountNo() const { return m_account; }
    void setConnected(bool on) { on ? open() : close(); }

    // One call: POST path with a JSON body, the JSON answer back.
    virtual QJsonObject call(const QString& path, const QJsonObject& body);

    // Sign-in. Before it only the start-up road works: ping, the server's date
    // and time, the account-set list, ConnectAct and the login user list.
    QList<LoginUser> loginUsers(const QString& accountNo);
    // Signs in and sends the token with every later call; answers the user's
    // row (ID, uCode, uName, gName). Throws ServerError with code WrongUser,
    // WrongPassword or Throttled when refused.
    QJsonObject signIn(const QString& accountNo, const QString& userCode, const QString& password,
                       const QString& workstation);
    // Ends the sign-in on the server (never throws).
    void signOut();
    bool isSignedIn() const { return !token().isEmpty(); }
    // The signed-in user's own password; the server checks the old one and hashes the new one.
    void changePassword(const QString& oldPassword, const QString& newPassword);
    // Called when the server no longer knows the sign-in (ended after idle
    // hours): returns true once the user has signed in again, and the refused
    // call is then sent once more.
    void setSignInRenewer(std::function<bool()> renewer) { m_renewer = std::move(renewer); }

    // Server methods.
    bool connectAct(const QString& a1, QString& accountNo, const QString& a3, const QString& a4);
    QString getServerDate();      // "yyyy-mm-dd"
    QString getServerDateTime();  // "yyyy-mm-dd hh:mm:ss"
    void setFilter(const QString& providerWithoutP, const QString& filterText);
    QJsonValue callMethod(const QString& name, const QJsonArray& args = {});

    // Reading: the first packet of a provider's rows (packet <= 0: all rows),
    // with the fields and the cursor of the rest; then the next packets.
    // An answer without the protocol's form throws a ServerError.
    shopdesk::protocol::OpenAnswer openProvider(const shopdesk::protocol::OpenRequest& request);
    shopdesk::protocol::OpenAnswer openProvider(const QString& provider, const QString& sql, int packet);
    shopdesk::protocol::FetchAnswer fetch(const QString& cursor, int count);
    void closeCursor(const QString& cursor);

    // Statements, change logs and batches.
    int execute(const QString& provider, const QString& sql);  // rows affected
    // Stores one change log (made by ClientDataSet::applyRequest); the
    // answer names the refused changes and whether nothing was stored.
    shopdesk::protocol::ApplyAnswer apply(const shopdesk::protocol::ApplyRequest& changeLog);
    // Runs the items in one transaction; the answer holds one result per item.
    // The request's operation is the batch's line in the server's operation
    // log (none when empty); its requestId the caller's own id for this write
    // (a fresh one when empty): sent again under the same id after an answer
    // was lost, the batch is applied once and the first answer comes back.
    shopdesk::protocol::BatchAnswer batch(const shopdesk::protocol::BatchRequest& request);

    // The bill-number counter: the sequence to use for `key` (atomic on the server).
    // With `count` (1..1000), the first of that many numbers in a row, all reserved.
    int billNo(const QString& key, int count = 1);
    // The ID of a new row of `table`, drawn from the table's counter on the
    // server: no other workstation draws it, and it lies above the table's rows.
    // With `count`, the first of that many IDs in a row, all reserved; with
    // `above`, they lie above that number too (an ID rows elsewhere still name).
    qint64 nextId(const QString& table, qint64 count = 1, qint64 above = 0);

    // Account sets.
    // `sysPassword` (not empty): the new set's SYS password, stored hashed by the server.
    bool createAccount(const QString& accountNo, const QString& sysPassword = QString());
    void deleteAccount(const QString& accountNo);
    // Before sign-in (start-up list): the SYS password of that account set allows it.
    void deleteAccount(const QString& accountNo, const QString& sysPassword);
    // The server's hot backup of the account set, streamed into the new file
    // `targetFile`: written under a temporary name beside it and moved into
    // place when complete. An existing file is never replaced (throws).
    // False when cancelled; nothing is left behind then.
    bool backupAccount(const QString& accountNo, const QString& targetFile, const TransferProgress& progress = {});
    // Uploads a backup as account set `accountNo` (never over an existing
    // database) and, given a name, lists it.
    RestoreResult restoreAccount(const QString& accountNo, const QString& accountName, const QString& sourceFile,
                                 const TransferProgress& progress = {});

    // Makes this connection use the host, port and account set of `leader`
    // whenever they differ (the report connection follows the main one); null stops it.
    void followAddressOf(const ServerConnection* leader) { m_leader = leader; }

    // Cuts the call in progress short (from any thread, e.g. a cancel button
    // while a worker waits for a long report): the call throws a ServerError
    // with code Cancelled and the next call opens a fresh connection. The
    // server may still finish the statement; its answer is dropped.
    void abort();

    // Seconds: connect, and read/write (a long statement may take a while).
    void setTimeouts(int connectSeconds, int readWriteSeconds);
    int connectTimeout() const { return m_connectTimeout; }
    int readTimeout() const { return m_readTimeout; }

    // Every call passes `detour` (not owned; null: none), which may answer
    // it without the server (CallDetour.h).
    void setDetour(CallDetour* detour) { m_detour = detour; }
    CallDetour* detour() const { return m_detour; }

private:
    struct Client;
    // The TLS settings of this connection on a new HTTP client; `check`
    // receives the certificate the server shows.
    void configureTls(httplib::Client& http, CertificateCheck* check) const;
    QByteArray post(const QString& path, const QByteArray& body, const char* contentType, bool retryable);
    QByteArray send(const std::string& path, const std::string& body, const char* contentType, bool retryable);
    // The HTTP client, made on first use.
    void ensureClient();
    // After a transfer that failed or was cancelled midway the connection is not reused.
    void dropClient();

    void adoptLeaderAddress();
    void adoptLeaderAccount();
    QString token() const;  // this connection's, or its leader's
    bool renewSignIn();

    std::unique_ptr<Client> m_client;
    const ServerConnection* m_leader = nullptr;
    QString m_account;  // the account set chosen with ConnectAct
    bool m_adopting = false;
    QString m_host = QStringLiteral("127.0.0.1");
    int m_port = DefaultPort;
    QString m_sessionId;
    QString m_token;
    std::function<bool()> m_renewer;
    bool m_renewing = false;
    bool m_https = false;
    QString m_certificateFile;
    QString m_pin;
    bool m_connected = false;
    CallDetour* m_detour = nullptr;
    bool m_unreachable = false;  // the last call failed before the server had it
    int m_connectTimeout = 5;
    int m_readTimeout = 300;
};

}  // namespace platform
