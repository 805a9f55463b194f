#pragma once
// A till's shifts as both sides name them: the call that opens a shift with
// its float, reads its figures and closes it with the cash counted.
//
// POST /v1/tillShift {"op": ..., ...}, always for the signed-in cashier:
//   "current" {"till"}                 -> {"shift": ID or 0, "opened", "float"}
//   "open"    {"till", "float"}        -> the same; an open shift is kept as it is
//   "figures" {"shift"}                -> {"shift", "till", "cashier", "opened",
//                                          "float", "methods": [{"method",
//                                          "name", "expected"}]}
//   "close"   {"shift", "counted": [{"method", "amount"}]}
//                                      -> "figures" with "counted" and
//                                         "difference" per method, as stored
// Figures and closing are the shift's own cashier's (or SYS's).

#include <QLatin1StringView>

namespace shopdesk::till {

inline constexpr char kShiftRoute[] = "/v1/tillShift";
inline constexpr QLatin1StringView kOp{"op"};
inline constexpr QLatin1StringView kOpCurrent{"current"};
inline constexpr QLatin1StringView kOpOpen{"open"};
inline constexpr QLatin1StringView kOpFigures{"figures"};
inline constexpr QLatin1StringView kOpClose{"close"};
inline constexpr QLatin1StringView kTill{"till"};
inline constexpr QLatin1StringView kFloat{"float"};
inline constexpr QLatin1StringView kShift{"shift"};
inline constexpr QLatin1StringView kCashier{"cashier"};
inline constexpr QLatin1StringView kOpened{"opened"};
inline constexpr QLatin1StringView kClosed{"closed"};
inline constexpr QLatin1StringView kMethods{"methods"};
inline constexpr QLatin1StringView kMethod{"method"};
inline constexpr QLatin1StringView kName{"name"};
inline constexpr QLatin1StringView kExpected{"expected"};
inline constexpr QLatin1StringView kCounted{"counted"};
inline constexpr QLatin1StringView kAmount{"amount"};
inline constexpr QLatin1StringView kDifference{"difference"};

// The till's name is a setting of the workstation (SysConfig.ini).
inline constexpr QLatin1StringView kTillNameKey{"TillName"};

}  // namespace shopdesk::till
