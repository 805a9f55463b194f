#pragma once
// A member's points from retail sales, kept by the server in the write
// that pays the sale: a paid sale with a member earns whole points for its
// amount (its lines as the till works them out, in cents) at the rate of the
// member's card type, one point per yuan unless the option register says
// otherwise: under the option group "会员卡类型" an option named as the card
// type (VIP.cCardType) gives its points per yuan in F1. A return (a sale of
// negative amount) with the member takes its points back; a paid sale
// changed or deleted moves them by the difference.

#include <string>

namespace server {

class DbConnection;

struct SalePoints {
    long long member = 0;  // VIP.ID, 0: no member or not a paid sale
    long long points = 0;  // negative for a return
};

class MemberPoints {
public:
    // What sale `id` as stored now earns its member.
    static SalePoints ofSale(DbConnection& db, long long id);
    // The points per yuan of a card type.
    static double rateOf(DbConnection& db, const std::string& cardType);
    // Moves the member's remaining (Pile) and accumulated (AllPile) points.
    static void credit(DbConnection& db, long long member, long long points);
    // From what a sale earned before a write to what it earns after it.
    static void settle(DbConnection& db, const SalePoints& before, const SalePoints& after);
};

}  // namespace server
