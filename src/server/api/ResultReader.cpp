/*
 * Builds field definitions for a statement's result and reads its rows. describeColumns takes each
 * column's type from several sources, in this order: the named result columns (for the name's case
 * and any table the engine omits), the schema cache, the engine's declared type text, and finally
 * the first row's value. columnDescriptions, rowToJson and columnAsText then work from those
 * definitions in the statement's column order. They use each field's type to turn stored numbers
 * or text into booleans, or numeric text into numbers.
 */
#include "ResultReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <string>
#include <unordered_map>

#include "db/DbStatement.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

namespace server {

using shopdesk::FieldType;
using Value = DbStatement::Value;

namespace {
// When `known` is false the text did not parse, and `type` and `size` are not used.
struct DeclaredType {
    bool known = false;
    FieldType type = FieldType::Memo;
    int size = 0;
};

// Declared types repeat across every query: parse each text once per thread.
const DeclaredType& declaredType(const std::string& decl) {
    // One map per thread needs no lock. Texts that fail to parse are cached too, so they are not
    // parsed again. References into an unordered_map survive rehashing, so the returned reference
    // stays valid.
    thread_local std::unordered_map<std::string, DeclaredType> cache;
    auto it = cache.find(decl);
    if (it != cache.end()) return it->second;
    DeclaredType d;
    d.known = shopdesk::fieldTypeFromDeclared(QString::fromStdString(decl), d.type, d.size);
    return cache.emplace(decl, d).first->second;
}
}  // namespace

std::vector<FieldDef> describeColumns(const DbStatement& stmt, bool hasRow, const SchemaCache* schema,
                                      const std::vector<jetsql::ResultColumn>* named) {
    const int n = stmt.columnCount();
    std::vector<FieldDef> fields(std::size_t(n > 0 ? n : 0));
    // Named columns are matched by position, so a list whose length differs from the statement's
    // columns is dropped whole.
    if (named && int(named->size()) != n) named = nullptr;
    for (int i = 0; i < n; ++i) {
        FieldDef& f = fields[std::size_t(i)];
        f.name = stmt.columnName(i);
        DbStatement::Origin o = stmt.origin(i);
        if (named) {
            const jetsql::ResultColumn& c = (*named)[std::size_t(i)];
            // The named spelling replaces the engine's only when the two agree apart from case;
            // for example, engine "qty" with named "Qty" gives "Qty".
            if (toLower(c.name) == toLower(f.name)) {
                f.name = c.name;
                // The named table and column are used only when the engine reported neither an
                // origin table nor a declared type.
                if (o.table.empty() && o.declared.empty() && !c.table.empty()) {
                    o.table = c.table;
                    o.column = c.column;
                }
            }
        }
        // The schema is asked only when the engine gave no declared type.
        if (o.declared.empty() && schema && !o.table.empty()) {
            if (auto table = schema->table(o.table)) {
                if (const ColumnInfo* col = table->column(o.column)) {
                    // The engine reports names as it stores them: the schema knows their case.
                    if (toLower(f.name) == toLower(col->name)) f.name = col->name;
                    o.table = table->name;
                    o.column = col->name;
                    if (!col->declared.empty()) {
                        f.table = o.table;
                        f.column = o.column;
                        f.type = col->type;
                        f.size = col->size;
                        // The schema's type settles the field, so the declared-text and
                        // first-value steps are skipped. A schema column without a declared type
                        // still passes on its corrected names.
                        continue;
                    }
                }
            }
        }
        f.table = o.table;
        f.column = o.column;
        if (!o.declared.empty()) {
            const DeclaredType& d = declaredType(o.declared);
            if (d.known) {
                f.type = d.type;
                f.size = d.size;
                continue;
            }
        }
        // An expression: its first value tells what it is.
        switch (hasRow ? stmt.valueType(i) : Value::Null) {
        case Value::Integer: f.type = FieldType::Integer; break;
        case Value::Float: f.type = FieldType::Float; break;
        case Value::Blob: f.type = FieldType::Blob; break;
        default: f.type = FieldType::Memo; break;
        }
    }
    return fields;
}

QList<shopdesk::protocol::ColumnDescription> columnDescriptions(const std::vector<FieldDef>& fields) {
    QList<shopdesk::protocol::ColumnDescription> out;
    out.reserve(qsizetype(fields.size()));
    for (const auto& f : fields)
        out.append({QString::fromStdString(f.name), QString(shopdesk::fieldTypeName(f.type)), f.size,
                    QString::fromStdString(f.table), QString::fromStdString(f.column)});
    return out;
}

// Blobs become base64 text. A Boolean field accepts integer, float or text. Text counts as true
// when it parses as a nonzero number, or when it reads "true" in any case: "1" and "TRUE" give
// true, "yes" gives false.
static QJsonValue valueToJson(const DbStatement& stmt, int i, const FieldDef& f) {
    switch (stmt.valueType(i)) {
    case Value::Null: return QJsonValue::Null;
    case Value::Integer: {
        const qint64 v = stmt.columnInt(i);
        if (f.type == FieldType::Boolean) return QJsonValue(v != 0);
        return QJsonValue(v);
    }
    case Value::Float: {
        const double v = stmt.columnDouble(i);
        if (f.type == FieldType::Boolean) return QJsonValue(v != 0.0);
        return QJsonValue(v);
    }
    case Value::Blob: {
        const std::string_view p = stmt.columnView(i);
        return QString::fromLatin1(QByteArray(p.data(), qsizetype(p.size())).toBase64());
    }
    default: {
        const std::string_view p = stmt.columnView(i);
        QString text = QString::fromUtf8(p.data(), qsizetype(p.size()));
        if (f.type == FieldType::Boolean) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            return QJsonValue(ok ? d != 0.0 : text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        }
        // Numeric text in a numeric field becomes a number ("12.5" gives 12.5); text that does not
        // parse is sent as it is.
        if (shopdesk::isNumeric(f.type)) {
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (ok) return d;
        }
        return text;
    }
    }
}

// One value per field, so `fields` must come from this same statement.
QJsonArray rowToJson(const DbStatement& stmt, const std::vector<FieldDef>& fields) {
    QJsonArray row;
    for (int i = 0; i < int(fields.size()); ++i) row.append(valueToJson(stmt, i, fields[std::size_t(i)]));
    return row;
}

std::string columnAsText(const DbStatement& stmt, int i, const FieldDef& f) {
    const Value t = stmt.valueType(i);
    if (t == Value::Null) return "";
    if (f.type == FieldType::Boolean) return stmt.columnDouble(i) != 0.0 ? "True" : "False";
    if (t == Value::Blob) return "(blob " + std::to_string(stmt.columnBytes(i)) + " bytes)";
    // Fifteen significant digits: a stored 0.30000000000000004 prints as 0.3.
    if (t == Value::Float) return QString::number(stmt.columnDouble(i), 'g', 15).toStdString();
    std::string s(stmt.columnView(i));
    // Tabs and line breaks become spaces, so one value never splits the printed row.
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return s;
}

}  // namespace server
