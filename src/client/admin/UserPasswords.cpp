/*
 * Sends a user's new password to the server's SetPassword route. On any exception it shows the
 * error text and returns false.
 */
#include "UserPasswords.h"

#include "Protocol.h"
#include "data/TData.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QJsonObject>

bool SetUserPassword(int userId, const QString& password) {
    try {
        Data->cn->call(QLatin1String(shopdesk::protocol::route::SetPassword),
                       QJsonObject{{QStringLiteral("ID"), userId}, {QStringLiteral("password"), password}});
    } catch (const std::exception&) {
        platform::DialogService::instance().error(platform::errorText(std::current_exception()));
        return false;
    }
    return true;
}
