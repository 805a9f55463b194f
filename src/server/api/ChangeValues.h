#pragma once
// One change of a change log ({"op", "values", "original"}) read by column
// name as its table declares it (any letter case), for the checks that run
// before it is applied.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <string>

namespace server {

struct TableInfo;

class ChangeValues {
public:
    enum class Op { Insert, Update, Delete };

    // Throws 400 for an unknown op or a column named twice.
    ChangeValues(const TableInfo& table, const QJsonObject& change);

    Op op() const { return m_op; }
    // The new value of a column (undefined when the change does not set it).
    QJsonValue value(const char* column) const { return m_values.value(QLatin1String(column)); }
    bool sets(const char* column) const { return m_values.contains(QLatin1String(column)); }
    QJsonValue original(const char* column) const { return m_original.value(QLatin1String(column)); }
    // Text and whole-number readings of a value (null and undefined: "" and 0).
    static QString text(const QJsonValue& v);
    static long long integer(const QJsonValue& v);
    // The ID the change finds its row by; throws 400 when it names none.
    long long id() const;

private:
    Op m_op = Op::Insert;
    QJsonObject m_values;  // keys as the table declares its columns
    QJsonObject m_original;
};

}  // namespace server
