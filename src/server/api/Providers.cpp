/*
 * Resolves a provider name to the query that feeds it. A fixed list of providers has its own
 * joined queries; otherwise the name after a leading "p" is used as a table name. Names are
 * compared in lower case.
 */
#include "Providers.h"

#include "schema/SchemaCache.h"

namespace server {

namespace {
struct OwnQuery {
    const char* provider;  // lower case
    const char* jet;
};

// Providers whose own query adds columns from other tables.
constexpr OwnQuery kOwnQueries[] = {
    {"pitemtype",
     "select A.TypeName as ParentName, C.* from Pub_ItemType C left join Pub_ItemType A on C.ParentCode = A.ItemType"},
    {"ppub_project",
     "select A.TypeName as ParentName, C.* from Pub_Project C left join Pub_Project A on C.ParentCode = A.ItemType"},
    {"pbm", "select A.MC as ParentName, C.* from BM C left join BM A on C.ParentCode = A.ID"},
    {"pappusergroup", "select G.*, B.MC as mc from AppUserGroup G left join BM B on G.bmid = B.ID"},
    {"psfkfs", "select S.*, Z.MC as aZHMC from SFKFS S left join ZH Z on S.ZHID = Z.ID"},
    {"pyhckqk",
     "select Y.*, A.MC as aZCZHMC, B.MC as aZRZHMC from (YHCKQK Y left join ZH A on Y.ZCZHID = A.ID) "
     "left join ZH B on Y.ZRZHID = B.ID"},
    {"dspaccounts", "select CompanyCode, AccountNo, AccountName, CompanyName from Act_UJSys"},
};
}  // namespace

bool isAccountListProvider(const std::string& provider) { return toLower(provider) == "dspaccounts"; }

std::string ownQuery(const std::string& provider) {
    const std::string lower = toLower(provider);
    for (const auto& q : kOwnQueries)
        if (lower == q.provider) return q.jet;
    // E.g. "pCustomer" gives "select * from Customer", keeping the original case. A bare "p" or a
    // name without the prefix gives empty.
    if (lower.size() > 1 && lower[0] == 'p') return "select * from " + provider.substr(1);
    return {};
}

}  // namespace server
