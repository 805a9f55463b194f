#pragma once
// One prepared statement of a DbConnection: parameters bound by position
// (from 1), run with step(), the current row read by column (from 0).
// Made by DbConnection::prepare(); ends before its connection does.

#include <cstddef>
#include <string>
#include <string_view>

namespace server {

class DbStatement {
public:
    // What the current row holds in a column.
    enum class Value { Null, Integer, Float, Text, Blob };

    // Where a result column comes from: a column of a table (names as the
    // engine reports them; the schema cache gives their case), and its
    // declared type when the engine knows it. Empty for expressions.
    struct Origin {
        std::string table;
        std::string column;
        std::string declared;
    };

    virtual ~DbStatement() = default;

    virtual DbStatement& bind(int index, std::string_view text) = 0;
    virtual DbStatement& bind(int index, long long value) = 0;
    virtual DbStatement& bindDouble(int index, double value) = 0;
    virtual DbStatement& bindNull(int index) = 0;
    virtual DbStatement& bindBlob(int index, const void* data, std::size_t size) = 0;

    // Runs the statement (the first call) or moves to its next row: true
    // while a row is available. Throws SqlError.
    virtual bool step() = 0;
    // Ready to run again; the bound values are cleared.
    virtual void reset() = 0;
    // The statement writes nothing (a query).
    virtual bool readOnly() const = 0;

    virtual int columnCount() const = 0;
    virtual std::string columnName(int column) const = 0;
    virtual Origin origin(int column) const = 0;

    // The current row.
    virtual Value valueType(int column) const = 0;
    bool columnIsNull(int column) const { return valueType(column) == Value::Null; }
    virtual long long columnInt(int column) const = 0;
    virtual double columnDouble(int column) const = 0;
    // Text as UTF-8, blobs as their bytes; valid until the next step().
    virtual std::string_view columnView(int column) const = 0;
    std::string columnText(int column) const { return std::string(columnView(column)); }
    // The size of the value in bytes (as text for numbers).
    virtual std::size_t columnBytes(int column) const = 0;
};

}  // namespace server
