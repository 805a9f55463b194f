#pragma once
// The save of a draft bill, as both sides name it. The window sends the
// bill's header and all its lines as it shows them; the server, in one
// transaction, checks the kind's right and that the bill is still the draft
// the window read, writes only the lines that differ from the stored ones,
// the header, its total from the stored lines, and raises the version.
//
// POST /v1/billSave {"account", "kind", "id", "version", "header", "columns", "lines", "requestId"}
//   kind     the bill kind's counter key ("CGSH", BillKinds.h); not the
//            retail sale, which the till saves with its payment
//   id       the bill's header ID
//   version  the header's uVersion as the window read it; absent for a new
//            bill (stored then at version 0)
//   header   {column: value} of the header row; ID, uFlag and uVersion are
//            the server's, and so is JE where the kind sums it from the lines
//   columns  the names of the line values, ["HPID", "SL", ...]
//   lines    the lines in order, each a list of values in `columns` order;
//            a line table's column that is not named is stored empty. The
//            server numbers the lines 1..n (HH) and copies the kind's header
//            columns into each (ZBID, RQ, CKID, DJBH ...).
//   -> {"version": as stored now, "total": the header's JE as stored (where
//       the kind sums it), "inserted", "updated", "deleted": lines written}
//
// A line is known by its number: the stored line n is the line sent n-th.
// Only a line whose stored values differ is updated; lines beyond the
// stored ones are inserted, stored lines beyond those sent deleted. (A bill
// whose stored lines are not numbered 1..m, written by another way, has
// them all written anew.)
//
// Refusals (the answer's "error" is a message for the user, in Chinese):
//   409 row_changed  the bill was saved, audited or deleted since the window
//                    read it
//   409 conflict     a line copies more than its source line holds
//   403 forbidden    the caller lacks the kind's right (a new bill: Insert;
//                    a stored one: a row for the kind's object; a kind no
//                    window edits: only SYS)
//   400 bad_request  unknown kind, no id or header, lines not of the
//                    columns' length, a line without goods, a value its
//                    column cannot hold
// A value its column cannot hold, and an engine's refusal of a write (a new
// bill under an ID taken: 400 duplicate_key), name the part in "item":
// kItemHeader or kItemLines (with "row", the line from 0).

#include <QLatin1StringView>

namespace shopdesk::bills {

inline constexpr char kSaveRoute[] = "/v1/billSave";
inline constexpr QLatin1StringView kHeader{"header"};
inline constexpr QLatin1StringView kColumns{"columns"};
inline constexpr QLatin1StringView kLines{"lines"};
inline constexpr QLatin1StringView kTotal{"total"};
inline constexpr QLatin1StringView kInserted{"inserted"};
inline constexpr QLatin1StringView kUpdated{"updated"};
inline constexpr QLatin1StringView kDeleted{"deleted"};

inline constexpr int kItemHeader = 0;
inline constexpr int kItemLines = 1;

// What the user is told of a copied line beyond its source line (UTF-8; %1
// the source bill's number, %2 its line).
inline constexpr char kOverReferenceMessage[] = "引用数量超过了源单据 %1 第%2行的数量，不能保存！";

}  // namespace shopdesk::bills
