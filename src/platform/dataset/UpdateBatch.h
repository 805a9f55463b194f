#pragma once
// Writes that belong together: the change logs of several data sets and
// statements without rows, stored in one server transaction (all or nothing).
//
//   UpdateBatch batch(*Data->cn);
//   batch.apply(*Data->Cgsh);      // the lines
//   batch.apply(*Data->Cgshzb);    // the header
//   batch.execute("pTmp", postingSql);
//   batch.run();                   // throws ServerError: nothing stored, change logs kept

#include "ClientDataSet.h"
#include "ProtocolBatch.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <memory>
#include <vector>

namespace platform {

class ServerConnection;

class UpdateBatch {
public:
    explicit UpdateBatch(ServerConnection& connection) : m_connection(connection) {}

    // Adds the data set's change log (a pending edit is posted first); a data
    // set without changes adds nothing. Refusals beyond maxErrors fail the batch.
    void apply(ClientDataSet& dataSet, int maxErrors = 0);
    // The change of one row of the data set alone (the rest of its change
    // log stays where it is); nothing when that row has no change.
    void applyRow(ClientDataSet& dataSet, const std::shared_ptr<ClientDataSet::Row>& row);
    // Every row the data set holds, inserted (after a statement of the same
    // batch removed the stored rows they replace); on success the change log
    // is merged.
    void rewrite(ClientDataSet& dataSet);
    // expectRows >= 0 makes the statement a guard: the whole batch fails
    // (status 409) unless it changes exactly that many rows.
    void execute(const QString& provider, const QString& sql, int expectRows = -1);
    // The statement run once per row of `rows`, each row a list of the
    // values of its parameters (?) in order: the server prepares it once.
    // expectRows >= 0 holds for every row. A failure names the item and the
    // row (ServerError::row).
    void execute(const QString& provider, const QString& sql, const QJsonArray& rows, int expectRows = -1);
    // A line for the server's operation log, written by the server with the
    // user, workstation, date and time in the batch's own transaction
    // ("审核 CG2008050001"); at most 30 characters are kept.
    void setOperation(const QString& text) { m_request.operation = text; }
    // The write's own id, kept by a caller that may send the same batch again
    // after its answer was lost (see ServerConnection::batch); fresh when empty.
    void setRequestId(const QString& id) { m_request.requestId = id; }
    // Further keys of the batch's body beside its items (the till's
    // approvals and deleted lines, which the server judges with the sale).
    void setExtra(const QJsonObject& extra) { m_request.extra = extra; }
    int size() const { return int(m_request.items.size()); }
    bool isEmpty() const { return m_request.items.isEmpty(); }

    // Runs every item in order in one transaction. On success each data set
    // takes its answer (stored changes leave the change log); on failure a
    // ServerError is thrown, nothing is stored and every change log stays.
    void run();

private:
    ServerConnection& m_connection;
    shopdesk::protocol::BatchRequest m_request;
    struct Target {
        ClientDataSet* dataSet = nullptr;  // null for statements
        ClientDataSet::Bookmark row;       // applyRow's row
        bool rewrite = false;
    };
    std::vector<Target> m_sets;  // per item
};

}  // namespace platform
