#pragma once
// Upgrades of an account set's rows by the server's own rules, which the
// schema's upgrades at a set's making (AccountSet) do not know: each is made
// once per set, at its first opening by a server that has it, and marked as
// made (Sys_Upgrade) in the same transaction. The mark is one of the set's
// rows, so a backup, a restore or a move to the other engine carries it
// along and no set is upgraded twice; a set from before the mark (an older
// backup restored) is upgraded at its opening.
//
//   ZH.QMJE till payments   the tills of an older version took money
//                           (LSKDFK) that the accounts' balances never
//                           counted: every account recounted from its bills
//                           (Balances.h), each change noted.
//   CGFK.S1 XSSK.S1 default kind
//                           settlement lines an older version stored
//                           without the kind of bill they settle settle
//                           the default kind (CGSH, XSKD), as the bill
//                           viewer read them: every count of what was paid
//                           then sees them.
//   VIP.iDiscount factor    member discounts stored as a percentage (95)
//                           become the factor the till reads (0.95).

#include <functional>
#include <string>

namespace server {

class AccountSet;

// Makes the upgrades the set lacks, under the set's upgrade lock (a server
// opening it meanwhile finds them made); `note` hears what each changed.
// All or nothing; throws what the engine throws.
void upgradeRows(AccountSet& set, const std::function<void(const std::string&)>& note = {});

}  // namespace server
