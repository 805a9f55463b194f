#include "ServerApi.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <set>
#include <system_error>

#include "AdminCalls.h"
#include "AdminChanges.h"
#include "BalanceKeeper.h"
#include "BillActCall.h"
#include "BillActs.h"
#include "BillSaveCall.h"
#include "BillSaves.h"
#include "BookGuard.h"
#include "CallerRights.h"
#include "ChangeApplier.h"
#include "ChangeValues.h"
#include "ColumnValues.h"
#include "Cursor.h"
#include "EngineErrors.h"
#include "ErrorAnswer.h"
#include "MalformedMessage.h"
#include "OperationLog.h"
#include "ProtocolBatch.h"
#include "ProtocolErrorAnswer.h"
#include "ProtocolOpen.h"
#include "Providers.h"
#include "RegisterTables.h"
#include "ResultReader.h"
#include "RowUpgrades.h"
#include "SalePosting.h"
#include "StatementRows.h"
#include "StoredPassword.h"
#include "TillChecks.h"
#include "TillContacts.h"
#include "TillRights.h"
#include "TillSaleCall.h"
#include "TillSales.h"
#include "TillShiftCall.h"
#include "TillShifts.h"
#include "TillSyncCall.h"
#include "Version.h"
#include "WriteRights.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "accounts/ConnectionBudget.h"
#include "accounts/RequestLog.h"
#include "accounts/StagingFile.h"
#include "accounts/TillApprovals.h"
#include "db/CancelScope.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"
#include "log/ServerNotes.h"

