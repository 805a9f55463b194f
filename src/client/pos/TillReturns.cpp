/*
 * Reads a paid retail sale from the server, works out how much of each line can still be returned,
 * and turns a chosen quantity into a refund amount, a return line and refund payment rows.
 * ReadReturnableSale runs two queries through openOn. The first reads the header and checks it
 * exists, is not held and is not itself a return. The second reads the lines, each with the summed
 * quantity of the paid returns that point at it. FillReturnLine and ReturnAmount copy the sold
 * line's own price and discount. RefundPayments spreads the rounded refund over the sale's
 * payments, or puts it all in cash.
 */
#include "TillReturns.h"

#include "data/RetailSales.h"
#include "data/SqlServices.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"

namespace {

using platform::ClientDataSet;

// Both queries in this file are opened the same way: the temporary provider, the connection and
// the SQL text are all set before open().
void openOn(ClientDataSet& ds, platform::ServerConnection& connection, const QString& sql) {
    ds.setProviderName(QStringLiteral("pTmp"));
    ds.setPacketRecords(-1);
    ds.setConnection(&connection);
    ds.setCommandText(sql);
    ds.open();
}

// A null value becomes the fallback. A line with no returns has a null SQL sum in aTH, so it reads
// as 0.
double numberOr(const QVariant& v, double otherwise) { return v.isNull() ? otherwise : v.toDouble(); }

// The sale's lines with the quantity the paid returns took back of each.
QString linesSql(qint64 id, const QString& billNo) {
    // aTH sums only negative quantities (R.SL < 0) on lines whose SRCNO is this bill and whose
    // SRCSEQ is this line's HH. The return headers RZ are filtered by the PaidRetailSale
    // condition. The left join keeps a line even when its goods row is missing; its code and name
    // are then null.
    return QStringLiteral(
               "select M.HH, M.HPID, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, M.SL, M.DJ, M.NSL, "
               "(select sum(R.SL) from LSKD R, LSKDZB RZ where R.ZBID = RZ.ID and R.SRCNO = %1 and "
               "R.SRCSEQ = M.HH and R.SL < 0 and %2) as aTH "
               "from LSKD M left join HP H on H.ID = M.HPID where M.ZBID = %3 order by M.HH")
        .arg(QuotedStr(billNo), PaidRetailSale(QStringLiteral("RZ")))
        .arg(id);
}

}  // namespace

QString ReadReturnableSale(platform::ServerConnection& connection, const QString& typed, ReturnableSale& sale) {
    // The sale is reset first, so every early error return leaves the caller an empty sale rather
    // than one from an earlier call.
    sale = ReturnableSale();
    const QString billNo = typed.trimmed().toUpper();
    ClientDataSet header;
    openOn(header, connection,
           QStringLiteral("select Z.ID, Z.DJBH, Z.BillType, Z.SrcBillNo, Z.VIPID, V.VIPName from LSKDZB Z "
                          "left join VIP V on V.ID = Z.VIPID where Z.DJBH = ") +
               QuotedStr(billNo));
    // An empty typed number and a number with no header row both give the not-found message.
    if (billNo.isEmpty() || header.isEmpty()) return QStringLiteral("没有单号为%1的销售单！").arg(billNo);
    if (!header.value(QStringLiteral("BillType")).toString().trimmed().isEmpty())
        return QStringLiteral("销售单%1是挂单，尚未收款，不能退货！").arg(billNo);
    if (!header.value(QStringLiteral("SrcBillNo")).toString().trimmed().isEmpty())
        return QStringLiteral("%1是退货单，不能再退货！").arg(billNo);
    // From here on the stored DJBH is used, not the typed text, and the header's ID drives the
    // lines query.
    sale.id = header.value(QStringLiteral("ID")).toLongLong();
    sale.billNo = header.value(QStringLiteral("DJBH")).toString();
    sale.member = header.value(QStringLiteral("VIPID"));
    sale.memberName = header.value(QStringLiteral("VIPName"));

    ClientDataSet lines;
    openOn(lines, connection, linesSql(sale.id, sale.billNo));
    bool anyLeft = false;
    for (lines.first(); !lines.eof(); lines.next()) {
        ReturnableLine l;
        l.seq = lines.value(QStringLiteral("HH")).toInt();
        l.goods = lines.value(QStringLiteral("HPID"));
        l.code = lines.value(QStringLiteral("aBH"));
        l.name = lines.value(QStringLiteral("aPM"));
        l.size = lines.value(QStringLiteral("aGG"));
        l.unit = lines.value(QStringLiteral("aDW"));
        l.sold = numberOr(lines.value(QStringLiteral("SL")), 0);
        // aTH is negative, so negating it gives a positive count. For example, returns of -1 and
        // -2 give aTH -3, which becomes returned 3.
        l.returned = -numberOr(lines.value(QStringLiteral("aTH")), 0);
        l.price = numberOr(lines.value(QStringLiteral("DJ")), 0);
        // A null NSL defaults to 1, a multiplier that leaves the price unchanged.
        l.discount = numberOr(lines.value(QStringLiteral("NSL")), 1);
        if (l.sold <= 0) continue;  // a line refunded on the sale itself is nothing to return
        // Left() clamps floating-point residue below 1e-9 to 0. For example, sold 2 and returned 2
        // leave nothing, so that line does not set anyLeft.
        anyLeft = anyLeft || l.Left() > 0;
        sale.lines.append(l);
    }
    // sale.lines is still filled here; only the message tells the caller that nothing can be
    // returned.
    if (!anyLeft) return QStringLiteral("销售单%1的货品已全部退货！").arg(sale.billNo);
    return {};
}

