#pragma once
// What the caller of one request may do in its account set, read from the
// database in the request's own transaction: the user's group as it is
// stored now and that group's rows of Sys_GroupFuncRight. The built-in
// administrator SYS and the server's own tool may do everything.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace server {

class DbConnection;
struct SignedInUser;

class CallerRights {
public:
    // `user` null: the server's own tool (trusted).
    CallerRights(DbConnection& db, const SignedInUser* user);

    bool all() const { return m_all; }
    const SignedInUser* user() const { return m_user; }
    // The caller's group as AppUser holds it now ("" when the user is gone).
    const std::string& group();

    // The group holds a row for the object (a menu item, window or bill kind).
    bool holds(const std::string& object);
    // One of the object's items contains `word` ("Insert", "Delete", "UnAudit", "Print").
    bool holdsItem(const std::string& object, std::string_view word);
    // The object grants audit level `level` (an item "Auditing<level>").
    bool holdsAuditLevel(const std::string& object, int level);

    // Throw 403 forbidden naming what is missing.
    void require(const std::string& object);
    void requireItem(const std::string& object, std::string_view word);
    [[noreturn]] void refuse(const std::string& why) const;

    // May the caller give `group` to a user or change it: every object and
    // item of that group is the caller's own (the caller's own group passes).
    bool mayHandOut(const std::string& group);
    // The object and items `items` (comma list) are within the caller's own rights.
    bool holdsAll(const std::string& object, const std::string& items);

private:
    using Rights = std::map<std::string, std::set<std::string>>;
    const Rights& own();
    Rights rightsOf(const std::string& group);

    DbConnection& m_db;
    const SignedInUser* m_user;
    bool m_all;
    std::optional<std::string> m_group;
    std::optional<Rights> m_own;
};

}  // namespace server
