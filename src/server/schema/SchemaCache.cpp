#include "SchemaCache.h"

#include <QString>
#include <cctype>
#include <mutex>

#include "db/DbConnection.h"
#include "schema/TableDefs.h"

namespace server {

namespace {

// The declared type of a column of the account-set tables, as the SQLite
// schema writes it (see TableDefs.h).
std::string declaredOf(const std::string& code) {
    if (code == "DT") return "DATETIME";
    if (code == "D") return "DATE";
    if (code == "I") return "INTEGER";
    if (code == "L") return "BIGINT";
    if (code == "S") return "SMALLINT";
    if (code == "F") return "DOUBLE";
    if (code == "C") return "DECIMAL(19,4)";
    if (code == "M") return "TEXT";
    if (code == "BLOB") return "BLOB";
    if (code == "B") return "BOOLEAN";
    const std::string digits = code.size() > 1 ? code.substr(1) : "20";
    if (code[0] == 'T') return "VARCHAR(" + digits + ")";
    if (code[0] == 'W') return "NVARCHAR(" + digits + ")";
    return "TEXT";
}

// A column PostgreSQL describes (tables outside the account-set tables:
// report work tables, the server's own): its type in the words above. Text
// has no size there; a plain varchar is a date (texts are citext).
std::string declaredOfPostgres(const std::string& type) {
    if (type == "bigint" || type == "integer") return "INTEGER";
    if (type == "smallint") return "SMALLINT";
    if (type == "double precision" || type == "real" || type == "numeric") return "DOUBLE";
    if (type == "bytea") return "BLOB";
    if (type == "character varying") return "DATETIME";
    if (type.starts_with("character varying(")) return "VARCHAR" + type.substr(17);
    return "TEXT";
}

const schema::detail::TableDef* accountTable(const std::string& name) {
    for (const auto& t : schema::detail::accountTables())
        if (toLower(t.name) == toLower(name)) return &t;
    return nullptr;
}

void describe(ColumnInfo& c) {
    shopdesk::FieldType t;
    int size = 0;
    if (shopdesk::fieldTypeFromDeclared(QString::fromStdString(c.declared), t, size)) {
        c.type = t;
        c.size = size;
    }
}

using Tables = std::unordered_map<std::string, std::shared_ptr<const TableInfo>>;

Tables loadSqlite(DbConnection& db) {
    Tables tables;
    auto list = db.prepare("SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%'");
    std::vector<std::string> names;
    while (list->step()) names.push_back(list->columnText(0));
    for (const auto& name : names) {
        auto info = std::make_shared<TableInfo>();
        info->name = name;
        std::string quoted = "\"" + name + "\"";
        auto cols = db.prepare("PRAGMA table_info(" + quoted + ")");
        while (cols->step()) {
            ColumnInfo c;
            c.name = cols->columnText(1);
            c.declared = cols->columnText(2);
            describe(c);
            info->columns.push_back(std::move(c));
        }
        tables[toLower(name)] = std::move(info);
    }
    return tables;
}

// The tables of the schema first on the search_path. Names come back in
// lower case: the account-set tables get theirs (and their columns' declared
// types and sizes) from the table definitions; tables a client made (report
// work tables) their declared types from the columns' comments.
Tables loadPostgres(DbConnection& db) {
    Tables tables;
    auto cols = db.prepare(
        "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), col_description(c.oid, a.attnum), "
        "obj_description(c.oid, 'pg_class') "
        "FROM pg_attribute a "
        "JOIN pg_class c ON c.oid = a.attrelid WHERE c.relnamespace = current_schema()::regnamespace "
        "AND c.relkind IN ('r', 'v', 'p') AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum");
    std::shared_ptr<TableInfo> info;
    std::vector<schema::detail::ColumnSpec> specs;
    bool accountTableNow = false;
    while (cols->step()) {
        const std::string table = cols->columnText(0);
        if (!info || toLower(info->name) != table) {
            if (info) tables[toLower(info->name)] = info;
            info = std::make_shared<TableInfo>();
            const auto* def = accountTable(table);
            accountTableNow = def != nullptr;
            info->name = def ? def->name : table;
            if (!def && !cols->columnIsNull(4) && toLower(cols->columnText(4)) == table) info->name = cols->columnText(4);
            specs = def ? schema::detail::columnSpecs(*def) : std::vector<schema::detail::ColumnSpec>();
        }
        ColumnInfo c;
        c.name = cols->columnText(1);
        c.declared = declaredOfPostgres(cols->columnText(2));
        // A table the translator made keeps its columns' declared types and
        // names as their comments ("VARCHAR(8) Name").
        if (!accountTableNow && !cols->columnIsNull(3)) {
            const std::string comment = cols->columnText(3);
            const auto space = comment.find(' ');
            if (space != std::string::npos && toLower(comment.substr(space + 1)) == c.name) {
                c.declared = comment.substr(0, space);
                c.name = comment.substr(space + 1);
            }
        }
        for (const auto& s : specs)
            if (toLower(s.name) == c.name) {
                c.name = s.name;
                c.declared = declaredOf(s.code);
            }
        describe(c);
        info->columns.push_back(std::move(c));
    }
    if (info) tables[toLower(info->name)] = info;
    return tables;
}

}  // namespace

std::string toLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const ColumnInfo* TableInfo::column(std::string_view n) const {
    for (const auto& c : columns)
        if (c.name.size() == n.size() && toLower(c.name) == toLower(n)) return &c;
    return nullptr;
}

void SchemaCache::load(DbConnection& db) {
    Tables tables = db.engine() == jetsql::Engine::Postgres ? loadPostgres(db) : loadSqlite(db);
    std::unique_lock lock(mutex_);
    tables_ = std::move(tables);
}

std::shared_ptr<const TableInfo> SchemaCache::table(std::string_view name) const {
    std::shared_lock lock(mutex_);
    auto it = tables_.find(toLower(name));
    return it == tables_.end() ? nullptr : it->second;
}

bool SchemaCache::integerColumns(std::string_view name, std::vector<std::string>& columns) const {
    auto t = table(name);
    if (!t) return false;
    columns.clear();
    // SQLite's rule for integer affinity: the declared type contains "INT"
    for (const auto& c : t->columns)
        if (toLower(c.declared).find("int") != std::string::npos) columns.push_back(c.name);
    return true;
}

bool SchemaCache::tableColumns(std::string_view name, std::vector<std::string>& columns) const {
    auto t = table(name);
    if (!t) return false;
    columns.clear();
    for (const auto& c : t->columns) columns.push_back(c.name);
    return true;
}

}  // namespace server
