/*
 * Enforces the return rules on a sale already written in the caller's transaction.
 * checkSaleReturns reads the sale's lines and checks each against the header's source sale. It
 * then checks every distinct sold line once with checkReturnOfLine and, for a return, its refund
 * with checkRefund. Each check queries the stored rows and calls refuse, which throws ApiError 403
 * with a cashier message at the first breach. Before its returns are summed, the sold line is
 * locked by a no-op update, so concurrent returns of it are counted one after the other.
 */
#include "TillReturns.h"

#include <QString>

#include "ApiError.h"
#include "db/DbConnection.h"

#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace server {

namespace {

// Refusals carry the Forbidden code with status 403, and the throw abandons the check at the first
// breach.
[[noreturn]] void refuse(const std::string& message) {
    throw ApiError(shopdesk::protocol::ErrorCode::Forbidden, 403, message);
}

// Up to 10 significant digits with no trailing zeros, so 2.0 prints as 2 and 1.5 as 1.5.
std::string quantity(double v) { return QString::number(v, 'g', 10).toStdString(); }

// A NULL column reads as `otherwise` (empty by default) instead of its text.
std::string textOr(DbStatement& st, int column, const std::string& otherwise = {}) {
    return st.columnIsNull(column) ? otherwise : st.columnText(column);
}

bool blank(const std::string& text) { return QString::fromStdString(text).trimmed().isEmpty(); }

// One return line as read from LSKD; price is 0 and discount 1 when their columns are NULL.
struct ReturnLine {
    long long goods = 0;
    std::string code;
    double price = 0, discount = 1;
    std::string srcNo;
    long long srcSeq = 0;
};

// The sold line `r` names: paid, no return itself, the same goods at the
// same price; locked, then its paid returns summed.
void checkReturnOfLine(DbConnection& db, long long id, const ReturnLine& r) {
    long long soldId = 0;
    {
        // The source sale is looked up by number. Its BillType must be blank, since a non-blank
        // one refuses it as held. Its SrcBillNo must be blank, so it is not itself a return. It
        // cannot be this sale.
        auto st = db.prepare("SELECT ID, BillType, SrcBillNo FROM LSKDZB WHERE DJBH = ?");
        st->bind(1, r.srcNo);
        if (!st->step()) refuse("没有单号为" + r.srcNo + "的销售单，不能退货。");
        soldId = st->columnInt(0);
        if (!blank(textOr(*st, 1))) refuse("销售单" + r.srcNo + "是挂单，尚未收款，不能退货。");
        if (!blank(textOr(*st, 2)) || soldId == id) refuse(r.srcNo + "是退货单，不能再退货。");
    }
    double sold = 0;
    {
        // The source line is found by sale ID and line number HH; it must hold the same goods with
        // a positive quantity.
        auto st = db.prepare("SELECT HPID, SL, DJ, NSL FROM LSKD WHERE ZBID = ? AND HH = ?");
        st->bind(1, soldId).bind(2, r.srcSeq);
        const bool found = st->step();
        sold = found && !st->columnIsNull(1) ? st->columnDouble(1) : 0;
        if (!found || st->columnIsNull(0) || st->columnInt(0) != r.goods || sold <= 0)
            refuse("销售单" + r.srcNo + "第" + std::to_string(r.srcSeq) + "行没有售出货品" + r.code + "，不能退货。");
        const double price = st->columnIsNull(2) ? 0 : st->columnDouble(2);
        const double discount = st->columnIsNull(3) ? 1 : st->columnDouble(3);
        // Price must match within half a cent and discount within 1e-6: sold at 9.99, a return at
        // 9.994 passes and one at 10.00 is refused.
        if (std::fabs(price - r.price) >= 0.005 || std::fabs(discount - r.discount) > 1e-6)
            refuse("退货" + r.code + "的单价和折扣须与销售单" + r.srcNo + "相同。");
    }
    // a second return of the line waits here for the first to commit, then
    // counts it
    auto lock = db.prepare("UPDATE LSKD SET SL = SL WHERE ZBID = ? AND HH = ?");
    lock->bind(1, soldId).bind(2, r.srcSeq);
    // The lock is taken by stepping the update; its result is not needed.
    lock->step();
    // Sums the quantities of every negative line naming this source line, in sales with a blank
    // BillType. This return is already stored, so it is included; held returns are not counted.
    auto st = db.prepare(
        "SELECT coalesce(sum(R.SL), 0) FROM LSKD R JOIN LSKDZB Z ON Z.ID = R.ZBID WHERE R.SRCNO = ? AND R.SRCSEQ = ? "
        "AND R.SL < 0 AND (Z.BillType IS NULL OR trim(Z.BillType) = '')");
    st->bind(1, r.srcNo).bind(2, r.srcSeq);
    // Negated so the total is positive: lines of -2 and -1 give returned 3.
    const double returned = st->step() ? -st->columnDouble(0) : 0;
    // Example: sold 3, an earlier return of -2 and this one of -2 give returned 4 > 3, which is
    // refused; 1e-9 absorbs float error.
    if (returned > sold + 1e-9)
        refuse("退货数量超过可退数量：销售单" + r.srcNo + "第" + std::to_string(r.srcSeq) + "行" + r.code + "售出" +
               quantity(sold) + "，已退" + quantity(returned) + "（含本单）。");
}

// The refund of return `id`: money goes back, in cash or by a method the
// sale was paid with, and by such a method never more than the sale was paid
// so (this refund and the paid ones before it).
void checkRefund(DbConnection& db, long long id, const std::string& returnOf) {
    long long soldId = 0;
    {
        auto st = db.prepare("SELECT ID FROM LSKDZB WHERE DJBH = ?");
        st->bind(1, returnOf);
        if (!st->step()) return;  // refused with its lines
        soldId = st->columnInt(0);
    }
    // Reads the return's own refund rows in XH order, with each row's account YHL flag and the
    // method's name.
    auto rows = db.prepare(
        "SELECT F.SFKFSID, F.JE, A.YHL, S.MC FROM LSKDFK F LEFT JOIN ZH A ON A.ID = F.ZHID LEFT JOIN SFKFS S ON "
        "S.ID = F.SFKFSID WHERE F.ZBID = ? ORDER BY F.XH");
    rows->bind(1, id);
    std::set<long long> judged;
    while (rows->step()) {
        const long long method = rows->columnIsNull(0) ? 0 : rows->columnInt(0);
        // Any refund row holding positive money is refused outright; 0.005 lets rounding noise
        // through.
        if (!rows->columnIsNull(1) && rows->columnDouble(1) > 0.005) refuse("退货单的退款金额不能为正数。");
        // A row whose account has YHL 0 is treated as cash and has no limit. Each other method is
        // judged once, at its first row.
        const bool cash = !rows->columnIsNull(2) && rows->columnInt(2) == 0;
        if (cash || !judged.insert(method).second) continue;
        // The method's name for the message, or its ID when SFKFS gives no name.
        const std::string name = textOr(*rows, 3, std::to_string(method));
        auto paid = db.prepare("SELECT coalesce(sum(JE), 0) FROM LSKDFK WHERE ZBID = ? AND SFKFSID = ?");
        paid->bind(1, soldId).bind(2, method);
        // What the source sale took by this method.
        const double sold = paid->step() ? paid->columnDouble(0) : 0;
        auto back = db.prepare(
            "SELECT coalesce(sum(F.JE), 0) FROM LSKDFK F JOIN LSKDZB Z ON Z.ID = F.ZBID WHERE Z.SrcBillNo = ? AND "
            "F.SFKFSID = ? AND (Z.BillType IS NULL OR trim(Z.BillType) = '')");
        back->bind(1, returnOf).bind(2, method);
        // Sums every blank-BillType return of the source sale by this method, this one included,
        // negated to a positive amount. Example: paid 50 by a method, refunds of -30 and -25 give
        // 55 > 50.005, which is refused.
        const double refunded = back->step() ? -back->columnDouble(0) : 0;
        if (refunded > sold + 0.005)
            refuse("退款只能退现金或按原付款方式：销售单" + returnOf + "以" + name + "收款" +
                   QString::number(sold, 'f', 2).toStdString() + "，退款" +
                   QString::number(refunded, 'f', 2).toStdString() + "（含本单）。");
    }
}

}  // namespace

