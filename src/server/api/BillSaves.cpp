/*
 * Saves a bill's draft sent by the window, in the caller's transaction. It checks the kind and the
 * caller's right, then builds each line as it will be stored: numbered from 1, with the header's
 * columns copied in and every value converted against its column. It then locks the bill and its
 * source lines, writes the header under the version read, and writes only the lines that differ
 * from the stored ones. After the writes it checks the copies against their source lines'
 * quantities and recomputes the header's total from the stored lines. Sent and stored values meet
 * as Cells, and failedIn tags any write failure with its part and line.
 */
#include "BillSaves.h"

#include <QJsonArray>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ApiError.h"
#include "BillActCall.h"
#include "BillKinds.h"
#include "BillSaveCall.h"
#include "BookLocks.h"
#include "CallerRights.h"
#include "ColumnValues.h"
#include "EngineErrors.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "db/SqlError.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

namespace server {

namespace {

using shopdesk::protocol::ErrorCode;
namespace bills = shopdesk::bills;
using Value = DbStatement::Value;

// Every malformed-request refusal carries the "billSave: " prefix and status 400.
[[noreturn]] void badRequest(const std::string& message) { throw ApiError(400, "billSave: " + message); }

// Raised when the header's guarded UPDATE touches no row: the bill was saved, audited or removed
// since the window read it.
[[noreturn]] void changed() { throw ApiError(ErrorCode::RowChanged, 409, bills::kChangedMessage); }

// Compares byte by byte with ASCII case folding, so "zbid" matches "ZBID" but names of different
// length never match.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Upper-cases through QString so non-ASCII letters fold too; used for the lock keys, so two
// spellings of one table take the same key.
std::string upper(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toUpper().toStdString();
}

// PostgreSQL keeps the tables' names in lower case (as it folds unquoted ones).
std::string quoted(const std::string& name, bool fold) {
    std::string out = "\"";
    for (char c : name) {
        // An embedded quote is doubled, so a name like a"b becomes "a""b"; with fold each byte is
        // lower-cased, e.g. Inv_Main becomes "inv_main".
        if (c == '"') out += '"';
        out += fold ? char(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    return out + '"';
}

// One value as a column stores it: what the server binds for a value sent
// (checked against its column as apply checks it), or what a stored row holds.
struct Cell {
    // Only the field matching kind is meaningful; the others stay zero or empty.
    Value kind = Value::Null;
    long long integer = 0;
    double number = 0;
    std::string bytes;  // text or blob
};

// Takes what bindColumnValue binds instead of binding it, so that a value
// sent is judged and converted once, compared with the stored one, and
// bound as it is only where it differs.
class CellCapture final : public DbStatement {
public:
    // Holds the last bind only; if bindColumnValue binds nothing, the cell stays Null.
    Cell cell;
    DbStatement& bind(int, std::string_view text) override { return take(Value::Text, 0, 0, text); }
    DbStatement& bind(int, long long value) override { return take(Value::Integer, value, 0, {}); }
    DbStatement& bindDouble(int, double value) override { return take(Value::Float, 0, value, {}); }
    DbStatement& bindNull(int) override { return take(Value::Null, 0, 0, {}); }
    DbStatement& bindBlob(int, const void* data, std::size_t size) override {
        return take(Value::Blob, 0, 0, std::string_view(static_cast<const char*>(data), size));
    }
    // The reading side is inert: nothing runs and no column is ever reported, so only the bind
    // calls matter.
    bool step() override { return false; }
    void reset() override {}
    bool readOnly() const override { return true; }
    int columnCount() const override { return 0; }
    std::string columnName(int) const override { return {}; }
    Origin origin(int) const override { return {}; }
    Value valueType(int) const override { return Value::Null; }
    long long columnInt(int) const override { return 0; }
    double columnDouble(int) const override { return 0; }
    std::string_view columnView(int) const override { return {}; }
    std::size_t columnBytes(int) const override { return 0; }

private:
    // Resets every field on each call, so a later bind fully replaces an earlier one.
    DbStatement& take(Value kind, long long integer, double number, std::string_view bytes) {
        cell.kind = kind;
        cell.integer = integer;
        cell.number = number;
        cell.bytes.assign(bytes.data(), bytes.size());
        return *this;
    }
};

// Runs the same conversion the writes use, so an unconvertible value throws here, before any lock
// is taken or any row is written.
Cell converted(const ColumnInfo& col, const QJsonValue& v) {
    CellCapture capture;
    bindColumnValue(capture, 1, col, v);
    return capture.cell;
}

// Reads a column of the current row, keeping the engine's own type so same() can tell 5 stored as
// text from 5 stored as a number.
Cell storedCell(const DbStatement& st, int column) {
    Cell c;
    c.kind = st.valueType(column);
    switch (c.kind) {
    case Value::Null: break;
    case Value::Integer: c.integer = st.columnInt(column); break;
    case Value::Float: c.number = st.columnDouble(column); break;
    // Text and blob are both read through columnText, so their bytes compare directly with the
    // captured ones.
    case Value::Text:
    case Value::Blob: c.bytes = st.columnText(column); break;
    }
    return c;
}

// Whether a stored value is the one the line sends. Only a sure match
// counts: any doubt (a number stored as text, say) writes the line again.
bool same(const Cell& sent, const Cell& stored) {
    // Integer against float compares numerically: sent 5 matches stored 5.0. Sent 5 against stored
    // text "5" differs, so that line is rewritten.
    if (sent.kind == Value::Integer) {
        if (stored.kind == Value::Integer) return sent.integer == stored.integer;
        return stored.kind == Value::Float && double(sent.integer) == stored.number;
    }
    if (sent.kind == Value::Float) {
        if (stored.kind == Value::Float) return sent.number == stored.number;
        return stored.kind == Value::Integer && sent.number == double(stored.integer);
    }
    return sent.kind == stored.kind && sent.bytes == stored.bytes;
}

// The inverse of CellCapture: replays a cell onto a real statement at the given parameter.
void bindCell(DbStatement& st, int index, const Cell& c) {
    switch (c.kind) {
    case Value::Null: st.bindNull(index); return;
    case Value::Integer: st.bind(index, c.integer); return;
    case Value::Float: st.bindDouble(index, c.number); return;
    case Value::Text: st.bind(index, std::string_view(c.bytes)); return;
    case Value::Blob: st.bindBlob(index, c.bytes.data(), c.bytes.size()); return;
    }
}

void runToEnd(DbStatement& st) {
    while (st.step()) {}
}

// A whole number of the request, or nothing when absent; 400 when not one.
std::optional<long long> wholeOf(const QJsonObject& body, QLatin1StringView key) {
    // Absent and null both mean "not sent"; for the version this is what tells a new bill from a
    // stored draft.
    const QJsonValue v = body.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    // A non-number reads as -1 and so fails the negative test. The 9e15 cap keeps the value inside
    // the range a double holds exactly, e.g. 3.5, -1 and "7" are all refused.
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d != std::floor(d) || d > 9e15)
        badRequest(std::string(key.data(), std::size_t(key.size())) + " must be a whole number");
    return static_cast<long long>(d);
}

// A failure while one part of the bill is written: named by its part (and
// line) for the window, the rest of the answer as any write's.
[[noreturn]] void failedIn(int item, int row) {
    // Must be called from inside a catch block: the bare rethrow below re-raises the exception
    // being handled. The part number and, when row is not negative, the line go into the error's
    // extra fields.
    QJsonObject where{{shopdesk::protocol::key::Item, item}};
    if (row >= 0) where.insert(QStringLiteral("row"), row);
    const auto named = [&](const ApiError& e) {
        QJsonObject extra = e.extra();
        for (auto it = where.begin(); it != where.end(); ++it) extra.insert(it.key(), it.value());
        return ApiError(e.code(), e.status(), e.what(), extra);
    };
    // Exception types not caught here propagate unchanged.
    try {
        throw;
    } catch (const ApiError& e) {
        throw named(e);
    } catch (const SqlError& e) {
        // out of resources, stopped or cancelled: the request's, not the bill's
        if (e.isResourceFailure() || e.kind() == SqlError::Kind::Interrupted) throw;
        throw named(engineApiError(e));
    } catch (const std::invalid_argument& e) {
        throw named(ApiError(400, e.what()));
    }
}

// The copies one source line holds: its number and line, as the lines name them.
struct Source {
    std::string billNo;
    long long seq = 0;
    // Orders by bill number, then line number, so the set holds each source line once and the lock
    // keys built from it come out deduplicated.
    bool operator<(const Source& o) const { return std::tie(billNo, seq) < std::tie(o.billNo, o.seq); }
};

}  // namespace

// The order of steps matters: all input is converted and checked before the locks are taken, and
// the stored header and lines are read only under the locks. The answer holds the new version, the
// inserted, updated and deleted line counts, and the total when the kind sums its lines.
QJsonObject BillSaves::run(const QJsonObject& body) {
    const std::string code = body.value(bills::kKind).toString().toStdString();
    const shopdesk::BillKind* kind = shopdesk::billKindOfCode(code);
    if (!kind) badRequest("unknown bill kind \"" + code + "\"");
    // the till's sale is paid as it is saved: its batch, judged by the till's checks
    if (kind->postsOnSave()) badRequest("a retail sale is saved by the till, not by this call");
    // wholeOf accepts 0, so the header ID is checked here to be positive.
    const std::optional<long long> id = wholeOf(body, bills::kId);
    if (!id || *id <= 0) badRequest("the bill's header ID (id) is missing");
    // A version present means a stored draft is updated under that version; absent means a new
    // header is inserted at version 0.
    const std::optional<long long> version = wholeOf(body, bills::kVersion);
    const QJsonValue headerValue = body.value(bills::kHeader);
    if (!headerValue.isObject()) badRequest("the header's values (header) are missing");
    const QJsonObject header = headerValue.toObject();
    const QJsonArray columnNames = body.value(bills::kColumns).toArray();
    const QJsonArray lines = body.value(bills::kLines).toArray();
    // An absent lines key reads as an empty array above, so presence is checked on the raw value.
    if (!body.value(bills::kLines).isArray()) badRequest("the lines (lines) are missing");

    const auto headerTable = m_set.schema().table(kind->headerTable);
    const auto lineTable = m_set.schema().table(kind->lineTable);
    if (!headerTable || !lineTable) throw ApiError(500, std::string("no tables of bill kind ") + kind->code);
    // Decides whether quoted() lower-cases the table and column names.
    const bool fold = m_db.foldsIdentifiers();
    const std::string H = quoted(headerTable->name, fold);
    const std::string L = quoted(lineTable->name, fold);

    // The right first: a new header is the kind's Insert, a stored draft a row for the kind.
    if (!m_rights.all()) {
        const std::string object = kind->rightsObject;
        const char* what = version ? "修改" : "新增";
        const bool holds = !object.empty() && (version ? m_rights.holds(object) : m_rights.holdsItem(object, "Insert"));
        if (!holds) throw ApiError(ErrorCode::Forbidden, 403, std::string("您没有") + what + kind->title + "的权限！");
    }

    // ---- the lines as the server stores them: numbered, the header's columns copied in
    const std::vector<ColumnInfo>& cols = lineTable->columns;
    // For each column of the line table, its index in the sent columns array, or -1 when not sent;
    // unknown names are ignored.
    std::vector<int> sentAt(cols.size(), -1);  // a line column's place in the lines sent
    for (qsizetype i = 0; i < columnNames.size(); ++i) {
        if (!columnNames.at(i).isString()) badRequest("the line columns (columns) are names");
        const ColumnInfo* c = lineTable->column(columnNames.at(i).toString().toStdString());
        // A column named twice keeps its first position.
        if (c && sentAt[std::size_t(c - cols.data())] < 0) sentAt[std::size_t(c - cols.data())] = int(i);
    }
    // columns the server sets itself, from the header
    std::vector<std::optional<QJsonValue>> fixed(cols.size());
    // Stays at cols.size() when the line table has no HH column, which is refused just below.
    std::size_t hhAt = cols.size();
    for (std::size_t c = 0; c < cols.size(); ++c) {
        // Every line's ZBID is the header ID, whatever the client sent for it.
        if (sameName(cols[c].name, "ZBID")) fixed[c] = QJsonValue(double(*id));
        if (sameName(cols[c].name, "HH")) hhAt = c;
    }
    if (hhAt == cols.size()) throw ApiError(500, std::string("the lines of ") + kind->code + " have no number");
    // Header values copied into the lines replace any value sent for that column; header keys
    // match case-insensitively, and the last matching key wins.
    for (const shopdesk::FieldPair& p : kind->headerToLines) {
        const ColumnInfo* to = lineTable->column(p.line);
        if (!to || sameName(p.line, "ZBID")) continue;
        for (auto it = header.begin(); it != header.end(); ++it)
            if (sameName(it.key().toStdString(), p.header)) fixed[std::size_t(to - cols.data())] = it.value();
    }
    const ColumnInfo* goods = lineTable->column("HPID");
    const ColumnInfo* settled = *kind->payerPartner ? lineTable->column("S1") : nullptr;
    std::vector<std::vector<Cell>> sent;
    sent.reserve(std::size_t(lines.size()));
    // Each sent line must be an array with exactly one value per named column.
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QJsonArray values = lines.at(n).toArray();
        if (!lines.at(n).isArray() || values.size() != columnNames.size())
            badRequest("line " + std::to_string(n + 1) + " does not hold a value for each of the columns");
        std::vector<Cell> line(cols.size());
        try {
            for (std::size_t c = 0; c < cols.size(); ++c) {
                // Line numbers are reassigned in sent order: the third line sent is stored with HH
                // 3.
                if (c == hhAt) {
                    line[c].kind = Value::Integer;
                    line[c].integer = n + 1;
                } else if (fixed[c]) {
                    line[c] = converted(cols[c], *fixed[c]);
                } else {
                    // A column not sent is converted from an undefined value, so it gets whatever
                    // bindColumnValue binds for no value.
                    line[c] = converted(cols[c], sentAt[c] >= 0 ? values.at(sentAt[c]) : QJsonValue());
                }
            }
        } catch (...) {
            // A conversion failure names the line by its zero-based index n.
            failedIn(bills::kItemLines, int(n));
        }
        const std::string lineNo = std::to_string(n + 1);
        if (goods) {
            const Cell& g = line[std::size_t(goods - cols.data())];
            // Only a positive number counts as goods: null, 0 or text refuse the line.
            const bool some = (g.kind == Value::Integer && g.integer > 0) || (g.kind == Value::Float && g.number > 0);
            if (!some)
                throw ApiError(ErrorCode::BadRequest, 400,
                               "明细的第" + lineNo + "行没有货品（货品编号不存在），不能保存（" + kind->title + "）。");
        }
        if (settled) {
            const Cell& s = line[std::size_t(settled - cols.data())];
            // For kinds with a payer partner, each settlement line needs a non-blank S1 text.
            if (s.kind != Value::Text || QString::fromStdString(s.bytes).trimmed().isEmpty())
                throw ApiError(ErrorCode::BadRequest, 400,
                               "结算明细的第" + lineNo + "行没有所结算单据的类型，不能保存（" + kind->title + "）。");
        }
        sent.push_back(std::move(line));
    }

