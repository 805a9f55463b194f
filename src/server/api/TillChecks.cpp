#include "TillChecks.h"

#include <QString>

#include "ApiError.h"
#include "CallerRights.h"
#include "ChangeValues.h"
#include "OperationLog.h"
#include "TillReturns.h"
#include "TillRights.h"
#include "TillSyncCall.h"
#include "accounts/SignedInUser.h"
#include "accounts/TillApprovals.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

#include <cctype>
#include <cmath>

namespace server {

namespace t = shopdesk::till;

namespace {

bool sameName(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Whether `text` holds the keyword `word` (lower case) at `at`, as a whole word.
bool keywordAt(const std::string& text, std::size_t at, std::string_view word) {
    if (at + word.size() > text.size()) return false;
    if (at > 0 && isWordChar(text[at - 1])) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return at + word.size() == text.size() || !isWordChar(text[at + word.size()]);
}

// Positions of the characters of `text` outside quotes and parentheses.
std::vector<bool> topLevel(const std::string& text) {
    std::vector<bool> top(text.size(), false);
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '[') {
            quote = c == '[' ? ']' : c;
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else
            top[i] = depth == 0;
    }
    return top;
}

std::string money(double v) { return QString::number(v, 'f', 2).toStdString(); }

// An amount in cents, halves away from zero, as the till rounds a line (to a
// ten-thousandth of a cent first, so that 1.005 stored as 1.00499... counts
// as the 1.005 typed).
long long cents(double amount) {
    double c = amount * 100;
    if (!std::isfinite(c)) return 0;
    if (std::fabs(c) < 1e11) c = std::round(c * 1e4) / 1e4;
    return std::llround(c);
}
std::string factor(double v) { return QString::number(v, 'g', 4).toStdString(); }

[[noreturn]] void refuseCashier(const std::string& message) {
    throw ApiError(shopdesk::protocol::ErrorCode::Forbidden, 403, message);
}

}  // namespace

TillChecks::TillChecks(DbConnection& db, CallerRights& rights, const SignedInUser* user)
    : m_db(db), m_rights(rights), m_user(user) {}

long long TillChecks::topLevelId(const std::string& sql, const char* column) {
    const std::vector<bool> top = topLevel(sql);
    std::size_t where = std::string::npos;
    for (std::size_t i = 0; i < sql.size(); ++i)
        if (top[i] && keywordAt(sql, i, "where")) where = i;
    if (where == std::string::npos) return -1;
    std::size_t i = where + 5;
    auto blanks = [&] {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    };
    auto word = [&] {
        const std::size_t from = i;
        while (i < sql.size() && isWordChar(sql[i])) ++i;
        return sql.substr(from, i - from);
    };
    blanks();
    std::string name = word();
    if (i < sql.size() && sql[i] == '.') {
        ++i;
        name = word();
    }
    if (!sameName(name, column)) return -1;
    blanks();
    if (i >= sql.size() || sql[i] != '=') return -1;
    ++i;
    blanks();
    const std::string digits = word();
    if (digits.empty() || digits.size() > 18) return -1;
    for (char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
    for (std::size_t k = i; k < sql.size(); ++k)
        if (top[k] && keywordAt(sql, k, "or")) return -1;
    return std::stoll(digits);
}

bool TillChecks::watched(const std::string& table, bool& header) const {
    header = sameName(table, "LSKDZB");
    return header || sameName(table, "LSKD") || sameName(table, "LSKDFK");
}

void TillChecks::unnamed(const std::string& table) const {
    refuseCashier("the writes of " + table + " must name their sale (ID or ZBID = number)");
}

std::string TillChecks::paidSale(long long id) {
    std::string out;
    auto header = m_db.prepare("SELECT BillType, F1, CKID, VIPID, BCID FROM LSKDZB WHERE ID = ?");
    header->bind(1, id);
    if (!header->step()) return {};
    if (!header->columnIsNull(0) && !QString::fromStdString(header->columnText(0)).trimmed().isEmpty()) return {};
    for (int c = 1; c < 5; ++c) out += (header->columnIsNull(c) ? std::string("-") : header->columnText(c)) + "|";
    auto lines = m_db.prepare("SELECT HPID, SL, DJ, NSL FROM LSKD WHERE ZBID = ? ORDER BY HH, HPID, SL, DJ, NSL");
    lines->bind(1, id);
    while (lines->step())
        for (int c = 0; c < 4; ++c) out += (lines->columnIsNull(c) ? std::string("-") : lines->columnText(c)) + ",";
    out += "|";
    auto payments = m_db.prepare("SELECT XH, SFKFSID, ZHID, JE, SSJE, ZL FROM LSKDFK WHERE ZBID = ? ORDER BY XH");
    payments->bind(1, id);
    while (payments->step())
        for (int c = 0; c < 6; ++c)
            out += (payments->columnIsNull(c) ? std::string("-") : payments->columnText(c)) + ",";
    return out;
}

// A sale's payments as stored: rows only under a paid sale, each keeping what
// was tendered less the change, change only into a cash account, and together
// the sale's total.
void TillChecks::checkPayments(long long id) {
    auto rows = m_db.prepare(
        "SELECT count(*), sum(F.JE), sum(CASE WHEN F.ZL < -0.005 OR abs(coalesce(F.SSJE, 0) - coalesce(F.ZL, 0) - "
        "coalesce(F.JE, 0)) >= 0.005 THEN 1 ELSE 0 END), sum(CASE WHEN F.ZL > 0.005 AND (A.ID IS NULL OR A.YHL <> 0) "
        "THEN 1 ELSE 0 END) FROM LSKDFK F LEFT JOIN ZH A ON A.ID = F.ZHID WHERE F.ZBID = ?");
    rows->bind(1, id);
    if (!rows->step() || rows->columnInt(0) == 0) return;
    const double paid = rows->columnIsNull(1) ? 0 : rows->columnDouble(1);
    if (rows->columnInt(2) > 0) refuseCashier("收款记录有误：实收减找零不等于收款金额。");
    if (rows->columnInt(3) > 0) refuseCashier("只有现金收款可以找零。");
    auto sale = m_db.prepare("SELECT DJBH, BillType FROM LSKDZB WHERE ID = ?");
    sale->bind(1, id);
    if (!sale->step() || (!sale->columnIsNull(1) && !QString::fromStdString(sale->columnText(1)).trimmed().isEmpty()))
        refuseCashier("收款记录不属于已收款的销售单（" + std::to_string(id) + "）。");
    // the total as the till works it out from the lines stored, whatever the
    // header says
    long long totalCents = 0;
    auto lines = m_db.prepare("SELECT SL, DJ, NSL FROM LSKD WHERE ZBID = ?");
    lines->bind(1, id);
    while (lines->step())
        totalCents += cents((lines->columnIsNull(0) ? 0 : lines->columnDouble(0)) *
                            (lines->columnIsNull(1) ? 0 : lines->columnDouble(1)) *
                            (lines->columnIsNull(2) ? 1 : lines->columnDouble(2)));
    const double total = static_cast<double>(totalCents) / 100;
    if (cents(paid) != totalCents)
        refuseCashier("收款合计 " + money(paid) + " 与销售单 " +
                      (sale->columnIsNull(0) ? std::string() : sale->columnText(0)) + " 的金额 " + money(total) +
                      " 不符。");
}

void TillChecks::noteSale(long long id, bool deleted) {
    if (m_sales.insert(id).second) {
        const std::string paid = paidSale(id);
        if (!paid.empty()) m_paidBefore[id] = paid;
        m_pointsBefore[id] = MemberPoints::ofSale(m_db, id);
    }
    if (!deleted || m_deleted.count(id)) return;
    auto st = m_db.prepare("SELECT DJBH FROM LSKDZB WHERE ID = ?");
    st->bind(1, id);
    if (st->step()) m_deleted[id] = st->columnIsNull(0) ? std::string() : st->columnText(0);
}

void TillChecks::noteStatement(const jetsql::Translation& tr, const std::string& jetSql) {
    using jetsql::StatementKind;
    bool header = false;
    if (!m_user || !watched(tr.targetTable, header)) return;
    if (tr.kind != StatementKind::Insert && tr.kind != StatementKind::Update && tr.kind != StatementKind::Delete)
        return;
    const char* key = header ? "ID" : "ZBID";
    long long id = -1;
    if (tr.kind == StatementKind::Insert) {
        for (const jetsql::ColumnLiteral& l : tr.literals)
            if (sameName(l.column, key) && l.kind == jetsql::ColumnLiteral::Kind::Number) id = std::stoll(l.text);
    } else {
        id = topLevelId(jetSql, key);
    }
    if (id < 0) {
        if (m_rights.all()) return;
        unnamed(tr.targetTable);
    }
    noteSale(id, header && tr.kind == StatementKind::Delete);
}

void TillChecks::noteChanges(const TableInfo& table, const QJsonArray& changes) {
    bool header = false;
    if (!m_user || !watched(table.name, header)) return;
    const char* key = header ? "ID" : "ZBID";
    for (const QJsonValue& v : changes) {
        const ChangeValues change(table, v.toObject());
        QJsonValue named = change.op() == ChangeValues::Op::Insert ? change.value(key) : change.original(key);
        if ((named.isUndefined() || named.isNull()) && change.op() == ChangeValues::Op::Update)
            named = change.value(key);
        if (named.isUndefined() || named.isNull()) {
            if (m_rights.all()) continue;
            unnamed(table.name);
        }
        // an update that moves lines to another sale touches both
        if (change.op() == ChangeValues::Op::Update && change.sets(key))
            noteSale(ChangeValues::integer(change.value(key)), false);
        noteSale(ChangeValues::integer(named), header && change.op() == ChangeValues::Op::Delete);
    }
}

void TillChecks::noteRequest(const QJsonObject& body) {
    if (!m_user) return;
    for (const QJsonValue& v : body.value(t::kApprovals).toArray())
        if (v.isString()) m_approvals.push_back(v.toString().toStdString());
    m_removedLines = body.value(t::kRemovedLines).toArray();
    const QJsonValue offline = body.value(shopdesk::till::kOffline);
    if (!offline.isUndefined() && !offline.isNull()) {
        const QJsonValue ver = offline.toObject().value(shopdesk::till::kVer);
        const double v = ver.toDouble(-1);
        if (!offline.isObject() || !ver.isDouble() || v < 0 || v != std::floor(v) || v > 9e15)
            throw ApiError(400, "offline: ver must be the whole number of the goods' counter the till sold at");
        m_offlineVer = static_cast<long long>(v);
    }
    for (const QJsonValue& v : m_removedLines) {
        const QString approval = v.toObject().value(t::kApproval).toString();
        if (!approval.isEmpty()) m_approvals.push_back(approval.toStdString());
    }
}

std::vector<TillChecks::Need> TillChecks::needsOfSale(long long id, std::string& billNo) {
    std::vector<Need> needs;
    double saleFactor = 1;
    long long warehouse = 0;
    std::string returnOf;  // the sale a return takes goods back from
    {
        auto st = m_db.prepare("SELECT DJBH, BillType, F1, CKID, SrcBillNo FROM LSKDZB WHERE ID = ?");
        st->bind(1, id);
        if (!st->step()) return needs;
        const std::string mark =
            st->columnIsNull(1) ? std::string() : QString::fromStdString(st->columnText(1)).trimmed().toStdString();
        if (!mark.empty()) return needs;  // held or taken: judged when paid
        billNo = st->columnIsNull(0) ? std::string() : st->columnText(0);
        if (!st->columnIsNull(2)) saleFactor = st->columnDouble(2);
        warehouse = st->columnIsNull(3) ? 0 : st->columnInt(3);
        if (!st->columnIsNull(4) && !QString::fromStdString(st->columnText(4)).trimmed().isEmpty())
            returnOf = st->columnText(4);
    }
    checkSaleReturns(m_db, id, billNo, returnOf);
    if (!returnOf.empty())  // one right (or approval) for the whole return
        needs.push_back({t::kReturn, 0, "原单退货 " + billNo + " " + returnOf, true, "原单退货 " + returnOf});
    double lowest = 1;
    bool refuseBeyondStock = false;
    {
        auto st = m_db.prepare("SELECT fMinDiscount, fStockMode FROM CompanyInfo");
        if (st->step()) {
            if (!st->columnIsNull(0)) lowest = st->columnDouble(0);
            refuseBeyondStock = !st->columnIsNull(1) && st->columnInt(1) == 1;
        }
    }
    if (refuseBeyondStock) checkStock(id, billNo, warehouse);
    if (saleFactor <= 0 || saleFactor > 1) saleFactor = 1;
    // the member's own discount is the member's, no cashier's
    double member = 1;
    {
        auto st = m_db.prepare("SELECT V.iDiscount FROM LSKDZB Z JOIN VIP V ON V.ID = Z.VIPID WHERE Z.ID = ?");
        st->bind(1, id);
        if (st->step() && !st->columnIsNull(0) && st->columnDouble(0) > 0 && st->columnDouble(0) < 1)
            member = st->columnDouble(0);
    }
    if (saleFactor < member - 1e-9)
        needs.push_back({t::kSaleDiscount, 0, "整单折扣 " + billNo + " " + factor(saleFactor / member), true,
                         "整单折扣 " + factor(saleFactor / member)});
    auto st = m_db.prepare(
        "SELECT M.HPID, M.SL, M.DJ, M.NSL, H.JQJ, H.BH, M.SRCNO FROM LSKD M LEFT JOIN HP H ON H.ID = M.HPID "
        "WHERE M.ZBID = ? ORDER BY M.HH");
    st->bind(1, id);
    while (st->step()) {
        const long long goods = st->columnInt(0);
        const double quantity = st->columnIsNull(1) ? 0 : st->columnDouble(1);
        const double price = st->columnIsNull(2) ? 0 : st->columnDouble(2);
        const double discount = st->columnIsNull(3) ? 1 : st->columnDouble(3);
        const double retail = st->columnIsNull(4) ? 0 : st->columnDouble(4);
        const std::string code = st->columnIsNull(5) ? std::to_string(goods) : st->columnText(5);
        // goods deleted meanwhile (a till that sold offline did not know):
        // a line of nothing would go into the sale and the ledger
        if (st->columnIsNull(5))
            throw ApiError(409, "销售单 " + billNo + " 的货品（ID " + code + "）已被删除，不能保存。");
        // a return takes goods back as they were sold (checkSaleReturns)
        if (isReturnLine(quantity, st->columnIsNull(6) ? std::string() : st->columnText(6))) continue;
        if (quantity < 0) needs.push_back({t::kRefund, goods, "退货 " + billNo + " " + code, true, "退货 " + code});
        // goods without a retail price sell at the price the cashier typed. A
        // weighed line (a quantity in thousandths, from a scale's label) may
        // carry a price that makes the label's printed amount: that is no
        // price change while the line's amount stays within the weight's
        // last digit at the retail price.
        const bool weighed = std::fabs(quantity - std::round(quantity)) > 1e-9;
        const double slack = 0.005 + (weighed ? 0.0005 * retail : 0);
        const bool priceChanged =
            weighed ? std::fabs(quantity * (price - retail)) >= slack : std::fabs(price - retail) >= 0.005;
        // sold offline at the price the till knew, changed on the server since
        const std::optional<double> known = retail > 0 && priceChanged ? offlinePrice(goods) : std::nullopt;
        const bool knownPrice = known && (weighed ? std::fabs(quantity * (price - *known)) < 0.005 + 0.0005 * *known
                                                  : std::fabs(price - *known) < 0.005);
        if (knownPrice && discount <= 1 + 1e-9)
            needs.push_back({t::kPriceChange,
                             goods,
                             "离线原价 " + code + " " + money(*known) + "（现价 " + money(retail) + "）",
                             false,
                             {}});
        else if ((retail > 0 && priceChanged) || discount > 1 + 1e-9)
            needs.push_back({t::kPriceChange, goods, "改价 " + code + " " + money(retail) + "→" + money(price), true,
                             "改价 " + code});
        const double own = discount / saleFactor;
        if (own < 1 - 1e-9)
            needs.push_back({t::kLineDiscount, goods, "单品折扣 " + code + " " + factor(own), own < lowest - 1e-9,
                             "单品折扣 " + code + " " + factor(own)});
    }
    return needs;
}

// The old price of the goods' first price change after the counter the
// offline sale was made at: what the till's copy showed. A later change's old
// price was never the till's.
std::optional<double> TillChecks::offlinePrice(long long goods) {
    if (m_offlineVer < 0) return std::nullopt;
    auto st = m_db.prepare("SELECT LSJ FROM Sync_Price WHERE RID = ? AND VER > ? ORDER BY VER LIMIT 1");
    st->bind(1, goods).bind(2, m_offlineVer);
    if (!st->step() || st->columnIsNull(0)) return std::nullopt;
    return st->columnDouble(0);
}

// The company refuses to sell beyond stock: what the sale takes of each
// goods item is on hand in its warehouse, not counting the sale's own
// ledger rows (written in the same call, or not yet).
void TillChecks::checkStock(long long id, const std::string& billNo, long long warehouse) {
    auto lines = m_db.prepare(
        "SELECT M.HPID, sum(M.SL), max(H.BH) FROM LSKD M LEFT JOIN HP H ON H.ID = M.HPID WHERE M.ZBID = ? "
        "GROUP BY M.HPID HAVING sum(M.SL) > 0");
    lines->bind(1, id);
    auto onHand = m_db.prepare(
        "SELECT coalesce(sum(Flag * SL), 0) FROM Inv_ItemList WHERE HPID = ? AND CKID = ? "
        "AND NOT (DJBH = ? AND BillType = 'PS')");
    while (lines->step()) {
        const long long goods = lines->columnInt(0);
        const double taken = lines->columnDouble(1);
        onHand->reset();
        onHand->bind(1, goods).bind(2, warehouse).bind(3, billNo);
        const double stock = onHand->step() ? onHand->columnDouble(0) : 0;
        if (taken > stock + 1e-9) {
            const std::string code = lines->columnIsNull(2) ? std::to_string(goods) : lines->columnText(2);
            refuseCashier("库存不足，不能超出库存销售：" + code + " 库存 " + factor(stock) + "，本单 " + factor(taken) +
                          "。");
        }
    }
}

// A sale paid in a shift counts in that shift's drawer: only an open shift
// of the cashier's own takes it.
void TillChecks::checkShift(long long id) {
    auto st = m_db.prepare(
        "SELECT Z.BCID, S.UserID, S.ZT FROM LSKDZB Z LEFT JOIN LSBC S ON S.ID = Z.BCID "
        "WHERE Z.ID = ? AND (Z.BillType IS NULL OR Z.BillType = '')");
    st->bind(1, id);
    if (!st->step() || st->columnIsNull(0) || st->columnInt(0) == 0) return;
    const bool own = !st->columnIsNull(1) && st->columnInt(1) == m_user->userId;
    const bool open = !st->columnIsNull(2) && st->columnInt(2) == 0;
    if (!own && !m_rights.all()) refuseCashier("这笔销售记在别人的班次上，不能收款。");
    if (!open) refuseCashier("这个班次已经交班，请重新开班后再收款。");
}

void TillChecks::settle(const std::string& billNo, std::vector<Need>& needs) {
    // The approvals the call carries must be this cashier's and unused.
    for (const std::string& id : m_approvals) {
        const auto a = TillApprovals::find(m_db, id);
        if (!a || a->cashier != m_user->userId) refuseCashier("主管授权无效，请重新授权。");
        if (a->used) refuseCashier("此主管授权已经用过，请重新授权。");
    }
    // Approvals issued for this sale: those an earlier write of the sale
    // used (the sale saved again keeps them), and this cashier's unused ones
    // (also those asked for before the sale was held and recalled).
    std::vector<TillApproval> pool;
    std::vector<bool> fresh;
    for (const TillApproval& a : TillApprovals::forSale(m_db, billNo)) {
        if (!a.used && a.cashier != m_user->userId) continue;
        pool.push_back(a);
        fresh.push_back(!a.used);
    }
    std::vector<bool> taken(pool.size(), false);
    for (const Need& n : needs) {
        if (!n.required || m_rights.holdsItem(t::kObject, n.action)) continue;
        bool covered = false;
        for (std::size_t i = 0; i < pool.size() && !covered; ++i) {
            // an approval of one goods item serves that item's line; one of the whole
            // sale (goods 0) any line, and a whole-sale action takes any
            if (taken[i] || pool[i].action != n.action ||
                (pool[i].goods != 0 && n.goods != 0 && pool[i].goods != n.goods))
                continue;
            taken[i] = covered = true;
            if (fresh[i]) TillApprovals::markUsed(m_db, pool[i].id);
        }
        if (!covered) refuseCashier("没有" + tillActionName(n.action) + "的权限（" + n.why + "），需要主管授权。");
    }
}

void TillChecks::finish() {
    if (!m_user) return;
    std::vector<std::pair<std::string, std::vector<Need>>> sales;
    for (long long id : m_sales) {
        const auto deleted = m_deleted.find(id);
        if (deleted != m_deleted.end()) {
            auto st = m_db.prepare("SELECT 1 FROM LSKDZB WHERE ID = ?");
            st->bind(1, id);
            if (!st->step()) {
                checkPayments(id);  // none may stay behind
                // the retail bills' own delete right (the list) stands for it too
                const bool listRight = m_rights.holdsItem("mnuLskd", "Delete");
                sales.push_back({deleted->second,
                                 {{t::kRemoveSale, 0, "删除整单 " + deleted->second, !listRight, deleted->second}}});
                continue;
            }
        }
        // A paid sale stays as it was paid (returns are sales of their own);
        // only the retail bills' own right changes one.
        const auto before = m_paidBefore.find(id);
        if (before != m_paidBefore.end() && paidSale(id) != before->second && !m_rights.holds("mnuLskd"))
            refuseCashier("已收款的销售单不能修改。");
        checkPayments(id);
        if (before == m_paidBefore.end()) checkShift(id);
        std::string billNo;
        std::vector<Need> needs = needsOfSale(id, billNo);
        if (!billNo.empty()) sales.push_back({billNo, std::move(needs)});
    }
    // Lines deleted on the till before the payment belong to the sale paid.
    if (!m_removedLines.isEmpty() && sales.size() == 1) {
        for (const QJsonValue& v : m_removedLines) {
            const long long goods = v.toObject().value(t::kGoods).toInteger();
            std::string code = std::to_string(goods);
            auto st = m_db.prepare("SELECT BH FROM HP WHERE ID = ?");
            st->bind(1, goods);
            if (st->step() && !st->columnIsNull(0)) code = st->columnText(0);
            sales.front().second.push_back(
                {t::kRemoveLine, goods, "删除单品 " + sales.front().first + " " + code, true, "删除单品 " + code});
        }
    }
    for (auto& [billNo, needs] : sales) settle(billNo, needs);
    for (const auto& [billNo, needs] : sales)
        for (const Need& n : needs) OperationLog::write(m_db, *m_user, n.logLine);
    for (const auto& [id, before] : m_pointsBefore) MemberPoints::settle(m_db, before, MemberPoints::ofSale(m_db, id));
}

}  // namespace server
