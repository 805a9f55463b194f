/*
 * Queries the server about an import's target table. load first checks every mapped column against
 * the table's real fields and records its type rules. When rows are kept, it also reads the stored
 * keys with their IDs and the largest ID in use, both in the table and in the columns of other
 * tables that refer to it. rowsReferenced runs on its own and tells whether any such referring row
 * exists.
 */
#include "ImportTargetLoader.h"

#include "SheetReader.h"

#include "References.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"

#include <QRegularExpression>
#include <algorithm>

using platform::ClientDataSet;

namespace sheetimport {

namespace {

// Table and column names are written straight into statement text, so only plain identifiers pass:
// goods_2 passes, while 2goods or a;b fail.
bool isIdentifier(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

void openQuery(ClientDataSet& query, platform::ServerConnection& connection, const QString& sql) {
    query.setConnection(&connection);
    query.setProviderName(QStringLiteral("pTmp"));
    query.setPacketRecords(-1);
    query.setCommandText(sql);
    query.open();
}

const shopdesk::ReferenceKind* referencesOf(const QString& table) {
    return shopdesk::referenceKind(table.toUtf8().constData());
}

}  // namespace

bool ImportTargetLoader::rowsReferenced(const QString& table) {
    const shopdesk::ReferenceKind* kind = referencesOf(table);
    // For a table with no reference kind, or one marked textKey, this returns false without
    // querying.
    if (!kind || kind->textKey) return false;
    QStringList counts;
    for (const shopdesk::ReferenceColumn& c : kind->columns)
        counts << QStringLiteral("select count(*) from %1 where %2 in (select ID from %3)")
                      .arg(QLatin1String(c.table), QLatin1String(c.column), table);
    ClientDataSet query;
    // All counts go in one union query, and any positive count means some row is referenced. Union
    // may merge equal counts, which does not change the result.
    openQuery(query, m_connection, counts.join(QStringLiteral(" union ")));
    for (query.first(); !query.eof(); query.next())
        if (query.field(0)->asFloat() > 0) return true;
    return false;
}

ImportTarget ImportTargetLoader::load(const QString& table, bool withId, bool keepRows, const TAryTransInfo& map) {
    // A bad name throws before any query is sent.
    if (!isIdentifier(table)) throw SheetReadError(QStringLiteral("导入的表名“%1”不正确。").arg(table));
    ImportTarget target;
    target.table = table;
    target.withId = withId;
    target.keepRows = keepRows;

    ClientDataSet columns;
    // The condition 1=0 returns no rows but still yields the field definitions.
    openQuery(columns, m_connection, QStringLiteral("select * from %1 where 1=0").arg(table));
    for (const TTransInfor& info : map) {
        if (!info.Mapped) continue;
        // A Code that is not an identifier is refused like an unknown field, so it never reaches a
        // query.
        const platform::Field* field = isIdentifier(info.Code) ? columns.findField(info.Code) : nullptr;
        if (!field)
            throw SheetReadError(
                QStringLiteral("字段对照表中的“%1”（%2）不是表 %3 的字段。").arg(info.Name, info.Code, table));
        const platform::FieldType type = field->dataType();
        ColumnRule rule;
        // Boolean columns count as whole numbers, so their cells go through the integer check.
        rule.number = platform::isNumeric(type) || type == platform::FieldType::Boolean;
        rule.integer = platform::isInteger(type) || type == platform::FieldType::Boolean;
        rule.size = field->isText() ? field->size() : 0;
        // Rules are keyed by upper-case code, the same form plan uses for lookups.
        target.rules.insert(info.Code.toUpper(), rule);
    }
    // Without keepRows, or when the key entry (map.first()) is unmapped, only the rules are
    // returned and nextId stays 1.
    if (!keepRows || map.isEmpty() || !map.first().Mapped) return target;

    // Stored keys (the first row of a key written twice wins) and the first ID
    // that neither the table nor any row referring to it uses.
    ClientDataSet stored;
    // Ordering by ID makes the first row met for a key the one with the lowest ID.
    openQuery(stored, m_connection, QStringLiteral("select ID, %1 from %2 order by ID").arg(map.first().Code, table));
    qint64 maxId = 0;
    for (stored.first(); !stored.eof(); stored.next()) {
        const qint64 id = stored.field(0)->asLargeInt();
        // Stored keys are trimmed to match the trimmed cells of the plan. Rows with an empty key
        // are skipped but still raise maxId.
        const QString key = stored.field(1)->asString().trimmed();
        if (!key.isEmpty() && !target.storedIds.contains(key)) target.storedIds.insert(key, id);
        maxId = std::max(maxId, id);
    }
    // Referring columns also raise maxId, so a new ID never matches an existing reference.
    // Example: table maximum 40 and a referring column maximum 55 give nextId 56.
    if (const shopdesk::ReferenceKind* kind = referencesOf(table)) {
        QStringList maxima;
        for (const shopdesk::ReferenceColumn& c : kind->columns)
            maxima << QStringLiteral("select max(%1) from %2").arg(QLatin1String(c.column), QLatin1String(c.table));
        ClientDataSet used;
        openQuery(used, m_connection, maxima.join(QStringLiteral(" union ")));
        for (used.first(); !used.eof(); used.next()) maxId = std::max(maxId, used.field(0)->asLargeInt());
    }
    target.nextId = maxId + 1;
    return target;
}

}  // namespace sheetimport
