#pragma once
// A supervisor's approval of one till action for one cashier (table
// ServerTillApproval, written by the server only): issued after the server
// checked the supervisor's password and right, bound to the cashier, the
// sale's number, the action and the goods item (0 for the whole sale), and
// used by one payment or delete, once.

#include <optional>
#include <string>
#include <vector>

namespace server {

class DbConnection;

struct TillApproval {
    std::string id;
    std::string action;
    std::string sale;      // the sale's bill number (DJBH)
    long long goods = 0;   // HPID, 0 for the whole sale
    int cashier = 0;       // AppUser.ID the approval is for
    std::string approver;  // the supervisor's user code
    bool used = false;
};

class TillApprovals {
public:
    static void prepare(DbConnection& db);
    // Stores a new approval and returns its id.
    static std::string issue(DbConnection& db, const TillApproval& approval);
    static std::optional<TillApproval> find(DbConnection& db, const std::string& id);
    // The approvals issued for `sale`.
    static std::vector<TillApproval> forSale(DbConnection& db, const std::string& sale);
    static void markUsed(DbConnection& db, const std::string& id);
};

// The user's word for an action ("改价"); "" for an unknown action.
std::string tillActionName(const std::string& action);

}  // namespace server
