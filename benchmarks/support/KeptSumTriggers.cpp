/*
 * Captures the triggers on the given tables once, at construction: their names and CREATE
 * statements from sqlite_master. drop and make can then repeat any number of times with the same
 * statements. KeptSumsOrNot drops them for its lifetime when not kept and makes them again in its
 * destructor.
 */
#include "KeptSumTriggers.h"

#include <sqlite3.h>

KeptSumTriggers::KeptSumTriggers(sqlite3* db, const std::vector<std::string>& tables) : m_db(db) {
    std::string in;
    // Builds the IN list: tables A and B give 'A', 'B'.
    for (const std::string& t : tables) in += (in.empty() ? "'" : ", '") + t + "'";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, ("select name, sql from sqlite_master where type = 'trigger' and tbl_name in (" + in + ")").c_str(), -1,
        &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        m_name.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        m_sql.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
}

void KeptSumTriggers::drop() {
    for (const std::string& name : m_name)
        sqlite3_exec(m_db, ("DROP TRIGGER \"" + name + "\"").c_str(), nullptr, nullptr, nullptr);
}

void KeptSumTriggers::make() {
    for (const std::string& sql : m_sql) sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
}

KeptSumsOrNot::KeptSumsOrNot(sqlite3* db, const std::vector<std::string>& tables, bool kept)
    : m_triggers(db, tables), m_kept(kept) {
    if (!m_kept) m_triggers.drop();
}

KeptSumsOrNot::~KeptSumsOrNot() {
    if (!m_kept) m_triggers.make();
}
