#pragma once
// Every event handler of a client data set, kept in one record so that a
// window can save, replace, clear and give back the handlers as a whole.

#include <QString>
#include <QStringList>
#include <functional>

#include "Protocol.h"

namespace platform {

class ClientDataSet;

// What an edit, post or delete error handler decides.
enum class ErrorAction { Fail, Abort, Retry };

// One change the server refused while applying updates.
struct UpdateError {
    int changeIndex = -1;  // position in the change log that was sent
    QString message;
    QString op;                                                                // "insert", "update", "delete"
    shopdesk::protocol::ErrorCode code = shopdesk::protocol::ErrorCode::None;  // why the server refused
    QStringList columns;                                                       // the columns of a violated unique key
};

// What a reconcile-error handler decides for a refused change.
enum class ReconcileAction {
    Skip,    // leave the change in the change log
    Cancel,  // undo the change locally
    Abort,   // stop looking at further errors (changes stay in the log)
};

struct DataSetEvents {
    using Notify = std::function<void(ClientDataSet&)>;
    // Error handlers get the message of the failure; the default is Fail.
    using ErrorHandler = std::function<ErrorAction(ClientDataSet&, const QString& message)>;
    using FilterHandler = std::function<bool(ClientDataSet&)>;  // true: show the record
    using ReconcileHandler = std::function<ReconcileAction(ClientDataSet&, const UpdateError&)>;

    Notify beforeOpen, afterOpen;
    Notify beforeClose, afterClose;
    Notify beforeInsert, afterInsert;
    Notify beforeEdit, afterEdit;
    Notify beforePost, afterPost;
    Notify beforeCancel, afterCancel;
    Notify beforeDelete, afterDelete;
    Notify beforeScroll, afterScroll;
    Notify beforeRefresh, afterRefresh;
    Notify onNewRecord;
    Notify onCalcFields;  // set calculated fields of the current record
    FilterHandler onFilterRecord;
    ErrorHandler onDeleteError, onEditError, onPostError;
    ReconcileHandler onReconcileError;
};

}  // namespace platform