namespace server {

namespace {

// What one nextId call may ask for: a block as large as a worksheet can hold
// rows, above a number that leaves the block inside a register's 32-bit ID.
constexpr long long kMostIdsAtOnce = 10'000'000;
constexpr long long kHighestId = 2'000'000'000;
// What one billNo call may reserve: a till's block for a long outage.
constexpr long long kMostBillNosAtOnce = 1000;

std::string str(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString().toStdString(); }

[[noreturn]] void badRequest(const std::string& message) { throw ApiError(400, message); }

// withValues: the call sends values for the statement's parameters (?);
// without them a statement that has any is refused, never run with nulls.
std::shared_ptr<const jetsql::Translation> translate(AccountSet& set, const std::string& jet, bool withValues = false) {
    if (jet.find_first_not_of(" \t\r\n") == std::string::npos) badRequest("the command text is empty");
    std::shared_ptr<const jetsql::Translation> t;
    try {
        t = set.translator().translate(jet);
    } catch (const jetsql::TranslateError& e) {
        badRequest(std::string("SQL syntax error: ") + e.what());
    }
    if (t->parameters > 0 && !withValues)
        badRequest("the statement has parameters (?): they take values only in a batch item with rows");
    return t;
}

// A write statement: the constants it stores are checked against their columns.
std::shared_ptr<const jetsql::Translation> translateWrite(AccountSet& set, const std::string& jet,
                                                          bool withValues = false) {
    auto t = translate(set, jet, withValues);
    if (!t->literals.empty())
        if (auto table = set.schema().table(t->targetTable)) checkStoredLiterals(*table, *t);
    return t;
}

bool isDdl(jetsql::StatementKind k) {
    return k == jetsql::StatementKind::CreateTable || k == jetsql::StatementKind::DropTable;
}

bool isWorkTable(const std::string& table) { return table.size() >= 4 && toLower(table.substr(0, 4)) == "rpt_"; }

// Runs one statement inside the caller's transaction; returns rows affected.
int runStatement(DbConnection& db, const jetsql::Translation& t) {
    if (isDdl(t.kind) && db.clientMode()) {
        // A client makes and drops its report work tables only; the server
        // makes them as its own, beside the account set's tables.
        if (!isWorkTable(t.targetTable))
            throw SqlError(
                "changing the structure of the account set is not allowed (only rpt_ work tables may be made)",
                SqlError::Kind::StructureRefused);
        db.setClientMode(false);
        struct Back {
            DbConnection& db;
            ~Back() { db.setClientMode(true); }
        } back{db};
        auto st = db.prepare(t.sql);
        while (st->step()) {}
        const int changed = int(db.changes());
        for (const std::string& then : t.then) db.prepare(then)->step();
        return changed;
    }
    auto st = db.prepare(t.sql);
    while (st->step()) {}
    const int changed = t.kind == jetsql::StatementKind::Select ? 0 : int(db.changes());
    for (const std::string& then : t.then) db.prepare(then)->step();
    return changed;
}

std::shared_ptr<const TableInfo> baseTable(AccountSet& set, const shopdesk::protocol::ApplyRequest& request,
                                           const std::string& provider, const std::string& command) {
    std::string name = request.table.toStdString();
    if (name.empty() && !command.empty()) name = translate(set, command)->targetTable;
    if (name.empty() && provider.size() > 1) name = provider.substr(1);
    auto table = set.schema().table(name);
    if (!table) badRequest("no table to save the changes to: " + (name.empty() ? provider : name));
    return table;
}

// Each change fails on its own; a time limit that stopped them fails the call.
// `rights` null: the account list, which the list's own right guards.
// Users, groups and the company record are stored whole or not at all.
// `changes` is the request's change log as the rights and logs read it.
ApplyResult checkedApply(DbConnection& db, CallerRights* rights, const TableInfo& table,
                         const shopdesk::protocol::ApplyRequest& request, const QJsonArray& changes,
                         Undo undo = Undo::Here) {
    const bool admin = rights && AdminChanges::covers(table.name);
    if (rights) WriteRights(db, *rights).checkChanges(table, changes);
    ApplyResult r = applyChanges(db, table, request.changes, admin ? 0 : request.maxErrors, undo);
    if (db.deadlinePassed()) throw SqlError("interrupted", SqlError::Kind::Interrupted);
    if (admin && !r.rolledBack && r.errorCount == 0) AdminChanges(db, *rights).afterApply(table, changes);
    return r;
}

// Draws the next `count` numbers of a bill counter (from 1 for a new counter,
// or one that holds no positive number) in the caller's transaction and
// returns the first; the range is first .. first + count - 1 (a till keeps a
// block for selling while the server is out of reach). The update locks the
// counter's row, so servers sharing one database never draw the same number.
long long nextBillNo(DbConnection& db, const std::string& key, long long count) {
    const std::string next =
        "CASE WHEN coalesce(MaxBillNo.MaxNo, 0) <= 0 THEN 1 ELSE MaxBillNo.MaxNo END + " + std::to_string(count);
    auto up = db.prepare("UPDATE MaxBillNo SET MaxNo = " + next + " WHERE TableName = ? RETURNING MaxNo");
    up->bind(1, key);
    if (up->step()) return up->columnInt(0) - count;
    // A new counter; another server may make it at the same moment.
    auto ins = db.prepare("INSERT INTO MaxBillNo (TableName, MaxNo) VALUES (?, " + std::to_string(1 + count) +
                          ") ON CONFLICT (TableName) DO UPDATE SET MaxNo = " + next + " RETURNING MaxNo");
    ins->bind(1, key);
    if (!ins->step()) throw SqlError("the bill counter " + key + " could not be advanced");
    return ins->columnInt(0) - count;
}

// A whole number of a call's body within least..most, or `fallback` when absent.
long long wholeNumber(const QJsonObject& body, QLatin1StringView k, const char* call, long long fallback,
                      long long least, long long most) {
    const QJsonValue v = body.value(k);
    if (v.isUndefined() || v.isNull()) return fallback;
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d != std::floor(d) || d < double(least) || d > double(most))
        badRequest(std::string(call) + ": " + std::string(k.data(), std::size_t(k.size())) +
                   " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most));
    return static_cast<long long>(d);
}

// Draws the IDs of `count` new rows of `table` in the caller's transaction,
// from the table's counter in MaxBillNo ("ID:" and the table's name), and
// returns the first; the block is first .. first + count - 1. It starts at
// the counter's number, or above the table's rows where they reach it (a set
// an older version filled by max(ID) + 1, or rows stored another way since),
// and above `usedUpTo`, a number the caller knows to be used (rows elsewhere
// that still name older IDs of the table). The update locks the counter's
// row, so two workstations, or two servers sharing one database, never draw
// the same ID.
long long nextRowIds(AccountSet& set, DbConnection& db, const TableInfo& table, long long count, long long usedUpTo) {
    long long above = std::max(1LL, usedUpTo + 1);
    auto top = db.prepare(set.translator().translate("select max(ID) from " + table.name)->sql);
    if (top->step() && !top->columnIsNull(0)) above = std::max(above, top->columnInt(0) + 1);
    const std::string key = "ID:" + QString::fromStdString(table.name).toUpper().toStdString();
    long long next = 0;
    auto up = db.prepare("UPDATE MaxBillNo SET MaxNo = MaxNo + ? WHERE TableName = ? RETURNING MaxNo");
    up->bind(1, count);
    up->bind(2, key);
    if (up->step()) {
        next = up->columnInt(0) - count;
    } else {
        // A new counter; another server may make it at the same moment.
        auto ins = db.prepare(
            "INSERT INTO MaxBillNo (TableName, MaxNo) VALUES (?, ?) "
            "ON CONFLICT (TableName) DO UPDATE SET MaxNo = MaxBillNo.MaxNo + ? RETURNING MaxNo");
        ins->bind(1, key);
        ins->bind(2, 1 + count);
        ins->bind(3, count);
        if (!ins->step()) throw SqlError("the ID counter " + key + " could not be advanced");
        next = ins->columnInt(0) - count;
    }
    if (next >= above) return next;
    // The row is locked by this transaction now: moving it on is safe.
    auto lift = db.prepare("UPDATE MaxBillNo SET MaxNo = ? WHERE TableName = ?");
    lift->bind(1, above + count);
    lift->bind(2, key);
    while (lift->step()) {}
    return above;
}

// The id a write call carries so that it may be sent again safely.
std::string requestId(const QJsonObject& body) {
    const QJsonValue v = body.value(shopdesk::protocol::key::RequestId);
    if (v.isUndefined() || v.isNull()) return {};
    if (!v.isString() || v.toString().isEmpty() || v.toString().size() > 100)
        badRequest("the request id must be a text of 1 to 100 characters");
    return v.toString().toStdString();
}

bool writes(jetsql::StatementKind k) {
    return k == jetsql::StatementKind::Insert || k == jetsql::StatementKind::Update ||
           k == jetsql::StatementKind::Delete;
}

// The log lines of one write call, written in its transaction before it commits.
class PendingLog {
public:
    void noteTable(const std::string& table, bool changed, bool deletes = false) {
        if (!changed) return;
        add(OperationLog::operationForTable(table, deletes));
    }
    // A register's deleted rows, each by its key ("删除货品资料 A01"), as
    // far as they were deleted.
    void noteDeletions(const TableInfo& table, const QJsonArray& changes, const ApplyResult& r) {
        const RegisterTable* reg = registerTableOf(table.name);
        if (!reg || r.rolledBack) return;
        std::set<int> failed;
        for (const auto& e : r.errors) failed.insert(e.index);
        for (int i = 0; i < changes.size(); ++i) {
            if (failed.count(i)) continue;
            const ChangeValues change(table, changes.at(i).toObject());
            if (change.op() != ChangeValues::Op::Delete) continue;
            add(std::string("删除") + reg->caption + " " + ChangeValues::text(change.original(reg->key)).toStdString());
        }
    }
    void add(const std::string& operation) {
        if (operation.empty()) return;
        for (const auto& o : lines_)
            if (o == operation) return;
        lines_.push_back(operation);
    }
    void writeTo(DbConnection& db, const SignedInUser& user) const {
        for (const auto& o : lines_) OperationLog::write(db, user, o);
    }

private:
    std::vector<std::string> lines_;
};

int appliedCount(const QJsonArray& changes, const ApplyResult& r) {
    return r.rolledBack ? 0 : int(changes.size()) - r.errorCount;
}

}  // namespace

struct ServerApi::Context {
    std::string sessionId;
    const QJsonObject& body;
    const Caller& caller;
    std::optional<SignedInUser> user;  // the signed-in user of the request's token

    // The rights the writes of this request are checked against (none: the server's own tool).
    const SignedInUser* rightsUser() const { return user ? &*user : nullptr; }

