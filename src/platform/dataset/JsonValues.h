#pragma once
// Field values on the wire: booleans as true/false, dates as "yyyy-mm-dd",
// date-times as "yyyy-mm-dd hh:mm:ss", blobs as base64, no value as null.

#include "FieldType.h"

#include <QJsonValue>
#include <QVariant>

namespace platform {

QVariant valueFromJson(const QJsonValue& json, FieldType type);
QJsonValue valueToJson(const QVariant& value, FieldType type);
// Two values of a field are the same (null equals only null; numbers by value).
bool sameValue(const QVariant& a, const QVariant& b);

}  // namespace platform
