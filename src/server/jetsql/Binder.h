#pragma once
// Name resolution that the dialect needs before any emitter runs: a name in a
// select item that is no column of the sources but the alias of an earlier
// item of the same select list means that item's value.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ast.h"

namespace jetsql {

class Catalog;

// The catalog's column names, lower-cased, remembered between statements.
// Thread-safe; clear() after the tables changed.
class ColumnCache {
public:
    // catalog may be null: then no table is known to have any column.
    explicit ColumnCache(const Catalog* catalog) : catalog_(catalog) {}
    std::shared_ptr<const std::vector<std::string>> columns(const std::string& table);
    // The columns of `table` declared with an integer type, lower-cased.
    std::shared_ptr<const std::vector<std::string>> integerColumns(const std::string& table);
    // The columns of `table` its search table covers, lower-cased (empty: none).
    std::shared_ptr<const std::vector<std::string>> searchColumns(const std::string& table);
    void clear();

private:
    const Catalog* catalog_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<std::string>>> tables_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<std::string>>> integers_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<std::string>>> searchable_;
};

void bindStatement(ast::Statement& st, ColumnCache& columns);

}  // namespace jetsql
