/*
 * Keeps a till's own SQLite file so that it can sell while offline. The file holds a mirror of
 * goods, members and payment methods refreshed from the server, blocks of bill numbers reserved
 * from the server plus the till's own temporary numbers, an outbox of sales waiting to upload,
 * held sales, voided sales, and users with password verifiers. Each statement goes through Stmt,
 * which throws TillStoreError when SQLite fails. Each write runs inside a Tx, which is rolled back
 * unless it is committed. Outbox rows move from STATE 0 (pending) to 1 (stored) or 2 (refused),
 * and Retry moves a refused row back to 0.
 */
#include "TillLocalStore.h"

#include "MalformedMessage.h"
#include "Protocol.h"
#include "ProtocolBatch.h"
#include "ProtocolOpen.h"
#include "TillSaleCall.h"
#include "TillSaleRequest.h"
#include "data/SqlServices.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "session/SessionState.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <sqlite3.h>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {

// The constructor runs these in order inside one transaction. "if not exists" lets an existing
// file keep its rows.
const char* const kSchema[] = {
    "create table if not exists Goods(ID integer primary key, BH text, TXM text, PM text, GG text, DW text, "
    "JJ real, JJJ real, JQJ real)",
    "create index if not exists Goods_BH on Goods(BH)",
    "create index if not exists Goods_TXM on Goods(TXM)",
    "create table if not exists Members(ID integer primary key, CARD text, NAME text, DISCOUNT real, CLOSED integer)",
    "create table if not exists Methods(SFKFSID integer primary key, MC text, ZHID integer, YHL integer)",
    "create table if not exists Versions(TBL text primary key, VER integer not null)",
    "create table if not exists Meta(K text primary key, V text)",
    // reserved bill numbers: NEXT..LAST of a month still to give
    "create table if not exists Numbers(ID integer primary key autoincrement, MONTH text not null, "
    "NEXT integer not null, LAST integer not null)",
    "create table if not exists Outbox(SEQ integer primary key autoincrement, ORD integer not null, "
    "SALENO text not null unique, REPLACED text, REQID text not null unique, BATCH text not null, SOLDAT text, "
    "TOTAL real, STATE integer not null, REASON text, STOREDAT text, RECEIPT text)",
    "create index if not exists Outbox_ORD on Outbox(STATE, ORD)",
    "create table if not exists Held(ID integer primary key autoincrement, HELDAT text, TOTAL real, NOTE text, "
    "HEADER text not null, LINES text not null)",
    // sales given up unstored while offline, for the server's operation log
    "create table if not exists Voids(SEQ integer primary key autoincrement, BODY text not null)",
    "create table if not exists Users(CODE text primary key collate nocase, ID integer, NAME text, GRP text, "
    "ITEMS text, SALT blob not null, ROUNDS integer not null, KEY blob not null, SAVEDAT text)",
    "create table if not exists KeptReads(SQL text primary key, ANSWER text not null)",
};

// The tables a refresh mirrors, by their names on the server.
const QStringList kSyncTables{u"HP"_s, u"VIP"_s, u"SFKFS"_s, u"ZH"_s};

constexpr qint64 kTemporaryBase = 9000000000LL;  // "PS9": above every real number until the year 9000
// The counter is capped at six digits so that it cannot spill into the till tag placed above it.
constexpr int kTemporarySeqMax = 999999;
// Rows asked for in each fetch after the first packet.
constexpr int kFetchPacket = 2000;

// A fixed-width format, so the text order of a stored time is also its time order. SalesOn and
// PruneStored depend on this.
const QString kDateTime = u"yyyy-MM-dd hh:mm:ss"_s;

// A null C string becomes a null QString rather than an empty one.
QString text(const char* p) { return p ? QString::fromUtf8(p) : QString(); }

QString monthKey(const QDate& d) { return d.toString(u"yyyyMM"_s); }

