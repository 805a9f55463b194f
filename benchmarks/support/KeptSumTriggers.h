#pragma once
// The triggers that keep sums beside a table (the ledger's month sums, the
// retail sale days), dropped for one timed run and made again after it: the
// same statements with and without them give what keeping the sums costs.

#include <string>
#include <vector>

struct sqlite3;

class KeptSumTriggers {
public:
    // The triggers on `tables` (names as the schema spells them), read now.
    KeptSumTriggers(sqlite3* db, const std::vector<std::string>& tables);
    void drop();
    void make();
    int count() const { return int(m_sql.size()); }

private:
    sqlite3* m_db;
    std::vector<std::string> m_sql;   // CREATE TRIGGER ...
    std::vector<std::string> m_name;  // their names
};
