#pragma once
// The account-set database: its tables, the rows a new template carries, the
// demo catalogue of the first account set, and the server's own registry of
// account sets. No Qt. The tables and the registry are SQLite's (PostgreSQL
// has its own statements in PostgresSchema.h); the seed rows go through the
// connection on either engine.

#include <functional>
#include <memory>
#include <string>

struct sqlite3;

namespace server {
class DbConnection;
class DeclaredNames;
}  // namespace server

namespace schema {

// Fixed GUID text (36 characters) written into every row of Act_UJSys.
extern const char* const kCompanyCode;
// Fixed two-letter code of Sys_GroupFuncRight.CompanyCode.
extern const char* const kRightsCompanyCode;

// Name of the administrators' group of the template and of its user SYS.
extern const char* const kAdminGroupName;
extern const char* const kAdminUserCode;

// Creates every table and index of an account set. Idempotent: tables and
// indexes that already exist are left as they are (CREATE ... IF NOT EXISTS),
// so calling it on an existing account set is harmless. Runs inside one
// savepoint; on failure nothing is created and std::runtime_error carries
// the engine's message.
void createAccountTables(server::DbConnection& db);

// Adds the indexes of the current schema that an account set made from an
// older template or version lacks (tables it does not have are skipped), on
// either engine; `note` hears one line naming those made. Idempotent. On
// PostgreSQL run it after postgresMissingColumns, inside the set's upgrade.
void ensureAccountIndexes(server::DbConnection& db, const std::function<void(const std::string&)>& note = {});

// Makes the triggers that keep Inv_ItemMonth (the ledger summed per goods
// item, warehouse and month) on either engine, and fills the table from the
// ledger when they were missing (a set made by an older version, or a
// restored file); `note` hears of a long build. Idempotent.
void ensureStockPeriods(server::DbConnection& db, const std::function<void(const std::string&)>& note = {});

// The rows of Inv_ItemMonth as the ledger makes them: HPID, CKID, YM, SL,
// JE, HS (the check compares them with the table).
std::string stockPeriodsFromLedgerSql();

// Makes the triggers that keep Pos_SaleDay (paid retail lines summed per day
// and warehouse) on either engine, and fills the table from the lines when
// they were missing; `note` hears of a long build. Idempotent.
void ensureSaleDays(server::DbConnection& db, const std::function<void(const std::string&)>& note = {});

// The rows of Pos_SaleDay as the lines make them on the connection's engine:
// RQ, CKID, SL, XSJE, CBJE, HS (the check compares them with the table).
std::string saleDaysFromLinesSql(server::DbConnection& db);

// Makes the triggers that keep the change counters of the registers a till
// copies (Sync_Ver, Sync_Row, Sync_Price) on either engine; where they were
// missing, every row is stamped afresh above any counter given out before.
// Idempotent.
void ensureSyncCounters(server::DbConnection& db);

// Gives an account set made by an older version the till's rights items
// (the till's node becomes of type "Till"; the administrators' group gets
// every item, other groups keep selling only). Idempotent; run it inside a
// transaction.
void ensureTillRights(server::DbConnection& db);

// Writes the seed rows of the template: company record, user SYS in the
// administrators' group, root department, warehouse, function tree and
// grantable items, the administrators' rights, option groups, goods kinds,
// payment method, cash account and the other small registers.
// Does nothing when the database already holds a CompanyInfo row; all or
// nothing otherwise. Throws std::runtime_error on failure.
void seedTemplate(server::DbConnection& db);

// Adds the demo catalogue of account set "001" on top of the template:
// goods categories, goods with prices, a vendor, a customer, a member and a
// salesman. Does nothing when goods already exist; all or nothing otherwise.
void seedDemo(server::DbConnection& db);

// The same on a plain SQLite handle (tools and tests that open one themselves).
void createAccountTables(sqlite3* db);
void ensureAccountIndexes(sqlite3* db, const std::function<void(const std::string&)>& note = {});
void ensureStockPeriods(sqlite3* db, const std::function<void(const std::string&)>& note = {});
void ensureSaleDays(sqlite3* db, const std::function<void(const std::string&)>& note = {});
void seedTemplate(sqlite3* db);
void seedDemo(sqlite3* db);
void ensureTillRights(sqlite3* db);
void createRegistryTables(sqlite3* db);

// The case the account-set tables declare their columns in, for a
// PostgreSQL connection to report them so.
std::shared_ptr<const server::DeclaredNames> accountColumnNames();

// Creates the registry of account sets kept in the server's own database:
// Act_UJSys(CompanyCode, AccountNo, AccountName, CompanyName), all
// NVARCHAR(50). Idempotent like createAccountTables.
void createRegistryTables(server::DbConnection& db);

}  // namespace schema