    // Who the operation log names: the signed-in user, or the server's own tool.
    SignedInUser logUser() const {
        if (user) return *user;
        SignedInUser server;
        server.userCode = server.userName = server.workstation = "server";
        return server;
    }
};

ServerApi::ServerApi(AccountRegistry& registry, ServerLimits limits)
    : registry_(registry), limits_(limits), sessions_(limits) {
    registry_.limitConnections(std::make_shared<ConnectionBudget>(limits_.databaseConnections, limits_.connectionWait));
    // The rows' upgrades follow the rules of this layer (the balances), which
    // the registry below does not know: it runs them as it opens each set,
    // before the set serves anyone, for the server and its command-line tools.
    registry_.onOpening([](AccountSet& set) {
        upgradeRows(set, [&](const std::string& text) { serverNote("account set " + set.name() + ": " + text); });
    });
}

template <typename Work>
auto ServerApi::timed(DbConnection& db, Work work) {
    Deadline deadline(db, limits_.statementTime);
    try {
        return work();
    } catch (const SqlError&) {
        if (!db.deadlinePassed()) throw;
        throw LimitHit("time", "the statement ran longer than " +
                                   std::to_string(limits_.statementTime.count() / 1000.0) + " s and was stopped");
    }
}
ServerApi::~ServerApi() = default;

QJsonObject ServerApi::call(const std::string& path, const Caller& caller, const QJsonObject& body) {
    using Handler = QJsonObject (ServerApi::*)(Context&);
    namespace route = shopdesk::protocol::route;
    enum Needs {
        Nothing,   // any token is ignored (a stale one must not stand in the way of signing in again)
        Own,       // works without a token; each call checks what it touches
        SignedIn,  // a live token
    };
    struct Route {
        const char* path;
        Handler handler;
        Needs needs;
    };
    static const Route kRoutes[] = {
        {route::Ping, &ServerApi::ping, Nothing},
        {route::Disconnect, &ServerApi::disconnect, Nothing},
        {route::Cancel, &ServerApi::cancel, SignedIn},
        {route::Method, &ServerApi::method, Own},
        {route::Open, &ServerApi::open, Own},
        {route::Fetch, &ServerApi::fetch, Own},
        {route::CloseCursor, &ServerApi::closeCursor, Own},
        {route::Execute, &ServerApi::execute, SignedIn},
        {route::Apply, &ServerApi::apply, SignedIn},
        {route::Batch, &ServerApi::batch, SignedIn},
        {route::BillNo, &ServerApi::billNo, SignedIn},
        {route::NextId, &ServerApi::nextId, SignedIn},
        {route::AccountCreate, &ServerApi::createAccount, SignedIn},
        {route::AccountDelete, &ServerApi::deleteAccount, Own},
        {route::LoginUsers, &ServerApi::loginUsers, Nothing},
        {route::SignIn, &ServerApi::signIn, Nothing},
        {route::SignOut, &ServerApi::signOut, Own},
        {route::ChangePassword, &ServerApi::changePassword, SignedIn},
        {route::GroupRights, &ServerApi::groupRights, SignedIn},
        {route::AuditLevels, &ServerApi::auditLevels, SignedIn},
        {route::DeleteLog, &ServerApi::deleteLog, SignedIn},
        {route::SetPassword, &ServerApi::setPassword, SignedIn},
        {shopdesk::till::kApprovalRoute, &ServerApi::tillApproval, SignedIn},
        {shopdesk::till::kShiftRoute, &ServerApi::tillShift, SignedIn},
        {shopdesk::bills::kActRoute, &ServerApi::billAct, SignedIn},
        {shopdesk::bills::kSaveRoute, &ServerApi::billSave, SignedIn},
        {shopdesk::till::kHelloRoute, &ServerApi::tillHello, SignedIn},
        {shopdesk::till::kVoidRoute, &ServerApi::tillVoid, SignedIn},
        {shopdesk::till::kSaleRoute, &ServerApi::tillSale, SignedIn},
    };
    for (const Route& r : kRoutes) {
        if (path != r.path) continue;
        try {
            Context c{caller.session, body, caller, r.needs == Nothing ? std::nullopt : auth_.identify(caller)};
            if (r.needs == SignedIn && !caller.local) Auth::requireSignedIn(c.user);
            // Statements of this request stop when the session's cancel call covers
            // its number, or when its client hangs up.
            std::shared_ptr<std::atomic<std::uint64_t>> mark;
            if (caller.call > 0 && !caller.session.empty())
                mark = sessions_.with(caller.session, [](Session& s) { return s.cancelUpTo; });
            CancelScope scope({mark.get(), caller.call, caller.clientGone});
            return (this->*r.handler)(c);
        } catch (...) {
            throw errorAnswer(std::current_exception());
        }
    }
    throw ApiError(404, "unknown call: " + path);
}

std::shared_ptr<AccountSet> ServerApi::target(Context& c, const std::string& provider) {
    if (isAccountListProvider(provider)) return registry_.registry();
    std::string account = c.body.value(shopdesk::protocol::key::Account).toString().toStdString();
    if (account.empty()) account = sessions_.with(c.sessionId, [](Session& s) { return s.account; });
    if (account.empty()) badRequest("no account set chosen for this connection");
    std::shared_ptr<AccountSet> set;
    try {
        set = registry_.open(account);
    } catch (const UnknownAccountSet&) {
        throw;
    } catch (const SqlError& e) {
        if (e.isResourceFailure()) throw;
        throw ApiError(404, e.what());
    } catch (const std::invalid_argument& e) {
        throw ApiError(404, e.what());
    } catch (const std::runtime_error& e) {
        throw ApiError(404, e.what());
    }
    if (!c.caller.local) Auth::requireAccount(c.user, account);
    return set;
}

void ServerApi::requireListWrite(Context& c, const std::string& provider) {
    if (isAccountListProvider(provider) && !c.caller.local) auth_.requireRight(c.user, "mnuAcount");
}

std::string ServerApi::commandFor(Context& c, const std::string& provider, std::string sql) {
    if (sql.find_first_not_of(" \t\r\n") == std::string::npos) {
        sql = ownQuery(provider);
        if (sql.empty()) badRequest("the provider " + provider + " needs a command text");
    }
    if (provider.size() > 1) {
        const std::string key = toLower(provider.substr(1));
        const std::string filter = sessions_.with(c.sessionId, [&](Session& s) {
            auto it = s.filters.find(key);
            return it == s.filters.end() ? std::string() : it->second;
        });
        if (!filter.empty()) sql = "select * from (" + sql + ") as Filtered where " + filter;
    }
    return sql;
}

QJsonObject ServerApi::ping(Context&) {
    return {{QStringLiteral("server"), QStringLiteral("shopdesk-server")},
            {QStringLiteral("version"), QLatin1String(shopdesk::version())}};
}

QJsonObject ServerApi::disconnect(Context& c) {
    // A session used under a live sign-in is ended by its own token only:
    // anyone who learns its id must not take its filters and cursors away.
    const std::string bound = sessions_.with(c.sessionId, [](Session& s) { return s.token; });
    if (!c.caller.local && !bound.empty() && bound != c.caller.token && auth_.sessionSignedIn(c.sessionId))
        throw ApiError(shopdesk::protocol::ErrorCode::NotSignedIn, 401,
                       "this session belongs to a sign-in: disconnect it with its token");
    sessions_.drop(c.sessionId);
    return {};
}

// The client gave up waiting (a report cancelled): the statement its session
// is running stops at its next progress check instead of running on.
QJsonObject ServerApi::cancel(Context& c) {
    const double upTo = c.body.value(QStringLiteral("upTo")).toDouble(0);
    if (upTo < 1) badRequest("cancel needs the number of the last call to stop (upTo)");
    const auto mark = static_cast<std::uint64_t>(upTo);
    sessions_.with(c.sessionId, [mark](Session& s) {
        std::uint64_t seen = s.cancelUpTo->load();
        while (seen < mark && !s.cancelUpTo->compare_exchange_weak(seen, mark)) {}
    });
    return {};
}

QJsonObject ServerApi::method(Context& c) {
    const std::string name = str(c.body, "name");
    const QJsonArray args = c.body.value(QStringLiteral("args")).toArray();
    if (name == "ConnectAct") {
        const std::string account = args.size() > 1 ? args.at(1).toString().trimmed().toStdString() : std::string();
        bool blocked = true;
        try {
            auto set = registry_.openChecked(account);
            set->acquire();  // the database opens
            blocked = false;
        } catch (const UnknownAccountSet&) {
        } catch (const std::exception& e) {
            serverNote("account set " + account + " could not be opened: " + e.what());
        }
        if (!blocked) sessions_.with(c.sessionId, [&](Session& s) { s.account = account; });
        return {{QStringLiteral("result"), blocked}};
    }
    if (name == "GetServerDate")
        return {{QStringLiteral("result"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))}};
    if (name == "GetServerDateTime")
        return {
            {QStringLiteral("result"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
    if (name == "SetFilter") {
        if (!c.caller.local) Auth::requireSignedIn(c.user);
        if (args.size() < 2) badRequest("SetFilter takes a provider name and a filter text");
        const std::string provider = toLower(args.at(0).toString().toStdString());
        const std::string filter = args.at(1).toString().trimmed().toStdString();
        if (!filter.empty()) {
            // The condition must be sound on its own before it is kept.
            const std::string probe = "select * from (select 1 as X) as Filtered where " + filter;
            try {
                jetsql::Translator check;
                // a parameter would leave every later query of the provider without its value
                if (check.translate(probe)->parameters > 0) badRequest("a filter takes no parameters (?)");
            } catch (const jetsql::TranslateError& e) {
                badRequest(std::string("SQL syntax error in the filter: ") + e.what());
            }
        }
        sessions_.with(c.sessionId, [&](Session& s) {
            if (filter.empty())
                s.filters.erase(provider);
            else
                s.filters[provider] = filter;
        });
        return {{QStringLiteral("result"), QJsonValue::Null}};
    }
    throw ApiError(404, "unknown server method: " + name);
}

QJsonObject ServerApi::open(Context& c) {
    const auto request = shopdesk::protocol::OpenRequest::fromJson(c.body);
    const std::string provider = request.provider.toStdString();
    auto set = target(c, provider);
    const std::string jet = commandFor(c, provider, request.sql.toStdString());
    auto t = translate(*set, jet);
    if (t->kind != jetsql::StatementKind::Select) badRequest("the command text returns no rows");
    if (isAccountListProvider(provider) && !c.caller.local && !c.user) {
        // Before sign-in the account list is all there is to read there: no
        // other table of the registry, nothing of the engine.
        for (const std::string& table : t->tables)
            if (toLower(table) != "act_ujsys")
                throw ApiError(shopdesk::protocol::ErrorCode::NotSignedIn, 401,
                               "before sign-in only the account list (Act_UJSys) can be read, not " + table);
    }
    auto cursor = std::make_shared<Cursor>(set->acquire(), t->sql, limits_, &t->columns);
    shopdesk::protocol::OpenAnswer out;
    out.eof = cursor->fetch(request.packet, out.rows, c.caller.meter);
    if (!out.eof) cursor->readAhead(limits_.readAheadRows);
    out.fields = columnDescriptions(cursor->fields());
    out.limit = QString::fromStdString(cursor->cutBy());
    if (!out.eof) out.cursor = QString::fromStdString(sessions_.addCursor(c.sessionId, cursor));
    return out.toJson();
}

void ServerApi::requireOwnCursors(Context& c) {
    // Without a token only the cursors of a session never signed in are reachable.
    if (!c.caller.local && !c.user && auth_.sessionSignedIn(c.sessionId)) Auth::requireSignedIn(c.user);
}

QJsonObject ServerApi::fetch(Context& c) {
    requireOwnCursors(c);
    const auto request = shopdesk::protocol::FetchRequest::fromJson(c.body);
    const std::string id = request.cursor.toStdString();
    auto cursor = sessions_.cursor(c.sessionId, id);
    if (!cursor && !id.empty() && !sessions_.madeHere(id))
        throw ApiError(404, "the cursor " + id +
                                " was opened on another server or before this server restarted: open the query again");
    if (!cursor) throw ApiError(404, "unknown or expired cursor: " + id);
    shopdesk::protocol::FetchAnswer out;
    try {
        std::lock_guard lock(cursor->mutex());
        out.eof = cursor->atEnd() || cursor->fetch(request.count, out.rows, c.caller.meter);
        out.limit = QString::fromStdString(cursor->cutBy());
    } catch (...) {
        sessions_.closeCursor(c.sessionId, id);
        throw;
    }
    if (out.eof) sessions_.closeCursor(c.sessionId, id);
    return out.toJson();
}

QJsonObject ServerApi::closeCursor(Context& c) {
    requireOwnCursors(c);
    sessions_.closeCursor(c.sessionId, str(c.body, "cursor"));
    return {};
}

QJsonObject ServerApi::execute(Context& c) {
    const std::string provider = str(c.body, "provider");
    requireListWrite(c, provider);
    auto set = target(c, provider);
    auto t = translateWrite(*set, str(c.body, "sql"));
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    ClientModeScope client(lease.db());
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    std::optional<CallerRights> rights;
    std::optional<TillChecks> till;
    std::optional<BookGuard> books;
    BalanceKeeper balances(lease.db());
    if (!isAccountListProvider(provider)) {
        books.emplace(lease.db(), c.user.has_value());
        books->checkStatement(*t, str(c.body, "sql"));
        rights.emplace(lease.db(), c.rightsUser());
        WriteRights(lease.db(), *rights).checkStatement(*t);
        till.emplace(lease.db(), *rights, c.rightsUser());
        till->noteStatement(*t, str(c.body, "sql"));
        balances.beforeStatement(*t, str(c.body, "sql"));
    }
    const int changed = timed(lease.db(), [&] { return runStatement(lease.db(), *t); });
    if (!isAccountListProvider(provider)) {
        balances.afterStatement(*t, changed);
        balances.finish();
        books->finish();
        till->finish();
        if (c.user) SalePosting(lease.db(), set->translator()).post(books->retailSales());
        PendingLog log;
        log.noteTable(t->targetTable, writes(t->kind) && changed > 0, t->kind == jetsql::StatementKind::Delete);
        log.writeTo(lease.db(), c.logUser());
    }
    const QJsonObject out{{QStringLiteral("rowsAffected"), changed}};
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    if (isDdl(t->kind)) set->schemaChanged(lease.db());
    return out;
}

QJsonObject ServerApi::apply(Context& c) {
    const auto request = shopdesk::protocol::ApplyRequest::fromJson(c.body);
    const std::string provider = request.provider.toStdString();
    requireListWrite(c, provider);
    auto set = target(c, provider);
    const std::string command = request.sql.isEmpty() ? ownQuery(provider) : request.sql.toStdString();
    auto table = baseTable(*set, request, provider, command);
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    ClientModeScope client(lease.db());
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    const QJsonArray changes = request.changesToJson();
    std::optional<CallerRights> rights;
    if (!isAccountListProvider(provider)) rights.emplace(lease.db(), c.rightsUser());
    BalanceKeeper balances(lease.db());
    std::optional<TillChecks> till;
    std::optional<BookGuard> books;
    if (rights) {
        books.emplace(lease.db(), c.user.has_value());
        books->checkChanges(*table, changes);
        balances.beforeChanges(*table, changes);
        till.emplace(lease.db(), *rights, c.rightsUser());
        till->noteChanges(*table, changes);
    }
    ApplyResult r = timed(
        lease.db(), [&] { return checkedApply(lease.db(), rights ? &*rights : nullptr, *table, request, changes); });
    if (!isAccountListProvider(provider)) {
        balances.afterChanges(*table, changes);
        balances.finish();
        books->finish();
        till->finish();
        if (c.user) SalePosting(lease.db(), set->translator()).post(books->retailSales());
        PendingLog log;
        log.noteTable(table->name, appliedCount(changes, r) > 0);
        log.noteDeletions(*table, changes, r);
        log.writeTo(lease.db(), c.logUser());
    }
    const QJsonObject out = r.toJson();
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    return out;
}

QJsonObject ServerApi::batch(Context& c) {
    shopdesk::protocol::BatchRequest request;
    try {
        request = shopdesk::protocol::BatchRequest::fromJson(c.body);
    } catch (const shopdesk::protocol::MalformedMessage& e) {
        if (e.item() < 0) throw;
        throw ApiError(400, e.what(), {{shopdesk::protocol::key::Item, e.item()}});
    }
    if (request.items.isEmpty()) return shopdesk::protocol::BatchAnswer().toJson();
    return runBatch(
        c, request.items.at(0).provider().toStdString(), [&](DbConnection&) { return request; },
        [](const shopdesk::protocol::BatchAnswer& answer) { return answer.toJson(); }, false);
}

// The till's sale (TillSaleCall.h): the server's own writes, composed from
// what the till rang up, run and judged as a batch of the sale would be.
QJsonObject ServerApi::tillSale(Context& c) {
    namespace t = shopdesk::till;
    if (!c.user) Auth::requireSignedIn(c.user);
    TillSaleWrites writes;
    try {
        return runBatch(
            c, "pTmp",
            [&](DbConnection& db) {
                writes = composeTillSale(db, c.body);
                return writes.request;
            },
            [&](const shopdesk::protocol::BatchAnswer&) {
                return QJsonObject{{t::kId, double(writes.id)}, {t::kBillNo, writes.billNo}};
            },
            true);
    } catch (const ApiError& e) {
        // the writes are the server's: their numbers mean nothing to the till
        const int item = e.extra().value(shopdesk::protocol::key::Item).toInt(-1);
        if (item < 0) throw;
        if (item < writes.takeOverItems && e.status() == 409)
            throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409, t::kTakenMessage);
        std::string message = e.what();
        if (const auto colon = message.find(": "); message.rfind("batch item ", 0) == 0 && colon != std::string::npos)
            message.erase(0, colon + 2);
        QJsonObject extra = e.extra();
        extra.remove(shopdesk::protocol::key::Item);
        extra.remove(QStringLiteral("row"));
        throw ApiError(e.code(), e.status(), message, extra);
    }
}

template <typename Compose, typename Answer>
QJsonObject ServerApi::runBatch(Context& c, const std::string& firstProvider, Compose compose, Answer answerOf,
                                bool tillSale) {
    using shopdesk::protocol::BatchItem;
    using shopdesk::protocol::BatchResult;
    shopdesk::protocol::BatchAnswer answer;
    // Every item works on the same account set.
    requireListWrite(c, firstProvider);
    auto set = target(c, firstProvider);
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    ClientModeScope client(lease.db());
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    const shopdesk::protocol::BatchRequest request = compose(lease.db());
    const QList<BatchItem>& items = request.items;
    bool ddl = false;
    PendingLog log;
    std::optional<CallerRights> rights;
    if (!isAccountListProvider(firstProvider)) rights.emplace(lease.db(), c.rightsUser());
    BalanceKeeper balances(lease.db());
    std::optional<TillChecks> till;
    std::optional<BookGuard> books;
    if (rights) {
        books.emplace(lease.db(), !c.user    ? BookGuard::Path::Tool
                                  : tillSale ? BookGuard::Path::TillSale
                                             : BookGuard::Path::Generic);
        till.emplace(lease.db(), *rights, c.rightsUser());
        till->noteRequest(c.body);
    }
    for (int i = 0; i < items.size(); ++i) {
        const BatchItem& item = items.at(i);
        const std::string provider = item.provider().toStdString();
        int failedRow = -1;  // an item with rows: the row that was running
        try {
            if (isAccountListProvider(provider) != isAccountListProvider(firstProvider))
                badRequest("a batch works on one database");
            if (item.kind == BatchItem::Kind::Execute) {
                const shopdesk::protocol::ExecuteItem& statement = item.execute;
                const std::string sql = statement.sql.toStdString();
                const bool withRows = statement.rows.has_value();
                auto t = translateWrite(*set, sql, withRows);
                if (books) books->checkStatement(*t, sql, withRows ? &*statement.rows : nullptr);
                if (rights) WriteRights(lease.db(), *rights).checkStatement(*t);
                if (till) till->noteStatement(*t, sql);
                if (rights) balances.beforeStatement(*t, sql);
                ddl = ddl || isDdl(t->kind);
                // A guard: the statement must change exactly this many rows
                // (a row another workstation changed meanwhile no longer
                // matches); with rows, each row's run must.
                const std::optional<int> expected = statement.expectRows;
                int changed = 0;
                if (withRows) {
                    // prepared once, each row's values bound in turn
                    const auto table = set->schema().table(t->targetTable);
                    changed = int(timed(lease.db(), [&] {
                        return runForRows(lease.db(), *t, table.get(), *statement.rows, expected.value_or(-1),
                                          failedRow);
                    }));
                } else {
                    changed = timed(lease.db(), [&] { return runStatement(lease.db(), *t); });
                }
                if (rights) balances.afterStatement(*t, changed);
                log.noteTable(t->targetTable, writes(t->kind) && changed > 0, t->kind == jetsql::StatementKind::Delete);
                if (!withRows && expected && changed != *expected)
                    throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409,
                                   "the statement changed " + std::to_string(changed) + " rows, expected " +
                                       std::to_string(*expected));
                answer.results.append(BatchResult::executed(changed));
            } else {
                const shopdesk::protocol::ApplyRequest& changeLog = item.apply;
                const std::string command = changeLog.sql.isEmpty() ? ownQuery(provider) : changeLog.sql.toStdString();
                auto table = baseTable(*set, changeLog, provider, command);
                const QJsonArray changes = changeLog.changesToJson();
                if (books) books->checkChanges(*table, changes);
                if (rights) balances.beforeChanges(*table, changes);
                if (till) till->noteChanges(*table, changes);
                ApplyResult r = timed(lease.db(), [&] {
                    // a refused change log fails the batch: its transaction undoes it
                    return checkedApply(lease.db(), rights ? &*rights : nullptr, *table, changeLog, changes,
                                        Undo::ByCaller);
                });
                if (rights) balances.afterChanges(*table, changes);
                log.noteTable(table->name, appliedCount(changes, r) > 0);
                log.noteDeletions(*table, changes, r);
                if (r.rolledBack) {
                    // The batch fails as its first refused change did.
                    shopdesk::protocol::ErrorAnswer refused;
                    refused.errors = r.errors;
                    if (!r.errors.isEmpty()) {
                        refused.code = r.errors.first().code;
                        refused.columns = r.errors.first().columns;
                        refused.message = r.errors.first().message;
                    }
                    QJsonObject extra = refused.toJson();
                    extra.remove(shopdesk::protocol::key::Error);
                    throw ApiError(refused.code, 400, "the changes were refused: " + refused.message.toStdString(),
                                   extra);
                }
                answer.results.append(BatchResult::appliedAs(r));
            }
        } catch (...) {
            // where the batch failed: the item, and the row of an item with rows
            throw errorAnswer(std::current_exception(), FailedItem{i, failedRow});
        }
    }
    if (!isAccountListProvider(firstProvider)) {
        // the balances as the bills now make them, in the same transaction
        balances.finish();
        books->finish();
        till->finish();
        if (c.user) SalePosting(lease.db(), set->translator()).post(books->retailSales());
        // The batch's own line first (a bill's audit), then what its tables stand for.
        PendingLog lines;
        lines.add(request.operation.toStdString());
        lines.writeTo(lease.db(), c.logUser());
        log.writeTo(lease.db(), c.logUser());
    }
    const QJsonObject out = answerOf(answer);
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    if (ddl) set->schemaChanged(lease.db());
    return out;
}

template <typename Work>
QJsonObject ServerApi::ownCall(Context& c, Work work) {
    auto set = target(c, "pTmp");
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    CallerRights rights(lease.db(), c.rightsUser());
    const AdminResult r = timed(lease.db(), [&] { return work(lease.db(), rights, c.body); });
    if (!r.logLine.empty()) OperationLog::write(lease.db(), c.logUser(), r.logLine);
    RequestLog::remember(lease.db(), id, r.answer);
    tx.commit();
    return r.answer;
}

QJsonObject ServerApi::groupRights(Context& c) { return ownCall(c, setGroupRights); }
QJsonObject ServerApi::auditLevels(Context& c) { return ownCall(c, setAuditLevels); }
QJsonObject ServerApi::deleteLog(Context& c) { return ownCall(c, server::deleteLog); }
QJsonObject ServerApi::setPassword(Context& c) {
    QJsonObject answer = ownCall(c, setUserPassword);
    if (c.user) auth_.passwordSet(*c.user, c.caller.token, int(c.body.value(QStringLiteral("ID")).toDouble(0)));
    return answer;
}

// A supervisor approves one till action for the signed-in cashier: the
// supervisor's password and right are checked here, never by the till.
QJsonObject ServerApi::tillApproval(Context& c) {
    namespace t = shopdesk::till;
    if (!c.user) Auth::requireSignedIn(c.user);
    TillApproval a;
    a.action = str(c.body, t::kAction.data());
    a.sale = str(c.body, t::kSale.data());
    a.goods = c.body.value(t::kGoods).toInteger();
    a.cashier = c.user->userId;
    const std::string actionName = tillActionName(a.action);
    if (actionName.empty()) badRequest("unknown till action: " + a.action);
    if (a.sale.empty() || a.sale.size() > 20) badRequest("the approval names the sale by its number");
    const std::string asked = c.body.value(shopdesk::protocol::key::User).toString().trimmed().left(20).toStdString();
    auto set = target(c, "pTmp");
    // A refused approval is in the log too, under the cashier who asked,
    // written apart from the refusal (which undoes everything of its own).
    const auto logRefusal = [&] {
        try {
            auto lease = set->acquire();
            WriteTransaction tx(lease.db());
            OperationLog::write(lease.db(), *c.user, "授权失败 " + actionName + " " + a.sale + " 主管" + asked);
            tx.commit();
        } catch (...) {}  // the caller hears the refusal itself
    };
    std::optional<SignedInUser> checked;
    try {
        checked = auth_.checkUser(c.user->account, c.body.value(shopdesk::protocol::key::User).toString(),
                                  c.body.value(shopdesk::protocol::key::Password).toString(), c.caller.address);
    } catch (...) {
        logRefusal();
        throw;
    }
    const SignedInUser& supervisor = *checked;
    a.approver = supervisor.userCode;
    {
        auto lease = set->acquire();
        WriteTransaction tx(lease.db());
        CallerRights rights(lease.db(), &supervisor);
        if (rights.holdsItem(t::kObject, a.action)) {
            const std::string id = TillApprovals::issue(lease.db(), a);
            SignedInUser who = supervisor;
            who.workstation = c.user->workstation;
            OperationLog::write(lease.db(), who, "授权" + actionName + " 给" + c.user->userCode + " " + a.sale);
            tx.commit();
            return {{t::kApproval, QString::fromStdString(id)}};
        }
    }
    logRefusal();
    throw ApiError(shopdesk::protocol::ErrorCode::Forbidden, 403,
                   supervisor.userCode + " 没有" + actionName + "的权限，不能授权。");
}

// A till's shift for the signed-in cashier (TillShiftCall.h): opened,
// read and closed by the server alone, each in its own transaction; a
// retried close finds the shift closed and answers it as stored.
QJsonObject ServerApi::tillShift(Context& c) {
    namespace t = shopdesk::till;
    if (!c.user) Auth::requireSignedIn(c.user);
    const QString op = c.body.value(t::kOp).toString();
    auto set = target(c, "pTmp");
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    CallerRights rights(lease.db(), &*c.user);
    if (!rights.holds(t::kObject)) rights.refuse("work at the till");
    TillShifts shifts(lease.db(), *c.user, [&](const char* table) {
        const auto info = set->schema().table(table);
        if (!info) throw ApiError(500, std::string("no table ") + table);
        return nextRowIds(*set, lease.db(), *info, 1, 0);
    });
    const long long shift = c.body.value(t::kShift).toInteger();
    QJsonObject out;
    if (op == t::kOpCurrent)
        out = shifts.current(c.body.value(t::kTill).toString().toStdString());
    else if (op == t::kOpOpen)
        out = shifts.open(c.body.value(t::kTill).toString().toStdString(), c.body.value(t::kFloat).toDouble());
    else if (op == t::kOpFigures)
        out = shifts.figures(shift);
    else if (op == t::kOpClose)
        out = shifts.close(shift, c.body.value(t::kCounted).toArray());
    else
        badRequest("unknown shift operation: " + op.toStdString());
    if (op == t::kOpOpen || op == t::kOpClose) {
        const std::string till = out.value(t::kTill).toString().toStdString();
        OperationLog::write(lease.db(), *c.user,
                            (op == t::kOpOpen ? "开班 " : "交班 ") + std::to_string(out.value(t::kShift).toInteger()) +
                                (till.empty() ? std::string() : " " + till));
    }
    tx.commit();
    return out;
}

// An act on a stored bill (BillActCall.h): audit, un-audit or delete, all
// the act writes derived and checked by the server in one transaction.
QJsonObject ServerApi::billAct(Context& c) {
    auto set = target(c, "pTmp");
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    CallerRights rights(lease.db(), c.rightsUser());
    const SignedInUser logUser = c.logUser();
    const QJsonObject out =
        timed(lease.db(), [&] { return BillActs(*set, lease.db(), rights, c.rightsUser(), logUser).run(c.body); });
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    return out;
}

// The save of a draft bill (BillSaveCall.h): the lines that changed, the
// header and its total, written and checked by the server in one transaction.
QJsonObject ServerApi::billSave(Context& c) {
    auto set = target(c, "pTmp");
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    CallerRights rights(lease.db(), c.rightsUser());
    const QJsonObject out = timed(lease.db(), [&] { return BillSaves(*set, lease.db(), rights).run(c.body); });
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    return out;
}

// A till's hello (TillSyncCall.h): its contact noted, the counters of the
// registers it copies answered.
QJsonObject ServerApi::tillHello(Context& c) {
    if (!c.user) Auth::requireSignedIn(c.user);
    auto set = target(c, "pTmp");
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    const QJsonObject out = TillContacts::hello(lease.db(), *c.user, c.body);
    tx.commit();
    return out;
}

// A sale a till gave up unstored (TillSyncCall.h): logged once per request
// id, by a user who may work at the till.
QJsonObject ServerApi::tillVoid(Context& c) {
    if (!c.user) Auth::requireSignedIn(c.user);
    auto set = target(c, "pTmp");
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    CallerRights rights(lease.db(), &*c.user);
    if (!rights.holds(shopdesk::till::kObject)) rights.refuse("work at the till");
    TillContacts::voided(lease.db(), *c.user, c.body);
    const QJsonObject out;
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    return out;
}

QJsonObject ServerApi::billNo(Context& c) {
    const std::string key = str(c.body, "key");
    if (key.empty()) badRequest("the counter key is empty");
    const long long count = wholeNumber(c.body, shopdesk::protocol::key::Count, "billNo", 1, 1, kMostBillNosAtOnce);
    auto set = target(c, "pTmp");
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    const QJsonObject out{{QStringLiteral("seq"), nextBillNo(lease.db(), key, count)}};
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    return out;
}

QJsonObject ServerApi::nextId(Context& c) {
    namespace key = shopdesk::protocol::key;
    const QJsonValue name = c.body.value(key::Table);
    if (!name.isString() || name.toString().isEmpty()) badRequest("nextId names the table (table)");
    // A block of IDs (an import's new rows) and the number it must start above.
    const long long count = wholeNumber(c.body, key::Count, "nextId", 1, 1, kMostIdsAtOnce);
    const long long usedUpTo = wholeNumber(c.body, key::Above, "nextId", 0, 0, kHighestId);
    auto set = target(c, "pTmp");
    const auto table = set->schema().table(name.toString().toStdString());
    if (!table || !table->hasId()) badRequest("no table with an ID column: " + name.toString().toStdString());
    const std::string id = requestId(c.body);
    auto lease = set->acquire();
    WriteTransaction tx(lease.db());
    if (auto first = RequestLog::answerFor(lease.db(), id)) return *first;
    CallerRights rights(lease.db(), c.rightsUser());
    BookGuard::checkNewRow(table->name);
    WriteRights(lease.db(), rights).checkNewRow(*table);
    const QJsonObject out{{key::Id, nextRowIds(*set, lease.db(), *table, count, usedUpTo)}};
    RequestLog::remember(lease.db(), id, out);
    tx.commit();
    return out;
}

QJsonObject ServerApi::createAccount(Context& c) {
    if (!c.caller.local) auth_.requireRight(c.user, "mnuAcount");
    const std::string no = str(c.body, "AccountNo");
    const QString sysPassword = c.body.value(shopdesk::protocol::key::SysPassword).toString();
    if (sysPassword.isEmpty() && requirePasswords_ && !c.caller.local)
        badRequest("a new account set needs its SYS password (sysPassword): the server is reached over the network");
    // The new set's SYS signs in with the password chosen at creation from
    // the first moment (a database that existed keeps its own).
    const bool created =
        registry_.create(no, sysPassword.isEmpty() ? std::string() : shopdesk::hashPassword(sysPassword).toStdString());
    if (created) logOnOwnSet(c.user, "新建帐套 " + no);
    return {{QStringLiteral("created"), created}};
}

QJsonObject ServerApi::deleteAccount(Context& c) {
    namespace key = shopdesk::protocol::key;
    const std::string no = str(c.body, "AccountNo");
    // The SYS password of that account set stands in for a right in it: at
    // start-up nobody is signed in yet, and a right in the caller's own set
    // says nothing about another company's books.
    const bool bySysPassword = !c.caller.local && c.body.contains(key::SysPassword);
    AccountRegistry::validateAccountNo(no);
    if (!registry_.isListed(no)) throw UnknownAccountSet("unknown account set: " + no);
    if (bySysPassword) {
        auth_.checkSysPassword(no, c.body.value(key::SysPassword).toString(), c.caller.address);
    } else if (!c.caller.local) {
        auth_.requireRight(c.user, "mnuAcount");
        if (QString::fromStdString(c.user->account).compare(QString::fromStdString(no), Qt::CaseInsensitive) != 0)
            throw ApiError(shopdesk::protocol::ErrorCode::Forbidden, 403,
                           "deleting account set " + no + " needs its SYS password");
    }
    const bool atStartUp = bySysPassword && !c.user;
    // A set someone works in is never pulled away from under them.
    const auto users = auth_.signIns().workstationsOn(no);
    if (!users.empty()) {
        std::string names;
        for (const auto& w : users) names += (names.empty() ? "" : ", ") + (w.empty() ? std::string("?") : w);
        throw ApiError(shopdesk::protocol::ErrorCode::InUse, 409,
                       "account set " + no + " is in use by " + std::to_string(users.size()) +
                           " signed-in workstation(s): " + names + "; nothing was deleted");
    }
    // Open cursors hold the set's connections until they expire: they end now.
    registry_.remove(no, [this](AccountSet& set) { sessions_.dropCursorsOf(set); });
    logOnOwnSet(c.user, "删除帐套 " + no);
    if (atStartUp) {
        // Without a sign-in the client cannot write the list: its row goes here.
        auto list = registry_.registry()->acquire();
        auto drop = list.db().prepareOnce("DELETE FROM Act_UJSys WHERE AccountNo = ?");
        drop->bind(1, no);
        drop->step();
    }
    return {};
}

QJsonObject ServerApi::loginUsers(Context& c) { return auth_.loginUsers(c.body); }

QJsonObject ServerApi::signIn(Context& c) {
    QJsonObject answer = auth_.signIn(c.body, c.caller.address);
    // The connection now belongs to the new sign-in.
    auth_.bindSession(c.sessionId, answer.value(shopdesk::protocol::key::Token).toString().toStdString());
    return answer;
}

QJsonObject ServerApi::signOut(Context& c) { return auth_.signOut(c.caller.token); }

QJsonObject ServerApi::changePassword(Context& c) {
    Auth::requireSignedIn(c.user);
    return auth_.changePassword(*c.user, c.caller.token, c.body, c.caller.address);
}

std::optional<SignedInUser> ServerApi::admitManagement(const Caller& caller, const std::string& accountNo,
                                                       const char* menuRight) {
    if (caller.local) return std::nullopt;
    const auto user = auth_.identify(caller);
    Auth::requireAccount(user, accountNo);
    auth_.requireRight(user, menuRight);
    return user;
}

void ServerApi::logOnOwnSet(const std::optional<SignedInUser>& user, const std::string& operation) {
    if (!user) return;
    try {
        OperationLog::record(*registry_.open(user->account), *user, operation);
    } catch (const std::exception&) {}
}

std::string ServerApi::backupToStagingFile(const Caller& caller, const std::string& accountNo) {
    const auto user = admitManagement(caller, accountNo, "mnuBackup");
    try {
        AccountRegistry::validateAccountNo(accountNo);
        StagingFile copy(registry_.stagingFolder(), "backup");
        registry_.backup(accountNo, copy.path());
        logOnOwnSet(user, "备份帐套 " + accountNo);
        return copy.release();
    } catch (const std::invalid_argument& e) {
        throw ApiError(400, e.what());
    } catch (const SqlError& e) {
        if (e.isResourceFailure())
            throw ApiError(503, std::string("cannot make the backup now: ") + e.what(),
                           {{QStringLiteral("code"), QStringLiteral("unavailable")}});
        throw ApiError(404, e.what());
    } catch (const std::exception& e) {
        throw ApiError(404, e.what());
    }
}

std::optional<SignedInUser> ServerApi::checkRestore(const Caller& caller, const std::string& accountNo,
                                                    const std::string& accountName) {
    try {
        AccountRegistry::validateAccountNo(accountNo);
    } catch (const std::exception& e) {
        throw ApiError(400, e.what());
    }
    std::optional<SignedInUser> user;
    if (!caller.local) {
        // The restored set is a new one: the right is checked on the user's own set.
        user = auth_.identify(caller);
        auth_.requireRight(user, "mnuRestore");
    }
    // Numbers are the same in any letter case: a database put under another
    // spelling of a listed number could never be opened.
    const std::string listed = registry_.listedAs(accountNo);
    if (!listed.empty() && listed != accountNo)
        throw ApiError(400, "account set " + listed + " is listed: restore to " + listed + " as it is spelt there");
    if (QString::fromStdString(accountName).size() > 50)
        throw ApiError(400, "the account name is longer than 50 characters");
    return user;
}

QJsonObject ServerApi::restore(const Caller& caller, const std::string& accountNo, const std::string& accountName,
                               const std::string& uploadedFile) {
    const std::optional<SignedInUser> user = checkRestore(caller, accountNo, accountName);
    bool written = false;
    try {
        written = registry_.restore(accountNo, uploadedFile);
    } catch (const std::exception& e) {
        throw ApiError(400, std::string("cannot restore: ") + e.what());
    }
    const bool listed = !accountName.empty() && registry_.list(accountNo, accountName);
    if (written || listed) logOnOwnSet(user, "恢复帐套 " + accountNo);
    return {{QStringLiteral("written"), written}, {QStringLiteral("listed"), listed}};
}

}  // namespace server
