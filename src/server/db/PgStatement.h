#pragma once
// One statement of a PgDb. A whole statement runs on its first step() and
// its rows are read from the one result. A cursor statement (a query read
// in packets) is declared as a cursor inside a read-only transaction of its
// connection and its rows fetched in batches, so the first packet of a long
// report needs neither the whole result nor its memory; the connection
// belongs to the cursor until the statement ends.

#include <string>
#include <vector>

#include "DbStatement.h"
#include "PgDb.h"

namespace server {

class PgStatement final : public DbStatement {
public:
    enum class Mode { Whole, Cursor };
    // preparedName: a statement prepared on the connection; empty to send the text.
    PgStatement(PgDb& db, std::string sql, std::string preparedName, int nParams, Mode mode);
    ~PgStatement() override;

    DbStatement& bind(int index, std::string_view text) override;
    DbStatement& bind(int index, long long value) override;
    DbStatement& bindDouble(int index, double value) override;
    DbStatement& bindNull(int index) override;
    DbStatement& bindBlob(int index, const void* data, std::size_t size) override;

    bool step() override;
    void reset() override;
    bool readOnly() const override;

    int columnCount() const override;
    std::string columnName(int column) const override;
    Origin origin(int column) const override;

    Value valueType(int column) const override;
    long long columnInt(int column) const override;
    double columnDouble(int column) const override;
    std::string_view columnView(int column) const override;
    std::size_t columnBytes(int column) const override;

private:
    struct Param {
        std::string value;
        bool null = true;
        bool binary = false;
    };
    Param& param(int index);
    void execute();
    void fetch(int rows);
    void endCursor() noexcept;
    const char* raw(int column) const;

    PgDb& db_;
    std::string sql_;
    std::string preparedName_;
    Mode mode_;
    std::vector<Param> params_;
    PgDb::Result result_;
    int row_ = -1;  // the current row of result_
    bool started_ = false;
    std::string cursor_;  // the declared cursor, while open
    bool ownTransaction_ = false;
    bool more_ = false;                       // the cursor may hold rows beyond this batch
    mutable std::vector<std::string> bytes_;  // decoded blobs of the current row
};

}  // namespace server
