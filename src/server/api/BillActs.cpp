#include "BillActs.h"

#include <QString>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "ApiError.h"
#include "Balances.h"
#include "BillActCall.h"
#include "BillKinds.h"
#include "BillPosting.h"
#include "BookLocks.h"
#include "CallerRights.h"
#include "OperationLog.h"
#include "Settlements.h"
#include "TillChecks.h"
#include "TillRights.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "db/SqlError.h"
#include "jetsql/Translator.h"

namespace server {

namespace {

using shopdesk::protocol::ErrorCode;
namespace act = shopdesk::bills;

[[noreturn]] void changed(const std::string& message = act::kChangedMessage) {
    throw ApiError(ErrorCode::RowChanged, 409, message);
}

[[noreturn]] void conflict(const std::string& message) { throw ApiError(ErrorCode::BadRequest, 409, message); }

// A whole number of the request, or nothing when absent; 400 when not one.
std::optional<long long> wholeOf(const QJsonObject& body, QLatin1StringView key) {
    const QJsonValue v = body.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    const double d = v.toDouble(-1);
    if (!v.isDouble() || d < 0 || d != std::floor(d) || d > 9e15)
        throw ApiError(400, "billAct: " + std::string(key.data(), std::size_t(key.size())) + " must be a whole number");
    return static_cast<long long>(d);
}

BalanceSide sideOf(std::string_view table) {
    if (table == "GYS") return BalanceSide::Vendors;
    if (table == "KH") return BalanceSide::Customers;
    return BalanceSide::Accounts;
}

}  // namespace

bool BillActs::readStored(const shopdesk::BillKind& kind, long long id, Stored& out) {
    const std::string header = kind.headerTable;
    const bool stockBill = kind.ledger == shopdesk::LedgerRule::StockBill;
    const bool transfer = kind.ledger == shopdesk::LedgerRule::Transfer;
    const bool retail = std::string_view(kind.code) == "LSKD";
    std::string sql = "SELECT uFlag, uVersion, DJBH";
    if (stockBill) sql += ", BillType, CZY";
    if (transfer) sql += ", DBTYPE";
    if (retail) sql += ", BillType";
    auto st = m_db.prepare(sql + " FROM " + header + " WHERE ID = ?");
    st->bind(1, id);
    if (!st->step()) return false;
    const auto text = [&](int i) { return st->columnIsNull(i) ? std::string() : st->columnText(i); };
    out.flag = st->columnIsNull(0) ? 0 : int(st->columnInt(0));
    out.version = st->columnIsNull(1) ? 0 : int(st->columnInt(1));
    out.billNo = text(2);
    if (stockBill) {
        // the kind as the bill keeps it; older sets kept it in CZY
        out.stockKind = QString::fromStdString(text(3)).trimmed().toStdString();
        if (out.stockKind.empty()) out.stockKind = text(4);
    }
    if (transfer) out.transferKind = text(3);
    if (retail) out.saleType = QString::fromStdString(text(3)).trimmed().toStdString();
    return true;
}

void BillActs::requireRight(const shopdesk::BillKind& kind, const char* item, int level) {
    if (m_rights.all()) return;
    const std::string title = *kind.title ? kind.title : kind.code;
    const auto refuse = [&](const std::string& what) {
        throw ApiError(ErrorCode::Forbidden, 403, "您没有" + what + title + "的权限！");
    };
    // a kind no window edits is the administrator's alone
    const std::string object = kind.rightsObject;
    const std::string_view word(item);
    const std::string what = level > 0           ? "第" + std::to_string(level) + "级审核"
                             : word == "UnAudit" ? std::string("反审")
                                                 : std::string("删除");
    if (object.empty()) refuse(what);
    if (level > 0 ? !m_rights.holdsAuditLevel(object, level) : !m_rights.holdsItem(object, word)) refuse(what);
}

// A bill that another bill copies lines from, or that an audited payment
// settles, is neither un-audited nor deleted.
void BillActs::refuseWhileUsed(const shopdesk::BillKind& kind, const Stored& bill, const char* action) {
    if (!bill.billNo.empty()) {
        // only the kinds that copy from this one: another kind may share its numbers
        for (const shopdesk::BillKind* k : shopdesk::kindsCopyingFrom(kind)) {
            auto st =
                m_db.prepare(std::string("SELECT 1 FROM ") + k->lineTable + " WHERE SRCNO = ? AND DJBH <> ? LIMIT 1");
            st->bind(1, std::string_view(bill.billNo));
            st->bind(2, std::string_view(bill.billNo));
            if (st->step())
                throw ApiError(ErrorCode::Referenced, 409, std::string("本单据已被其他单据引用，不能") + action + "！");
        }
    }
    if (const shopdesk::BillKind* payer = shopdesk::settlingKind(kind)) {
        auto st = m_db.prepare(std::string("SELECT Z.DJBH FROM ") + payer->lineTable + " M, " + payer->headerTable +
                               " Z WHERE M.ZBID = Z.ID AND M.DDID = ? AND UPPER(M.S1) = ? AND M.FKJE <> 0 AND "
                               "Z.uFlag >= ? ORDER BY Z.DJBH LIMIT 1");
        st->bind(1, m_id);
        st->bind(2, std::string_view(kind.code));
        st->bind(3, static_cast<long long>(fullAuditLevel(m_db)));
        if (st->step()) {
            const std::string payment = st->columnIsNull(0) ? std::string() : st->columnText(0);
            throw ApiError(ErrorCode::Referenced, 409,
                           std::string("本单据已被") + payer->payerName + " " + payment + " 结算，不能" + action +
                               "！请先反审" + payer->payerName + " " + payment + "。");
        }
    }
}

// The header's audit counter set to `flag` and its version raised, provided
// it is still as read: the read takes no lock of the row, and a window's save
// of the bill (its guard raises the version first) may have committed since
// on PostgreSQL. Then the act is refused as one on a bill changed elsewhere,
// rather than passing lines its user never saw.
void BillActs::stamp(const shopdesk::BillKind& kind, Stored& bill, int flag) {
    auto st = m_db.prepare(std::string("UPDATE ") + kind.headerTable +
                           " SET uFlag = ?, uVersion = ? WHERE ID = ? AND COALESCE(uFlag, 0) = ? AND "
                           "COALESCE(uVersion, 0) = ?");
    st->bind(1, static_cast<long long>(flag));
    st->bind(2, static_cast<long long>(bill.version + 1));
    st->bind(3, m_id);
    st->bind(4, static_cast<long long>(bill.flag));
    st->bind(5, static_cast<long long>(bill.version));
    while (st->step()) {}
    if (m_db.changes() != 1) changed();
    bill.flag = flag;
    bill.version += 1;
}

// The kept balances of the partner and accounts the bill moves (the keys it
// locked), as the bills now make them.
void BillActs::recountBalances() {
    std::map<BalanceSide, std::set<long long>> rows;
    for (const std::string& key : m_locks->held()) {
        const std::size_t colon = key.find(':');
        const std::string table = key.substr(0, colon);
        if (table != "GYS" && table != "KH" && table != "ZH") continue;
        bool ok = false;
        const long long id = QString::fromStdString(key.substr(colon + 1)).toLongLong(&ok);
        if (ok) rows[sideOf(table)].insert(id);
    }
    for (auto& [side, ids] : rows) storeBalances(m_db, side, &ids);
}

void BillActs::audit(const shopdesk::BillKind& kind, Stored& bill) {
    const int level = fullAuditLevel(m_db);
    if (bill.flag >= level) conflict("本单据已经审核！");
    const int next = bill.flag + 1;
    requireRight(kind, "", next);
    stamp(kind, bill, next);
    if (next == level) {
        refuseWithoutPartner(kind);
        if (kind.postsOnAudit()) {
            refuseLinesWithoutGoods(kind);
            PostedBill posted;
            posted.id = m_id;
            posted.billNo = bill.billNo;
            posted.stockKind = bill.stockKind;
            posted.transferKind = bill.transferKind;
            try {
                BillPosting(m_set, m_db).post(kind, posted);
            } catch (const SqlError& e) {
                // the ledger refused a row: nothing of the audit is stored
                if (e.isResourceFailure() || e.kind() == SqlError::Kind::Interrupted || m_db.deadlinePassed()) throw;
                throw ApiError(ErrorCode::SqlError, 409, "库存记帐失败，单据没有审核！");
            }
        }
        // a payment counts from now: what it settles is judged as stored
        checkSettlement(m_db, kind.headerTable, m_id);
        recountBalances();
        refuseAdvanceOverdrawn(kind, "审核");
    }
    OperationLog::write(m_db, m_logUser, "审核 " + bill.billNo);
}

// No ledger row without goods: a line whose goods code was never found
// (stored with no goods or goods 0) stops the audit, naming the line.
void BillActs::refuseLinesWithoutGoods(const shopdesk::BillKind& kind) {
    auto st = m_db.prepare(std::string("SELECT HH FROM ") + kind.lineTable +
                           " WHERE ZBID = ? AND (HPID IS NULL OR HPID <= 0) ORDER BY HH");
    st->bind(1, m_id);
    if (!st->step()) return;
    const std::string line = st->columnIsNull(0) ? std::string("?") : std::to_string(st->columnInt(0));
    conflict("明细的第" + line + "行没有货品（货品编号不存在），不能审核！请删除此行或重新输入货品编号。");
}

// A payment or receipt moves a partner's balance: one without a partner
// (an advance above all) would take money out of an account for nobody.
void BillActs::refuseWithoutPartner(const shopdesk::BillKind& kind) {
    if (!*kind.payerPartner) return;
    auto st = m_db.prepare(std::string("SELECT ") + kind.payerPartner + " FROM " + kind.headerTable + " WHERE ID = ?");
    st->bind(1, m_id);
    if (st->step() && !st->columnIsNull(0) && st->columnInt(0) > 0) return;
    conflict(std::string(kind.payerPartnerTitle) + "不能为空，单据没有审核！");
}

// A payment (receipt) that uses the partner's advance takes no more than the
// advance holds, and an advance already used does not go back to draft: the
// partner's advance, recounted from the bills just now, stays at 0 or above.
void BillActs::refuseAdvanceOverdrawn(const shopdesk::BillKind& kind, const char* action) {
    if (!*kind.payerPartner) return;
    const bool vendor = std::string_view(kind.payerPartner) == "GYSID";
    auto st = m_db.prepare(std::string("SELECT P.YXJE, P.MC FROM ") + kind.headerTable + " Z INNER JOIN " +
                           (vendor ? "GYS" : "KH") + " P ON P.ID = Z." + kind.payerPartner + " WHERE Z.ID = ?");
    st->bind(1, m_id);
    if (!st->step() || st->columnIsNull(0) || st->columnDouble(0) > -0.005) return;
    const std::string advance = vendor ? "预付款" : "预收款";
    conflict(std::string(action) + "后，" + kind.payerPartnerTitle + " " +
             (st->columnIsNull(1) ? std::string() : st->columnText(1)) + " 的" + advance + "余额将为 " +
             QString::number(st->columnDouble(0), 'f', 2).toStdString() + "：使用的" + advance + "不能超过余额，不能" +
             action + "！");
}

void BillActs::unaudit(const shopdesk::BillKind& kind, Stored& bill) {
    if (bill.flag <= 0) conflict("本单据已经反审！");
    requireRight(kind, "UnAudit");
    refuseWhileUsed(kind, bill, "反审");
    stamp(kind, bill, 0);
    if (kind.postsOnAudit()) BillPosting(m_set, m_db).unpost(bill.billNo);
    recountBalances();
    refuseAdvanceOverdrawn(kind, "反审");
    OperationLog::write(m_db, m_logUser, "反审核 " + bill.billNo);
}

void BillActs::remove(const shopdesk::BillKind& kind, Stored& bill, const QJsonObject& body) {
    if (bill.flag != 0) changed("本单据已审核，不能删除！请先反审本单据。");
    const bool retail = std::string_view(kind.code) == "LSKD";
    // a paid sale stays: a return takes it back
    if (retail && bill.saleType.empty()) conflict("已付款的零售单不能删除，请用退货冲回！");
    // the till deletes a held sale with its own right (judged by the till's checks)
    std::optional<TillChecks> till;
    if (retail && !m_rights.all() && !m_rights.holdsItem(kind.rightsObject, "Delete") &&
        m_rights.holds(shopdesk::till::kObject)) {
        till.emplace(m_db, m_rights, m_user);
        till->noteRequest(body);
    } else {
        requireRight(kind, "Delete");
    }
    refuseWhileUsed(kind, bill, "删除");
    stamp(kind, bill, 0);
    const auto run = [&](const std::string& sql) {
        auto st = m_db.prepare(sql);
        st->bind(1, m_id);
        while (st->step()) {}
    };
    run(std::string("DELETE FROM ") + kind.lineTable + " WHERE ZBID = ?");
    if (*kind.extraTable) run(std::string("DELETE FROM ") + kind.extraTable + " WHERE ZBID = ?");
    if (retail) {
        // its payments would otherwise stay as money received; a held sale
        // has no ledger rows, but whatever it left goes with it
        run("DELETE FROM LSKDFK WHERE ZBID = ?");
        auto st = m_db.prepare("DELETE FROM Inv_ItemList WHERE DJBH = ? AND BillType = 'PS'");
        st->bind(1, std::string_view(bill.billNo));
        while (st->step()) {}
    }
    if (till) {
        const std::string jet = std::string("delete from ") + kind.headerTable + " where ID = " + std::to_string(m_id);
        const auto t = m_set.translator().translate(jet);
        till->noteStatement(*t, jet);
        auto st = m_db.prepare(t->sql);
        while (st->step()) {}
        till->finish();
    } else {
        run(std::string("DELETE FROM ") + kind.headerTable + " WHERE ID = ?");
    }
    recountBalances();
    OperationLog::write(m_db, m_logUser, "删除单据 " + bill.billNo);
}

QJsonObject BillActs::run(const QJsonObject& body) {
    const std::string code = body.value(act::kKind).toString().toStdString();
    const shopdesk::BillKind* kind = shopdesk::billKindOfCode(code);
    if (!kind) throw ApiError(400, "billAct: unknown bill kind \"" + code + "\"");
    const QString what = body.value(act::kAct).toString();
    if (what != act::kActAudit && what != act::kActUnaudit && what != act::kActDelete)
        throw ApiError(400, "billAct: unknown act \"" + what.toStdString() + "\" (audit, unaudit or delete)");
    const std::optional<long long> id = wholeOf(body, act::kId);
    if (!id) throw ApiError(400, "billAct: the bill's header ID (id) is missing");
    const std::optional<long long> flag = wholeOf(body, act::kFlag);
    if (!flag) throw ApiError(400, "billAct: the audit counter the window read (flag) is missing");
    const std::optional<long long> version = wholeOf(body, act::kVersion);
    m_id = *id;

    // Locks first, on what the bill names as stored before them; then the
    // bill is read again under them. A bill whose partner or settled bills
    // changed in between is one another workstation changed: refused.
    BookLocks locks(m_db);
    m_locks = &locks;
    locks.take(locks.keysOf(*kind, m_id));
    Stored bill;
    if (!readStored(*kind, m_id, bill)) changed();
    if (bill.flag != *flag || (version && bill.version != *version)) changed();
    if (!locks.holdsAll(locks.keysOf(*kind, m_id))) changed();

    if (what == act::kActAudit)
        audit(*kind, bill);
    else if (what == act::kActUnaudit)
        unaudit(*kind, bill);
    else
        remove(*kind, bill, body);
    return {{act::kFlag, bill.flag}, {act::kVersion, bill.version}};
}

}  // namespace server