// Lines are read in HH order. On a return (returnOf set), every line must be a return line naming
// returnOf. On a plain sale, a return line is refused, since returns belong on their own sale.
void checkSaleReturns(DbConnection& db, long long id, const std::string& billNo, const std::string& returnOf) {
    std::vector<ReturnLine> returns;
    {
        auto st = db.prepare(
            "SELECT M.HPID, M.SL, M.DJ, M.NSL, M.SRCNO, M.SRCSEQ, H.BH FROM LSKD M LEFT JOIN HP H ON H.ID = M.HPID "
            "WHERE M.ZBID = ? ORDER BY M.HH");
        st->bind(1, id);
        while (st->step()) {
            ReturnLine r;
            // NULL columns read as goods 0, quantity 0, price 0 and discount 1; the code falls
            // back to the goods ID.
            r.goods = st->columnIsNull(0) ? 0 : st->columnInt(0);
            const double q = st->columnIsNull(1) ? 0 : st->columnDouble(1);
            r.price = st->columnIsNull(2) ? 0 : st->columnDouble(2);
            r.discount = st->columnIsNull(3) ? 1 : st->columnDouble(3);
            r.srcNo = textOr(*st, 4);
            r.srcSeq = st->columnIsNull(5) ? 0 : st->columnInt(5);
            r.code = textOr(*st, 6, std::to_string(r.goods));
            const bool returning = isReturnLine(q, r.srcNo);
            if (!returnOf.empty() && (!returning || r.srcNo != returnOf))
                refuse("退货单" + billNo + "只能退销售单" + returnOf + "的货品（" + r.code + "）。");
            if (!returning) continue;
            if (returnOf.empty()) refuse("退货" + r.code + "须在销售单" + r.srcNo + "的退货单上。");
            returns.push_back(std::move(r));
        }
    }
    // Two lines returning the same sold line are judged once, since the sum already counts both.
    std::set<std::pair<std::string, long long>> judged;
    for (const ReturnLine& r : returns)
        if (judged.insert({r.srcNo, r.srcSeq}).second) checkReturnOfLine(db, id, r);
    // The refund is judged only on a return, and only after its lines passed.
    if (!returnOf.empty()) checkRefund(db, id, returnOf);
}

}  // namespace server
