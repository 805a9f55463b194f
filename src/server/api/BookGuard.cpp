/*
 * Checks each write that the generic path, a till sale or the server's tool makes to bill tables,
 * before it runs. checkStatement reads a translated statement and checkChanges reads a change log.
 * Each maps the table to its bill kind, collects the IDs of the bills it names and refuses a write
 * that names none. It also refuses a change to the audit flag, then judges every named bill. A
 * bill's state is read once per call and cached in m_bills, and finish() re-reads the retail sales
 * gathered there just before commit.
 */
#include "BookGuard.h"

#include <QJsonObject>
#include <QString>

#include "ApiError.h"
#include "BillKinds.h"
#include "ChangeValues.h"
#include "TillChecks.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

#include <cmath>
#include <optional>

namespace server {

namespace {

// Compares through QString, so table and column names match whatever their case, non-ASCII letters
// included.
bool sameName(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

const char* const kAuditColumn = "uFlag";

bool isLedger(std::string_view table) { return sameName(table, "Inv_ItemList"); }

// The kind whose tables these are; a retail sale's payments belong to the sale.
const shopdesk::BillKind* kindOfTable(std::string_view table) {
    // The payments table maps to the retail sale's kind, so its rows are judged by the sale's
    // state and keyed by ZBID like lines.
    if (sameName(table, "LSKDFK")) return shopdesk::billKindOfCode("LSKD");
    return shopdesk::billKindOfTable(table);
}

bool isRetail(const shopdesk::BillKind& kind) { return std::string_view(kind.code) == "LSKD"; }

[[noreturn]] void forbidden(const std::string& message) {
    throw ApiError(shopdesk::protocol::ErrorCode::Forbidden, 403, message);
}

[[noreturn]] void refuseLedger() { forbidden("库存帐由服务器按单据记帐，不能直接写入、修改或删除。"); }

[[noreturn]] void refuseAuditCounter(const shopdesk::BillKind& kind) {
    forbidden(std::string("单据的审核标志只能通过审核、反审核改变，不能直接写入（") + kind.title +
              "）；新单据以草稿保存。");
}

// A whole number written as a constant; nothing for anything else.
std::optional<long long> wholeNumber(const std::string& text) {
    // Only a finite whole value up to 9e15 in size passes, a range where a double holds every
    // integer exactly: "12" and "12.0" give 12, while "12.5" and "abc" give nothing.
    bool ok = false;
    const double d = QString::fromStdString(text).toDouble(&ok);
    if (!ok || !std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15) return std::nullopt;
    return static_cast<long long>(d);
}

std::optional<long long> wholeNumber(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9e15) return std::nullopt;
        return static_cast<long long>(d);
    }
    // Strings are trimmed first, so " 7 " gives 7; booleans, objects, arrays and null give
    // nothing.
    if (v.isString()) return wholeNumber(v.toString().trimmed().toStdString());
    return std::nullopt;
}

bool writesColumn(const jetsql::Translation& t, const char* column) {
    for (const std::string& c : t.writtenColumns)
        if (sameName(c, column)) return true;
    return false;
}

// The values a statement stores into `column`: its constants, and with rows
// the value each row binds to it. False when it stores anything else there
// (an expression, a value read from another table).
bool storedValues(const jetsql::Translation& t, const QJsonArray* rows, const char* column,
                  std::vector<std::optional<long long>>& out) {
    // A numeric constant that is not whole is pushed as -1, which later counts as an unnamed bill;
    // a string or any other literal kind makes the whole answer false.
    bool found = false;
    for (const jetsql::ColumnLiteral& l : t.literals) {
        if (!sameName(l.column, column)) continue;
        found = true;
        if (l.kind == jetsql::ColumnLiteral::Kind::Null)
            out.push_back(std::nullopt);
        else if (l.kind == jetsql::ColumnLiteral::Kind::Number)
            out.push_back(wholeNumber(l.text).value_or(-1));
        else
            return false;
    }
    for (std::size_t p = 0; rows && p < t.parameterColumns.size(); ++p) {
        if (!sameName(t.parameterColumns[p], column)) continue;
        found = true;
        for (const QJsonValue& row : *rows) {
            // Each row is an array bound by position, so element p feeds parameter column p; a
            // short row reads undefined and counts as null.
            const QJsonValue v = row.toArray().at(qsizetype(p));
            if (v.isNull() || v.isUndefined())
                out.push_back(std::nullopt);
            else
                out.push_back(wholeNumber(v).value_or(-1));
        }
    }
    // With no literal and no parameter for the column, `out` stays empty, and the answer is true
    // only if the statement does not write the column at all.
    return found || !writesColumn(t, column);
}

}  // namespace

void BookGuard::checkNewRow(std::string_view table) {
    // Static and unconditional, so not even the tool's path can draw an ID in the ledger.
    if (isLedger(table)) refuseLedger();
}

const shopdesk::BillKind* BookGuard::billTables(std::string_view table) const {
    if (isLedger(table)) {
        // On the tool's path a ledger write passes unjudged, like a table of no bill kind.
        if (m_enforce) refuseLedger();
        return nullptr;
    }
    return kindOfTable(table);
}

