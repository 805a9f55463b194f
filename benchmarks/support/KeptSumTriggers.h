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

// The triggers dropped for as long as this lives, when `kept` is false (made
// again at its end); with `kept` true it leaves them alone. For benchmarks
// run in a process of their own, so that the schema changes once, before the
// untimed warm-up, and no timed call pays for reading it again.
class KeptSumsOrNot {
public:
    KeptSumsOrNot(sqlite3* db, const std::vector<std::string>& tables, bool kept);
    ~KeptSumsOrNot();
    KeptSumsOrNot(const KeptSumsOrNot&) = delete;
    KeptSumsOrNot& operator=(const KeptSumsOrNot&) = delete;
    int count() const { return m_triggers.count(); }

private:
    KeptSumTriggers m_triggers;
    bool m_kept;
};
