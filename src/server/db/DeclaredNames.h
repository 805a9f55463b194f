#pragma once
// The case in which a database's tables declare their columns. PostgreSQL
// folds unquoted names to lower case and reports them so; a connection given
// its tables' declared names reports them as declared (the key's columns of
// a unique-key failure), as SQLite does by itself.

#include <string>

namespace server {

class DeclaredNames {
public:
    virtual ~DeclaredNames() = default;
    // The column as `table` declares it, or `column` when it declares none.
    virtual std::string column(const std::string& table, const std::string& column) const = 0;
};

}  // namespace server
