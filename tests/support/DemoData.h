#pragma once
// Generates a shop's year of business straight into an account-set database
// file: goods (categories, mnemonic codes, bar codes), vendors, customers,
// members, departments, warehouses, staff, bills of every stock kind with
// their lines, the stock-ledger rows those bills posted, and retail sales.
//
// Everything is written in one transaction with prepared statements, on top of
// whatever the database already holds (keys continue after the largest ones
// present), so it can grow the demo account set of a test server. The ledger
// follows the posting rules of the bills: a fully audited bill has one ledger
// row per line (two for a transfer), a draft has none, a retail sale posts at
// once. Money bills carry no lines into the ledger; expenses and other income
// have one to three lines by category. Bill numbers are prefix + yyyyMM + a four-digit sequence, the header
// ID is the number's digits, and MaxBillNo is advanced past every number used.
//
// The same seed and scale always give the same data.

#include <cstdint>
#include <string>

struct sqlite3;

namespace demodata {

struct Scale {
    int year = 2025;  // every bill is dated in this year
    int goods = 1000;
    int categories = 8;  // top-level goods categories, each with 4 sub-categories
    int vendors = 20;
    int customers = 50;
    int members = 100;
    int warehouses = 3;  // one department per two warehouses
    int staff = 10;
    std::int64_t ledgerRows = 10000;  // posted stock-ledger rows, retail included
    std::int64_t retailLines = 2000;  // lines of retail sales (each posts one ledger row)
    int linesPerBill = 5;             // raised when a kind would need more than 9,999 bills a month
    int draftPercent = 2;             // bills left as drafts: lines but no ledger rows
    // Money: payments, receipts, expenses and other income in the year, and
    // transfers between money accounts. With money bills the purchases and
    // sales paid at once (and their returns) also record the amount paid.
    int moneyBills = 0;
    int transfers = 0;
    std::uint64_t seed = 1;
};

// A busy shop's year: 300,000 goods, 1,000,000 ledger rows of which 200,000
// are retail lines; 24,000 money bills and 1,200 transfers.
Scale busyYear();

// A large catalogue with little trade: 300,000 goods, 20,000 ledger rows,
// 2,000 retail lines (the goods lists and the till).
Scale manyGoods();

struct Counts {
    std::int64_t goods = 0;
    std::int64_t bills = 0;       // headers of every kind, drafts and retail sales included
    std::int64_t billLines = 0;   // lines of every kind
    std::int64_t ledgerRows = 0;  // rows written to Inv_ItemList
    std::int64_t retailLines = 0;
    int firstGoodsId = 0;      // goods IDs run firstGoodsId .. firstGoodsId + goods - 1
    int firstWarehouseId = 0;  // warehouses likewise
};

// Writes into the open database; all or nothing. Throws std::runtime_error
// with the engine's message.
Counts generate(sqlite3* db, const Scale& scale);

// Opens the account set's database file, generates, closes.
Counts generate(const std::string& databasePath, const Scale& scale);

}  // namespace demodata
