/*
 * Runs one prepared INSERT, UPDATE or DELETE once for each row of JSON values. runForRows first
 * finds the column each parameter stores into, then binds each row's values, runs the statement to
 * completion, checks how many rows it changed and resets it for the next row. A value bound into a
 * known column goes through bindColumnValue; any other value goes through bindPlain, which binds
 * it by its JSON type. The caller's `row` always holds the row being run, so an exception leaves
 * the failing row's index there.
 */
#include "StatementRows.h"

#include <QByteArray>
#include <QJsonValue>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "ApiError.h"
#include "ColumnValues.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

namespace server {

namespace {

// A value that stores into no column: bound as what it is.
void bindPlain(DbStatement& st, int index, const QJsonValue& v) {
    if (v.isNull() || v.isUndefined()) {
        st.bindNull(index);
    } else if (v.isBool()) {
        // True is bound as -1 and false as 0.
        st.bind(index, v.toBool() ? -1LL : 0LL);
    } else if (v.isDouble()) {
        const double d = v.toDouble();
        // A whole double that fits within about ±9.2e18 binds as an integer: 3.0 binds as 3, while
        // 2.5 or 1e19 stays a double.
        if (d >= -9.2e18 && d <= 9.2e18 && d == std::floor(d))
            st.bind(index, static_cast<long long>(d));
        else
            st.bindDouble(index, d);
    } else if (v.isString()) {
        const QByteArray utf8 = v.toString().toUtf8();
        st.bind(index, std::string_view(utf8.constData(), std::size_t(utf8.size())));
    } else {
        // Arrays and objects cannot be bound, and the message names the 1-based parameter index.
        throw std::invalid_argument("value " + std::to_string(index) + " is a list or an object, not a value");
    }
}

}  // namespace

long long runForRows(DbConnection& db, const jetsql::Translation& t, const TableInfo* table, const QJsonArray& rows,
                     int expectRows, int& row) {
    using jetsql::StatementKind;
    if (t.kind != StatementKind::Insert && t.kind != StatementKind::Update && t.kind != StatementKind::Delete)
        throw ApiError(400, "only INSERT, UPDATE and DELETE run for rows of values");
    // Each parameter's column, looked up once.
    std::vector<const ColumnInfo*> columns(std::size_t(t.parameters), nullptr);
    // The loop stops at the shorter of the two lists. With no table, or with an empty column name,
    // the entry stays null, and a null entry binds plain.
    for (std::size_t i = 0; i < columns.size() && i < t.parameterColumns.size(); ++i)
        if (table && !t.parameterColumns[i].empty()) columns[i] = table->column(t.parameterColumns[i]);
    auto st = db.prepareForRows(t.sql);
    long long changed = 0;
    for (row = 0; row < rows.size(); ++row) {
        const QJsonValue value = rows.at(row);
        const QJsonArray values = value.toArray();
        // toArray() turns a non-array into an empty array, so isArray() is checked separately. Row
        // numbers in the message start at 1.
        if (!value.isArray() || values.size() != t.parameters)
            throw ApiError(400, "the statement takes " + std::to_string(t.parameters) + " values, row " +
                                    std::to_string(row + 1) + " has " +
                                    (value.isArray() ? std::to_string(values.size()) : std::string("none")));
        for (int i = 0; i < t.parameters; ++i) {
            if (const ColumnInfo* col = columns[std::size_t(i)])
                bindColumnValue(*st, i + 1, *col, values.at(i));
            else
                bindPlain(*st, i + 1, values.at(i));
        }
        // Step until the statement reports no more results.
        while (st->step()) {}
        const long long n = db.changes();
        // A negative expectRows turns this check off. For example, with expectRows 1, an UPDATE
        // that matches 0 rows throws 409.
        if (expectRows >= 0 && n != expectRows)
            throw ApiError(
                shopdesk::protocol::ErrorCode::RowChanged, 409,
                "the statement changed " + std::to_string(n) + " rows, expected " + std::to_string(expectRows));
        changed += n;
        // Reset so that the same prepared statement takes the next row's values.
        st->reset();
    }
    // -1 tells the caller that no row failed.
    row = -1;
    return changed;
}

}  // namespace server
