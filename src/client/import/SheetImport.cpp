/*
 * Builds one import's statements from a worksheet. titles and pair link row 1's captions to the
 * column map. plan then walks the rows from 2, copies each mapped cell into the map's Value, and
 * stops at the first duplicate key, duplicate bar code or bad cell. Otherwise it appends one
 * insert or update per row, each holding a ? per value with the values kept apart. The map's first
 * entry serves as the key throughout. text renders a statement for the log, and numberNewRows
 * later replaces provisional IDs.
 */
#include "SheetImport.h"

#include "data/SqlServices.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sheetimport {

namespace {

constexpr int kTitleColumns = 60;

// Whether a column is numeric comes from the map's DataType, compared trimmed and in upper case.
bool isNumberType(const QString& dataType) { return dataType.trimmed().toUpper() == QLatin1String("F"); }

// A number cell's value (null for an empty cell, which stores nothing), or
// null with `why` set. Only plain decimal numbers pass ("12", "-3.5", "1e3").
QJsonValue numberValue(const QString& cell, const ColumnRule& rule, QString& why) {
    if (cell.isEmpty()) return QJsonValue::Null;
    bool ok = false;
    const double value = QLocale::c().toDouble(cell, &ok);
    // isfinite rejects infinities and NaN even when the conversion reports success.
    if (!ok || !std::isfinite(value)) {
        why = QStringLiteral("不是数字");
        return QJsonValue::Null;
    }
    // Example: 2.5 or 3e9 is refused in an integer column, while 12 passes and is stored as 12.0.
    if (rule.integer && (value != std::floor(value) || std::fabs(value) > double(std::numeric_limits<qint32>::max()))) {
        why = QStringLiteral("应为整数");
        return QJsonValue::Null;
    }
    return value;
}

// A value as the statement log writes it into the statement's text.
QString literal(const QJsonValue& v) {
    if (v.isString()) return QuotedStr(v.toString());
    // Numbers take their shortest exact form without exponent, so 1e3 becomes 1000 and 0.1 stays
    // 0.1. Anything other than a string or number prints as Null.
    if (v.isDouble()) return QLocale::c().toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
    return QStringLiteral("Null");
}

// "?,?,?" for n values.
QString marks(qsizetype n) {
    QString out;
    for (qsizetype i = 0; i < n; ++i) out += i ? QStringLiteral(",?") : QStringLiteral("?");
    return out;
}

}  // namespace

QString ImportStatement::text() const {
    QString out;
    qsizetype next = 0;
    // Only marks in sql are replaced, left to right, so a ? inside a written value is never
    // replaced again. Marks beyond values.size() stay as they are.
    for (const QChar c : sql) {
        if (c == QLatin1Char('?') && next < values.size())
            out += literal(values.at(next++));
        else
            out += c;
    }
    return out;
}

QList<QPair<QString, int>> SheetImport::titles(const SheetTable& sheet) {
    QList<QPair<QString, int>> list;
    for (int column = 1; column <= kTitleColumns; ++column) {
        const QString title = sheet.cell(1, column);
        if (!title.isEmpty()) list.append({title, column});
    }
    return list;
}

void SheetImport::pair(TAryTransInfo& map, const QList<QPair<QString, int>>& titles) {
    for (TTransInfor& info : map) {
        // Every entry is reset first, so pairing again never keeps an old column. Titles compare
        // exactly and case-sensitively, the first match wins, and an entry with an empty Title
        // never maps.
        info.Mapped = false;
        info.Column = 0;
        for (const auto& [title, column] : titles) {
            if (!info.Title.isEmpty() && title == info.Title) {
                info.Mapped = true;
                info.Column = column;
                break;
            }
        }
    }
}

QString SheetImport::cellName(int row, int column, const QString& caption) {
    return QStringLiteral("第 %1 行第 %2 列（%3）").arg(row).arg(columnLetters(column), caption);
}

void ImportPlan::numberNewRows(qint64 first) {
    // Only newId statements advance the counter. Example: first = 500 with new rows on sheet rows
    // 3 and 7 gives them 500 and 501, replacing the provisional IDs taken from nextId.
    for (ImportStatement& s : statements)
        if (s.newId) s.values[0] = double(first++);
}

qsizetype ImportPlan::newIds() const {
    return std::count_if(statements.begin(), statements.end(), [](const ImportStatement& s) { return s.newId; });
}

