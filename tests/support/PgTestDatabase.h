#pragma once
// A PostgreSQL database of its own for one test, on the cluster named by
// SHOPDESK_TEST_PG (PgTestSchema::conninfo()): made with the pinyin sort
// order, as a shop's database is, and dropped at the end. For servers that
// keep their registry and account sets there (--database), whose schema
// names are fixed.

#include <string>

class PgTestDatabase {
public:
    // Throws std::runtime_error when there is no test cluster.
    PgTestDatabase();
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    // The connection string naming the database.
    const std::string& conninfo() const { return conninfo_; }

private:
    std::string name_;
    std::string conninfo_;
};
