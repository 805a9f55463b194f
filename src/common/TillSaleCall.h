#pragma once
// The till's sale as both sides name it: the till sends what the cashier rang
// up and the server writes it, so no statement of a client ever stores a paid
// sale, its lines or its payments.
//
// POST /v1/tillSale {"op": "pay" | "hold", "sale": {LSKDZB column: value},
//                    "lines": [{LSKD column: value}, ...],
//                    "payments": [{"method": SFKFSID, "account": ZHID,
//                                  "kept": JE, "tendered": SSJE, "change": ZL}],
//                    "new": true (a sale rung up anew) | "version": n (a stored unpaid
//                          sale: its uVersion as read; absent: any),
//                    "takeOver": "held" | "heldOrTaken" (absent: none),
//                    "approvals", "removedLines", "offline" (as TillChecks reads them),
//                    "requestId"}
//   -> {"id": ID, "billNo": DJBH}
//
// In one transaction under the request id the server
// - clears first, with "takeOver", the unpaid copy it keeps under the sale's
//   ID and number (a hold whose answer was lost; "heldOrTaken" also a copy a
//   till took): its payments, lines and header while still held. When the
//   copy is no longer there: 409 row_changed "此挂单已被其他收银台取走！";
// - stores the sale: a new header ("new"; a number stored already is refused
//   as a duplicate key), or the stored unpaid one (held, or taken by a till)
//   at the version read (409 row_changed otherwise; gone: "此挂单已被其他收银台
//   取走！"); its lines in
//   place of the stored ones, each named by the sale (ZBID); the header's
//   total from the lines as stored; "hold" marks it held (BillType "1"),
//   "pay" paid (BillType empty) with its payments in place of any stored;
// - judges it as the till's checks judge a paid sale (rights, approvals,
//   prices, payments, returns, shift, stock) and posts it (ledger rows and
//   line costs, member points, kept balances).
// A return is paid like a sale, its header naming the sale returned
// (SrcBillNo) and its lines the lines (SRCNO, SRCSEQ).
//
// The generic write path refuses the payments table and any write that leaves
// a retail sale paid; held sales stay writable there (recalling and giving
// back a held sale, HeldSales.h), and a stored unpaid sale is deleted by the
// bill act (BillActCall.h).

#include "TillShiftCall.h"
#include "TillSyncCall.h"

#include <QLatin1StringView>

namespace shopdesk::till {

inline constexpr char kSaleRoute[] = "/v1/tillSale";
// (the act goes under kOp of TillShiftCall.h: "op")
inline constexpr QLatin1StringView kOpPay{"pay"};
inline constexpr QLatin1StringView kOpHold{"hold"};
inline constexpr QLatin1StringView kSaleRow{"sale"};
// (the lines go under kLines of TillSyncCall.h: "lines")
inline constexpr QLatin1StringView kPayments{"payments"};
inline constexpr QLatin1StringView kPayMethod{"method"};
inline constexpr QLatin1StringView kPayAccount{"account"};
inline constexpr QLatin1StringView kPayKept{"kept"};
inline constexpr QLatin1StringView kPayTendered{"tendered"};
inline constexpr QLatin1StringView kPayChange{"change"};
inline constexpr QLatin1StringView kNew{"new"};
inline constexpr QLatin1StringView kVersion{"version"};
inline constexpr QLatin1StringView kTakeOver{"takeOver"};
inline constexpr QLatin1StringView kTakeHeld{"held"};
inline constexpr QLatin1StringView kTakeHeldOrTaken{"heldOrTaken"};
inline constexpr QLatin1StringView kId{"id"};
inline constexpr QLatin1StringView kBillNo{"billNo"};

// "此挂单已被其他收银台取走！"
inline constexpr char kTakenMessage[] = "此挂单已被其他收银台取走！";

}  // namespace shopdesk::till