void BookGuard::refusePayments(std::string_view table) const {
    // Only the enforced generic path is refused here; the till sale path is the one that writes
    // payments.
    if (m_enforce && !m_tillSale && sameName(table, "LSKDFK"))
        forbidden("销售单的收款只能由收银台收款时保存，不能直接写入、修改或删除。");
}

void BookGuard::finish() {
    // Only the generic path is checked; the tool is not enforced and the till sale path is the
    // sale call itself.
    if (!m_enforce || m_tillSale) return;
    for (const auto& [id, number] : m_retailSales) {
        auto st = m_db.prepare("SELECT BillType, DJBH FROM LSKDZB WHERE ID = ?");
        st->bind(1, id);
        // A sale no longer stored, deleted in this call, has nothing left to be paid.
        if (!st->step()) continue;
        // A non-blank BillType means the sale is still held; null or blank reads as paid, the same
        // test stored() uses.
        if (!st->columnIsNull(0) && !QString::fromStdString(st->columnText(0)).trimmed().isEmpty()) continue;
        const std::string now = st->columnIsNull(1) ? std::to_string(id) : st->columnText(1);
        forbidden("销售单 " + now + " 只能在收银台收款，不能直接保存为已收款。");
    }
}

bool BookGuard::allNamed(const std::vector<long long>& ids, const std::string& table) const {
    for (long long id : ids)
        if (id < 0) {
            // -1 marks a write whose bill is not a constant; the tool's write stops here unjudged,
            // and any other is refused.
            if (!m_enforce) return false;
            forbidden("写入 " + table + " 必须指明所属单据（表头按 ID、明细按 ZBID 等于常数），才能判断单据的状态。");
        }
    return true;
}

const BookGuard::Stored& BookGuard::stored(const shopdesk::BillKind& kind, long long id) {
    // The key pairs the kind code with the ID because header tables of different kinds can hold
    // the same ID.
    const auto key = std::make_pair(std::string(kind.code), id);
    const auto known = m_bills.find(key);
    // The first lookup is kept, so writes later in the call that change uFlag or BillType do not
    // alter how the bill is judged.
    if (known != m_bills.end()) return known->second;
    Stored s;
    const std::string header = kind.headerTable;
    auto st = m_db.prepare("SELECT uFlag, DJBH" + std::string(isRetail(kind) ? ", BillType" : "") + " FROM " + header +
                           " WHERE ID = ?");
    st->bind(1, id);
    if (st->step()) {
        s.exists = true;
        // A null flag reads as 0, a draft.
        s.flag = st->columnIsNull(0) ? 0 : int(st->columnInt(0));
        s.number = st->columnIsNull(1) ? std::string() : st->columnText(1);
        if (isRetail(kind))
            s.paid = st->columnIsNull(2) || QString::fromStdString(st->columnText(2)).trimmed().isEmpty();
    }
    // Every retail sale named is recorded, unstored ones with an empty number, so finish()
    // re-reads each; emplace keeps the first entry.
    if (isRetail(kind)) m_retailSales.emplace(id, s.number);
    return m_bills.emplace(key, s).first->second;
}

void BookGuard::judge(const shopdesk::BillKind& kind, long long id) {
    const Stored& s = stored(kind, id);
    // A bill not stored before the call, such as one being inserted, has no state to protect.
    if (!m_enforce || !s.exists) return;
    const std::string number = s.number.empty() ? std::to_string(id) : s.number;
    if (s.flag > 0)
        throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409,
                       std::string(kind.title) + " " + number + " 已审核，不能修改或删除；请先反审核。");
    if (s.paid)
        throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409,
                       "销售单 " + number + " 已收款，不能修改或删除。");
}

