#include "SchemaCache.h"

#include <QString>
#include <cctype>
#include <mutex>

#include "DbConnection.h"

namespace server {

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
    std::unordered_map<std::string, std::shared_ptr<const TableInfo>> tables;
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
            shopdesk::FieldType t;
            int size = 0;
            // Unrecognized declared types leave ColumnInfo's default type and size.
            if (shopdesk::fieldTypeFromDeclared(QString::fromStdString(c.declared), t, size)) {
                c.type = t;
                c.size = size;
            }
            info->columns.push_back(std::move(c));
        }
        // Keys are lower-case, so names differing only in case keep the later one.
        tables[toLower(name)] = std::move(info);
    }
    // The map is built unlocked and only swapped under the lock, so readers wait only for the
    // swap.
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
