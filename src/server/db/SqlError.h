#pragma once
// A failure reported by the database engine (or by the server's own rules
// for statements), classified so that callers never read engine codes.

#include <stdexcept>
#include <string>
#include <vector>

namespace server {

class SqlError : public std::runtime_error {
public:
    enum class Kind {
        Other,             // any other failure of the statement
        Unique,            // a unique key or primary key was violated
        ForeignKey,        // a foreign key was violated
        Check,             // a check constraint refused a value (e.g. a text longer than its column)
        TooBig,            // a value beyond the engine's own limits
        Refused,           // refused by the client rules (e.g. the password column)
        StructureRefused,  // refused: it changes the structure of the account set
        Resource,          // the server ran short of something (busy, locks, memory, disk, files)
        Interrupted,       // stopped by the deadline or the client's cancel
    };

    explicit SqlError(const std::string& message, Kind kind = Kind::Other, std::string engineCode = {})
        : std::runtime_error(message), kind_(kind), engineCode_(std::move(engineCode)) {}

    Kind kind() const { return kind_; }
    // The engine's own code as text (SQLite's extended result code, or the
    // SQLSTATE on PostgreSQL); for logs only. Empty when the error is our own.
    const std::string& engineCode() const { return engineCode_; }
    // The request was sound and may succeed later.
    bool isResourceFailure() const { return kind_ == Kind::Resource; }
    bool structureRefused() const { return kind_ == Kind::StructureRefused; }

    // Unique key violations: the key's columns as the engine names them
    // (compare without regard to case), when it says.
    const std::vector<std::string>& columns() const { return columns_; }
    SqlError& withColumns(std::vector<std::string> columns) {
        columns_ = std::move(columns);
        return *this;
    }

private:
    Kind kind_;
    std::string engineCode_;
    std::vector<std::string> columns_;
};

}  // namespace server