void BookGuard::checkStatement(const jetsql::Translation& t, const std::string& jetSql, const QJsonArray* rows) {
    using jetsql::StatementKind;
    if (t.kind != StatementKind::Insert && t.kind != StatementKind::Update && t.kind != StatementKind::Delete) return;
    // every column set to itself: nothing changes (a guard that only counts rows)
    if (t.kind == StatementKind::Update && t.writtenColumns.empty()) return;
    const shopdesk::BillKind* kind = billTables(t.targetTable);
    if (!kind) return;
    refusePayments(t.targetTable);
    // Headers are named by their own ID; lines, extra rows and a sale's payments are named by
    // ZBID.
    const bool header = shopdesk::isHeaderTable(*kind, t.targetTable);
    const char* key = header ? "ID" : "ZBID";
    std::vector<long long> ids;
    if (t.kind == StatementKind::Insert) {
        std::vector<std::optional<long long>> values;
        // A non-constant key or an omitted key becomes -1 and is refused by allNamed. Rows
        // [[5,…],[6,…]] bound to ZBID give ids {5, 6}.
        if (!storedValues(t, rows, key, values)) values.push_back(-1);
        if (values.empty()) values.push_back(-1);
        for (const auto& v : values) ids.push_back(v.value_or(-1));
    } else {
        // The bill is taken from the top level of the WHERE clause; a negative result is treated
        // as unnamed by allNamed.
        ids.push_back(TillChecks::topLevelId(jetSql, key));
        // rows moved to another bill name that one too
        if (t.kind == StatementKind::Update && writesColumn(t, key)) {
            std::vector<std::optional<long long>> values;
            if (!storedValues(t, rows, key, values) || values.empty()) values.push_back(-1);
            for (const auto& v : values) ids.push_back(v.value_or(-1));
        }
    }
    if (!allNamed(ids, t.targetTable)) return;
    if (header && t.kind != StatementKind::Delete && writesColumn(t, kAuditColumn) && m_enforce) {
        std::vector<std::optional<long long>> flags;
        // An expression or a value read from elsewhere cannot be checked, so it is refused.
        if (!storedValues(t, rows, kAuditColumn, flags)) refuseAuditCounter(*kind);
        for (const auto& f : flags) {
            // A null flag counts as 0. An insert must store 0, and an update must leave every
            // named bill's stored flag unchanged: with a stored 0, setting 1 is refused.
            const long long flag = f.value_or(0);
            if (t.kind == StatementKind::Insert) {
                if (flag != 0) refuseAuditCounter(*kind);
                continue;
            }
            for (long long id : ids)
                if (flag != stored(*kind, id).flag) refuseAuditCounter(*kind);
        }
    }
    // Judging comes after the flag check, so an audited or paid bill is refused even when the flag
    // is left as stored.
    for (long long id : ids) judge(*kind, id);
}

void BookGuard::checkChanges(const TableInfo& table, const QJsonArray& changes) {
    const shopdesk::BillKind* kind = billTables(table.name);
    if (!kind) return;
    // An empty change log writes nothing, so it is not refused on the payments table.
    if (!changes.isEmpty()) refusePayments(table.name);
    const bool header = shopdesk::isHeaderTable(*kind, table.name);
    for (const QJsonValue& v : changes) {
        const ChangeValues change(table, v.toObject());
        std::vector<long long> ids;
        const auto named = [&](const QJsonValue& value) {
            const std::optional<long long> id = wholeNumber(value);
            ids.push_back(id && *id >= 0 ? *id : -1);
        };
        const char* key = header ? "ID" : "ZBID";
        // Updates and deletes are judged by the bill the row belongs to now; inserts have no
        // stored row.
        if (change.op() != ChangeValues::Op::Insert) {
            // the row as the change finds it: by its ID where the table has
            // one (ChangeApplier), else by every original value
            QJsonValue rowId = table.column("ID") ? change.original("ID") : QJsonValue();
            // When the original ID is absent, the current value of ID locates the row.
            if (table.column("ID") && (rowId.isUndefined() || rowId.isNull())) rowId = change.value("ID");
            if (header) {
                named(rowId);
            } else if (!rowId.isUndefined() && !rowId.isNull()) {
                if (const std::optional<long long> row = wholeNumber(rowId)) {
                    auto st = m_db.prepare("SELECT ZBID FROM " + table.name + " WHERE ID = ?");
                    st->bind(1, *row);
                    if (st->step()) named(st->columnIsNull(0) ? QJsonValue() : QJsonValue(double(st->columnInt(0))));
                }
            } else {
                // Without an ID column, the line's original ZBID names its bill.
                named(change.original(key));
            }
        }
        // the bill a new or moved row goes to
        if (change.op() == ChangeValues::Op::Insert || (change.op() == ChangeValues::Op::Update && change.sets(key)))
            named(change.value(key));
        if (!allNamed(ids, table.name)) return;
        // a goods line names its goods: a code that found none is never stored
        if (!header && m_enforce && change.op() != ChangeValues::Op::Delete && table.column("HPID") &&
            (change.op() == ChangeValues::Op::Insert || change.sets("HPID"))) {
            const std::optional<long long> goods = wholeNumber(change.value("HPID"));
            if (!goods || *goods <= 0)
                throw ApiError(shopdesk::protocol::ErrorCode::BadRequest, 400,
                               std::string("明细行没有货品（货品编号不存在），不能保存（") + kind->title + "）。");
        }
        // a settlement line names the kind of the bill it settles
        if (!header && m_enforce && *kind->payerPartner && change.op() != ChangeValues::Op::Delete &&
            (change.op() == ChangeValues::Op::Insert || change.sets("S1")) &&
            change.value("S1").toString().trimmed().isEmpty())
            throw ApiError(shopdesk::protocol::ErrorCode::BadRequest, 400,
                           std::string("结算明细没有所结算单据的类型，不能保存（") + kind->title + "）。");
        // For a header update, ids.front() is the bill the row is found by, since named(rowId)
        // always pushes one ID.
        if (header && m_enforce && change.op() != ChangeValues::Op::Delete && change.sets(kAuditColumn)) {
            const long long flag = ChangeValues::integer(change.value(kAuditColumn));
            if (change.op() == ChangeValues::Op::Insert ? flag != 0 : flag != stored(*kind, ids.front()).flag)
                refuseAuditCounter(*kind);
        }
        // A moved row is judged on both its old and its new bill.
        for (long long id : ids) judge(*kind, id);
    }
}

}  // namespace server
