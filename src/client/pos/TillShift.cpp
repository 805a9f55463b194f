/*
 * Client side of the shift route. Each operation sends a JSON body with an operation key over the
 * session's connection and reads the answer. Current and Open return only the shift ID; Read and
 * Close turn the answer into a TillShift through fromJson. Count works locally on methods that
 * have already been read.
 */
#include "TillShift.h"

#include "TillShiftCall.h"
#include "data/TData.h"
#include "net/ServerConnection.h"
#include "session/SysConfig.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSysInfo>

#include <cmath>

namespace t = shopdesk::till;

namespace {

// The body is taken by value because the initializer lists at each call site build a temporary.
QJsonObject shiftCall(QJsonObject body) { return Data->cn->call(QLatin1String(t::kShiftRoute), body); }

// Rounds to the nearest cent; for example 3.456 gives 345.6, which rounds to 346 and becomes 3.46.
double cents(double v) { return std::round(v * 100) / 100; }

}  // namespace

QString TillShift::Name() {
    const QString configured =
        session::ReadSysConfigValue(session::SysConfigPath(), QString(t::kTillNameKey)).trimmed();
    // Both the configured name and the host name are cut to 30 characters.
    return configured.isEmpty() ? QSysInfo::machineHostName().left(30) : configured.left(30);
}

qint64 TillShift::Current(const QString& till) {
    // An answer without a shift key gives 0 from toInteger's default, which is the "no open shift"
    // result.
    return shiftCall({{t::kOp, t::kOpCurrent}, {t::kTill, till}}).value(t::kShift).toInteger();
}

qint64 TillShift::Open(const QString& till, double cashFloat) {
    return shiftCall({{t::kOp, t::kOpOpen}, {t::kTill, till}, {t::kFloat, cashFloat}}).value(t::kShift).toInteger();
}

TillShift TillShift::Read(qint64 shift) { return fromJson(shiftCall({{t::kOp, t::kOpFigures}, {t::kShift, shift}})); }

TillShift TillShift::Close(qint64 shift, const QVector<QPair<qint64, double>>& counted) {
    QJsonArray amounts;
    for (const auto& [method, amount] : counted)
        amounts.append(QJsonObject{{t::kMethod, method}, {t::kAmount, amount}});
    return fromJson(shiftCall({{t::kOp, t::kOpClose}, {t::kShift, shift}, {t::kCounted, amounts}}));
}

void TillShift::Count(const QVector<QPair<qint64, double>>& counted) {
    // For example, expected 100 and counted 98.5 give a difference of -1.5. A method not named
    // stays at expected with difference 0. A method named twice takes its last amount.
    for (Method& m : methods) {
        m.counted = m.expected;
        for (const auto& [method, amount] : counted)
            if (method == m.id) m.counted = cents(amount);
        m.difference = cents(m.counted - m.expected);
    }
}

TillShift TillShift::fromJson(const QJsonObject& o) {
    TillShift s;
    s.shift = o.value(t::kShift).toInteger();
    s.till = o.value(t::kTill).toString();
    s.cashier = o.value(t::kCashier).toString();
    s.opened = o.value(t::kOpened).toString();
    s.closed = o.value(t::kClosed).toString();
    s.cashFloat = o.value(t::kFloat).toDouble();
    for (const QJsonValue& v : o.value(t::kMethods).toArray()) {
        const QJsonObject r = v.toObject();
        Method m;
        m.id = r.value(t::kMethod).toInteger();
        m.name = r.value(t::kName).toString();
        m.expected = r.value(t::kExpected).toDouble();
        // When the answer carries no count, counted falls back to expected.
        m.counted = r.value(t::kCounted).toDouble(m.expected);
        m.difference = r.value(t::kDifference).toDouble();
        s.methods.append(m);
    }
    return s;
}
