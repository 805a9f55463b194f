/*
 * Sends a data set's pending changes to the server in one batch and, on refusal, shows the user
 * why. SendChanges saves; DeleteAndSend first deletes the current record and on refusal always
 * undoes it locally. A server refusal with a known error code becomes a fixed explanation, and any
 * other exception shows its own text.
 */
#include "SavePath.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/UpdateBatch.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"

using platform::ClientDataSet;
using platform::DialogService;

namespace {

// Why the server refused, in the user's words where the cause is known. The
// server names the cause with an error code; the message is shown otherwise.
QString reasonOf(const std::exception& error) {
    using shopdesk::protocol::ErrorCode;
    const auto* refusal = dynamic_cast<const platform::ServerError*>(&error);
    if (!refusal) return QString::fromUtf8(error.what());
    switch (refusal->code()) {
    case ErrorCode::RowChanged: return QStringLiteral("这条资料已被其他工作站修改或删除，请刷新后再试。");
    case ErrorCode::DuplicateKey: return QStringLiteral("已有相同编号或名称的资料。");
    case ErrorCode::Referenced: return QStringLiteral("这条资料已被其他资料引用。");
    default: return refusal->message();
    }
}

bool send(ClientDataSet& ds, const QString& caption, const QString& what, OnRefusal onRefusal) {
    // Nothing pending means nothing to send; this counts as success without touching the
    // connection.
    if (ds.changeCount() == 0) return true;
    try {
        platform::ServerConnection* cn = ds.connection();
        if (!cn) throw platform::DataSetError(QStringLiteral("%1: 没有提供者, 不能保存修改").arg(ds.objectName()));
        platform::UpdateBatch batch(*cn);
        batch.apply(ds, 0);
        batch.run();
        return true;
    } catch (const std::exception& e) {
        // Nothing of the batch was stored.
        if (onRefusal == OnRefusal::Undo) {
            // The dialog must still appear, so a failure to undo is swallowed; the local rows then
            // keep the refused changes.
            try {
                ds.cancelUpdates();
            } catch (const std::exception&) {
            }
        }
        DialogService::ask(RefusalText(what, e), caption, platform::MsgIcon::Error, platform::Ok);
        return false;
    }
}

}  // namespace

QString RefusalText(const QString& what, const std::exception& error) { return what + QLatin1Char('\n') + reasonOf(error); }

bool SendChanges(ClientDataSet& dataSet, const QString& caption, OnRefusal onRefusal) {
    return send(dataSet, caption, QStringLiteral("资料未能保存。"), onRefusal);
}

bool DeleteAndSend(ClientDataSet& dataSet, const QString& caption) {
    try {
        // AbortOperation means the delete was cancelled silently; a DataSetError is shown; in both
        // cases nothing is sent.
        dataSet.deleteRecord();
    } catch (const platform::AbortOperation&) {
        return false;
    } catch (const platform::DataSetError& e) {
        DialogService::instance().error(e.message());
        return false;
    }
    // A refused delete is always undone, so the row reappears as stored.
    return send(dataSet, caption, QStringLiteral("资料未能删除。"), OnRefusal::Undo);
}
