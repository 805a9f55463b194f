/*
 * Handles a till's shifts in the LSBC table and their closing rows in LSBCMX. read() loads a
 * shift, and own() adds the caller check that figures() and close() start from. expected() works
 * out what each payment method should hold: the float in cash, plus the payments of the shift's
 * paid sales, plus the totals of paid sales stored without payment rows, which also count as cash.
 * close() merges the counted amounts into those rows, writes one LSBCMX line per method, then
 * marks the shift closed. answer() shapes every reply.
 */
#include "TillShifts.h"

#include <QDateTime>
#include <QString>

#include "ApiError.h"
#include "TillShiftCall.h"
#include "accounts/SignedInUser.h"
#include "db/DbConnection.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace server {

namespace t = shopdesk::till;

namespace {

// Rounds to two decimals; 3.456 becomes 345.6, rounds to 346 and returns 3.46.
double cents(double v) { return std::round(v * 100) / 100; }

// Local time as text; it is stored as the shift's opening or closing time.
std::string now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString(); }

QString text(const std::string& s) { return QString::fromStdString(s); }

// The payments of the shift's sales are in the retail payments table; a
// database made before it has none, and its sales count as paid in cash.
bool hasPaymentsTable(DbConnection& db) {
    // Names are compared without case, since an engine may report them folded to lower case.
    for (const std::string& name : db.tableNames())
        if (QString::fromStdString(name).compare(QLatin1String("LSKDFK"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// A paid sale: neither held ("1") nor taken by a till from hold ("2").
constexpr const char* kPaid = "(Z.BillType IS NULL OR Z.BillType = '')";

}  // namespace

TillShifts::TillShifts(DbConnection& db, const SignedInUser& user, std::function<long long(const char*)> newId)
    : m_db(db), m_user(user), m_newId(std::move(newId)) {}

long long TillShifts::cashMethod(DbConnection& db) {
    auto st = db.prepare(
        "SELECT S.ID FROM SFKFS S JOIN ZH A ON A.ID = S.ZHID WHERE A.YHL IS NULL OR A.YHL = 0 "
        "ORDER BY CASE WHEN S.MC = '现金' THEN 0 ELSE 1 END, S.ID");
    // Only the first row counts; with no matching method the result is 0, and expected() then
    // keeps the float under method 0.
    return st->step() ? st->columnInt(0) : 0;
}

// A missing row returns a Shift with id 0, which own() turns into 404; null columns read as empty
// text or zero, and a null or 0 ZT means open.
TillShifts::Shift TillShifts::read(long long id) {
    auto st = m_db.prepare("SELECT ID, SYJ, UserID, CZY, KSSJ, JSSJ, BYJ, ZT FROM LSBC WHERE ID = ?");
    st->bind(1, id);
    Shift s;
    if (!st->step()) return s;
    auto txt = [&](int c) { return st->columnIsNull(c) ? std::string() : st->columnText(c); };
    s.id = st->columnInt(0);
    s.till = txt(1);
    s.userId = st->columnIsNull(2) ? 0 : int(st->columnInt(2));
    s.cashier = txt(3);
    s.opened = txt(4);
    s.closed = txt(5);
    s.cashFloat = st->columnIsNull(6) ? 0 : st->columnDouble(6);
    s.open = st->columnIsNull(7) || st->columnInt(7) == 0;
    return s;
}

// Gives 404 for an unknown shift and 403 unless the caller is the shift's user or has sys set.
TillShifts::Shift TillShifts::own(long long id) {
    const Shift s = read(id);
    if (!s.id) throw ApiError(shopdesk::protocol::ErrorCode::NotFound, 404, "没有这个班次：" + std::to_string(id));
    if (s.userId != m_user.userId && !m_user.sys)
        throw ApiError(shopdesk::protocol::ErrorCode::Forbidden, 403,
                       "这是 " + s.cashier + " 的班次，只能由本人交班。");
    return s;
}

QJsonObject TillShifts::current(const std::string& till) {
    // Several open shifts on one till for one user resolve to the newest, by highest ID.
    auto st = m_db.prepare("SELECT ID FROM LSBC WHERE SYJ = ? AND UserID = ? AND ZT = 0 ORDER BY ID DESC");
    st->bind(1, till).bind(2, static_cast<long long>(m_user.userId));
    if (!st->step()) return {{t::kShift, 0}};
    const Shift s = read(st->columnInt(0));
    return {{t::kShift, s.id}, {t::kOpened, text(s.opened)}, {t::kFloat, s.cashFloat}};
}

QJsonObject TillShifts::open(const std::string& till, double cashFloat) {
    if (till.empty()) throw ApiError(400, "the shift names its till");
    if (!std::isfinite(cashFloat) || cashFloat < 0) throw ApiError(400, "备用金不能为负数。");
    const QJsonObject existing = current(till);
    // Opening is repeatable: an already open shift comes back unchanged with its own float, and
    // cashFloat is ignored.
    if (existing.value(t::kShift).toInteger() > 0) return existing;
    const long long id = m_newId("LSBC");
    auto st = m_db.prepare("INSERT INTO LSBC (ID, SYJ, UserID, CZY, KSSJ, BYJ, ZT) VALUES (?, ?, ?, ?, ?, ?, 0)");
    st->bind(1, id).bind(2, till).bind(3, static_cast<long long>(m_user.userId)).bind(4, m_user.userCode);
    st->bind(5, now()).bindDouble(6, cents(cashFloat));
    while (st->step()) {}
    // Re-read through current() so the reply has the same shape as a lookup.
    return current(till);
}

std::vector<TillShifts::Method> TillShifts::expected(const Shift& s) {
    // Example: float 100, card payments 50, cash payments 30, plus a sale of 20 without payment
    // rows gives cash 150 and card 50.
    const long long cash = cashMethod(m_db);
    std::map<long long, double> sums;
    sums[cash] += s.cashFloat;
    const bool payments = hasPaymentsTable(m_db);
    if (payments) {
        auto st = m_db.prepare(std::string("SELECT F.SFKFSID, sum(F.JE) FROM LSKDFK F JOIN LSKDZB Z ON Z.ID = F.ZBID "
                                           "WHERE Z.BCID = ? AND ") +
                               kPaid + " GROUP BY F.SFKFSID");
        st->bind(1, s.id);
        while (st->step()) sums[st->columnIsNull(0) ? cash : st->columnInt(0)] += st->columnDouble(1);
    }
    // sales stored without payment rows were paid in cash
    auto st = m_db.prepare(std::string("SELECT sum(Z.JE) FROM LSKDZB Z WHERE Z.BCID = ? AND ") + kPaid +
                           (payments ? " AND NOT EXISTS (SELECT 1 FROM LSKDFK F WHERE F.ZBID = Z.ID)" : ""));
    st->bind(1, s.id);
    if (st->step() && !st->columnIsNull(0)) sums[cash] += st->columnDouble(0);

    std::vector<Method> out;
    auto name = m_db.prepare("SELECT MC FROM SFKFS WHERE ID = ?");
    // The map yields ascending IDs; a method ID missing from SFKFS gets an empty name.
    for (const auto& [id, sum] : sums) {
        Method m;
        m.id = id;
        m.expected = cents(sum);
        // The one prepared lookup is reset before each bind so it can be reused per method.
        name->reset();
        name->bind(1, id);
        m.name = name->step() && !name->columnIsNull(0) ? name->columnText(0) : std::string();
        out.push_back(m);
    }
    // cash first, then by the methods' order
    std::stable_sort(out.begin(), out.end(), [cash](const Method& a, const Method& b) {
        // When exactly one of the pair is cash it goes first, otherwise lower ID first; IDs 2, 5,
        // 7 with cash 5 sort as 5, 2, 7.
        return (a.id == cash) != (b.id == cash) ? a.id == cash : a.id < b.id;
    });
    return out;
}

QJsonObject TillShifts::answer(const Shift& s, const std::vector<Method>& methods, bool withCounted) {
    QJsonArray rows;
    for (const Method& m : methods) {
        QJsonObject row{{t::kMethod, m.id}, {t::kName, text(m.name)}, {t::kExpected, m.expected}};
        if (withCounted) {
            row.insert(t::kCounted, m.counted);
            row.insert(t::kDifference, cents(m.counted - m.expected));
        }
        rows.append(row);
    }
    QJsonObject out{{t::kShift, s.id},
                    {t::kTill, text(s.till)},
                    {t::kCashier, text(s.cashier)},
                    {t::kOpened, text(s.opened)},
                    {t::kFloat, s.cashFloat},
                    {t::kMethods, rows}};
    // The closing time appears only once the shift has one.
    if (!s.closed.empty()) out.insert(t::kClosed, text(s.closed));
    return out;
}

QJsonObject TillShifts::figures(long long shift) {
    const Shift s = own(shift);
    // Stored rows are read back in their HH order, as close() numbered them, so the figures do not
    // move with later sales.
    if (!s.open) {
        // a closed shift reads as it was stored
        std::vector<Method> methods;
        auto st = m_db.prepare(
            "SELECT M.SFKFSID, S.MC, M.YSJE, M.SSJE FROM LSBCMX M LEFT JOIN SFKFS S ON S.ID = M.SFKFSID "
            "WHERE M.ZBID = ? ORDER BY M.HH");
        st->bind(1, s.id);
        while (st->step()) {
            Method m;
            m.id = st->columnIsNull(0) ? 0 : st->columnInt(0);
            m.name = st->columnIsNull(1) ? std::string() : st->columnText(1);
            m.expected = st->columnIsNull(2) ? 0 : st->columnDouble(2);
            m.counted = st->columnIsNull(3) ? 0 : st->columnDouble(3);
            methods.push_back(m);
        }
        return answer(s, methods, true);
    }
    // An open shift is computed live and has no counted amounts yet.
    return answer(s, expected(s), false);
}

QJsonObject TillShifts::close(long long shift, const QJsonArray& counted) {
    Shift s = own(shift);
    // A shift already closed is refused with 409 before anything is written.
    if (!s.open) throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409, "这个班次已经交班了。");
    std::vector<Method> methods = expected(s);
    // A method listed twice keeps its last amount; a method not listed keeps counted 0, so its
    // difference is minus its expected amount.
    for (const QJsonValue& v : counted) {
        const QJsonObject c = v.toObject();
        const long long id = c.value(t::kMethod).toInteger();
        const QJsonValue amount = c.value(t::kAmount);
        if (!amount.isDouble() || !std::isfinite(amount.toDouble()) || amount.toDouble() < 0)
            throw ApiError(400, "点数金额不正确（付款方式 " + std::to_string(id) + "）。");
        auto m = std::find_if(methods.begin(), methods.end(), [id](const Method& x) { return x.id == id; });
        // A counted method with no expected row is added with expected 0, if SFKFS knows it.
        if (m == methods.end()) {
            auto known = m_db.prepare("SELECT MC FROM SFKFS WHERE ID = ?");
            known->bind(1, id);
            if (!known->step()) throw ApiError(400, "没有这种付款方式：" + std::to_string(id));
            Method added;
            added.id = id;
            added.name = known->columnIsNull(0) ? std::string() : known->columnText(0);
            m = methods.insert(methods.end(), added);
        }
        m->counted = cents(amount.toDouble());
    }
    auto line = m_db.prepare("INSERT INTO LSBCMX (ZBID, HH, SFKFSID, YSJE, SSJE, CYJE) VALUES (?, ?, ?, ?, ?, ?)");
    // Line numbers start at 1 and follow the order of methods: cash first, then added ones last.
    long long hh = 0;
    for (const Method& m : methods) {
        line->reset();
        line->bind(1, s.id).bind(2, ++hh).bind(3, m.id);
        line->bindDouble(4, m.expected).bindDouble(5, m.counted).bindDouble(6, cents(m.counted - m.expected));
        while (line->step()) {}
    }
    s.closed = now();
    // The ZT = 0 condition, together with the changes() check, catches a shift closed by another
    // request since own(); the throw comes after the LSBCMX rows were inserted, so only the
    // caller's transaction ending without commit undoes them.
    auto up = m_db.prepare("UPDATE LSBC SET JSSJ = ?, ZT = 1 WHERE ID = ? AND ZT = 0");
    up->bind(1, s.closed).bind(2, s.id);
    while (up->step()) {}
    if (m_db.changes() != 1) throw ApiError(shopdesk::protocol::ErrorCode::RowChanged, 409, "这个班次已经交班了。");
    s.open = false;
    return answer(s, methods, true);
}

}  // namespace server
