#pragma once
// The bill kinds of an account set, one row each, and everything the system
// knows about a kind: the tables a bill of the kind is stored in, the object
// name its rights are granted under, its number prefix and counter key, what
// a save requires, which goods its lines offer, what its final audit writes
// into the stock ledger, which bills it copies lines from, its window and the
// names reports use to open one.
//
// The server checks every write to a kind's tables against the rights of its
// object; the bill window, the bill store, the posting, the bill opener, the
// line references and the in-use check read the row. A new kind is a new
// row (and, for a kind the user edits, a window that picks it).

#include <span>
#include <string_view>
#include <vector>

namespace shopdesk {

// A header column whose value every line carries (header ID -> line ZBID).
struct FieldPair {
    const char* header;
    const char* line;
};

// Which goods the code cell's list and the goods picker offer.
enum class GoodsScope {
    None,                // no goods lines
    Materials,           // materials in use
    PurchasedMaterials,  // materials in the list; the picker as the user set it
    Products,            // products in use
    AllInUse,            // every goods item in use
};

// What a bill of the kind writes into the stock ledger (Inv_ItemList).
enum class LedgerRule {
    None,         // nothing
    Trade,        // final audit: one row per line with partner, salesman and kind column
    Staff,        // final audit: one row per line with the person (JSR)
    Warehouse,    // final audit: one row per line
    StockBill,    // final audit: the stock take's difference, or the adjustment's quantity
    Transfer,     // final audit: into the receiving, out of the sending warehouse
    OtherChange,  // final audit: in or out as the bill's change type says
    RetailSale,   // every save: the paid sale's lines, as the trade rule
};

// How a stored line's amount counts towards the header total.
enum class LineAmount {
    None,         // the header amount is entered (money bills, orders)
    Taxed,        // quantity * price * (1 + rate)
    Plain,        // quantity * price
    RetailCents,  // as the till rounds it, to the cent
};

// The window that offers source lines to copy.
enum class ReferWindow {
    None,
    PurchaseOrders,
    SalesOrders,
    SourceBills,  // audited bills of the source kind
};

struct BillKind {
    const char* code;               // the counter key ("CGSH")
    const char* headerTable;        // "CGSHZB"
    const char* lineTable;          // "CGSH"
    const char* extraTable = "";    // another table the kind's save writes ("THGC"), or ""
    const char* rightsObject = "";  // "mnuCgsh"; "" for kinds no window edits (only SYS writes them)
    const char* prefix = "";        // the bill number's prefix ("CS"); "" where no window draws numbers
    const char* title = "";         // what the user calls a bill of the kind ("采购进货单")

    // Saving.
    std::span<const FieldPair> headerToLines = {};  // copied into every line before a save
    const char* headerRequired = "";                // "DJBH;RQ;CKID": header fields a save needs
    const char* lineRequired = "";                  // "ABH": line fields a line needs
    const char* emptyHelpFields = "";               // header codes whose picker opens when left empty
    const char* seqField = "HH";                    // the lines' number, "" for none
    bool startsWithLine = true;                     // a new bill starts with an empty line to enter
    bool linesCarrySource = false;                  // lines keep SRCNO/SRCSEQ of a line they copy
    LineAmount lineAmount = LineAmount::None;
    GoodsScope goods = GoodsScope::None;

    // Posting.
    LedgerRule ledger = LedgerRule::None;
    const char* ledgerType = "";     // BillType of its ledger rows; "" takes the bill number's prefix
    int ledgerSign = 1;              // 1 into stock, -1 out of it
    const char* ledgerPartner = "";  // Trade: the partner column ("GYSID")
    const char* ledgerKind = "";     // Trade: the header's kind column, as F1 ("CGLX")

    // Settling.
    const char* settledBy = "";          // the kind whose lines settle bills of this kind ("CGFK"), or ""
    const char* payerName = "";          // a kind that settles bills: what its messages call it ("付款单")
    const char* payerPartner = "";       // its partner column, required to audit ("GYSID")
    const char* payerPartnerTitle = "";  // what the user calls that partner ("供应商")

    // Copying lines from other bills.
    const char* referSource = "";                 // the code of the kind copied from, or ""
    ReferWindow referWindow = ReferWindow::None;  // None: the "选择单据" menu item is hidden

    // Opening.
    const char* menu = "";                            // the main-menu item that opens the kind's list, "" for none
    const char* window = "";                          // the window class ("TfrmPurIn"); "" for none
    const char* dataSet = "";                         // the header data set of the data module ("Cgshzb")
    std::span<const char* const> typeNames = {};      // report names that open the kind in its window
    std::span<const char* const> loadTypeNames = {};  // report names that only load the header set
    const char* readQuery = "";                       // the header with its names; the bill's ID follows

    bool postsOnAudit() const { return ledger != LedgerRule::None && ledger != LedgerRule::RetailSale; }
    bool postsOnSave() const { return ledger == LedgerRule::RetailSale; }
};

std::span<const BillKind> billKinds();
// The kind of this counter key ("CGSH", any letter case); null otherwise.
const BillKind* billKindOfCode(std::string_view code);
// The same for a kind the program knows to exist; std::out_of_range otherwise.
const BillKind& billKind(std::string_view code);
// The kind whose header, line or extra table this is (any letter case); null otherwise.
const BillKind* billKindOfTable(std::string_view table);
// True when `table` is the header table of `kind` (any letter case).
bool isHeaderTable(const BillKind& kind, std::string_view table);
// The kind whose lines settle bills of `kind` (a payment, a receipt of money); null for none.
const BillKind* settlingKind(const BillKind& kind);
// S1 of a payment's (receipt's) line that settles the partner's opening
// payable (receivable), the register's QCJE; its DDID is the partner's ID.
inline constexpr const char* kOpeningCode = "QC";

// A stored line's amount towards the header total, as Jet SQL over the
// line's columns ("SL * DJ"); "" where the header amount is entered, and
// for the retail sale, whose lines count as the till rounds them (the
// client's data module).
std::string_view lineAmountJet(LineAmount amount);

// The kinds whose lines copy lines of `source` (SRCNO/SRCSEQ naming a bill of
// that kind): those that refer to it, and a till's return the sale it returns.
std::vector<const BillKind*> kindsCopyingFrom(const BillKind& source);

}  // namespace shopdesk