    // The source lines the lines copy from, each held within its quantity.
    const shopdesk::BillKind* source =
        kind->linesCarrySource && kind->referWindow != shopdesk::ReferWindow::None && *kind->referSource
            ? shopdesk::billKindOfCode(kind->referSource)
            : nullptr;
    const ColumnInfo* srcNo = lineTable->column("SRCNO");
    const ColumnInfo* srcSeq = lineTable->column("SRCSEQ");
    std::set<Source> sources;
    // Lines with no text or a blank source number are not copies and take no lock. A fractional or
    // null source line number is truncated to a whole number (null gives 0).
    if (source && srcNo && srcSeq) {
        for (const std::vector<Cell>& line : sent) {
            const Cell& no = line[std::size_t(srcNo - cols.data())];
            const Cell& seq = line[std::size_t(srcSeq - cols.data())];
            const std::string billNo = QString::fromStdString(no.bytes).trimmed().toStdString();
            if (no.kind != Value::Text || billNo.empty()) continue;
            sources.insert({billNo, seq.kind == Value::Integer ? seq.integer : static_cast<long long>(seq.number)});
        }
    }

    // ---- locks: the bill, and the source lines its copies are judged against
    BookLocks locks(m_db);
    // std::set keeps the keys sorted and unique, so every save asks for its locks in one order.
    std::set<std::string> keys{"bill:" + upper(kind->headerTable) + ":" + std::to_string(*id)};
    for (const Source& s : sources)
        keys.insert("lines:" + upper(source->lineTable) + ":" + s.billNo + ":" + std::to_string(s.seq));
    locks.take(keys);

