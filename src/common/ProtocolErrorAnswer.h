#pragma once
// The body of a failed call: {"error": message, "code": name} and, where
// they apply, the key's columns, the failing batch item and row, the limit
// that was hit and the refused changes of a batch's change log.

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "Protocol.h"
#include "ProtocolApply.h"

namespace shopdesk::protocol {

struct ErrorAnswer {
    QString message;
    ErrorCode code = ErrorCode::None;
    QStringList columns;          // a duplicate key's columns
    int item = -1;                // the failing batch item (from 0)
    int row = -1;                 // its failing row of values (from 0)
    QString limit;                // too_large: which limit ("time" ...)
    QList<RefusedChange> errors;  // a batch refused for a change log: its refused changes

    QJsonObject toJson() const;
    // The call failed anyway: the body is read as far as it has the
    // protocol's form, a key of another kind left out, never refused.
    static ErrorAnswer fromJson(const QJsonObject& json);
    bool operator==(const ErrorAnswer&) const = default;
};

}  // namespace shopdesk::protocol
