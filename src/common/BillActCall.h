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
//   flag     the header's uFlag as the window read it (a delete: 0, drafts only)
//   -> {"flag": the counter as stored now, "version": the version as stored now}
//
// Refusals (the answer's "error" is a message for the user, in Chinese):
//   409 row_changed  the bill was changed, audited, un-audited or deleted
//                    since the window read it (or no longer exists)
//   409 referenced   another bill copies from it, or an audited payment
//                    settles it
//   409 conflict of the books (a payment beyond what a bill owes, a paid
//                    retail sale deleted, a ledger row refused, ...)
//   403 forbidden    the caller lacks the kind's right for the act (a kind
//                    no window edits: only SYS acts on it)
//   400 bad_request  unknown kind or act, no id or flag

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

// What the user is told of a bill changed elsewhere since the window read it
// (UTF-8): the server's row_changed refusal of an act, and the client's of a save.
inline constexpr char kChangedMessage[] = "本单据已被其他用户修改、审核或删除，请重新打开本单据后再操作！";

}  // namespace shopdesk::bills
