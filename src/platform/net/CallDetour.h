#pragma once
// A way around the server for a connection that must keep working without
// it (the till selling while the server cannot be reached). Installed on a
// ServerConnection, it sees every call: it may answer one itself before it
// is sent, stand in for the server when a call fails for the network, and
// sees every answer the server gives (to keep what it needs later).

#include <QJsonObject>
#include <QString>
#include <optional>

namespace platform {

class ServerError;

class CallDetour {
public:
    virtual ~CallDetour() = default;
    // Before the call is sent; an answer given here is the call's answer and
    // nothing is sent. `body` is the body as it would be sent (a write's
    // request id included).
    virtual std::optional<QJsonObject> before(const QString& path, const QJsonObject& body) = 0;
    // The server could not be reached: the call failed before the server
    // had it (not when its answer was lost, nor when it was cancelled). An
    // answer given here is the call's answer, otherwise `error` is thrown.
    virtual std::optional<QJsonObject> unreachable(const QString& path, const QJsonObject& body,
                                                   const ServerError& error) = 0;
    // The server answered the call.
    virtual void answered(const QString& path, const QJsonObject& body, const QJsonObject& answer) = 0;
};

}  // namespace platform