// map is taken by value because each row's cells are written into its Value fields.
ImportPlan SheetImport::plan(TAryTransInfo map, const SheetTable& sheet, const ImportTarget& target,
                             const std::function<bool(int, int)>& progress) {
    ImportPlan plan;
    // An unmapped key entry yields an empty plan with no refusal.
    if (map.isEmpty() || !map.first().Mapped) return plan;

    QStringList mappedCodes;
    for (const TTransInfor& info : map)
        if (info.Mapped) mappedCodes << info.Code;
    // One insert text serves every row. Example: codes CODE,NAME with withId give Insert Into
    // goods(id,CODE,NAME) Values(?,?,?).
    const QString insertHead = QStringLiteral(" Insert Into ") + target.table + QLatin1Char('(') +
                               (target.withId ? QStringLiteral("id,") : QString()) +
                               mappedCodes.join(QLatin1Char(',')) + QLatin1Char(')');
    const QString insertSql = insertHead + QStringLiteral("  Values(") +
                              marks(mappedCodes.size() + (target.withId ? 1 : 0)) + QLatin1Char(')');
    // The delete comes first with sheetRow 0 and expectRows -1, so any number of deleted rows is
    // accepted.
    if (!target.keepRows) plan.statements.append({QStringLiteral("Delete  from ") + target.table, {}, 0, -1});

    // This is a working copy of the target's IDs, so IDs given to added rows join the stored ones.
    QHash<QString, qint64> stored = target.storedIds;
    qint64 nextId = target.nextId;
    QSet<QString> addedWithoutId;  // keys added in this import when no id is written
    QHash<QString, int> rowOfKey;  // each key once in the sheet
    // a goods bar code, where there is one, belongs to one row alone
    QHash<QString, int> rowOfBarCode;
    const TTransInfor* barCode = nullptr;
    for (const TTransInfor& info : map)
        if (info.Mapped && info.Code.compare(QLatin1String("BARCODE"), Qt::CaseInsensitive) == 0) barCode = &info;
    const int last = sheet.rowCount();
    for (int row = 2; row <= last; ++row) {
        // Stopping keeps the statements planned so far; the check after the loop still applies.
        if (progress && !progress(row, last)) break;
        for (TTransInfor& info : map)
            if (info.Mapped) info.Value = sheet.cell(row, info.Column).trimmed();
        const QString key = map.first().Value;
        // The first row with an empty key ends the sheet, so later rows are ignored.
        if (key.isEmpty()) break;
        // Keys compare after trimming and case-sensitively. The refusal names both the earlier row
        // and this one.
        if (const auto first = rowOfKey.constFind(key); first != rowOfKey.constEnd()) {
            plan.refusedRow = row;
            plan.refusedColumn = map.first().Column;
            plan.refusal = QStringLiteral("第 %1 行与第 %2 行的%3相同（%4），每个%3只能有一行")
                               .arg(row)
                               .arg(*first)
                               .arg(map.first().Name, key);
            return plan;
        }
        rowOfKey.insert(key, row);
        // Empty bar codes may repeat; only filled ones must be unique.
        if (barCode && !barCode->Value.isEmpty()) {
            if (const auto first = rowOfBarCode.constFind(barCode->Value); first != rowOfBarCode.constEnd()) {
                plan.refusedRow = row;
                plan.refusedColumn = barCode->Column;
                plan.refusal = QStringLiteral("第 %1 行与第 %2 行的%3相同（%4），每个%3只能有一行")
                                   .arg(row)
                                   .arg(*first)
                                   .arg(barCode->Name, barCode->Value);
                return plan;
            }
            rowOfBarCode.insert(barCode->Value, row);
        }

        // Every value of the row, checked against its column.
        QJsonArray values;
        for (const TTransInfor& info : map) {
            if (!info.Mapped) continue;
            // An unknown column gets a default rule (size 0, not integer), so its text goes
            // unchecked.
            const ColumnRule rule = target.rules.value(info.Code.toUpper());
            QString why;
            QJsonValue value;
            if (isNumberType(info.DataType)) {
                value = numberValue(info.Value, rule, why);
            } else if (rule.size > 0 && info.Value.size() > rule.size) {
                why = QStringLiteral("超过 %1 个字").arg(rule.size);
            } else {
                value = info.Value;
            }
            // The first bad cell ends planning. Statements already appended stay in the plan, but
            // sound() is false.
            if (!why.isEmpty()) {
                plan.refusedRow = row;
                plan.refusedColumn = info.Column;
                plan.refusal =
                    cellName(row, info.Column, info.Name) + QStringLiteral("的值“%1”%2").arg(info.Value, why);
                return plan;
            }
            values.append(value);
        }

        // A stored key updates every mapped column except the key, matched by stored ID and
        // expecting exactly one changed row. Example: CODE,NAME,PRICE with key A1 stored as ID 12
        // gives set NAME=?, PRICE=? where ID = ? with values name, price, 12.
        const bool storedRow = target.keepRows && stored.contains(key);
        if (storedRow || (target.keepRows && addedWithoutId.contains(key))) {
            // values[0] is the key itself, the first mapped column.
            QStringList sets;
            QJsonArray setValues;
            for (qsizetype i = 1; i < mappedCodes.size(); ++i) {
                sets << mappedCodes[i] + QStringLiteral("=?");
                setValues.append(values.at(i));
            }
            // When only the key column is mapped there is nothing to set, so no statement is
            // added, yet the row still counts as updated.
            if (!sets.isEmpty()) {
                const QString where = storedRow ? QStringLiteral("ID = ?") : map.first().Code + QStringLiteral(" = ?");
                if (storedRow)
                    setValues.append(double(stored.value(key)));
                else
                    setValues.append(key);
                plan.statements.append({QStringLiteral(" Update ") + target.table + QStringLiteral(" set ") +
                                            sets.join(QStringLiteral(", ")) + QStringLiteral(" where ") + where,
                                        setValues, row, storedRow ? 1 : -1});
            }
            ++plan.updated;
            continue;
        }

        if (target.withId) {
            // When replacing, the ID follows the sheet row (row 2 gets 1). When keeping, it is
            // provisional from nextId and only those rows are marked newId.
            const qint64 id = target.keepRows ? nextId++ : qint64(row - 1);
            values.prepend(double(id));
            if (target.keepRows) stored.insert(key, id);
        } else if (target.keepRows) {
            addedWithoutId.insert(key);
        }
        plan.statements.append({insertSql, values, row, -1, target.keepRows && target.withId});
        ++plan.added;
    }
    // A progress stop before the first row also ends here. Clearing the statements drops the
    // delete as well, and the refusal points at the key cell of row 2.
    if (plan.added + plan.updated == 0) {
        // nothing to import (an empty sheet, or a blank first row): never an
        // emptied table reported as imported
        plan.statements.clear();
        plan.refusedRow = 2;
        plan.refusedColumn = map.first().Column;
        plan.refusal = QStringLiteral("没有可导入的数据：第 2 行的%1为空").arg(map.first().Name);
    }
    return plan;
}

}  // namespace sheetimport
