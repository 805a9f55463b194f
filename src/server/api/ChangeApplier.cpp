#include "ChangeApplier.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ApiError.h"
#include "ColumnValues.h"
#include "EngineErrors.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

namespace server {

using shopdesk::FieldType;

namespace {

// A change that finds no row, or more than one.
class ChangeRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// PostgreSQL keeps the tables' names in lower case (as it folds unquoted ones).
std::string quoteName(const std::string& name, bool fold) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += fold ? char(std::tolower(static_cast<unsigned char>(c))) : c;
    }
    return out + '"';
}

// An original value finds the row as it was sent: it is not checked again.
void bindOriginal(DbStatement& st, int index, const ColumnInfo& col, const QJsonValue& v) {
    if ((col.type == FieldType::Date || col.type == FieldType::DateTime) && v.isString()) {
        QString text = v.toString();
        if (col.type == FieldType::Date && text.size() > 10 && text.at(4) == QLatin1Char('-') &&
            (text.at(10) == QLatin1Char(' ') || text.at(10) == QLatin1Char('T')))
            text.truncate(10);
        const QByteArray utf8 = text.toUtf8();
        st.bind(index, std::string_view(utf8.constData(), size_t(utf8.size())));
        return;
    }
    bindColumnValue(st, index, col, v);
}

struct Condition {
    std::string sql;
    std::vector<std::pair<const ColumnInfo*, QJsonValue>> params;
};

// Finds the row by ID where the table has one, else by every original value.
Condition whereClause(const TableInfo& table, const QJsonObject& original, const QJsonObject& values, bool fold) {
    Condition c;
    if (const ColumnInfo* id = table.column("ID")) {
        QJsonValue key;
        for (auto it = original.begin(); it != original.end(); ++it)
            if (table.column(it.key().toStdString()) == id) key = it.value();
        if (key.isUndefined() || key.isNull())
            for (auto it = values.begin(); it != values.end(); ++it)
                if (table.column(it.key().toStdString()) == id) key = it.value();
        if (!key.isUndefined() && !key.isNull()) {
            c.sql = quoteName(id->name, fold) + " = ?";
            c.params.push_back({id, key});
            return c;
        }
    }
    for (auto it = original.begin(); it != original.end(); ++it) {
        const ColumnInfo* col = table.column(it.key().toStdString());
        if (!col || col->type == FieldType::Blob) continue;
        if (!c.sql.empty()) c.sql += " AND ";
        if (it.value().isNull()) {
            c.sql += quoteName(col->name, fold) + " IS NULL";
        } else {
            c.sql += quoteName(col->name, fold) + " = ?";
            c.params.push_back({col, it.value()});
        }
    }
    if (c.sql.empty())
        throw std::invalid_argument("the change names no column of table " + table.name + " to find its row");
    return c;
}

// Columns a row cannot do without: goods without an ID or a code head every
// goods list and can be neither chosen nor deleted by it.
struct RequiredColumn {
    const char* table;
    const char* column;
};
constexpr RequiredColumn kRequiredColumns[] = {{"HP", "ID"}, {"HP", "BH"}};

