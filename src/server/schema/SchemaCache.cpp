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

// The tables and views as the connection describes them. Where names come
// folded (PostgreSQL, in lower case) the account-set tables get theirs (and
// their columns' declared types and sizes) from the table definitions;
// tables a client made (report work tables) their declared names and types
// from the comments.
Tables describedTables(DbConnection& db) {
    const bool folded = db.foldsIdentifiers();
    Tables tables;
    std::shared_ptr<TableInfo> info;
    std::string current;
    std::vector<schema::detail::ColumnSpec> specs;
    bool accountTableNow = false;
    for (const DescribedColumn& d : db.describeColumns()) {
        if (!info || d.table != current) {
            if (info) tables[toLower(info->name)] = info;
            current = d.table;
            info = std::make_shared<TableInfo>();
            const auto* def = folded ? accountTable(d.table) : nullptr;
            accountTableNow = def != nullptr;
            info->name = def ? def->name : d.table;
            if (!def && !d.tableComment.empty() && toLower(d.tableComment) == d.table) info->name = d.tableComment;
            specs = def ? schema::detail::columnSpecs(*def) : std::vector<schema::detail::ColumnSpec>();
        }
        ColumnInfo c;
        c.name = d.column;
        c.declared = d.declared;
        // A table the translator made keeps its columns' declared types and
        // names as their comments ("VARCHAR(8) Name").
        if (!accountTableNow && !d.comment.empty()) {
            const auto space = d.comment.find(' ');
            if (space != std::string::npos && toLower(d.comment.substr(space + 1)) == c.name) {
                c.declared = d.comment.substr(0, space);
                c.name = d.comment.substr(space + 1);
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

namespace {

// The names compared as toLower compares them, without a copy of either:
// a change log looks up every column of every row.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

const ColumnInfo* TableInfo::column(std::string_view n) const {
    for (const auto& c : columns)
        if (sameName(c.name, n)) return &c;
    return nullptr;
}

void SchemaCache::load(DbConnection& db) {
    Tables tables = describedTables(db);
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
