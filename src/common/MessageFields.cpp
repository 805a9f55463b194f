/*
 * Implements the typed key readers over QJsonObject. Each reader fetches one key and converts it.
 * If the value is of the wrong JSON kind, it throws MalformedMessage through wrongKind. Required
 * readers also throw through missing for an absent key; optional ones return an empty value or the
 * fallback for an absent or null key. The thrown messages quote the key and carry no item index.
 */
#include "MessageFields.h"

#include <cmath>
#include <limits>

#include "MalformedMessage.h"

namespace shopdesk::protocol::fields {

namespace {

[[noreturn]] void wrongKind(QLatin1StringView key, const char* kind) {
    throw MalformedMessage("\"" + std::string(key.data(), size_t(key.size())) + "\" must be " + kind);
}

[[noreturn]] void missing(QLatin1StringView key) {
    throw MalformedMessage("\"" + std::string(key.data(), size_t(key.size())) + "\" is missing");
}

// Null counts as absent only in the optional readers, so a required key holding null fails as the
// wrong kind.
bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

int wholeOf(const QJsonValue& v, QLatin1StringView key) {
    // A non-number becomes NaN so that one test rejects it together with fractions and values
    // outside int: 3.0 gives 3, while 3.5, "3" or 2147483648 throw.
    const double d = v.isDouble() ? v.toDouble() : std::nan("");
    if (!std::isfinite(d) || d != std::floor(d) || d < double(std::numeric_limits<int>::min()) ||
        d > double(std::numeric_limits<int>::max()))
        wrongKind(key, "a whole number");
    return int(d);
}

}  // namespace

QString text(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    // Only undefined counts as missing here, so {"key": null} reports "must be a text".
    if (v.isUndefined()) missing(key);
    if (!v.isString()) wrongKind(key, "a text");
    return v.toString();
}

QString optionalText(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return {};
    if (!v.isString()) wrongKind(key, "a text");
    return v.toString();
}

int whole(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) missing(key);
    return wholeOf(v, key);
}

std::optional<int> optionalWhole(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return std::nullopt;
    return wholeOf(v, key);
}

bool flag(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) missing(key);
    // There is no coercion: a JSON 1 or "true" is refused.
    if (!v.isBool()) wrongKind(key, "true or false");
    return v.toBool();
}

bool optionalFlag(const QJsonObject& o, QLatin1StringView key, bool fallback) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return fallback;
    if (!v.isBool()) wrongKind(key, "true or false");
    return v.toBool();
}

QJsonArray array(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) missing(key);
    if (!v.isArray()) wrongKind(key, "a list");
    return v.toArray();
}

QJsonArray optionalArray(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return {};
    if (!v.isArray()) wrongKind(key, "a list");
    return v.toArray();
}

QJsonObject optionalObject(const QJsonObject& o, QLatin1StringView key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return {};
    if (!v.isObject()) wrongKind(key, "an object");
    return v.toObject();
}

QJsonObject object(const QJsonValue& v, const char* what) {
    // what names the value in the message, as in "a change must be an object".
    if (!v.isObject()) throw MalformedMessage(std::string(what) + " must be an object");
    return v.toObject();
}

}  // namespace shopdesk::protocol::fields
