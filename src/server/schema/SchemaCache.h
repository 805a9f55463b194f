#pragma once
// The tables and columns of one database, read once and refreshed after DDL.
// It is also the catalog the Jet translator consults.

#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "FieldTypes.h"
#include "jetsql/Translator.h"

namespace server {

class DbConnection;

struct ColumnInfo {
    std::string name;
    std::string declared;
    shopdesk::FieldType type = shopdesk::FieldType::Memo;
    int size = 0;
};

struct TableInfo {
    std::string name;
    std::vector<ColumnInfo> columns;
    const ColumnInfo* column(std::string_view name) const;  // case-insensitive
    bool hasId() const { return column("ID") != nullptr; }
};

class SchemaCache final : public jetsql::Catalog {
public:
    void load(DbConnection& db);
    // nullptr when there is no such table (case-insensitive).
    std::shared_ptr<const TableInfo> table(std::string_view name) const;
    bool tableColumns(std::string_view table, std::vector<std::string>& columns) const override;
    bool integerColumns(std::string_view table, std::vector<std::string>& columns) const override;

private:
    mutable std::shared_mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const TableInfo>> tables_;  // by lower-case name
};

std::string toLower(std::string_view s);

}  // namespace server
