/*
 * Sends a data set's change log to the server in one batch and turns refusals into messages. send
 * puts any reference guards ahead of the changes; a guard matching no row stops the batch with its
 * own message, while other failures may cancel the changes and show RefusalText. DeleteAndSend
 * builds the guards from the row's ID, deletes the row, then sends with undo.
 */
#include "SavePath.h"

#include "References.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QVector>

using platform::ClientDataSet;
using platform::DialogService;
using platform::Field;

namespace {

// Why the server refused, in the user's words where the cause is known. The
// server names the cause with an error code; anything else is told as the
// error barrier tells it.
QString reasonOf(const std::exception_ptr& error) {
    using shopdesk::protocol::ErrorCode;
    try {
        // Rethrowing is the only way to inspect the stored exception's type; errors that are not
        // server errors fall through to errorText.
        std::rethrow_exception(error);
    } catch (const platform::ServerError& refusal) {
        switch (refusal.code()) {
        case ErrorCode::RowChanged: return QStringLiteral("这条资料已被其他工作站修改或删除，请刷新后再试。");
        case ErrorCode::DuplicateKey: return QStringLiteral("已有相同编号或名称的资料。");
        case ErrorCode::Referenced: return QStringLiteral("这条资料已被其他资料引用。");
        default: break;
        }
    } catch (...) {}
    return platform::errorText(error);
}

// A statement that changes the row (to itself) only while no row of the
// referring table points to it: run with one row expected, it stops a batch
// whose row became used meanwhile.
struct ReferenceGuard {
    QString sql;
    QString message;
};

QVector<ReferenceGuard> referenceGuards(const QString& kind, const QString& table, const QVariant& key) {
    QVector<ReferenceGuard> guards;
    const shopdesk::ReferenceKind* k = kind.isEmpty() ? nullptr : shopdesk::referenceKind(kind.toLatin1().constData());
    // No guards are built for an unknown kind, a table without a name, a kind keyed by text, or a
    // row without an ID value.
    if (!k || table.isEmpty() || k->textKey || !key.isValid()) return guards;
    const QString id = QString::number(key.toLongLong());
    for (const shopdesk::ReferenceColumn& c : k->columns)
        guards.append(
            {QStringLiteral("update %1 set ID = ID where ID = %2 and not exists (select 1 from %3 where %4 = %2)")
                 .arg(table, id, QLatin1String(c.table), QLatin1String(c.column)),
             QString::fromUtf8(k->message)});
    return guards;
}

bool send(ClientDataSet& ds, const QString& caption, const QString& what, OnRefusal onRefusal,
          const QVector<ReferenceGuard>& guards = {}) {
    if (ds.changeCount() == 0) return true;
    try {
        platform::ServerConnection* cn = ds.connection();
        if (!cn) throw platform::DataSetError(QStringLiteral("%1: 没有提供者, 不能保存修改").arg(ds.objectName()));
        platform::UpdateBatch batch(*cn);
        // Each guard runs first and expects one changed row; the data set's changes follow.
        for (const ReferenceGuard& g : guards) batch.execute(QStringLiteral("pTmp"), g.sql, 1);
        batch.apply(ds, 0);
        try {
            batch.run();
        } catch (const platform::ServerError& e) {
            // Only a 409 whose item index falls within the guards, which lead the batch, is a
            // reference refusal; any other error goes to the outer handler.
            if (e.status() != 409 || e.item() < 0 || e.item() >= guards.size()) throw;
            try {
                // Cancelling the delete puts the row back before the message shows.
                ds.cancelUpdates();
            } catch (const std::exception&) {}
            DialogService::ask(guards[e.item()].message, QStringLiteral("资料删除失败"), platform::MsgIcon::Warning,
                               platform::Ok);
            return false;
        }
        return true;
    } catch (...) {
        // Nothing of the batch was stored.
        const std::exception_ptr error = std::current_exception();
        if (onRefusal == OnRefusal::Undo) {
            try {
                ds.cancelUpdates();
            } catch (const std::exception&) {}
        }
        // An exception with no text counts as a cancel, and nothing is shown.
        if (platform::errorText(error).isEmpty()) return false;  // a silent cancel
        DialogService::ask(RefusalText(what, error), caption, platform::MsgIcon::Error, platform::Ok);
        return false;
    }
}

}  // namespace

QString RefusalText(const QString& what, const std::exception_ptr& error) {
    return what + QLatin1Char('\n') + reasonOf(error);
}

bool SendChanges(ClientDataSet& dataSet, const QString& caption, OnRefusal onRefusal) {
    return send(dataSet, caption, QStringLiteral("资料未能保存。"), onRefusal);
}

bool DeleteAndSend(ClientDataSet& dataSet, const QString& caption, const QString& referenceKind, const QString& table) {
    // The ID is read before deleteRecord, while the row is still current.
    const Field* id = dataSet.findField(QStringLiteral("ID"));
    const QVector<ReferenceGuard> guards = referenceGuards(referenceKind, table, id ? id->value() : QVariant());
    try {
        dataSet.deleteRecord();
    } catch (const platform::AbortOperation&) {
        return false;
    } catch (const platform::DataSetError& e) {
        DialogService::instance().error(e.message());
        return false;
    }
    return send(dataSet, caption, QStringLiteral("资料未能删除。"), OnRefusal::Undo, guards);
}
