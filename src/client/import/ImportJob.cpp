#include "ImportJob.h"

#include "ImportTargetLoader.h"

#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"

#include <algorithm>

namespace sheetimport {

ImportOutcome ImportJob::run(platform::ServerConnection& connection, const QString& table, bool withId, bool keepRows,
                             const TAryTransInfo& map, const SheetTable& sheet, const Hooks& hooks) {
    ImportOutcome outcome;
    QList<int> firstOfItem;  // per batch item: its first statement of the plan
    try {
        const ImportTarget target = ImportTargetLoader(connection).load(table, withId, keepRows, map);
        outcome.plan = SheetImport::plan(map, sheet, target, [&](int row, int rows) {
            if (hooks.progress && !hooks.progress(row, rows)) outcome.cancelled = true;
            return !outcome.cancelled;
        });
        if (outcome.cancelled || !outcome.plan.sound()) return outcome;
        if (hooks.sending) hooks.sending();
        // New rows beside stored ones take a block of the table's counter, so
        // that no workstation adding a record meanwhile takes one of their IDs;
        // the block lies above every ID that rows referring to the table name.
        if (const qsizetype added = outcome.plan.newIds(); added > 0)
            outcome.plan.numberNewRows(connection.nextId(table, added, target.nextId - 1));
        platform::UpdateBatch batch(connection);
        // the operation log keeps what was imported, in the import's transaction
        batch.setOperation(QStringLiteral("导入%1 %2行").arg(table).arg(outcome.plan.added + outcome.plan.updated));
        const QList<ImportStatement>& statements = outcome.plan.statements;
        for (qsizetype i = 0; i < statements.size();) {
            const ImportStatement& s = statements[i];
            firstOfItem.append(int(i));
            if (s.values.isEmpty()) {
                batch.execute(QStringLiteral("pTmp"), s.sql, s.expectRows);
                ++i;
                continue;
            }
            // the following rows of the same statement go with it, in their order
            QJsonArray rows;
            for (; i < statements.size() && !statements[i].values.isEmpty() && statements[i].sql == s.sql &&
                   statements[i].expectRows == s.expectRows;
                 ++i)
                rows.append(statements[i].values);
            batch.execute(QStringLiteral("pTmp"), s.sql, rows, s.expectRows);
        }
        batch.run();
        outcome.stored = true;
    } catch (const platform::ServerError& e) {
        outcome.serverFailure = e;
        if (e.item() >= 0 && e.item() < firstOfItem.size()) {
            const int statement = firstOfItem[e.item()] + std::max(e.row(), 0);
            if (statement < outcome.plan.statements.size()) outcome.failedStatement = statement;
        }
    } catch (const SheetReadError& e) {
        outcome.mapFailure = e;
    }
    return outcome;
}

}  // namespace sheetimport
