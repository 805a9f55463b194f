#pragma once
// The bill kinds of an account set, one row each: the tables a bill of the
// kind is stored in, the object name its rights are granted under, its
// number prefix and counter key, and when it posts to the stock ledger.
// The server checks every write to a kind's tables against the rights of
// its object; windows and ledger code look their kind up here.

#include <span>
#include <string_view>

namespace shopdesk {

struct BillKind {
    const char* code;          // the counter key ("CGSH")
    const char* headerTable;   // "CGSHZB"
    const char* lineTable;     // "CGSH"
    const char* extraTable;    // another table the kind's save writes ("THGC"), or ""
    const char* rightsObject;  // "mnuCgsh"; "" for kinds no window edits (only SYS writes them)
    const char* prefix;        // the bill number's prefix ("CS"); "" where no window draws numbers
    bool postsOnSave;          // the retail sale: every save replaces its ledger rows
    bool postsOnAudit;         // the final audit writes ledger rows
};

std::span<const BillKind> billKinds();
// The kind whose header, line or extra table this is (any letter case); null otherwise.
const BillKind* billKindOfTable(std::string_view table);
// True when `table` is the header table of `kind` (any letter case).
bool isHeaderTable(const BillKind& kind, std::string_view table);

}  // namespace shopdesk
