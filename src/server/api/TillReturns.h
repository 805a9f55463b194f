#pragma once
// Returns at the till, judged as stored: a retail line with a negative
// quantity that names a line of an earlier sale (SRCNO its number, SRCSEQ
// its HH) takes back goods sold there. The sale it names is paid and no
// return itself; the line returns the same goods at the price and discount
// they were sold at; and the paid returns of a sold line, the one judged
// included, never exceed what it sold. A return is a sale of its own whose
// header names the sale it returns (SrcBillNo), and it holds returns of that
// sale only. Its refund (LSKDFK) goes back in cash or by a method the sale
// was paid with, by such a method never more than the sale was paid so. A
// refusal is 403 forbidden with a message for the cashier; the call then
// stores nothing.

#include <string>

namespace server {

class DbConnection;

// Whether a line of quantity `quantity` naming source `srcNo` is a return
// of a sold line.
inline bool isReturnLine(double quantity, const std::string& srcNo) { return quantity < 0 && !srcNo.empty(); }

// Checks the lines of paid sale `id` (number `billNo`, its header naming
// `returnOf`, "" for a sale); throws ApiError 403 at the first that is no
// sound return. Two returns of one line at once are judged one after the
// other: the sold line is locked first.
void checkSaleReturns(DbConnection& db, long long id, const std::string& billNo, const std::string& returnOf);

}  // namespace server
