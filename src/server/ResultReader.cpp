/*
 * Turns SQLite statement results into JSON. describeColumns() builds one FieldDef per result
 * column, using the declared column type when it maps to a known field type and otherwise the
 * storage class of the current row's value. rowToJson() then converts each value by its storage
 * class and its FieldDef type, fieldsToJson() describes the fields, and columnAsText() gives one
 * value as flat text. The FieldDefs must come from the same statement as the rows, in column
 * order.
 */
#include "ResultReader.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <string>
#include <unordered_map>

namespace server {

using shopdesk::FieldType;

namespace {
// known is false when the declared text does not map to a field type; the caller then falls back
// to the value's storage class.
struct DeclaredType {
    bool known = false;
    FieldType type = FieldType::Memo;
    int size = 0;
};

// Declared types repeat across every query: parse each text once per thread.
const DeclaredType& declaredType(const char* decl) {
    // thread_local needs no lock: each thread fills its own map, and no entry, unknown ones
    // included, is ever removed.
    thread_local std::unordered_map<std::string, DeclaredType> cache;
    auto it = cache.find(decl);
    if (it != cache.end()) return it->second;
    DeclaredType d;
    d.known = shopdesk::fieldTypeFromDeclared(QString::fromUtf8(decl), d.type, d.size);
    // unordered_map keeps references valid across rehashing, so the returned reference lasts as
    // long as the thread.
    return cache.emplace(decl, d).first->second;
}
}  // namespace

std::vector<FieldDef> describeColumns(sqlite3_stmt* stmt, bool hasRow) {
    const int n = sqlite3_column_count(stmt);
    std::vector<FieldDef> fields(n);
    for (int i = 0; i < n; ++i) {
        FieldDef& f = fields[i];
        const char* name = sqlite3_column_name(stmt, i);
        f.name = name ? name : "";
        const char* table = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        const char* decl = sqlite3_column_decltype(stmt, i);
        // Table and origin names are null for expression columns, which leaves these fields empty.
        if (table) f.table = table;
        if (origin) f.column = origin;
        if (decl) {
            const DeclaredType& d = declaredType(decl);
            if (d.known) {
                f.type = d.type;
                f.size = d.size;
                continue;
            }
        }
        // An expression: its first value tells what it is.
        switch (hasRow ? sqlite3_column_type(stmt, i) : SQLITE_NULL) {
        case SQLITE_INTEGER: f.type = FieldType::Integer; break;
        case SQLITE_FLOAT: f.type = FieldType::Float; break;
        case SQLITE_BLOB: f.type = FieldType::Blob; break;
        default: f.type = FieldType::Memo; break;
        }
    }
    return fields;
}

QJsonArray fieldsToJson(const std::vector<FieldDef>& fields) {
    QJsonArray out;
    for (const auto& f : fields) {
        QJsonObject o{{QStringLiteral("name"), QString::fromStdString(f.name)},
                      {QStringLiteral("type"), shopdesk::fieldTypeName(f.type)},
                      {QStringLiteral("size"), f.size}};
        if (!f.table.empty()) o.insert(QStringLiteral("table"), QString::fromStdString(f.table));
        if (!f.column.empty()) o.insert(QStringLiteral("column"), QString::fromStdString(f.column));
        out.append(o);
    }
    return out;
}

static QJsonValue valueToJson(sqlite3_stmt* stmt, int i, const FieldDef& f) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        return QJsonValue::Null;
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, i);
        // Booleans stored as integers become JSON true or false: 0 is false, any other value is
        // true.
        if (f.type == FieldType::Boolean) return QJsonValue(v != 0);
        return QJsonValue(v);
    }
    case SQLITE_FLOAT: {
        const double v = sqlite3_column_double(stmt, i);
        if (f.type == FieldType::Boolean) return QJsonValue(v != 0.0);
        return QJsonValue(v);
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, i));
        // Blobs travel as Base64 text.
        return QString::fromLatin1(QByteArray(p, sqlite3_column_bytes(stmt, i)).toBase64());
    }
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        QString text = QString::fromUtf8(p, sqlite3_column_bytes(stmt, i));
        if (f.type == FieldType::Boolean) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            // A text Boolean that parses as a number is true when non-zero; otherwise only "true"
            // in any letter case is true, so "2" gives true and "yes" gives false.
            return QJsonValue(ok ? d != 0.0 : text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        // Numeric field types stored as text are sent as numbers when the text parses, and as the
        // text itself otherwise.
        if (shopdesk::isNumeric(f.type)) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (ok) return d;
        }
        return text;
    }
    }
}

QJsonArray rowToJson(sqlite3_stmt* stmt, const std::vector<FieldDef>& fields) {
    QJsonArray row;
    // Values are taken by position, so fields must describe this statement in column order.
    for (int i = 0; i < int(fields.size()); ++i) row.append(valueToJson(stmt, i, fields[i]));
    return row;
}

std::string columnAsText(sqlite3_stmt* stmt, int i, const FieldDef& f) {
    const int t = sqlite3_column_type(stmt, i);
    if (t == SQLITE_NULL) return "";
    // Any storage class is read as a double here, and non-zero prints True.
    if (f.type == FieldType::Boolean) return sqlite3_column_double(stmt, i) != 0.0 ? "True" : "False";
    if (t == SQLITE_BLOB) return "(blob " + std::to_string(sqlite3_column_bytes(stmt, i)) + " bytes)";
    if (t == SQLITE_FLOAT) {
        // Fifteen significant digits, so 0.1 prints as 0.1 rather than its full binary expansion.
        QString s = QString::number(sqlite3_column_double(stmt, i), 'g', 15);
        return s.toStdString();
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    std::string s(p ? p : "", sqlite3_column_bytes(stmt, i));
    // Tabs and line breaks become spaces so that one value stays on one line and adds no tab.
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace server
