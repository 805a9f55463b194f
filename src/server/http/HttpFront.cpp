#include "HttpFront.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>

#include "ConnectionLoop.h"
#include "JsonPieces.h"
#include "JsonRequest.h"
#include "LiveTokens.h"
#include "ProtocolErrorAnswer.h"
#include "UploadGate.h"
#include "Version.h"
#include "accounts/AccountRegistry.h"
#include "accounts/ServerStatus.h"
#include "accounts/StagingFile.h"
#include "api/AnswerMeter.h"
#include "api/ErrorAnswer.h"
#include "api/MemoryBudget.h"
#include "api/ServerApi.h"
#include "log/CrashLog.h"
#include "log/ErrorLog.h"

#include <malloc.h>
#include <sys/statvfs.h>

namespace server {

namespace {

constexpr const char* kJson = "application/json";
constexpr const char* kRestorePath = "/v1/accounts/restore";
constexpr const char* kBackupPath = "/v1/accounts/backup";
constexpr const char* kHealthPath = "/v1/health";
// Answers up to this size are not counted against the memory budget, and
// are sent as one text; larger ones go out in pieces of about kAnswerPiece.
constexpr std::size_t kBudgetedAnswer = 1u << 20;
constexpr std::size_t kAnswerPiece = 256u << 10;
// How long a request waits for room in the memory budget.
constexpr std::chrono::seconds kMemoryWait{2};

HttpAnswer jsonAnswer(int status, const QJsonObject& body) {
    HttpAnswer a;
    a.status = status;
    const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
    a.body.assign(bytes.constData(), std::size_t(bytes.size()));
    a.contentType = kJson;
    return a;
}

// Calls whose answers carry rows: their rows take room as they are read.
bool answersWithRows(const std::string& path) {
    namespace route = shopdesk::protocol::route;
    return path == route::Open || path == route::Fetch || path == route::Method;
}

QJsonObject refusalBody(int status, const std::string& message) {
    using shopdesk::protocol::ErrorCode;
    shopdesk::protocol::ErrorAnswer answer;
    answer.message = QString::fromStdString(message);
    answer.code = status == 413 || status == 411 || status == 415 || status == 431 ? ErrorCode::TooLarge
                  : status == 503                                                  ? ErrorCode::Unavailable
                  : status == 404                                                  ? ErrorCode::NotFound
                  : status >= 500                                                  ? ErrorCode::ServerFailure
                                                                                   : ErrorCode::BadRequest;
    return answer.toJson();
}

Caller callerOf(const HttpRequest& req, const std::atomic<bool>* gone) {
    namespace header = shopdesk::protocol::header;
    Caller caller{req.header(header::Session), req.header(header::Token), false, req.address};
    try {
        const std::string call = req.header(header::Call);
        if (!call.empty()) caller.call = std::stoull(call);
    } catch (const std::exception&) {
        caller.call = 0;  // not a number: the call cannot be cancelled, nothing else changes
    }
    caller.clientGone = gone;
    return caller;
}

bool isLoopback(const std::string& address) {
    return address == "::1" || address.rfind("127.", 0) == 0 || address.rfind("::ffff:127.", 0) == 0;
}

HttpAnswer shortOfMemory() {
    HttpAnswer a = jsonAnswer(503, refusalBody(503, MemoryBudget::kRefusal));
    a.retryAfter = 1;
    return a;
}

// A large answer is written out piece by piece from its object, never as
// one whole text, and holds room for its object in the memory budget until
// it is sent.
HttpAnswer jsonCallAnswer(int status, const QJsonObject& body, MemoryBudget& memory, MemoryBudget::Hold building,
                          MemoryBudget::Share share) {
    auto pieces = std::make_shared<JsonPieces>(body);
    HttpAnswer small;
    if (pieces->text(small.body, kBudgetedAnswer)) {
        small.status = status;
        small.contentType = kJson;
        return small;
    }
    std::string().swap(small.body);
    const std::uint64_t length = pieces->length();
    auto hold = std::make_shared<MemoryBudget::Hold>(std::move(building));
    // Rows read under a meter already hold their room (the packet was ended
    // where room ran out); any other large answer takes it now.
    if (!*hold && !(*hold = memory.take(length * AnswerMeter::kRowsInMemory, kMemoryWait, share)))
        return shortOfMemory();
    HttpAnswer a;
    a.status = status;
    a.contentType = kJson;
    a.length = length;
    a.next = [pieces](std::string& piece) {
        pieces->next(piece, kAnswerPiece);
        return true;
    };
    a.finished = [pieces, hold] {
        pieces->clear();
        hold->release();
    };
    return a;
}

LoopOptions loopOptions(const HttpOptions& o, std::shared_ptr<MemoryBudget> memory) {
    LoopOptions l;
    l.host = o.host;
    l.port = o.port;
    l.threads = std::size_t(std::max(o.threads, 1));
    l.maxThreads = std::size_t(std::max(o.maxThreads, o.threads));
    l.maxWaiting = std::size_t(std::max(o.maxWaiting, 0));
    l.keepAlive = std::chrono::seconds(o.keepAliveSeconds);
    l.requestTime = std::chrono::seconds(o.requestSeconds);
    l.connectionsPerAddress = std::size_t(std::max(o.connectionsPerAddress, 1));
    l.tlsCertificate = o.tlsCertificate;
    l.tlsKey = o.tlsKey;
    l.memory = std::move(memory);
    return l;
}

}  // namespace

HttpFront::HttpFront(ServerApi& api, HttpOptions options)
    : api_(api),
      options_(std::move(options)),
      log_(std::make_unique<ErrorLog>(options_.logPath)),
      uploads_(
          std::make_unique<UploadGate>(api.limits().uploads, api.limits().uploadsPerAddress, api.limits().stagedBytes)),
      memory_(std::make_shared<MemoryBudget>(api.limits().memoryBytes)),
      liveTokens_(std::make_unique<LiveTokens>()) {
    if (!options_.status) options_.status = std::make_shared<ServerStatus>();
    // A request that brings the server down is named in its log.
    if (!options_.logPath.empty()) crashlog::install(options_.logPath);
    LoopHandlers handlers;
    handlers.admit = [this](const HttpRequest& req) { return admit(req); };
    handlers.streamsBody = [](const HttpRequest& req) { return req.path == kRestorePath; };
    handlers.signedIn = [this](const HttpRequest& req) {
        return liveTokens_->known(req.header(shopdesk::protocol::header::Token));
    };
    handlers.handle = [this](HttpExchange& exchange) { return handle(exchange); };
    handlers.refusal = [this](int status, const std::string& message) {
        if (status != 503 || message != "the server is stopping") logError("(connection)", "", status, message);
        HttpAnswer a = jsonAnswer(status, refusalBody(status, message));
        a.close = true;
        if (status == 503) a.retryAfter = 1;
        return a;
    };
    loop_ = std::make_unique<ConnectionLoop>(loopOptions(options_, memory_), std::move(handlers));
}

HttpFront::~HttpFront() { stop(); }

// Bodies are judged by their headers before a byte of them is read: a
// compressed body could grow a thousandfold once unpacked, and a JSON call
// longer than its limit is never buffered.
std::optional<HttpAnswer> HttpFront::admit(const HttpRequest& req) {
    const ServerLimits& limits = api_.limits();
    const bool upload = req.path == kRestorePath;
    const std::size_t allowed = upload ? limits.uploadBytes : limits.requestBytes;
    const std::string encoding = req.header("Content-Encoding");
    int status = 0;
    std::string refusal;
    // The health call is read by monitoring systems, which mostly GET; its
    // body is judged as any other.
    const bool healthGet = req.path == kHealthPath && req.method == "GET";
    if (req.method != "POST" && !healthGet) {
        status = 405;
        refusal = "every call is a POST";
    } else if (!encoding.empty() && encoding != "identity") {
        status = 415;
        refusal = "compressed request bodies are not accepted";
    } else if (req.hasHeader("Transfer-Encoding")) {
        status = 411;
        refusal = "the request needs a Content-Length";
    } else if (req.contentLength > allowed) {
        status = 413;
        refusal = "the request is too large (more than " + std::to_string(allowed) + " bytes)";
    }
    if (status == 0) return std::nullopt;
    logError(req.path, "(body not read)", status, refusal);
    HttpAnswer a = jsonAnswer(status, refusalBody(status, refusal));
    a.close = true;  // the unread body must not be taken for the next request
    return a;
}

HttpAnswer HttpFront::handle(HttpExchange& exchange) {
    handled_.fetch_add(1, std::memory_order_relaxed);
    const HttpRequest& req = exchange.request();
    const Caller caller = callerOf(req, &exchange.clientGone());
    const crashlog::RequestMark mark(req.path, caller.session, caller.call);
    if (req.path == kRestorePath) return restore(exchange);
    if (req.path == kBackupPath) return backup(req, exchange.clientGone());
    if (req.path == kHealthPath) return health(req);
    if (req.path.rfind("/v1/", 0) != 0) return jsonAnswer(404, refusalBody(404, "unknown call: " + req.path));
    // Signed-in callers take from the larger share of the memory budget; a
    // large body's sender is remembered so that its next one counts so too.
    const bool budgeted = answersWithRows(req.path) || req.body.size() > (64u << 10);
    const MemoryBudget::Share share =
        budgeted && signedIn(caller) ? MemoryBudget::Share::SignedIn : MemoryBudget::Share::Unsigned;
    AnswerMeter meter(memory_, share, kMemoryWait);
    Caller metered = caller;
    if (answersWithRows(req.path)) metered.meter = &meter;
    const JsonReply reply = handleJsonRequest(api_, req.path, metered, req.body, api_.limits().requestBytes);
    namespace route = shopdesk::protocol::route;
    if (reply.status == 200 && (req.path == route::AccountCreate || req.path == route::AccountDelete)) {
        const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        logManagement(req.path, caller, body.value(QStringLiteral("AccountNo")).toString().toStdString());
    }
    if (reply.status == 200 && req.path == route::SignIn)
        liveTokens_->remember(reply.body.value(shopdesk::protocol::key::Token).toString().toStdString());
    else if (reply.status == 200 && req.path == route::SignOut)
        liveTokens_->forget(caller.token);
    else if (reply.status == 200)
        liveTokens_->refresh(caller.token);
    if (reply.status != 200 && req.path == route::SignIn) {
        logSignInFailure(req, reply);
    } else if (reply.status != 200) {
        const std::string outline = reply.status == 413 ? "(body of " + std::to_string(req.body.size()) + " bytes)"
                                                        : ErrorLog::outline(req.body);
        logError(req.path, outline, reply.status, ErrorLog::scrub(reply.error, ErrorLog::secretsOf(req.body)));
    }
    HttpAnswer answer = jsonCallAnswer(reply.status, reply.body, *memory_, meter.release(), share);
    if (answer.status == 503 && reply.status != 503) logError(req.path, "(answer built)", 503, MemoryBudget::kRefusal);
    return answer;
}

bool HttpFront::signedIn(const Caller& caller) {
    if (caller.token.empty()) return false;
    try {
        return liveTokens_->check(caller.token,
                                  [this](const std::string& token) { return api_.auth().signIns().isLive(token); });
    } catch (const std::exception&) {
        return false;  // the sign-in store cannot be reached now: the smaller share
    }
}

// The uploaded database goes to a staging file piece by piece, once the
// request's headers show a caller who may restore and there is room for it:
// nothing of the body is read or staged before.
HttpAnswer HttpFront::restore(HttpExchange& exchange) {
    const HttpRequest& req = exchange.request();
    const std::string account = req.param("AccountNo");
    const std::string accountName = req.param("AccountName");
    const Caller caller = callerOf(req, &exchange.clientGone());
    try {
        // Who may restore is known before a byte of the upload is read.
        api_.checkRestore(caller, account, accountName);
        std::string busy;
        const UploadGate::Ticket ticket = uploads_->enter(req.address, req.contentLength, busy);
        if (!ticket) throw ApiError(503, busy, {{QStringLiteral("code"), QStringLiteral("unavailable")}});
        const std::string folder = api_.registry().stagingFolder();
        struct statvfs disk {};
        if (statvfs(folder.c_str(), &disk) == 0 &&
            std::uint64_t(disk.f_bavail) * disk.f_frsize < req.contentLength + (std::uint64_t(256) << 20))
            throw ApiError(503, "not enough free disk to stage the upload",
                           {{QStringLiteral("code"), QStringLiteral("unavailable")}});
        StagingFile upload(folder, "restore");
        bool writeFailed = false;
        const bool whole = exchange.readBody([&](const char* data, std::size_t length) {
            writeFailed = !upload.write(data, length);
            return !writeFailed;
        });
        if (writeFailed)
            throw ApiError(503, "cannot store the uploaded file",
                           {{QStringLiteral("code"), QStringLiteral("unavailable")}});
        if (!whole) {
            HttpAnswer a = jsonAnswer(408, refusalBody(408, "the upload did not arrive whole in time"));
            a.close = true;
            logError(req.path, "AccountNo=" + account, 408, "the upload did not arrive whole in time");
            return a;
        }
        upload.closeForWriting();
        HttpAnswer a = jsonAnswer(200, api_.restore(caller, account, accountName, upload.path()));
        logManagement(req.path, caller, account);
        return a;
    } catch (...) {
        const ApiError e = errorAnswer(std::current_exception());
        logError(req.path, "AccountNo=" + account, e.status(), e.what());
        HttpAnswer a = jsonAnswer(e.status(), e.body());
        a.close = true;  // the upload may not have been read
        return a;
    }
}

// The copy is streamed from its file in pieces and removed once sent.
HttpAnswer HttpFront::backup(const HttpRequest& req, const std::atomic<bool>& gone) {
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    const std::string account = body.value(QStringLiteral("AccountNo")).toString().toStdString();
    try {
        const Caller caller = callerOf(req, &gone);
        const std::string path = api_.backupToStagingFile(caller, account);
        logManagement(req.path, caller, account);
        auto file = std::make_shared<QFile>(QString::fromStdString(path));
        if (!file->open(QIODevice::ReadOnly)) {
            StagingFile::removeWithCompanions(path);
            throw ApiError(500, "cannot read the backup copy");
        }
        HttpAnswer a;
        a.contentType = "application/octet-stream";
        a.length = std::uint64_t(file->size());
        a.next = [file](std::string& piece) {
            const QByteArray bytes = file->read(1 << 20);
            if (bytes.isEmpty() && !file->atEnd()) return false;
            piece.assign(bytes.constData(), std::size_t(bytes.size()));
            return true;
        };
        a.finished = [file, path] {
            file->close();
            StagingFile::removeWithCompanions(path);
        };
        return a;
    } catch (...) {
        const ApiError e = errorAnswer(std::current_exception());
        logError(req.path, "AccountNo=" + account, e.status(), e.what());
        return jsonAnswer(e.status(), e.body());
    }
}

// Needs no sign-in and so answers only loopback and the addresses allowed.
HttpAnswer HttpFront::health(const HttpRequest& req) {
    const auto& allowed = options_.healthFrom;
    if (!isLoopback(req.address) && std::find(allowed.begin(), allowed.end(), req.address) == allowed.end()) {
        logError(req.path, "", 403, "health asked from an address not allowed: " + req.address);
        shopdesk::protocol::ErrorAnswer refused;
        refused.message = QStringLiteral("not allowed from this address");
        refused.code = shopdesk::protocol::ErrorCode::Forbidden;
        return jsonAnswer(403, refused.toJson());
    }
    const ServerStatus& status = *options_.status;
    const auto text = [](const std::string& s) {
        return s.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(s));
    };
    return jsonAnswer(200, {{QStringLiteral("status"), QStringLiteral("ok")},
                            {QStringLiteral("version"), QLatin1String(shopdesk::version())},
                            {QStringLiteral("uptimeSeconds"), qint64(status.uptime().count())},
                            {QStringLiteral("accountSetsOpen"), qint64(api_.registry().openCount())},
                            {QStringLiteral("connections"), qint64(loop_->connectionsOpen())},
                            {QStringLiteral("requestsRunning"), qint64(loop_->requestsRunning())},
                            {QStringLiteral("lastBackup"), text(status.lastBackup())},
                            {QStringLiteral("lastBackupFailure"), text(status.lastBackupFailure())}});
}

