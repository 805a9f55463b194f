#pragma once
// Persistence of one bill: a header row and its lines in two client data
// sets. A save goes to the server as one call (BillSaveCall.h: the server
// writes the lines that changed; the till's sale, and a save with statements
// of its own, as one batch), so a bill is stored whole or not at all. Audit,
// un-audit and delete are acts the server runs on the bill as stored
// (BillActCall.h): it derives and writes the counter, the ledger rows,
// balances and checks itself. Each write of a stored bill names the bill's
// version and audit counter as the window read them, and raises the version:
// a bill that another workstation saved, audited, un-audited or deleted
// meanwhile is refused instead of being overwritten. A save stores the lines
// on screen in place of the stored ones and the header's total summed from
// them as stored; only the bill's own header row goes, never other rows of
// the list's data set.
//
// Refusals are thrown as BillRefusal with the message for the user; the data
// sets keep what the user entered (a save) or go back to the stored state
// (delete, audit, un-audit).

#include "BillKinds.h"

#include <QJsonObject>
#include <QLatin1StringView>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace platform {
class ClientDataSet;
}

struct BillTables {
    platform::ClientDataSet* header = nullptr;
    platform::ClientDataSet* lines = nullptr;
    // The bill's kind: its tables, header-to-line pairs, line numbering,
    // line amount and posting. Never null.
    const shopdesk::BillKind* kind = nullptr;
    // Statements that belong to the bill's save (run in its batch, after
    // lines and header).
    QStringList saveStatements;
    // The save's own request id, when the window keeps one until the save is
    // answered: sent again after a lost answer, the save is stored once.
    QString requestId;
    // Keys the server reads beside the call's own on a delete (the till's
    // approvals) or a batch's items.
    QJsonObject batchExtra;
};

// The header and line sets of a bill of `kind`.
BillTables BillTablesOf(const shopdesk::BillKind& kind, platform::ClientDataSet* header,
                        platform::ClientDataSet* lines = nullptr);

class BillStore {
public:
    explicit BillStore(const BillTables& tables);

    // The whole save: header key, line check and numbering, header-to-line
    // copies, one batch.
    void save();

    // The save's steps, for windows that run their own work in between.
    void assignHeaderId();     // ID := the digits of DJBH
    void renumberLines();      // checks goods codes, numbers 1..n, header total
    void copyHeaderToLines();  // the header-to-line pairs into every line
    void send();               // the bill to the server's save call (or one batch)

    // Removes a stored draft with its lines (the server's act); refused while
    // another bill copies from it or an audited payment settles it.
    void deleteBill();

    // One audit step of the bill as stored (a new or changed header is
    // refused); the server writes the ledger rows at the step that reaches
    // the company's audit levels. Returns the new counter.
    int audit();
    // Back to draft; the server takes the ledger rows out.
    void unAudit();

    // The number of another bill whose lines were copied from this one, or ""
    // when none is.
    QString billUsingLines() const;

private:
    QString zbTable() const;
    QString mxTable() const;
    qint64 headerId() const;
    int storedAuditCounter() const;
    int storedVersion() const;
    QString guardSql(int auditCounter) const;
    bool savesByCall(bool inserted) const;
    void sendByCall(bool inserted);
    void raiseVersion();
    QString usingLinesSql() const;
    QJsonObject act(QLatin1StringView what, const QString& failed);
    void takeStored(const QJsonObject& answer);
    [[noreturn]] void refuse(const std::exception& error, int guardItem, const QString& otherwise) const;

    BillTables m_t;
};

// Shown when a bill changed on another workstation since it was read.
QString ConcurrentChangeMessage();