bool sameName(const std::string& a, const char* b) {
    const std::string_view other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool isBlank(const QJsonValue& v) {
    return v.isUndefined() || v.isNull() || (v.isString() && v.toString().trimmed().isEmpty());
}

// A new row needs each required column; a changed row may not empty one.
void refuseMissingValues(const TableInfo& table, const std::vector<std::pair<const ColumnInfo*, QJsonValue>>& sets,
                         bool inserting) {
    for (const RequiredColumn& r : kRequiredColumns) {
        if (!sameName(table.name, r.table)) continue;
        const ColumnInfo* col = table.column(r.column);
        if (!col) continue;
        const auto set = std::find_if(sets.begin(), sets.end(), [col](const auto& s) { return s.first == col; });
        if (set == sets.end() ? !inserting : !isBlank(set->second)) continue;
        throw ApiError(shopdesk::protocol::ErrorCode::BadRequest, 400,
                       "column " + col->name + " of table " + table.name + " needs a value");
    }
}

void applyOne(DbConnection& db, const TableInfo& table, const shopdesk::protocol::Change& change) {
    using Op = shopdesk::protocol::Change::Op;
    const bool fold = db.foldsIdentifiers();
    const Op op = change.op;
    const QJsonObject& values = change.values;
    const QJsonObject& original = change.original;

    std::vector<std::pair<const ColumnInfo*, QJsonValue>> sets;
    for (auto it = values.begin(); it != values.end(); ++it)
        if (const ColumnInfo* col = table.column(it.key().toStdString())) sets.push_back({col, it.value()});

    std::string sql;
    std::vector<std::pair<const ColumnInfo*, QJsonValue>> params;
    size_t checked = 0;  // leading params that are new values
    if (op == Op::Insert || op == Op::Update) refuseMissingValues(table, sets, op == Op::Insert);
    if (op == Op::Insert) {
        if (sets.empty()) throw std::invalid_argument("the new row has no column of table " + table.name);
        std::string names, marks;
        for (const auto& [col, v] : sets) {
            if (!names.empty()) names += ", ", marks += ", ";
            names += quoteName(col->name, fold);
            marks += "?";
        }
        sql = "INSERT INTO " + quoteName(table.name, fold) + " (" + names + ") VALUES (" + marks + ")";
        params = sets;
        checked = sets.size();
    } else if (op == Op::Update) {
        if (sets.empty()) return;  // only joined or calculated columns changed
        std::string assign;
        for (const auto& [col, v] : sets) {
            if (!assign.empty()) assign += ", ";
            assign += quoteName(col->name, fold) + " = ?";
        }
        Condition where = whereClause(table, original, values, fold);
        sql = "UPDATE " + quoteName(table.name, fold) + " SET " + assign + " WHERE " + where.sql;
        params = sets;
        checked = sets.size();
        params.insert(params.end(), where.params.begin(), where.params.end());
    } else {
        Condition where = whereClause(table, original, QJsonObject(), fold);
        sql = "DELETE FROM " + quoteName(table.name, fold) + " WHERE " + where.sql;
        params = where.params;
    }

    auto st = db.prepare(sql);
    // The new values come first, the condition's original values after them.
    for (size_t i = 0; i < params.size(); ++i) {
        if (i < checked)
            bindColumnValue(*st, int(i + 1), *params[i].first, params[i].second);
        else
            bindOriginal(*st, int(i + 1), *params[i].first, params[i].second);
    }
    st->step();
    if (op == Op::Insert) return;
    // An update or delete stands for one row of the client's data set: a
    // condition that finds several (identical rows of a table without ID)
    // must not change them all. The caller's savepoint undoes this change.
    const long long changed = db.changes();
    if (changed == 0)
        throw ChangeRefused("the record was changed or deleted by another user (table " + table.name + ")");
    if (changed != 1)
        throw ChangeRefused("the change would alter " + std::to_string(changed) + " identical rows of table " +
                            table.name + " instead of one; nothing was changed");
}

// One entry of the answer's error list: index, message and the protocol's code.
shopdesk::protocol::RefusedChange refusedChange(int index, const std::exception& e) {
    using shopdesk::protocol::ErrorCode;
    shopdesk::protocol::RefusedChange out;
    out.index = index;
    out.message = QString::fromUtf8(e.what());
    out.code = ErrorCode::BadRequest;
    if (dynamic_cast<const ChangeRefused*>(&e)) {
        out.code = ErrorCode::RowChanged;
    } else if (const auto* api = dynamic_cast<const ApiError*>(&e)) {
        out.code = api->code();
    } else if (const auto* sql = dynamic_cast<const SqlError*>(&e)) {
        const EngineFailure f = classifyEngineError(*sql);
        out.code = f.code;
        for (const QJsonValue& c : f.columns) out.columns << c.toString();
    }
    return out;
}

}  // namespace

ApplyResult applyChanges(DbConnection& db, const TableInfo& table, const QList<shopdesk::protocol::Change>& changes,
                         int maxErrors, Undo undo) {
    ApplyResult result;
    const bool whole = undo == Undo::Here;
    const bool each = maxErrors != 0;  // a refused change is passed over: undone alone
    if (whole) db.savepoint("apply_all");
    for (int i = 0; i < changes.size(); ++i) {
        if (each) db.savepoint("apply_one");
        try {
            applyOne(db, table, changes.at(i));
            if (each) db.release("apply_one");
        } catch (const std::exception& e) {
            if (each) {
                db.rollbackTo("apply_one");
                db.release("apply_one");
            }
            ++result.errorCount;
            result.errors.append(refusedChange(i, e));
            if (maxErrors >= 0 && result.errorCount > maxErrors) break;
        }
    }
    if (maxErrors >= 0 && result.errorCount > maxErrors) {
        if (whole) db.rollbackTo("apply_all");
        result.rolledBack = true;
    }
    if (whole) db.release("apply_all");
    return result;
}

}  // namespace server
