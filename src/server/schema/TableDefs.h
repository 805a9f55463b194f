#pragma once
// The account-set tables as data: one entry per table with its columns in
// stored order, and the indexes beyond the automatic ones.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace schema::detail {

// Columns are written "NAME TYPE[=DEFAULT]" and separated by commas.
// TYPE codes:
//   Tn  text of n characters        -> VARCHAR(n) COLLATE NOCASE
//   T   text of undeclared size     -> VARCHAR(20) COLLATE NOCASE
//   Wn  wide text of n characters   -> NVARCHAR(n) COLLATE NOCASE
//   M   long text                   -> TEXT COLLATE NOCASE
//   I   integer, L large integer (BIGINT), S small integer, F float (DOUBLE),
//   C   BCD (DECIMAL(19,4))
//   D   date ('yyyy-mm-dd'), DT date-time ('yyyy-mm-dd hh:mm:ss')
//   B   boolean (-1 true, 0 false; a null becomes the default, 0 unless given)
//   BLOB binary
struct TableDef {
    const char* name;
    const char* columns;
};

struct IndexDef {
    const char* table;
    const char* columns;  // comma-separated
    bool unique;
    // A partial index: only rows that meet this condition (the same text on
    // both engines); its name ends in "_set".
    const char* where = nullptr;
};

std::span<const TableDef> accountTables();
std::span<const IndexDef> accountIndexes();

// Columns whose contains-matches (the goods pickers' filter boxes) an index
// of trigrams serves: on SQLite a search table kept by triggers, whose rowid
// is the row's ID (see jetsql::Catalog::searchColumns); on PostgreSQL a
// pg_trgm index over the column in lower case.
struct SearchDef {
    const char* table;
    std::vector<const char*> columns;
};
std::span<const SearchDef> searchTables();

// One column of a TableDef: its name, type code and default (may be empty).
struct ColumnSpec {
    std::string name, code, dflt;
};
// The columns of a table: those its TableDef declares and, on a bill header
// (a table with ID, DJBH and uFlag), the bill's version last: every write of
// a stored bill checks the version it read and raises it, so a write based
// on an older reading of the bill is refused.
// Bill keys are wide: a bill's ID is the number of its DJBH (prefix, yyyyMM
// and a sequence of four digits, five past 9,999 in a month), so header IDs,
// the lines' ZBID and the DDID that names a source bill are large integers,
// and a header's DJBH holds kBillNoSize characters.
std::vector<ColumnSpec> columnSpecs(const TableDef& t);
std::vector<ColumnSpec> declaredColumns(const TableDef& t);
bool isBillHeader(const std::vector<ColumnSpec>& columns);
inline constexpr const char* kBillVersionColumn = "uVersion";
inline constexpr int kBillNoSize = 14;

// Stock takes and adjustments of older versions kept their kind ("KCPD",
// "KCTZ") in the operator's column CZY; it belongs in BillType. The same
// statement on both engines, run when a set is opened.
inline constexpr const char* kStockKindMend =
    "UPDATE KCPDZB SET BillType = CZY WHERE (BillType IS NULL OR BillType = '') AND CZY IN ('KCPD', 'KCTZ')";

// Columns a table gained after account sets were made with it: an older set
// gets them, with their declared type and default, when it is opened.
struct AddedColumn {
    const char* table;
    const char* column;
};
inline constexpr AddedColumn kAddedColumns[] = {
    {"CompanyInfo", "fUseCash"},  // the cash menu and its registers shown (yes by default)
    // The till: the lowest line discount a cashier gives without the right
    // (1: every discount needs it), and selling beyond the stock on hand
    // (0 warn, 1 refuse, 2 allow).
    {"CompanyInfo", "fMinDiscount"},
    {"CompanyInfo", "fStockMode"},
    {"LSKDZB", "BCID"},  // the till's shift that took the sale's payment (LSBC.ID)
};

// Tables that came after account sets were made without them: an older set
// gets each, with its indexes, when it is opened.
inline constexpr const char* kAddedTables[] = {
    "Inv_ItemMonth",  // the ledger's sums by month (its rows made by ensureStockPeriods)
    "Sys_Upgrade",    // upgrades of the rows already made
    "LSKDFK",         // a retail sale's payments
    "Pos_SaleDay",    // paid retail lines' sums by day and warehouse
    "LSBC",           // a till's shifts
    "LSBCMX",         // a shift's expected, counted and difference per payment method
    "Sync_Ver",       // change counters of the registers a till copies
    "Sync_Row",       // the rows each change stamped
    "Sync_Price",     // retail prices before a change
    "Pos_Till",       // the tills' last contact
};
bool isAddedTable(std::string_view name);

// The indexes every table gets from its columns: unique ID; bill lines by
// ZBID+HH (unique: one line number once per bill), HPID and source line;
// bill headers by DJBH and RQ.
struct IndexSpec {
    std::string columns;  // comma-separated
    bool unique = false;
};
std::vector<IndexSpec> automaticIndexes(const TableDef& t);

}  // namespace schema::detail
