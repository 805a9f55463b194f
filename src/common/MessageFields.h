#pragma once
// Reading one key of a message body as the kind of value the protocol gives
// it. A required key that is missing, or any key holding another kind of
// value, throws MalformedMessage naming the key; an optional key that is
// absent or null gives the fallback.

#include <QJsonArray>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace shopdesk::protocol::fields {

QString text(const QJsonObject& o, QLatin1StringView key);
QString optionalText(const QJsonObject& o, QLatin1StringView key);
int whole(const QJsonObject& o, QLatin1StringView key);
std::optional<int> optionalWhole(const QJsonObject& o, QLatin1StringView key);
bool flag(const QJsonObject& o, QLatin1StringView key);
bool optionalFlag(const QJsonObject& o, QLatin1StringView key, bool fallback);
QJsonArray array(const QJsonObject& o, QLatin1StringView key);
QJsonArray optionalArray(const QJsonObject& o, QLatin1StringView key);
QJsonObject optionalObject(const QJsonObject& o, QLatin1StringView key);
// A message body (or one element of a list) that must be an object.
QJsonObject object(const QJsonValue& v, const char* what);

}  // namespace shopdesk::protocol::fields
