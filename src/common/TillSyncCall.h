#pragma once
// A till that keeps its own copy of the registers it sells from, and sells
// on when the server is out of reach, as both sides name it.
//
// POST /v1/tillHello {"till", "pending", "refused", "uploaded": bool}
//   -> {"now": "yyyy-MM-dd hh:mm:ss" (the server's clock),
//       "ver": {"HP": n, "VIP": n, "SFKFS": n, "ZH": n}}
// notes the till's contact (Pos_Till: last seen, cashier, sales waiting to be
// sent and refused, the last upload when "uploaded") and tells it the change
// counters of the registers it copies (Sync_Ver).
//
// POST /v1/tillVoid {"till", "sale", "lines", "amount", "at": "yyyy-MM-dd hh:mm:ss", "requestId"}
//   -> {}
// a sale the cashier gave up with lines on it and never stored: one line in
// the operation log, under the cashier and the till, dated when it was given
// up ("at", the till's clock; now when absent). A till offline keeps it and
// sends it with its upload; the request id makes a repeat log it once.
//
// A sale made offline and sent later carries beside its batch's items
// "offline": {"ver": the goods' counter of the till's copy, "till",
// "soldAt": "yyyy-MM-dd hh:mm:ss"}: its lines may keep the retail price the
// till's copy showed though the goods' price changed since.

#include <QLatin1StringView>

namespace shopdesk::till {

inline constexpr char kHelloRoute[] = "/v1/tillHello";
inline constexpr QLatin1StringView kPending{"pending"};
inline constexpr QLatin1StringView kRefused{"refused"};
inline constexpr QLatin1StringView kUploaded{"uploaded"};
inline constexpr QLatin1StringView kNow{"now"};
inline constexpr QLatin1StringView kVer{"ver"};
// (the till's name goes under kTill of TillShiftCall.h: "till")

inline constexpr char kVoidRoute[] = "/v1/tillVoid";
inline constexpr QLatin1StringView kLines{"lines"};
inline constexpr QLatin1StringView kAt{"at"};
// (the sale's number under kSale of TillRights.h, its amount under kAmount of TillShiftCall.h)

inline constexpr QLatin1StringView kOffline{"offline"};
inline constexpr QLatin1StringView kSoldAt{"soldAt"};

// The registers a till copies, by their change counters' names.
inline constexpr const char* kSyncTables[] = {"HP", "VIP", "SFKFS", "ZH"};

}  // namespace shopdesk::till