double ReturnAmount(const ReturnableLine& line, double quantity) {
    // Example: 3 × 9.99 × 0.9 = 26.973, which rounds to 26.97.
    return RoundCents(quantity * line.price * line.discount);
}

void FillReturnLine(ClientDataSet& lines, const QString& srcNo, const ReturnableLine& line, double quantity) {
    lines.setValue(QStringLiteral("HPID"), line.goods);
    lines.setValue(QStringLiteral("aBH"), line.code);
    lines.setValue(QStringLiteral("aPM"), line.name);
    lines.setValue(QStringLiteral("aGG"), line.size);
    lines.setValue(QStringLiteral("aDW"), line.unit);
    lines.setValue(QStringLiteral("DJ"), line.price);
    lines.setValue(QStringLiteral("NSL"), line.discount);
    // SL is written negative, which is exactly what the aTH subquery's R.SL < 0 filter counts.
    // SRCNO and SRCSEQ tie the return line back to the sold line.
    lines.setValue(QStringLiteral("SL"), -quantity);
    lines.setValue(QStringLiteral("SRCNO"), srcNo);
    lines.setValue(QStringLiteral("SRCSEQ"), line.seq);
}

QVector<TillPayment> RefundPayments(double refund, const QVector<TillPayment>& paid, const TillPaymentMethod* cash,
                                    bool inCash) {
    auto row = [](const TillPaymentMethod& method, double amount) {
        TillPayment p;
        p.method = method;
        p.kept = amount;
        p.tendered = amount;  // money goes back: no change
        return p;
    };
    // Only payments that kept a positive amount share the refund, and base is their total.
    QVector<const TillPayment*> shares;
    double base = 0;
    for (const TillPayment& p : paid)
        if (p.kept > 0) {
            shares.append(&p);
            base += p.kept;
        }
    refund = RoundCents(refund);
    // All in cash when asked, or when no payment kept anything. Without a cash method the result
    // is empty.
    if (inCash || shares.isEmpty() || base <= 0) {
        if (!cash) return {};
        return {row(*cash, refund)};
    }
    QVector<TillPayment> out;
    double left = refund;
    for (int i = 0; i < shares.size(); ++i) {
        // The last share takes whatever is left, so the parts always add up to the refund exactly.
        // Example: -10.00 over three payments of 10 each gives -3.33, -3.33 and then -3.34.
        const double part = i + 1 == shares.size() ? left : RoundCents(refund * shares[i]->kept / base);
        left = RoundCents(left - part);
        // Zero parts add no row.
        if (part != 0) out.append(row(shares[i]->method, part));
    }
    return out;
}
