#pragma once
// The bodies of the generic write calls as a client sends them: a statement
// for /v1/execute, a change log for /v1/apply and its rows; and the till's
// sale call (/v1/tillSale) made from a batch of a sale's rows.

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

// The till's sale call for the sale a batch of change logs inserts: the
// header's row (held when its BillType is "1"), the lines' rows, and the
// payments' rows (LSKDFK) as the call names them; the batch's other keys
// (approvals, removed lines, offline) go along.
inline QJsonObject tillSale(const QJsonObject& batch) {
    QJsonObject body = batch;
    body.remove(QStringLiteral("items"));
    QJsonObject sale;
    QJsonArray lines, payments;
    for (const QJsonValue& item : batch.value(QStringLiteral("items")).toArray()) {
        const QString table = item.toObject().value(QStringLiteral("table")).toString().toUpper();
        for (const QJsonValue& change : item.toObject().value(QStringLiteral("changes")).toArray()) {
            const QJsonObject v = change.toObject().value(QStringLiteral("values")).toObject();
            if (table == QLatin1String("LSKDZB")) sale = v;
            if (table == QLatin1String("LSKD")) lines.append(v);
            if (table == QLatin1String("LSKDFK"))
                payments.append(q({{QStringLiteral("method"), v.value(QStringLiteral("SFKFSID"))},
                                   {QStringLiteral("account"), v.value(QStringLiteral("ZHID"))},
                                   {QStringLiteral("kept"), v.value(QStringLiteral("JE"))},
                                   {QStringLiteral("tendered"), v.value(QStringLiteral("SSJE"))},
                                   {QStringLiteral("change"), v.value(QStringLiteral("ZL"))}}));
        }
    }
    const bool held = sale.value(QStringLiteral("BillType")).toString().trimmed() == QLatin1String("1");
    body.insert(QStringLiteral("op"), held ? QStringLiteral("hold") : QStringLiteral("pay"));
    body.insert(QStringLiteral("new"), true);
    body.insert(QStringLiteral("sale"), sale);
    body.insert(QStringLiteral("lines"), lines);
    if (!payments.isEmpty()) body.insert(QStringLiteral("payments"), payments);
    return body;
}

}  // namespace requestbodies
