#include "UpdateBatch.h"
#include "ClientDataSet.h"

#include "net/ServerConnection.h"

#include <QJsonObject>

#include "Protocol.h"

namespace platform {

void UpdateBatch::apply(ClientDataSet& dataSet, int maxErrors) {
    dataSet.checkBrowseMode();
    if (dataSet.changeCount() == 0) return;
    QJsonObject item = dataSet.applyRequest(maxErrors);
    item.insert(shopdesk::protocol::key::Kind, shopdesk::protocol::op::Apply);
    m_items.append(item);
    m_sets.push_back({&dataSet, nullptr, false});
}

void UpdateBatch::applyRow(ClientDataSet& dataSet, const ClientDataSet::Bookmark& row) {
    dataSet.checkBrowseMode();
    if (!dataSet.isChanged(row)) return;
    QJsonObject item = dataSet.applyRequest(0, row);
    item.insert(shopdesk::protocol::key::Kind, shopdesk::protocol::op::Apply);
    m_items.append(item);
    m_sets.push_back({&dataSet, row, false});
}

void UpdateBatch::rewrite(ClientDataSet& dataSet) {
    dataSet.checkBrowseMode();
    QJsonObject item = dataSet.rewriteRequest();
    item.insert(shopdesk::protocol::key::Kind, shopdesk::protocol::op::Apply);
    m_items.append(item);
    m_sets.push_back({&dataSet, nullptr, true});
}

void UpdateBatch::execute(const QString& provider, const QString& sql, int expectRows) {
    namespace key = shopdesk::protocol::key;
    QJsonObject item{{key::Kind, shopdesk::protocol::op::Execute}, {key::Provider, provider}, {key::Sql, sql}};
    if (expectRows >= 0) item.insert(key::ExpectRows, expectRows);
    m_items.append(item);
    m_sets.push_back({});
}

void UpdateBatch::execute(const QString& provider, const QString& sql, const QJsonArray& rows, int expectRows) {
    namespace key = shopdesk::protocol::key;
    QJsonObject item{{key::Kind, shopdesk::protocol::op::Execute},
                     {key::Provider, provider},
                     {key::Sql, sql},
                     {key::Rows, rows}};
    if (expectRows >= 0) item.insert(key::ExpectRows, expectRows);
    m_items.append(item);
    m_sets.push_back({});
}

void UpdateBatch::run() {
    if (m_items.isEmpty()) return;
    QJsonArray results;
    if (m_extra.isEmpty()) {
        results = m_connection.batch(m_items, m_operation, m_requestId);
    } else {
        namespace key = shopdesk::protocol::key;
        QJsonObject body = m_extra;
        body.insert(key::Items, m_items);
        if (!m_operation.isEmpty()) body.insert(key::Operation, m_operation);
        if (!m_requestId.isEmpty()) body.insert(key::RequestId, m_requestId);
        results = m_connection.call(QLatin1String(shopdesk::protocol::route::Batch), body).value(key::Results).toArray();
    }
    for (size_t i = 0; i < m_sets.size(); ++i) {
        const Target& t = m_sets[i];
        if (!t.dataSet) continue;
        if (t.rewrite) t.dataSet->mergeChangeLog();
        else t.dataSet->commitApplyAnswer(results.at(int(i)).toObject(), t.row);
    }
    m_items = QJsonArray();
    m_sets.clear();
    m_operation.clear();
}

}  // namespace platform
