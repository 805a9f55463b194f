#pragma once
// shopdesk-server check ACCOUNT: what an account set keeps beside its bills
// (balances, the ledger's sums by month, the sale days; further kept figures
// add a check of their own) computed again from the bills and compared with
// what is stored; and what the bills' own acts wrote: the stock ledger
// against the bills that post it, and what payments settle against the
// bills they name. Read in one snapshot while the server may go on serving
// the set; nothing is written.

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace server {

class AccountRegistry;
class DbConnection;

// One check: its name and the differences it finds, one line each.
struct AccountCheck {
    const char* name;
    std::vector<std::string> (*run)(DbConnection& db);
};

// Every check the command runs, in order.
std::span<const AccountCheck> accountChecks();

// Runs every check on the account set and prints each difference; exit
// status 0 when there is none, 1 when there are differences or the set
// cannot be read.
int runCheckCommand(AccountRegistry& registry, const std::string& account, std::ostream& out, std::ostream& err);

}  // namespace server