// A statement of the store's file, finalised with its scope.
class Stmt {
public:
    // Prepares the statement or throws. The constructor then never finishes, so no unprepared Stmt
    // is ever used.
    Stmt(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray s = sql.toUtf8();
        if (sqlite3_prepare_v2(db, s.constData(), int(s.size()), &m_st, nullptr) != SQLITE_OK)
            throw TillStoreError(u"收银机本地数据库出错：%1"_s.arg(text(sqlite3_errmsg(db))));
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // A null QString binds SQL NULL, while an empty non-null one binds ''. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, because `b` dies when this returns.
    Stmt& bind(int i, const QString& v) {
        if (v.isNull()) return bindNull(i);
        const QByteArray b = v.toUtf8();
        sqlite3_bind_text(m_st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& bind(int i, qint64 v) {
        sqlite3_bind_int64(m_st, i, v);
        return *this;
    }
    // Forwards an int so that it binds as a 64-bit integer rather than matching the double
    // overload.
    Stmt& bind(int i, int v) { return bind(i, qint64(v)); }
    Stmt& bind(int i, double v) {
        sqlite3_bind_double(m_st, i, v);
        return *this;
    }
    Stmt& bindNull(int i) {
        sqlite3_bind_null(m_st, i);
        return *this;
    }
    // A value as the server sent it: text, number, or nothing.
    Stmt& bind(int i, const QJsonValue& v) {
        switch (v.type()) {
        case QJsonValue::Double: return bind(i, v.toDouble());
        case QJsonValue::String: return bind(i, v.toString());
        case QJsonValue::Bool: return bind(i, qint64(v.toBool() ? -1 : 0));  // yes/no as stored: -1 / 0
        default: return bindNull(i);
        }
    }

    // Returns true while rows come and false once the statement is done. A constraint failure has
    // its own message because the extended error code keeps the primary code in its low byte.
    bool step() {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        const int ext = sqlite3_extended_errcode(m_db);
        if ((ext & 0xff) == SQLITE_CONSTRAINT)
            throw TillStoreError(u"收银机本地数据库拒绝了重复的记录：%1"_s.arg(text(sqlite3_errmsg(m_db))));
        throw TillStoreError(u"收银机本地数据库出错：%1"_s.arg(text(sqlite3_errmsg(m_db))));
    }
    // Resets the statement and clears its bindings so that one Stmt can serve a loop of writes.
    // Every run must therefore bind all of its parameters again.
    void run() {
        step();
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }

    bool isNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }
    qint64 int64(int c) const { return sqlite3_column_int64(m_st, c); }
    double real(int c) const { return sqlite3_column_double(m_st, c); }
    // Reads the byte count SQLite gives rather than stopping at the first zero byte.
    QString str(int c) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_st, c)) : QString();
    }
    // Keeps the column's storage type: an integer stays an integer and NULL becomes an invalid
    // QVariant.
    QVariant variant(int c) const {
        switch (sqlite3_column_type(m_st, c)) {
        case SQLITE_NULL: return {};
        case SQLITE_INTEGER: return QVariant(int64(c));
        case SQLITE_FLOAT: return QVariant(real(c));
        default: return QVariant(str(c));
        }
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// Every row of a statement on the server, all packets.
QJsonArray serverRows(platform::ServerConnection& cn, const QString& sql) {
    // Takes the first packet from the open, then fetches kFetchPacket rows at a time while there
    // is a cursor and no end has been reported.
    shopdesk::protocol::OpenAnswer a = cn.openProvider(u"pTmp"_s, sql, -1);
    QJsonArray rows = a.rows;
    QString cursor = a.cursor;
    bool eof = a.eof;
    while (!eof && !cursor.isEmpty()) {
        const shopdesk::protocol::FetchAnswer f = cn.fetch(cursor, kFetchPacket);
        for (const QJsonValue& r : f.rows) rows.append(r);
        eof = f.eof;
    }
    if (!cursor.isEmpty() && !eof) cn.closeCursor(cursor);
    return rows;
}

// A string is parsed as a whole number (text that is no number gives 0), and a number is rounded
// to the nearest integer.
qint64 jsonInt(const QJsonValue& v) {
    if (v.isString()) return v.toString().toLongLong();
    return qint64(std::llround(v.toDouble()));
}

// The month key is followed by the sequence padded to four digits, or five above 9999. So seq 42
// makes a four-digit tail and 12345 a five-digit one.
QString formatNumber(const QDate& month, qint64 seq) {
    return u"PS"_s + monthKey(month) + PadDigits(QString::number(seq), seq > 9999 ? 5 : 4);
}

// The till's tag in a temporary number: the last three digits of its name,
// or for a name that ends in none a fixed hash of it.
int tillTag(const QString& till) {
    // Collects up to three ASCII digits from the end of the name. "T1234" gives 234 and "Till07"
    // gives 7.
    QString digits;
    for (int i = int(till.size()) - 1; i >= 0 && digits.size() < 3 && till[i].isDigit() && till[i].unicode() < 128; --i)
        digits.prepend(till[i]);
    if (!digits.isEmpty()) return digits.toInt();
    quint32 h = 2166136261u;  // FNV-1a: the same tag on every run and platform
    for (const char c : till.toUtf8()) {
        h ^= quint8(c);
        h *= 16777619u;
    }
    return int(h % 1000);
}

// Replaces the sale's temporary ID by its real one in a digit run of text:
// the ID itself and its payments' IDs (ID * 100 + XH). Only whole runs of
// digits, so an amount or another ID that merely contains the digits stays.
QString rewriteDigits(const QString& s, const QString& from, const QString& to) {
    // With from "123" and to "456": "123" becomes "456" and the payment ID "12301" becomes
    // "45601". "1234" is kept, because it is neither the ID nor the ID with exactly two digits
    // after it.
    QString out;
    out.reserve(s.size() + 8);
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        if (!(s[i].isDigit() && s[i].unicode() < 128)) {
            out.append(s[i++]);
            continue;
        }
        int j = i;
        while (j < n && s[j].isDigit() && s[j].unicode() < 128) ++j;
        const QStringView run = QStringView(s).mid(i, j - i);
        if (run == from)
            out.append(to);
        else if (run.size() == from.size() + 2 && run.startsWith(from))
            out.append(to).append(run.right(2));
        else
            out.append(run);
        i = j;
    }
    return out;
}

// Walks every value of the JSON but never its keys. A number equal to `from` becomes `to`, and
// `from` × 100 + k for a whole k from 1 to 99 becomes `to` × 100 + k. Strings go through
// rewriteDigits.
QJsonValue rewriteSale(const QJsonValue& v, qint64 from, qint64 to) {
    switch (v.type()) {
    case QJsonValue::String: return rewriteDigits(v.toString(), QString::number(from), QString::number(to));
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == double(from)) return double(to);
        const double k = d - double(from) * 100;
        if (k >= 1 && k <= 99 && k == std::floor(k)) return double(to) * 100 + k;
        return v;
    }
    case QJsonValue::Array: {
        QJsonArray a;
        for (const QJsonValue& e : v.toArray()) a.append(rewriteSale(e, from, to));
        return a;
    }
    case QJsonValue::Object: {
        QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) it.value() = rewriteSale(it.value(), from, to);
        return o;
    }
    default: return v;
    }
}

// The sale's header (the change that writes its ID and number, not a line's)
// keeps the temporary number in ManualBillNo: a reprint shows it beside the
// real one, and finds the sale by the number on the customer's receipt.
QJsonObject keepTemporary(QJsonObject batch, qint64 id, const QString& real, const QString& temporary) {
    namespace key = shopdesk::protocol::key;
    // A till sale body carries its header under kSaleRow, so the header alone gets the temporary
    // number.
    if (IsTillSaleBody(batch)) {
        QJsonObject header = batch.value(shopdesk::till::kSaleRow).toObject();
        header.insert(u"ManualBillNo"_s, temporary);
        batch.insert(shopdesk::till::kSaleRow, header);
        return batch;
    }
    QJsonArray items = batch.value(key::Items).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        QJsonObject item = items.at(i).toObject();
        QJsonArray changes = item.value(key::Changes).toArray();
        bool marked = false;
        for (qsizetype c = 0; c < changes.size(); ++c) {
            QJsonObject change = changes.at(c).toObject();
            QJsonObject values = change.value(key::Values).toObject();
            // The change is matched by the real number and the real ID, so this has to run after
            // rewriteSale, as ReplaceTemporaryNumber does. Changes that carry ZBID are skipped.
            if (values.value(u"DJBH"_s).toString() != real || values.value(u"ID"_s).toDouble() != double(id) ||
                values.contains(u"ZBID"_s))
                continue;
            values.insert(u"ManualBillNo"_s, temporary);
            change.insert(key::Values, values);
            changes.replace(c, change);
            marked = true;
        }
        if (!marked) continue;
        item.insert(key::Changes, changes);
        items.replace(i, item);
    }
    batch.insert(key::Items, items);
    return batch;
}

