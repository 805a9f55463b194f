#pragma once
// Which columns of the account-set tables hold the key of a register row:
// the one table the reference check before a delete reads. A new column that
// refers to goods, a warehouse, a customer, a vendor, a department, an
// account or a category is added here in the same change that adds it to the
// tables (a schema test fails otherwise).

#include <span>

namespace shopdesk {

struct ReferenceColumn {
    const char* table;
    const char* column;
};

struct ReferenceKind {
    const char* kind;     // the kind CheckDataReferenced is called with ("HP", "CK" ...)
    const char* message;  // shown when a row is in use
    bool textKey;         // the key is text (a group name), quoted in SQL
    std::span<const ReferenceColumn> columns;
};

std::span<const ReferenceKind> referenceKinds();
// Null for a kind nobody refers to; the kind in any letter case.
const ReferenceKind* referenceKind(const char* kind);

}  // namespace shopdesk