int HttpFront::bind() { return loop_->bind(); }

void HttpFront::serve() {
    {
        std::lock_guard lock(stopMutex_);
        if (stopping_) return;
        sweeper_ = std::thread([this] {
            using namespace std::chrono;
            auto next = steady_clock::now() + seconds(60);
            bool heldMemory = false, worked = false;
            std::uint64_t handledBefore = 0;
            auto trimmed = steady_clock::now();
            while (!stopping_) {
                std::this_thread::sleep_for(milliseconds(200));
                // Once large bodies and answers are all done, and whenever the
                // server falls idle after work (at most every few seconds),
                // the heaps give their free pages back: a burst leaves no
                // lasting size.
                heldMemory = memory_->takePeak() > 0 || heldMemory;
                const std::uint64_t handled = handled_.load(std::memory_order_relaxed);
                worked = handled != handledBefore || worked;
                handledBefore = handled;
                const bool idle = memory_->inUse() == 0 && loop_->requestsRunning() == 0;
                if (idle && (heldMemory || (worked && steady_clock::now() - trimmed >= seconds(5)))) {
                    malloc_trim(0);
                    heldMemory = worked = false;
                    trimmed = steady_clock::now();
                }
                if (steady_clock::now() < next) continue;
                next = steady_clock::now() + seconds(60);
                api_.sessions().sweep(minutes(10), hours(12));
                try {
                    api_.auth().signIns().sweep();
                } catch (const std::exception& e) {
                    // sign-ins kept in a database that cannot be reached now:
                    // ended ones are refused anyway, the rows go next time
                    logError("(sweep)", "", 503, e.what());
                }
            }
        });
    }
    loop_->run();
}

