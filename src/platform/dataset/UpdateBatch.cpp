/*
 * Collects the items of one server batch. Each apply, applyRow, rewrite or execute call appends a
 * request item, and at the same index in m_sets the target that must take that item's answer, so
 * the two lists always have the same length and order. run sends everything in one call. It hands
 * each data set the result at its own index, or merges its change log for a rewrite, and then
 * empties the batch for reuse. If the call throws, the collected items and targets stay as they
 * were.
 */
#include "UpdateBatch.h"
#include "ClientDataSet.h"

#include "net/ServerConnection.h"

#include <QJsonObject>

#include "ProtocolBatch.h"

namespace platform {

using shopdesk::protocol::BatchItem;
using shopdesk::protocol::ExecuteItem;

void UpdateBatch::apply(ClientDataSet& dataSet, int maxErrors) {
    dataSet.checkBrowseMode();
    // Nothing is appended when there is no change, so no empty item shifts the indexes that run
    // relies on.
    if (dataSet.changeCount() == 0) return;
    m_request.items.append(BatchItem::applying(dataSet.applyRequest(maxErrors)));
    m_sets.push_back({&dataSet, nullptr, false});
}

void UpdateBatch::applyRow(ClientDataSet& dataSet, const ClientDataSet::Bookmark& row) {
    dataSet.checkBrowseMode();
    if (!dataSet.isChanged(row)) return;
    m_request.items.append(BatchItem::applying(dataSet.applyRequest(0, row)));
    m_sets.push_back({&dataSet, row, false});
}

void UpdateBatch::rewrite(ClientDataSet& dataSet) {
    dataSet.checkBrowseMode();
    m_request.items.append(BatchItem::applying(dataSet.rewriteRequest()));
    m_sets.push_back({&dataSet, nullptr, true});
}

void UpdateBatch::execute(const QString& provider, const QString& sql, int expectRows) {
    ExecuteItem statement{provider, sql, std::nullopt, std::nullopt};
    // A negative expectRows leaves the guard unset.
    if (expectRows >= 0) statement.expectRows = expectRows;
    m_request.items.append(BatchItem::executing(std::move(statement)));
    // Statements get an empty target, keeping m_sets aligned with answer.results; run skips these
    // targets.
    m_sets.push_back({});
}

void UpdateBatch::execute(const QString& provider, const QString& sql, const QJsonArray& rows, int expectRows) {
    ExecuteItem statement{provider, sql, std::nullopt, rows};
    if (expectRows >= 0) statement.expectRows = expectRows;
    m_request.items.append(BatchItem::executing(std::move(statement)));
    m_sets.push_back({});
}

void UpdateBatch::run() {
    // An empty batch sends nothing.
    if (m_request.items.isEmpty()) return;
    const shopdesk::protocol::BatchAnswer answer = m_connection.batch(m_request);
    for (size_t i = 0; i < m_sets.size(); ++i) {
        const Target& t = m_sets[i];
        if (!t.dataSet) continue;
        if (t.rewrite)
            t.dataSet->mergeChangeLog();
        else
            t.dataSet->commitApplyAnswer(answer.results.at(qsizetype(i)).applied, t.row);
    }
    m_request.items.clear();
    m_sets.clear();
    // The operation line is cleared, but the request id and the extra keys stay as they were set.
    m_request.operation.clear();
}

}  // namespace platform