// Reads columns in the order of kSaleColumns, so the two must change together. Text that is no
// JSON object reads as an empty object.
OfflineSale saleOf(const Stmt& q) {
    OfflineSale s;
    s.seq = q.int64(0);
    s.saleNo = q.str(1);
    s.replacedNo = q.str(2);
    s.requestId = q.str(3);
    s.batch = QJsonDocument::fromJson(q.str(4).toUtf8()).object();
    s.soldAt = QDateTime::fromString(q.str(5), kDateTime);
    s.total = q.real(6);
    s.state = OfflineSale::State(q.int64(7));
    s.reason = q.str(8);
    s.storedAt = QDateTime::fromString(q.str(9), kDateTime);
    s.receipt = QJsonDocument::fromJson(q.str(10).toUtf8()).object();
    return s;
}

const QString kSaleColumns = u"SEQ, SALENO, REPLACED, REQID, BATCH, SOLDAT, TOTAL, STATE, REASON, STOREDAT, RECEIPT"_s;

QString compact(const QJsonObject& o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }
QString compact(const QJsonArray& a) { return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact)); }

}  // namespace

// One write of the store: all of it or none.
class TillLocalStore::Tx {
public:
    // "begin immediate" takes the write lock at the start, so another writer waits, up to the busy
    // timeout, before anything is done. The destructor rolls back whatever was not committed,
    // including when an exception unwinds through it.
    explicit Tx(const TillLocalStore& s) : m_s(s) { m_s.exec("begin immediate"); }
    ~Tx() {
        if (!m_done) sqlite3_exec(m_s.m_db, "rollback", nullptr, nullptr, nullptr);
    }
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;
    void commit() {
        m_s.exec("commit");
        m_done = true;
    }

private:
    const TillLocalStore& m_s;
    bool m_done = false;
};

