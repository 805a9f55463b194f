#pragma once
// The till's rights beyond selling, as both sides name them: the items of the
// till's rights object, the call that asks for a supervisor's approval and
// the batch key that carries approvals with a payment or a delete.
//
// Item names share no word with the bill items (Insert, Delete, Auditing,
// UnAudit, Print), which the rights checks find by the word they contain.

#include <QLatin1StringView>

namespace shopdesk::till {

// The till's rights object ("前台销售") and its object type in Sys_FuncItem.
inline constexpr char kObject[] = "mnuXXKD";
inline constexpr char kObjectType[] = "Till";

// Selling at the goods' retail price (the item every till group holds).
inline constexpr char kSell[] = "Run";
inline constexpr char kPriceChange[] = "PriceChange";    // 改价: a price other than the retail price
inline constexpr char kLineDiscount[] = "LineDiscount";  // 单品折扣 below the company's lowest free discount
inline constexpr char kSaleDiscount[] = "SaleDiscount";  // 整单折扣
inline constexpr char kRefund[] = "Refund";              // 退货: a negative quantity
inline constexpr char kReturn[] = "Return";              // 原单退货: lines of a paid sale taken back
inline constexpr char kRemoveLine[] = "RemoveLine";      // 删除单品
inline constexpr char kRemoveSale[] = "RemoveSale";      // 删除整单
// 全部销售: a cashier sees every cashier's sales in the retail list (POS单),
// not only the own; users who do not sell see them all anyway.
inline constexpr char kAllSales[] = "AllSales";

// POST {"user", "password", "action", "sale": DJBH, "goods": HPID or 0}
// -> {"approval": id}: a supervisor approves one action for the signed-in
// cashier.
inline constexpr char kApprovalRoute[] = "/v1/tillApproval";
inline constexpr QLatin1StringView kApproval{"approval"};
inline constexpr QLatin1StringView kAction{"action"};
inline constexpr QLatin1StringView kSale{"sale"};
inline constexpr QLatin1StringView kGoods{"goods"};
// Batch key: the approval ids a payment or a delete uses (each once).
inline constexpr QLatin1StringView kApprovals{"approvals"};
// Batch key: the lines the cashier deleted before paying, [{"goods": HPID,
// "approval": id or absent}], each logged and checked.
inline constexpr QLatin1StringView kRemovedLines{"removedLines"};

}  // namespace shopdesk::till
