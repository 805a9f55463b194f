#pragma once
// The bodies of the generic write calls as a client sends them: a statement
// for /v1/execute, a change log for /v1/apply and its rows.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>

namespace requestbodies {

inline QJsonObject q(std::initializer_list<QPair<QString, QJsonValue>> args) { return QJsonObject(args); }

inline QJsonObject exec(const QString& sql) {
    return q({{QStringLiteral("provider"), QStringLiteral("pTmp")}, {QStringLiteral("sql"), sql}});
}

inline QJsonObject apply(const QString& table, const QJsonObject& change) {
    return q({{QStringLiteral("provider"), QStringLiteral("pTmp")},
              {QStringLiteral("table"), table},
              {QStringLiteral("changes"), QJsonArray{change}}});
}

inline QJsonObject insertRow(const QJsonObject& values) {
    return q({{QStringLiteral("op"), QStringLiteral("insert")}, {QStringLiteral("values"), values}});
}

inline QJsonObject updateRow(const QJsonObject& original, const QJsonObject& values) {
    return q({{QStringLiteral("op"), QStringLiteral("update")},
              {QStringLiteral("original"), original},
              {QStringLiteral("values"), values}});
}

inline QJsonObject deleteRow(const QJsonObject& original) {
    return q({{QStringLiteral("op"), QStringLiteral("delete")}, {QStringLiteral("original"), original}});
}

}  // namespace requestbodies