// FULLMUTEX lets SQLite serialise the connection's use across threads. When the open fails, SQLite
// may still have made a handle, so it is closed before the throw.
TillLocalStore::TillLocalStore(const QString& path, const QString& till) : m_path(path), m_till(till) {
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        const QString why = text(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw TillStoreError(u"不能打开收银机本地数据库 %1：%2"_s.arg(path, why));
    }
    // A locked file is retried for up to 5000 ms before SQLite reports busy.
    sqlite3_busy_timeout(m_db, 5000);
    try {
        exec("pragma journal_mode=WAL");
        // a paid sale is on disk when Enqueue returns, also after a power cut
        exec("pragma synchronous=FULL");
        Tx tx(*this);
        for (const char* sql : kSchema) exec(sql);
        // a file made before the outbox kept receipts gets the column
        bool receipts = false;
        // Column 1 of table_info is the column's name. The column is added only when no column of
        // that name exists, so opening the file again adds nothing.
        for (Stmt columns(m_db, u"pragma table_info(Outbox)"_s); columns.step();)
            receipts = receipts || columns.str(1).compare(u"RECEIPT"_s, Qt::CaseInsensitive) == 0;
        if (!receipts) exec("alter table Outbox add column RECEIPT text");
        tx.commit();
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

TillLocalStore::~TillLocalStore() { sqlite3_close(m_db); }

// One file for each account number.
QString TillLocalStore::PathFor(const QString& accountNo) {
    return session::ProgramFile(u"till-%1.db"_s.arg(accountNo));
}

// Runs SQL that takes no parameters and throws with SQLite's message. The message is freed before
// the throw.
void TillLocalStore::exec(const char* sql) const {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString why = text(err);
        sqlite3_free(err);
        throw TillStoreError(u"收银机本地数据库出错：%1"_s.arg(why));
    }
}

// ---------------------------------------------------------------- the mirror

namespace {

// Binds the nine columns in the order of the goods select in Refresh, with BARCODE going into TXM.
// The ID is then bound again as an integer, because JSON numbers arrive as doubles.
void upsertGoods(Stmt& ins, const QJsonArray& row) {
    // ID, BH, BARCODE, PM, GG, DW, JJ, JJJ, JQJ
    for (int c = 0; c < 9; ++c) ins.bind(c + 1, row.at(c));
    ins.bind(1, jsonInt(row.at(0)));
    ins.run();
}

// CLOSED is stored as 1 or 0, whether the server sent a bool or a number.
void upsertMember(Stmt& ins, const QJsonArray& row) {
    // ID, VIPCardID, VIPName, iDiscount, IsClose
    for (int c = 0; c < 5; ++c) ins.bind(c + 1, row.at(c));
    ins.bind(1, jsonInt(row.at(0)));
    const QJsonValue closed = row.at(4);
    ins.bind(5, qint64(closed.isBool() ? closed.toBool() : closed.toDouble() != 0));
    ins.run();
}

}  // namespace

// Reads the server's counters, then decides for each table whether to read it whole, read only its
// changed rows, or read nothing. Every network read happens before the transaction opens, so a
// failed read leaves the file as it was. The rows, the new counters and the refresh time are then
// written together. A store with no refresh time is read whole.
TillRefreshResult TillLocalStore::Refresh(platform::ServerConnection& connection) {
    TillRefreshResult result;
    const bool first = !LastRefresh().isValid();
    result.full = first;
    // The server's counters are read before the rows: a row changed after
    // this read carries a higher counter and comes again next time.
    std::map<QString, qint64> server;
    for (const QJsonValue& r : serverRows(connection, u"select TBL, VER from Sync_Ver"_s)) {
        const QJsonArray row = r.toArray();
        // A table missing from Sync_Ver reads as 0 below, because the map's operator[] inserts 0.
        server[row.at(0).toString().trimmed().toUpper()] = jsonInt(row.at(1));
    }
    std::map<QString, qint64> local;
    std::map<QString, bool> whole;  // read the table whole
    for (const QString& t : kSyncTables) {
        local[t] = Version(t);
        // a counter that went back (the set was restored from a backup) says nothing of what changed
        whole[t] = first || server[t] < local[t];
    }
    // Lists the row IDs changed after `ver`, with DEL 0 for rows added or changed and 1 for rows
    // deleted. The arguments are put into the SQL text, not bound.
    const auto changedSince = [](const QString& table, qint64 ver, int del) {
        return u"select RID from Sync_Row where TBL = '%1' and VER > %2 and DEL = %3"_s.arg(table).arg(ver).arg(del);
    };

    // Everything is read first; the file is written in one transaction after.
    const QString goodsCols = u"select ID, BH, BARCODE, PM, GG, DW, JJ, JJJ, JQJ from HP"_s;
    QJsonArray goods, goodsGone;
    if (whole[u"HP"_s]) {
        goods = serverRows(connection, goodsCols);
    } else if (server[u"HP"_s] != local[u"HP"_s]) {
        goods =
            serverRows(connection, goodsCols + u" where ID in ("_s + changedSince(u"HP"_s, local[u"HP"_s], 0) + u")"_s);
        goodsGone = serverRows(connection, changedSince(u"HP"_s, local[u"HP"_s], 1));
    }
    const QString memberCols = u"select ID, VIPCardID, VIPName, iDiscount, IsClose from VIP"_s;
    QJsonArray members, membersGone;
    if (whole[u"VIP"_s]) {
        members = serverRows(connection, memberCols);
    } else if (server[u"VIP"_s] != local[u"VIP"_s]) {
        members = serverRows(connection,
                             memberCols + u" where ID in ("_s + changedSince(u"VIP"_s, local[u"VIP"_s], 0) + u")"_s);
        membersGone = serverRows(connection, changedSince(u"VIP"_s, local[u"VIP"_s], 1));
    }
    // few rows: read whole whenever a method or an account changed
    const bool methodsStale = whole[u"SFKFS"_s] || whole[u"ZH"_s] || server[u"SFKFS"_s] != local[u"SFKFS"_s] ||
                              server[u"ZH"_s] != local[u"ZH"_s];
    QJsonArray methods;
    if (methodsStale)
        methods = serverRows(connection,
                             u"select S.ID as SFKFSID, S.MC, S.ZHID, Z.YHL from SFKFS S, ZH Z "
                             u"where S.ZHID = Z.ID order by S.ID"_s);

    Tx tx(*this);
    // Emptying the table before a whole read also drops the rows that the server no longer has.
    if (whole[u"HP"_s]) exec("delete from Goods");
    {
        Stmt ins(m_db,
                 u"insert or replace into Goods(ID, BH, TXM, PM, GG, DW, JJ, JJJ, JQJ) "
                 u"values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
        for (const QJsonValue& r : goods) upsertGoods(ins, r.toArray());
        Stmt del(m_db, u"delete from Goods where ID = ?"_s);
        for (const QJsonValue& r : goodsGone) {
            del.bind(1, jsonInt(r.toArray().at(0))).run();
            // sqlite3_changes counts only rows that were really deleted, so an ID the file never
            // held adds nothing.
            result.goodsDeleted += sqlite3_changes(m_db);
        }
    }
    // Counts rows received from the server, not rows whose content differed.
    result.goodsChanged = int(goods.size());
    if (whole[u"VIP"_s]) exec("delete from Members");
    {
        Stmt ins(m_db, u"insert or replace into Members(ID, CARD, NAME, DISCOUNT, CLOSED) values (?, ?, ?, ?, ?)"_s);
        for (const QJsonValue& r : members) upsertMember(ins, r.toArray());
        Stmt del(m_db, u"delete from Members where ID = ?"_s);
        for (const QJsonValue& r : membersGone) {
            del.bind(1, jsonInt(r.toArray().at(0))).run();
            result.membersDeleted += sqlite3_changes(m_db);
        }
    }
    result.membersChanged = int(members.size());
    if (methodsStale) {
        // The methods are replaced as a whole, always together with a fresh read.
        exec("delete from Methods");
        Stmt ins(m_db, u"insert into Methods(SFKFSID, MC, ZHID, YHL) values (?, ?, ?, ?)"_s);
        for (const QJsonValue& r : methods) {
            const QJsonArray row = r.toArray();
            for (int c = 0; c < 4; ++c) ins.bind(c + 1, row.at(c));
            ins.run();
        }
        result.methodsChanged = int(methods.size());
    }
    {
        // Stores the counters read before the rows, so a change made during the read comes again
        // next time.
        Stmt ver(m_db, u"insert or replace into Versions(TBL, VER) values (?, ?)"_s);
        for (const QString& t : kSyncTables) ver.bind(1, t).bind(2, server[t]).run();
        Stmt meta(m_db, u"insert or replace into Meta(K, V) values ('refreshed', ?)"_s);
        meta.bind(1, QDateTime::currentDateTime().toString(kDateTime)).run();
    }
    tx.commit();
    return result;
}

// The name is matched in upper case. A table that was never refreshed gives 0.
qint64 TillLocalStore::Version(const QString& table) const {
    Stmt q(m_db, u"select VER from Versions where TBL = ?"_s);
    q.bind(1, table.toUpper());
    return q.step() ? q.int64(0) : 0;
}

// An invalid time means no refresh ever committed, and Refresh then reads every table whole.
QDateTime TillLocalStore::LastRefresh() const {
    Stmt q(m_db, u"select V from Meta where K = 'refreshed'"_s);
    return q.step() ? QDateTime::fromString(q.str(0), kDateTime) : QDateTime();
}

namespace {

// Reads in the column order of the FindGoods and GoodsById selects. A NULL price stays an invalid
// QVariant, which FindScaleGoods treats as no price.
void readGoods(const Stmt& q, TillGoods& found) {
    found.id = q.variant(0);
    found.code = q.variant(1);
    found.name = q.variant(2);
    found.size = q.variant(3);
    found.unit = q.variant(4);
    found.price = q.isNull(5) ? QVariant() : QVariant(q.real(5));
}

}  // namespace

// ?1 stands for the same code in each place. A code match sorts before a bar code match, and the
// lowest ID breaks ties.
bool TillLocalStore::FindGoods(const QString& code, TillGoods& found) const {
    // the code first, then the bar code, as the till looks it up on the server
    Stmt q(m_db,
           u"select ID, BH, PM, GG, DW, JQJ from Goods where BH = ?1 or TXM = ?1 "
           u"order by case when BH = ?1 then 0 else 1 end, ID limit 1"_s);
    q.bind(1, code);
    if (!q.step()) return false;
    readGoods(q, found);
    return true;
}

bool TillLocalStore::GoodsById(qint64 id, TillGoods& found) const {
    Stmt q(m_db, u"select ID, BH, PM, GG, DW, JQJ from Goods where ID = ?"_s);
    q.bind(1, id);
    if (!q.step()) return false;
    readGoods(q, found);
    return true;
}

QVector<TillPaymentMethod> TillLocalStore::PaymentMethods() const {
    Stmt q(m_db, u"select SFKFSID, MC, ZHID, YHL from Methods order by SFKFSID"_s);
    QVector<TillPaymentMethod> out;
    while (q.step()) {
        TillPaymentMethod m;
        m.id = int(q.int64(0));
        m.name = q.str(1).trimmed();
        m.account = int(q.int64(2));
        m.cash = q.int64(3) == 0;  // as TillPaymentMethods reads the account's flag
        out.append(m);
    }
    return out;
}

bool TillLocalStore::Member(qint64 id, TillMember& found) const {
    Stmt q(m_db, u"select ID, CARD, NAME, DISCOUNT, CLOSED from Members where ID = ?"_s);
    q.bind(1, id);
    if (!q.step()) return false;
    found.id = q.int64(0);
    found.card = q.str(1);
    found.name = q.str(2);
    // A member with no discount gets a factor of 1.
    found.discount = q.isNull(3) ? 1 : q.real(3);
    found.closed = q.int64(4) != 0;
    return true;
}

// Only a factor strictly between 0 and 1 applies. 0.9 gives 0.9, while 0, 1, 1.2, an unknown
// member or an id of 0 or less give 1.
double TillLocalStore::MemberFactor(qint64 id) const {
    TillMember m;
    if (id <= 0 || !Member(id, m)) return 1;
    return m.discount > 0 && m.discount < 1 ? m.discount : 1;
}

// ---------------------------------------------------------------- bill numbers

int TillLocalStore::NumbersLeft(const QDate& day) const {
    // Sums what each unfinished block still holds: a block with NEXT 5 and LAST 10 holds 6.
    // Used-up blocks (NEXT > LAST) count for nothing.
    Stmt q(m_db, u"select coalesce(sum(LAST - NEXT + 1), 0) from Numbers where MONTH = ? and NEXT <= LAST"_s);
    q.bind(1, monthKey(day));
    q.step();
    return int(q.int64(0));
}

int TillLocalStore::ReserveNumbers(platform::ServerConnection& connection, const QDate& month, int count) {
    // Returns how many numbers the month holds afterwards.
    if (!month.isValid() || count < 1 || count > 1000) throw TillStoreError(u"预留单号的数量必须在1到1000之间"_s);
    const int left = NumbersLeft(month);
    // The server is asked only when the numbers left are under half of `count`. With a count of
    // 100, 50 left returns 50, while 49 left draws a new block.
    if (left * 2 >= count) return left;
    const QString key = u"LSKD"_s + monthKey(month);
    // The server call happens before the transaction, so no lock is held while it runs.
    const qint64 first = std::max<qint64>(1, connection.billNo(key, count));
    // a month holds kMaxBillSeq numbers: what the counter gave beyond is no number
    const qint64 last = std::min<qint64>(first + count - 1, kMaxBillSeq);
    // When everything the counter gave lies beyond kMaxBillSeq, no block is stored.
    if (first > last) return left;
    Tx tx(*this);
    Stmt ins(m_db, u"insert into Numbers(MONTH, NEXT, LAST) values (?, ?, ?)"_s);
    ins.bind(1, monthKey(month)).bind(2, first).bind(3, last).run();
    tx.commit();
    return left + int(last - first + 1);
}

namespace {

// The next reserved number of the day's month, taken inside the caller's
// transaction; empty when the month has none left.
QString takeReserved(sqlite3* db, const QDate& day) {
    // Takes from the oldest block first. A block stays in the table once used up, and the NEXT <=
    // LAST filter then passes over it.
    Stmt q(db, u"select ID, NEXT from Numbers where MONTH = ? and NEXT <= LAST order by ID limit 1"_s);
    q.bind(1, monthKey(day));
    if (!q.step()) return {};
    const qint64 id = q.int64(0);
    const qint64 next = q.int64(1);
    Stmt up(db, u"update Numbers set NEXT = NEXT + 1 where ID = ?"_s);
    up.bind(1, id).run();
    return formatNumber(day, next);
}

}  // namespace

// A reserved number is taken when the month has one. Otherwise a temporary number is made from one
// counter kept across all months. Either way the number and its counter move in one transaction.
QString TillLocalStore::TakeNumber(const QDate& day) {
    if (!day.isValid()) throw TillStoreError(u"单据日期无效，不能生成单号"_s);
    Tx tx(*this);
    QString no = takeReserved(m_db, day);
    if (no.isEmpty()) {
        Stmt cur(m_db, u"select V from Meta where K = 'temporary'"_s);
        // With no counter stored yet, the first temporary sequence is 1.
        const qint64 seq = (cur.step() ? cur.str(0).toLongLong() : 0) + 1;
        if (seq > kTemporarySeqMax) throw TillStoreError(u"收银机的临时单号已用完，请联网后再收款"_s);
        Stmt up(m_db, u"insert or replace into Meta(K, V) values ('temporary', ?)"_s);
        up.bind(1, QString::number(seq)).run();
        // Tag 123 and seq 45 give 9000000000 + 123000000 + 45 = 9123000045, so "PS9123000045". A
        // tag below 1000 and a seq of at most 999999 keep the number to ten digits.
        no = u"PS"_s + QString::number(kTemporaryBase + qint64(tillTag(m_till)) * 1000000 + seq);
    }
    tx.commit();
    return no;
}

bool TillLocalStore::isTemporary(const QString& billNo) {
    // Exactly "PS9" followed by nine more ASCII digits, twelve characters in all. The loop checks
    // every character after "PS".
    if (billNo.size() != 12 || !billNo.startsWith(u"PS9"_s)) return false;
    for (int i = 2; i < 12; ++i)
        if (!(billNo[i].isDigit() && billNo[i].unicode() < 128)) return false;
    return true;
}

// ---------------------------------------------------------------- the outbox

qint64 TillLocalStore::Enqueue(const OfflineSale& sale) {
    // The number and the request id are both needed: SALENO and REQID are unique, and a second
    // sale with either is refused in step() with the duplicate message.
    if (sale.saleNo.isEmpty() || sale.requestId.isEmpty())
        throw TillStoreError(u"离线销售缺少单号或请求号，不能保存"_s);
    // the sale must be one the uploader can send, under the sale's request id:
    // the till's sale call with its lines (or a batch as older versions kept it)
    QJsonObject batch = IsTillSaleBody(sale.batch) ? sale.batch : TillSaleFromBatch(sale.batch);
    if (batch.value(shopdesk::till::kLines).toArray().isEmpty()) throw TillStoreError(u"离线销售没有可保存的内容"_s);
    batch.insert(shopdesk::protocol::key::RequestId, sale.requestId);
    Tx tx(*this);
    // ORD is computed as max + 1 inside the same transaction, so each new sale goes to the end of
    // the upload order. STATE 0 makes it pending.
    Stmt ins(m_db,
             u"insert into Outbox(ORD, SALENO, REPLACED, REQID, BATCH, SOLDAT, TOTAL, STATE, RECEIPT) "
             u"values ((select coalesce(max(ORD), 0) + 1 from Outbox), ?, ?, ?, ?, ?, ?, 0, ?)"_s);
    // An empty replaced number and an empty receipt are stored as NULL. An invalid sale time is
    // stored as the time of the call.
    ins.bind(1, sale.saleNo)
        .bind(2, sale.replacedNo.isEmpty() ? QString() : sale.replacedNo)
        .bind(3, sale.requestId)
        .bind(4, compact(batch))
        .bind(5, (sale.soldAt.isValid() ? sale.soldAt : QDateTime::currentDateTime()).toString(kDateTime))
        .bind(6, sale.total)
        .bind(7, sale.receipt.isEmpty() ? QString() : compact(sale.receipt))
        .run();
    // Returns the new row's SEQ, which the other outbox calls take.
    const qint64 seq = sqlite3_last_insert_rowid(m_db);
    tx.commit();
    return seq;
}

QVector<OfflineSale> TillLocalStore::Pending() const {
    // Returns rows in upload order, which Retry can change.
    Stmt q(m_db, u"select %1 from Outbox where STATE = 0 order by ORD"_s.arg(kSaleColumns));
    QVector<OfflineSale> out;
    while (q.step()) out.append(saleOf(q));
    return out;
}

QVector<OfflineSale> TillLocalStore::Refused() const {
    Stmt q(m_db, u"select %1 from Outbox where STATE = 2 order by ORD"_s.arg(kSaleColumns));
    QVector<OfflineSale> out;
    while (q.step()) out.append(saleOf(q));
    return out;
}

bool TillLocalStore::Sale(qint64 seq, OfflineSale& found) const {
    Stmt q(m_db, u"select %1 from Outbox where SEQ = ?"_s.arg(kSaleColumns));
    q.bind(1, seq);
    if (!q.step()) return false;
    found = saleOf(q);
    return true;
}

// Returns the newest sales of the day first.
QVector<OfflineSale> TillLocalStore::SalesOn(const QDate& day) const {
    // SOLDAT is written "yyyy-MM-dd hh:mm:ss": the day is its first ten characters
    Stmt q(m_db,
           u"select %1 from Outbox where substr(SOLDAT, 1, 10) = ? order by SOLDAT desc, SEQ desc"_s.arg(kSaleColumns));
    q.bind(1, day.toString(u"yyyy-MM-dd"_s));
    QVector<OfflineSale> out;
    while (q.step()) out.append(saleOf(q));
    return out;
}

bool TillLocalStore::SaleByNumber(const QString& billNo, OfflineSale& found) const {
    // Finds a sale by its current number or by the temporary number it replaced. When several rows
    // match, the highest SEQ wins.
    Stmt q(m_db,
           u"select %1 from Outbox where SALENO = ?1 or REPLACED = ?1 order by SEQ desc limit 1"_s.arg(kSaleColumns));
    q.bind(1, billNo);
    if (!q.step()) return false;
    found = saleOf(q);
    return true;
}

int TillLocalStore::PendingCount() const {
    Stmt q(m_db, u"select count(*) from Outbox where STATE = 0"_s);
    q.step();
    return int(q.int64(0));
}

int TillLocalStore::RefusedCount() const {
    Stmt q(m_db, u"select count(*) from Outbox where STATE = 2"_s);
    q.step();
    return int(q.int64(0));
}

void TillLocalStore::MarkStored(qint64 seq) {
    Tx tx(*this);
    // Marks a row stored whatever its state, and clears the reason.
    Stmt up(m_db, u"update Outbox set STATE = 1, REASON = null, STOREDAT = ? where SEQ = ?"_s);
    up.bind(1, QDateTime::currentDateTime().toString(kDateTime)).bind(2, seq).run();
    tx.commit();
}

void TillLocalStore::MarkRefused(qint64 seq, const QString& reason) {
    Tx tx(*this);
    // Only a pending row becomes refused, so a sale already stored stays stored.
    Stmt up(m_db, u"update Outbox set STATE = 2, REASON = ?, STOREDAT = ? where SEQ = ? and STATE = 0"_s);
    up.bind(1, reason).bind(2, QDateTime::currentDateTime().toString(kDateTime)).bind(3, seq).run();
    tx.commit();
}

void TillLocalStore::Retry(qint64 seq) {
    Tx tx(*this);
    // a refused batch stored nothing on the server, so its request id is free to send again
    Stmt up(m_db,
            u"update Outbox set STATE = 0, ORD = (select max(ORD) + 1 from Outbox) where SEQ = ? and "
            u"STATE = 2"_s);
    up.bind(1, seq).run();
    tx.commit();
}

QString TillLocalStore::ReplaceTemporaryNumber(platform::ServerConnection& connection, qint64 seq) {
    OfflineSale sale;
    if (!Sale(seq, sale)) throw TillStoreError(u"离线销售 %1 不存在"_s.arg(seq));
    // A number that is no temporary one, or a sale that is not pending, is returned unchanged.
    if (!isTemporary(sale.saleNo) || sale.state != OfflineSale::State::Pending) return sale.saleNo;
    const QDate day = sale.soldAt.isValid() ? sale.soldAt.date() : QDate::currentDate();
    // A number of the sale's month: drawn from the server when the reserved
    // block has none (a draw whose answer is lost leaves a gap, never a second
    // number on the sale), else taken from the block in the rewrite's own
    // transaction.
    const QString drawn =
        NumbersLeft(day) > 0 ? QString() : MakeBillNoOn(connection, u"PS"_s, day.toString(u"yyyy-MM-dd"_s), u"LSKD"_s);
    Tx tx(*this);
    const QString real = drawn.isEmpty() ? takeReserved(m_db, day) : drawn;
    if (real.isEmpty()) throw TillStoreError(u"收银机没有可用的单号"_s);
    // The digits after "PS" are the sale's ID, so "PS9123000045" gives 9123000045. rewriteSale and
    // keepTemporary both rely on this.
    const qint64 from = sale.saleNo.mid(2).toLongLong();
    const qint64 to = real.mid(2).toLongLong();
    const QJsonObject batch = keepTemporary(rewriteSale(sale.batch, from, to).toObject(), to, real, sale.saleNo);
    // Updates the row only while it still has the temporary number, and keeps that number in
    // REPLACED so SaleByNumber can still find the sale by it.
    Stmt up(m_db, u"update Outbox set SALENO = ?, REPLACED = ?, BATCH = ? where SEQ = ? and SALENO = ?"_s);
    up.bind(1, real).bind(2, sale.saleNo).bind(3, compact(batch)).bind(4, seq).bind(5, sale.saleNo).run();
    tx.commit();
    return real;
}

// Deletes only stored rows sold before the given time, and returns how many went.
int TillLocalStore::PruneStored(const QDateTime& soldBefore) {
    Tx tx(*this);
    // SOLDAT is written "yyyy-MM-dd hh:mm:ss", so its text order is its time order
    Stmt del(m_db, u"delete from Outbox where STATE = 1 and SOLDAT < ?"_s);
    del.bind(1, soldBefore.toString(kDateTime)).run();
    const int gone = sqlite3_changes(m_db);
    tx.commit();
    return gone;
}

// ---------------------------------------------------------------- voided sales

qint64 TillLocalStore::KeepVoid(const QJsonObject& body) {
    // Keeps the body until VoidLogged removes it. Returns its SEQ.
    Tx tx(*this);
    Stmt ins(m_db, u"insert into Voids(BODY) values (?)"_s);
    ins.bind(1, compact(body)).run();
    const qint64 seq = sqlite3_last_insert_rowid(m_db);
    tx.commit();
    return seq;
}

QVector<OfflineVoid> TillLocalStore::Voids() const {
    // Returns voids oldest first.
    Stmt q(m_db, u"select SEQ, BODY from Voids order by SEQ"_s);
    QVector<OfflineVoid> out;
    while (q.step()) out.append({q.int64(0), QJsonDocument::fromJson(q.str(1).toUtf8()).object()});
    return out;
}

void TillLocalStore::VoidLogged(qint64 seq) {
    Tx tx(*this);
    Stmt del(m_db, u"delete from Voids where SEQ = ?"_s);
    del.bind(1, seq).run();
    tx.commit();
}

// ---------------------------------------------------------------- held sales

qint64 TillLocalStore::HoldSale(const LocalHeldSale& sale) {
    // A null note is stored as an empty string. An invalid time is stored as the time of the call.
    Tx tx(*this);
    Stmt ins(m_db, u"insert into Held(HELDAT, TOTAL, NOTE, HEADER, LINES) values (?, ?, ?, ?, ?)"_s);
    ins.bind(1, (sale.heldAt.isValid() ? sale.heldAt : QDateTime::currentDateTime()).toString(kDateTime))
        .bind(2, sale.total)
        .bind(3, sale.note.isNull() ? QString(u""_s) : sale.note)
        .bind(4, compact(sale.header))
        .bind(5, compact(sale.lines))
        .run();
    const qint64 id = sqlite3_last_insert_rowid(m_db);
    tx.commit();
    return id;
}

namespace {

LocalHeldSale heldOf(const Stmt& q) {
    LocalHeldSale s;
    s.id = q.int64(0);
    s.heldAt = QDateTime::fromString(q.str(1), kDateTime);
    s.total = q.real(2);
    s.note = q.str(3);
    s.header = QJsonDocument::fromJson(q.str(4).toUtf8()).object();
    s.lines = QJsonDocument::fromJson(q.str(5).toUtf8()).array();
    return s;
}

}  // namespace

QVector<LocalHeldSale> TillLocalStore::HeldSales() const {
    Stmt q(m_db, u"select ID, HELDAT, TOTAL, NOTE, HEADER, LINES from Held order by ID"_s);
    QVector<LocalHeldSale> out;
    while (q.step()) out.append(heldOf(q));
    return out;
}

bool TillLocalStore::TakeHeldSale(qint64 id, LocalHeldSale& taken) {
    // Reading the row and deleting it in one transaction means a held sale can be taken at most
    // once. When the ID is unknown, false is returned and the transaction rolls back.
    Tx tx(*this);
    Stmt q(m_db, u"select ID, HELDAT, TOTAL, NOTE, HEADER, LINES from Held where ID = ?"_s);
    q.bind(1, id);
    if (!q.step()) return false;
    taken = heldOf(q);
    Stmt del(m_db, u"delete from Held where ID = ?"_s);
    del.bind(1, id).run();
    tx.commit();
    return true;
}

// ---------------------------------------------------------------- users offline

namespace {

constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;

// PBKDF2 with SHA-256 over the UTF-8 password, giving kKeyBytes bytes.
QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kKeyBytes);
}

// Salt and key are stored as base64 text.
QByteArray blob(const Stmt& q, int c) { return QByteArray::fromBase64(q.str(c).toLatin1()); }

TillUser userOf(const Stmt& q) {
    TillUser u;
    u.code = q.str(0);
    u.id = q.int64(1);
    u.name = q.str(2);
    u.group = q.str(3);
    u.tillItems = q.str(4);
    u.savedAt = QDateTime::fromString(q.str(5), kDateTime);
    return u;
}

const QString kUserColumns = u"CODE, ID, NAME, GRP, ITEMS, SAVEDAT"_s;

}  // namespace

