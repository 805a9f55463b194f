#include "ImportJob.h"

#include "ImportTargetLoader.h"

#include "dataset/UpdateBatch.h"

namespace sheetimport {

ImportOutcome ImportJob::run(platform::ServerConnection& connection, const QString& table, bool withId, bool keepRows,
                             const TAryTransInfo& map, const SheetTable& sheet, const Hooks& hooks) {
    ImportOutcome outcome;
    try {
        const ImportTarget target = ImportTargetLoader(connection).load(table, withId, keepRows, map);
        outcome.plan = SheetImport::plan(map, sheet, target, [&](int row, int rows) {
            if (hooks.progress && !hooks.progress(row, rows)) outcome.cancelled = true;
            return !outcome.cancelled;
        });
        if (outcome.cancelled || !outcome.plan.sound()) return outcome;
        if (hooks.sending) hooks.sending();
        platform::UpdateBatch batch(connection);
        // the operation log keeps what was imported, in the import's transaction
        batch.setOperation(QStringLiteral("导入%1 %2行").arg(table).arg(outcome.plan.added + outcome.plan.updated));
        for (const ImportStatement& s : outcome.plan.statements)
            batch.execute(QStringLiteral("pTmp"), s.sql, s.expectRows);
        batch.run();
        outcome.stored = true;
    } catch (const platform::ServerError& e) {
        outcome.serverFailure = e;
    } catch (const SheetReadError& e) {
        outcome.mapFailure = e;
    }
    return outcome;
}

}  // namespace sheetimport