    // ---- the header: a stored one only while it is the draft at the version read
    const bool sumsLines = !shopdesk::lineAmountJet(kind->lineAmount).empty() && headerTable->column("JE");
    std::vector<std::pair<const ColumnInfo*, QJsonValue>> headerValues;
    for (auto it = header.begin(); it != header.end(); ++it) {
        const ColumnInfo* c = headerTable->column(it.key().toStdString());
        // ID, uFlag and uVersion are never taken from the client; the server sets them.
        if (!c || sameName(c->name, "ID") || sameName(c->name, "uFlag") || sameName(c->name, "uVersion")) continue;
        if (sumsLines && sameName(c->name, "JE")) continue;
        // A second key resolving to a column already taken is skipped, so the first one wins.
        if (std::any_of(headerValues.begin(), headerValues.end(), [c](const auto& v) { return v.first == c; }))
            continue;
        headerValues.emplace_back(c, it.value());
    }
    // in the table's order: one statement text per set of columns
    std::sort(headerValues.begin(), headerValues.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // E.g. a window that read version 3 stores 4; a new header starts at 0.
    const long long newVersion = version ? *version + 1 : 0;
    try {
        std::string sql;
        // The update matches only a draft (uFlag 0) still at the version read; a null flag or
        // version counts as 0.
        if (version) {
            sql = "UPDATE " + H + " SET ";
            for (const auto& [c, v] : headerValues) sql += quoted(c->name, fold) + " = ?, ";
            sql += "uVersion = ? WHERE ID = ? AND COALESCE(uFlag, 0) = 0 AND COALESCE(uVersion, 0) = ?";
        } else {
            // A new header is inserted as a draft at version 0, with the client's ID.
            std::string names = "ID, uFlag, uVersion", marks = "?, 0, 0";
            for (const auto& [c, v] : headerValues) names += ", " + quoted(c->name, fold), marks += ", ?";
            sql = "INSERT INTO " + H + " (" + names + ") VALUES (" + marks + ")";
        }
        auto st = m_db.prepare(sql);
        int at = 1;
        if (!version) st->bind(at++, *id);
        for (const auto& [c, v] : headerValues) bindColumnValue(*st, at++, *c, v);
        if (version) {
            st->bind(at++, newVersion);
            st->bind(at++, *id);
            st->bind(at++, *version);
        }
        runToEnd(*st);
    } catch (...) {
        failedIn(bills::kItemHeader, -1);
    }
    // Exactly one row must change. Zero means the draft was changed, audited or does not exist at
    // that version.
    if (version && m_db.changes() != 1) changed();

    // ---- the lines: told apart by their number, only those that differ written
    std::string names;
    for (const ColumnInfo& c : cols) names += (names.empty() ? "" : ", ") + quoted(c.name, fold);
    std::vector<std::vector<Cell>> stored;
    // Stored HH must run 1, 2, 3 and so on in order. E.g. 1, 2, 4 fails at the third row, since 4
    // is not 3.
    bool numbered = true;  // stored lines are 1..m, each once
    {
        auto st = m_db.prepare("SELECT " + names + " FROM " + L + " WHERE ZBID = ? ORDER BY HH");
        st->bind(1, *id);
        while (st->step()) {
            std::vector<Cell> row(cols.size());
            for (std::size_t c = 0; c < cols.size(); ++c) row[c] = storedCell(*st, int(c));
            const Cell& hh = row[hhAt];
            if (hh.kind != Value::Integer || hh.integer != static_cast<long long>(stored.size()) + 1) numbered = false;
            stored.push_back(std::move(row));
        }
    }
    long long inserted = 0, updated = 0, deleted = 0;
    int line = -1;
    try {
        // The bill's lines are deleted and the sent ones inserted anew, so the count of deleted
        // lines includes all of them.
        if (!numbered) {
            // written another way (numbers missing or twice): the bill's lines anew
            auto del = m_db.prepare("DELETE FROM " + L + " WHERE ZBID = ?");
            del->bind(1, *id);
            runToEnd(*del);
            deleted = m_db.changes();
            stored.clear();
        }
        const std::size_t kept = std::min(stored.size(), sent.size());
        std::unique_ptr<DbStatement> update;
        for (std::size_t n = 0; n < kept; ++n) {
            bool differs = false;
            for (std::size_t c = 0; c < cols.size() && !differs; ++c) differs = !same(sent[n][c], stored[n][c]);
            if (!differs) continue;
            line = int(n);
            // Prepared once, on the first line that differs, then reused with reset for each later
            // one; ZBID and HH appear only in its WHERE clause.
            if (!update) {
                std::string assign;
                for (std::size_t c = 0; c < cols.size(); ++c)
                    if (c != hhAt && !sameName(cols[c].name, "ZBID"))
                        assign += (assign.empty() ? "" : ", ") + quoted(cols[c].name, fold) + " = ?";
                update = m_db.prepareForRows("UPDATE " + L + " SET " + assign + " WHERE ZBID = ? AND HH = ?");
            }
            int at = 1;
            for (std::size_t c = 0; c < cols.size(); ++c)
                if (c != hhAt && !sameName(cols[c].name, "ZBID")) bindCell(*update, at++, sent[n][c]);
            update->bind(at++, *id);
            update->bind(at++, static_cast<long long>(n + 1));
            runToEnd(*update);
            update->reset();
            ++updated;
        }
        // Sent lines beyond the stored ones are inserted with every column, including ZBID and HH.
        if (sent.size() > kept) {
            std::string marks;
            for (std::size_t c = 0; c < cols.size(); ++c) marks += c ? ", ?" : "?";
            auto insert = m_db.prepareForRows("INSERT INTO " + L + " (" + names + ") VALUES (" + marks + ")");
            for (std::size_t n = kept; n < sent.size(); ++n) {
                line = int(n);
                for (std::size_t c = 0; c < cols.size(); ++c) bindCell(*insert, int(c) + 1, sent[n][c]);
                runToEnd(*insert);
                insert->reset();
                ++inserted;
            }
        }
        // Cleared so that a failure in the delete below names no line.
        line = -1;
        // Removes the stored lines numbered above the last line sent.
        if (stored.size() > kept) {
            auto del = m_db.prepare("DELETE FROM " + L + " WHERE ZBID = ? AND HH > ?");
            del->bind(1, *id);
            del->bind(2, static_cast<long long>(kept));
            runToEnd(*del);
            deleted += m_db.changes();
        }
    } catch (...) {
        failedIn(bills::kItemLines, line);
    }

    // ---- copies within their source lines, counted with the lines as stored now
    if (!sources.empty()) {
        // Returns the source line only when the positive quantities of every line that copies it,
        // in any bill of this kind and including the ones just written, exceed its SL by more than
        // 1e-7. Negative quantities never count against it.
        auto st = m_db.prepare(std::string("SELECT S.SL FROM ") + quoted(source->lineTable, fold) +
                               " S WHERE S.DJBH = ? AND S.HH = ? AND S.SL + 0.0000001 < (SELECT SUM(CASE WHEN R.SL > "
                               "0 THEN R.SL ELSE 0 END) FROM " +
                               L + " R WHERE R.SRCNO = ? AND R.SRCSEQ = ?)");
        for (const Source& s : sources) {
            st->bind(1, std::string_view(s.billNo));
            st->bind(2, s.seq);
            st->bind(3, std::string_view(s.billNo));
            st->bind(4, s.seq);
            // E.g. a source line of 10 copied with 6 here and 5 elsewhere sums to 11, so a row
            // comes back and the save is refused.
            const bool over = st->step();
            st->reset();
            if (over)
                throw ApiError(ErrorCode::BadRequest, 409,
                               QString::fromUtf8(bills::kOverReferenceMessage)
                                   .arg(QString::fromStdString(s.billNo))
                                   .arg(s.seq)
                                   .toStdString());
        }
    }

    // ---- the header's total from the lines as stored
    QJsonObject out{{bills::kVersion, newVersion},
                    {bills::kInserted, inserted},
                    {bills::kUpdated, updated},
                    {bills::kDeleted, deleted}};
    // The total is written in the Jet dialect and run through the translator; a bill without lines
    // stores 0, rounded to 2 places.
    if (sumsLines) {
        const std::string amount(shopdesk::lineAmountJet(kind->lineAmount));
        const auto t = m_set.translator().translate(std::string("update ") + kind->headerTable +
                                                    " set JE = round(nz((select sum(" + amount + ") from " +
                                                    kind->lineTable + " where ZBID = ?), 0), 2) where ID = ?");
        auto st = m_db.prepare(t->sql);
        st->bind(1, *id);
        st->bind(2, *id);
        runToEnd(*st);
        auto je = m_db.prepare("SELECT JE FROM " + H + " WHERE ID = ?");
        je->bind(1, *id);
        // Answers the total as stored now; a null JE answers 0.
        if (je->step()) out.insert(bills::kTotal, je->columnIsNull(0) ? 0.0 : je->columnDouble(0));
    }
    return out;
}

}  // namespace server