// A new random salt from the system generator on each call, so the same password gives a different
// key each time.
TillUserVerifier TillUserVerifier::Make(const QString& password, int iterations) {
    TillUserVerifier v;
    v.salt.resize(kSaltBytes);
    QRandomGenerator::system()->generate(v.salt.begin(), v.salt.end());
    v.iterations = iterations;
    v.key = derive(password, v.salt, iterations);
    return v;
}

bool TillUserVerifier::Matches(const QString& password) const {
    // An empty salt, a round count of zero or less, or a key of the wrong size never matches.
    if (salt.isEmpty() || iterations <= 0 || key.size() != kKeyBytes) return false;
    const QByteArray tried = derive(password, salt, iterations);
    // every byte compared, whatever the first difference
    unsigned char diff = 0;
    for (int i = 0; i < kKeyBytes; ++i) diff |= static_cast<unsigned char>(tried[i] ^ key[i]);
    return diff == 0;
}

void TillLocalStore::RememberUser(const TillUser& user, const TillUserVerifier& verifier) {
    Tx tx(*this);
    // CODE compares without case, so saving "abc" replaces "ABC". The code is stored as given,
    // while the lookups trim it.
    Stmt del(m_db, u"delete from Users where CODE = ?"_s);
    del.bind(1, user.code).run();
    Stmt ins(m_db,
             u"insert into Users(CODE, ID, NAME, GRP, ITEMS, SALT, ROUNDS, KEY, SAVEDAT) "
             "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    ins.bind(1, user.code)
        .bind(2, user.id)
        .bind(3, user.name)
        .bind(4, user.group)
        .bind(5, user.tillItems.isNull() ? QString(u""_s) : user.tillItems)
        .bind(6, QString::fromLatin1(verifier.salt.toBase64()))
        .bind(7, verifier.iterations)
        .bind(8, QString::fromLatin1(verifier.key.toBase64()))
        .bind(9, (user.savedAt.isValid() ? user.savedAt : QDateTime::currentDateTime()).toString(kDateTime))
        .run();
    tx.commit();
}

QVector<TillUser> TillLocalStore::Users() const {
    Stmt q(m_db, u"select %1 from Users order by CODE"_s.arg(kUserColumns));
    QVector<TillUser> out;
    while (q.step()) out.append(userOf(q));
    return out;
}

bool TillLocalStore::User(const QString& code, TillUser& found) const {
    Stmt q(m_db, u"select %1 from Users where CODE = ?"_s.arg(kUserColumns));
    // Trimmed here, and matched without case through the column's collation.
    q.bind(1, code.trimmed());
    if (!q.step()) return false;
    found = userOf(q);
    return true;
}

bool TillLocalStore::CheckUser(const QString& code, const QString& password, TillUser& found) const {
    // SALT, ROUNDS and KEY come after the six user columns, as columns 6 to 8.
    Stmt q(m_db, u"select %1, SALT, ROUNDS, KEY from Users where CODE = ?"_s.arg(kUserColumns));
    q.bind(1, code.trimmed());
    if (!q.step()) return false;
    TillUserVerifier v;
    v.salt = blob(q, 6);
    v.iterations = int(q.int64(7));
    v.key = blob(q, 8);
    if (!v.Matches(password)) return false;
    found = userOf(q);
    return true;
}

int TillLocalStore::ForgetUsersExcept(const QStringList& codes) {
    QSet<QString> kept;
    // Compares in upper case, as the nocase column does. An empty list removes every user.
    for (const QString& c : codes) kept.insert(c.trimmed().toUpper());
    Tx tx(*this);
    QStringList gone;
    for (Stmt q(m_db, u"select CODE from Users"_s); q.step();)
        if (!kept.contains(q.str(0).toUpper())) gone << q.str(0);
    Stmt del(m_db, u"delete from Users where CODE = ?"_s);
    for (const QString& c : gone) del.bind(1, c).run();
    tx.commit();
    return int(gone.size());
}

void TillLocalStore::KeepRead(const QString& sql, const QJsonObject& answer) {
    Tx tx(*this);
    // Keyed by the exact SQL text, so a statement differing only in spaces is a separate entry. An
    // answer saved again replaces the old one.
    Stmt ins(m_db, u"insert or replace into KeptReads(SQL, ANSWER) values (?, ?)"_s);
    ins.bind(1, sql).bind(2, QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Compact))).run();
    tx.commit();
}

bool TillLocalStore::KeptRead(const QString& sql, QJsonObject& answer) const {
    Stmt q(m_db, u"select ANSWER from KeptReads where SQL = ?"_s);
    q.bind(1, sql);
    if (!q.step()) return false;
    // Text that is no JSON object reads as an empty object.
    answer = QJsonDocument::fromJson(q.str(0).toUtf8()).object();
    return true;
}

int TillLocalStore::KeptReadCount() const {
    Stmt q(m_db, u"select count(*) from KeptReads"_s);
    return q.step() ? int(q.int64(0)) : 0;
}
