#pragma once
// The acts that change a shop's books, as both sides name them. The client
// asks for the act on a stored bill; the server reads the bill as stored,
// checks the caller's rights and the bill's state, and writes everything the
// act implies (audit counter, version, stock ledger rows and costs, kept
// balances, settlement checks, the operation log line) in one transaction.
//
// POST /v1/billAct {"account", "kind", "id", "act", "version", "flag", "requestId"}
//   kind     the bill kind's counter key ("CGSH", BillKinds.h)
//   id       the bill's header ID
//   act      "audit"   one audit step: the counter raised by one; the step
//                      that reaches the company's audit levels posts
//            "unaudit" back to draft: the postings taken out
//            "delete"  a draft removed with its lines (and its own rows)
//   version  the header's uVersion as the window read it (absent: not compared)
//   flag     the header's uFlag as the window read it
//   -> {"flag": the counter as stored now, "version": the version as stored now}
//
// Refusals (the answer's "error" is a message for the user, in Chinese):
//   409 row_changed  the bill was changed, audited, un-audited or deleted
//                    since the window read it (or no longer exists)
//   409 referenced   another bill copies from it, or an audited payment
//                    settles it
//   409 conflict of the books (a payment beyond what a bill owes, ...)
//   403 forbidden    the caller lacks the kind's right for the act
//   400 bad_request  unknown kind or act, a kind no window edits

#include <QLatin1StringView>

namespace shopdesk::bills {

inline constexpr char kActRoute[] = "/v1/billAct";
inline constexpr QLatin1StringView kKind{"kind"};
inline constexpr QLatin1StringView kId{"id"};
inline constexpr QLatin1StringView kAct{"act"};
inline constexpr QLatin1StringView kVersion{"version"};
inline constexpr QLatin1StringView kFlag{"flag"};

inline constexpr QLatin1StringView kActAudit{"audit"};
inline constexpr QLatin1StringView kActUnaudit{"unaudit"};
inline constexpr QLatin1StringView kActDelete{"delete"};

}  // namespace shopdesk::bills
