#pragma once
// The register tables (goods, partners, members, staff, warehouses,
// categories ...) and the menu item whose right a write of each needs, as
// the window that edits the register checks it: a new row the item
// "Insert", a deleted one "Delete", a changed one a row for the item. Some
// are also written by another window (the goods by their import, the
// customers from the sales bills' pickers): a row for one of those objects
// is then enough. Tables without an editing window (the stock per
// warehouse, the bill counters) only SYS writes by statement.

#include <string_view>

namespace server {

struct RegisterTable {
    const char* table;
    const char* caption;    // as the operation log names the register
    const char* key;        // the column a deletion is logged by
    const char* object;     // the editing window's menu item, by items; "" when none
    const char* others[4];  // objects whose row allows any write; null-ended
};

// The entry of a table (any letter case), or null for a table that is not a register.
const RegisterTable* registerTableOf(std::string_view table);

}  // namespace server