void HttpFront::stop() {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
    loop_->stop();
    if (sweeper_.joinable() && sweeper_.get_id() != std::this_thread::get_id()) sweeper_.join();
}

std::size_t HttpFront::requestsRunning() const { return loop_->requestsRunning(); }

std::uint64_t HttpFront::memoryInUse() const { return memory_->inUse(); }

void HttpFront::logManagement(const std::string& path, const Caller& caller, const std::string& account) {
    const auto user = api_.auth().signIns().find(caller.token);
    const std::string who = user ? user->userCode + " of account set " + user->account + " (" + user->workstation + ")"
                                 : std::string(caller.local ? "the server's own tool" : "the SYS password of the set");
    log_->write(200, path,
                "account set " + account + " by " + who + " from " +
                    (caller.address.empty() ? std::string("?") : caller.address),
                "");
}

// Who tried to sign in where and from which address. A code that names no
// user is left out: it is often a password typed into the wrong box.
void HttpFront::logSignInFailure(const HttpRequest& req, const JsonReply& reply) {
    namespace key = shopdesk::protocol::key;
    const QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
    const QString code = reply.body.value(key::Code).toString();
    std::string who = "account=" + body.value(key::Account).toString().left(40).toStdString();
    if (code != shopdesk::protocol::errorCodeName(shopdesk::protocol::ErrorCode::WrongUser))
        who += " user=" + body.value(key::User).toString().trimmed().left(40).toStdString();
    who += " from " + (req.address.empty() ? std::string("?") : req.address);
    const std::string cause = ErrorLog::scrub(reply.error, ErrorLog::secretsOf(req.body));
    log_->write(reply.status, req.path,
                "sign-in refused (" + code.toStdString() + "): " +
                    (code == shopdesk::protocol::errorCodeName(shopdesk::protocol::ErrorCode::WrongUser)
                         ? std::string("unknown user code")
                         : cause),
                who);
}

void HttpFront::logError(const std::string& path, const std::string& outline, int status, const std::string& message) {
    log_->write(status, path, message, outline);
}

}  // namespace server
