/*
 * Works out what a paid retail sale earns its member from the sale's lines and the card type's
 * rate, and moves the member's point balances. settle credits only the difference between before
 * and after, or reverses and re-credits when the member changed.
 */
#include "MemberPoints.h"

#include <QString>

#include "db/DbConnection.h"

#include <cmath>

namespace server {

SalePoints MemberPoints::ofSale(DbConnection& db, long long id) {
    SalePoints out;
    auto header = db.prepare(
        "SELECT Z.VIPID, V.cCardType FROM LSKDZB Z JOIN VIP V ON V.ID = Z.VIPID "
        "WHERE Z.ID = ? AND (Z.BillType IS NULL OR Z.BillType = '')");
    header->bind(1, id);
    // An unpaid sale, one without a member, one whose member is not in VIP, or one with a member
    // ID of 0 or less earns nothing (member 0).
    if (!header->step() || header->columnIsNull(0) || header->columnInt(0) <= 0) return out;
    out.member = header->columnInt(0);
    const double rate = rateOf(db, header->columnIsNull(1) ? std::string() : header->columnText(1));
    auto lines = db.prepare("SELECT SL, DJ, NSL FROM LSKD WHERE ZBID = ?");
    lines->bind(1, id);
    // Whole cents per line, with a null discount counting as 1. E.g. 3 × 1.99 × 0.9 = 5.373, which
    // gives 537 cents. At rate 1.5 that is 8.055, truncated to 8 points; −537 cents gives −8. The
    // 1e-9 nudge keeps a product like 7.9999999 at 8.
    double cents = 0;
    while (lines->step()) {
        const double quantity = lines->columnIsNull(0) ? 0 : lines->columnDouble(0);
        const double price = lines->columnIsNull(1) ? 0 : lines->columnDouble(1);
        const double discount = lines->columnIsNull(2) ? 1 : lines->columnDouble(2);
        cents += std::round(quantity * price * discount * 100);
    }
    // whole points, toward zero: a return takes back what its amount earned
    out.points = static_cast<long long>(std::trunc(cents / 100 * rate + (cents >= 0 ? 1e-9 : -1e-9)));
    return out;
}

double MemberPoints::rateOf(DbConnection& db, const std::string& cardType) {
    if (QString::fromStdString(cardType).trimmed().isEmpty()) return 1;
    auto st = db.prepare(
        "SELECT P.F1 FROM Pub_Project P JOIN Pub_Project G ON G.ItemType = P.ParentCode "
        "WHERE G.TypeName = '会员卡类型' AND P.TypeName = ?");
    st->bind(1, QString::fromStdString(cardType).trimmed().toStdString());
    if (!st->step() || st->columnIsNull(0)) return 1;
    const double rate = st->columnDouble(0);
    // A missing, null, negative or non-finite rate falls back to one point per yuan.
    return std::isfinite(rate) && rate >= 0 ? rate : 1;
}

void MemberPoints::credit(DbConnection& db, long long member, long long points) {
    if (member <= 0 || points == 0) return;
    auto st =
        db.prepare("UPDATE VIP SET Pile = coalesce(Pile, 0) + ?, AllPile = coalesce(AllPile, 0) + ? WHERE ID = ?");
    st->bind(1, points).bind(2, points).bind(3, member);
    while (st->step()) {}
}

void MemberPoints::settle(DbConnection& db, const SalePoints& before, const SalePoints& after) {
    // Same member, 0 included: only the difference moves, and credit skips member 0 and a zero
    // difference.
    if (before.member == after.member) {
        credit(db, after.member, after.points - before.points);
        return;
    }
    credit(db, before.member, -before.points);
    credit(db, after.member, after.points);
}

}  // namespace server
