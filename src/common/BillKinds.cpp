/*
 * Holds the fixed table of bill kinds and the lookups over it: by counter code, by any of a kind's
 * tables, by the kind that settles a kind and by the kinds that copy from it. The rows are built
 * at compile time with designated initializers, so any field a row leaves out keeps the default
 * declared in BillKind. The lookups by code or table scan the rows in order and return the first
 * match, comparing names without regard to ASCII letter case. Every pointer and reference they
 * return points into the static array and stays valid for the whole run.
 */
#include "BillKinds.h"

#include <cctype>
#include <stdexcept>
#include <string>

namespace shopdesk {

namespace {

// Every line carries its header's ID, date, warehouse and number.
constexpr FieldPair kWarehousePairs[] = {{"ID", "ZBID"}, {"RQ", "RQ"}, {"CKID", "CKID"}, {"DJBH", "DJBH"}};
// Used only by QTKCBD, whose lines also take the header's CRLX beside the fields the warehouse
// pairs copy.
constexpr FieldPair kOtherChangePairs[] = {
    {"ID", "ZBID"}, {"RQ", "RQ"}, {"CKID", "CKID"}, {"CRLX", "CRLX"}, {"DJBH", "DJBH"}};
// Used only by CKDB, whose header has two warehouse columns, DCCID and DRCID, in place of CKID.
constexpr FieldPair kTransferPairs[] = {
    {"ID", "ZBID"}, {"RQ", "RQ"}, {"DCCID", "DCCID"}, {"DRCID", "DRCID"}, {"DJBH", "DJBH"}};
// Used only by KCPD; unlike the warehouse pairs it leaves DJBH out of the lines.
constexpr FieldPair kStockBillPairs[] = {{"ID", "ZBID"}, {"RQ", "RQ"}, {"CKID", "CKID"}};
// Used by the four money kinds CGFK, XSSK, FYKZ and QTSR, whose headers carry no warehouse.
constexpr FieldPair kMoneyPairs[] = {{"ID", "ZBID"}, {"RQ", "RQ"}};

// Report-name lists for the rows' typeNames and loadTypeNames; each span takes its length from its
// array, so a name can be added to a list without touching the rows. This list and the purchase
// order list are used only as loadTypeNames, by XSDD and CGDD, which have no window.
constexpr const char* kSalesOrderNames[] = {"销售订单"};
// XSKD opens in its window under any of these three names.
constexpr const char* kSaleNames[] = {"销售出库", "现金销售", "挂帐销售"};
constexpr const char* kSalesReturnNames[] = {"销售退货"};
constexpr const char* kSalesReceiptNames[] = {"销售收款"};
constexpr const char* kPurchaseOrderNames[] = {"采购订单"};
// All four names open CGSH in its window.
constexpr const char* kPurchaseNames[] = {"采购收货", "采购入库", "现金采购", "挂帐采购"};
constexpr const char* kPurchaseReturnNames[] = {"采购退货"};
constexpr const char* kPaymentNames[] = {"采购付款"};
// LL's names; TL, whose rows refer to LL as their source, has the next list.
constexpr const char* kRequisitionNames[] = {"领料"};
constexpr const char* kMaterialReturnNames[] = {"退料"};
constexpr const char* kProductionNames[] = {"产品进仓"};
// KCPD answers to both names, the stock take and the adjustment.
constexpr const char* kStockBillNames[] = {"盘亏盘盈", "库存调整"};
// All three transfer names open CKDB.
constexpr const char* kTransferNames[] = {"仓库调拨", "仓库调入", "仓库调出"};
// QTKCBD opens its window for these names, while the next list, kReturnRecordNames, is its
// loadTypeNames and only loads the header set.
constexpr const char* kOtherChangeNames[] = {"库存变动", "其它库存变动-减少", "其它库存变动-增加"};
constexpr const char* kReturnRecordNames[] = {"退还过程", "其它库存变动-退还增加", "其它库存变动-退还减少"};
constexpr const char* kExpenseNames[] = {"费用开支"};
constexpr const char* kOtherIncomeNames[] = {"其它收入"};
// Used by LSKD, the only row with the RetailSale rule.
constexpr const char* kRetailNames[] = {"零售"};

// Seventeen rows, one per counter code. Each readQuery ends in "where Z.ID = ", so the caller
// appends the bill's ID. CGDD and XSDD leave rightsObject, prefix and window empty and carry only
// loadTypeNames. Rows that share a prefix, as XSKD and XSSK both use XS, are still told apart,
// since no lookup here reads prefix.
constexpr BillKind kKinds[] = {
    {.code = "CGDD",
     .headerTable = "CGDDZB",
     .lineTable = "CGDD",
     .title = "采购订单",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Taxed,
     .dataSet = "Cgddzb",
     .loadTypeNames = kPurchaseOrderNames,
     .readQuery = "select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aGYSBH, K.MC as aGYSMC from CGDDZB Z, GYS K, "
                  "Z left join K on Z.GYSID = K.ID where Z.ID = "},
    {.code = "XSDD",
     .headerTable = "XSDDZB",
     .lineTable = "XSDD",
     .title = "销售订单",
     .linesCarrySource = true,
     .dataSet = "Xsddzb",
     .loadTypeNames = kSalesOrderNames,
     .readQuery = "select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aKHBH, K.MC as aKHMC from XSDDZB Z, KH K, "
                  "Z left join K on Z.KHID = K.ID where Z.ID = "},
    {.code = "CGSH",
     .headerTable = "CGSHZB",
     .lineTable = "CGSH",
     .rightsObject = "mnuCgsh",
     .prefix = "CS",
     .title = "采购入库单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;AGYSMC;CKID;ACGLX;AFPLX;YWY",
     .lineRequired = "ABH",
     .emptyHelpFields = "AGYSBH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Taxed,
     .goods = GoodsScope::PurchasedMaterials,
     .ledger = LedgerRule::Trade,
     .ledgerType = "CS",
     .ledgerSign = 1,
     .ledgerPartner = "GYSID",
     .ledgerKind = "CGLX",
     .settledBy = "CGFK",
     .referSource = "CGDD",
     .referWindow = ReferWindow::PurchaseOrders,
     .menu = "mnuCgsh",
     .window = "TfrmPurIn",
     .dataSet = "Cgshzb",
     .typeNames = kPurchaseNames,
     .readQuery = "select Z.*, iif(CGLX=1, JE, YFJE) as YFJE1, JE - YFJE1 as MFJE, switch(CGLX=1,'现款', "
                  "CGLX=2,'挂帐') as aCGLX, switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, "
                  "K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS "
                  "K,CK C, SFKFS S, ZH H, Z left join K on Z.GYSID = K.ID, Z left join C on Z.CKID = C.ID, Z left join "
                  "S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "},
    {.code = "CGTH",
     .headerTable = "CGTHZB",
     .lineTable = "CGTH",
     .rightsObject = "mnuCgth",
     .prefix = "CT",
     .title = "采购退货单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;AGYSMC;CKID;ATHLX;YWY",
     .lineRequired = "ABH",
     .emptyHelpFields = "AGYSBH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Taxed,
     .goods = GoodsScope::PurchasedMaterials,
     .ledger = LedgerRule::Trade,
     .ledgerType = "CT",
     .ledgerSign = -1,
     .ledgerPartner = "GYSID",
     .ledgerKind = "THLX",
     .settledBy = "CGFK",
     .referSource = "CGSH",
     .referWindow = ReferWindow::SourceBills,
     .window = "TfrmPurOut",
     .dataSet = "Cgthzb",
     .typeNames = kPurchaseReturnNames,
     .readQuery = "select Z.*, switch(THLX=1,'供应商退现款', THLX=2,'退款转入预付款') as aTHLX, K.BH as aGYSBH, K.MC "
                  "as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGTHZB Z, GYS K, CK C, SFKFS S, ZH "
                  "H, Z left join K on Z.GYSID = K.ID, Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = "
                  "S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "},
    {.code = "XSKD",
     .headerTable = "XSKDZB",
     .lineTable = "XSKD",
     .rightsObject = "mnuXskd",
     .prefix = "XS",
     .title = "销售单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;AKHMC;CKID;AXSLX;AFPLX;YWY",
     .lineRequired = "ABH",
     .emptyHelpFields = "AKHBH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Taxed,
     .goods = GoodsScope::Products,
     .ledger = LedgerRule::Trade,
     .ledgerType = "XS",
     .ledgerSign = -1,
     .ledgerPartner = "KHID",
     .ledgerKind = "XSLX",
     .settledBy = "XSSK",
     .referSource = "XSDD",
     .referWindow = ReferWindow::SalesOrders,
     .window = "TfrmSalOunt",
     .dataSet = "Xskdzb",
     .typeNames = kSaleNames,
     .readQuery = "select Z.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE, switch(XSLX=1,'现款', "
                  "XSLX=2,'挂帐') as aXSLX, switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX, "
                  "K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from XSKDZB Z,KH K,CK "
                  "C, SFKFS S, ZH H, Z left join K on Z.KHID = K.ID, Z left join C on Z.CKID = C.ID, Z left join S on "
                  "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "},
    {.code = "XSTH",
     .headerTable = "XSTHZB",
     .lineTable = "XSTH",
     .rightsObject = "mnuXsth",
     .prefix = "XT",
     .title = "销售退货单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;AKHMC;CKID;ATHLX;YWY",
     .lineRequired = "ABH",
     .emptyHelpFields = "AKHBH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Taxed,
     .goods = GoodsScope::Products,
     .ledger = LedgerRule::Trade,
     .ledgerType = "XT",
     .ledgerSign = 1,
     .ledgerPartner = "KHID",
     .ledgerKind = "THLX",
     .settledBy = "XSSK",
     .referSource = "XSKD",
     .referWindow = ReferWindow::SourceBills,
     .window = "TfrmSalIn",
     .dataSet = "Xsthzb",
     .typeNames = kSalesReturnNames,
     .readQuery = "select Z.*, switch(THLX=1,'退现款给客户', THLX=2,'退款转入客户预收款') as aTHLX, K.BH as aKHBH, "
                  "K.MC as aKHMC, C.MC as aCKMC,S.MC as aSFKFSMC, H.MC as aZHMC from XSTHZB Z,KH K,CK C,SFKFS S,ZH H, "
                  "Z left join K on Z.KHID = K.ID, Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, "
                  "Z left join H on Z.ZHID = H.ID where Z.ID = "},
    {.code = "LSKD",
     .headerTable = "LSKDZB",
     .lineTable = "LSKD",
     .rightsObject = "mnuLskd",
     .prefix = "PS",
     .title = "前台销售单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;CKID;YWY",
     .lineRequired = "ABH",
     .emptyHelpFields = "AKHBH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::RetailCents,
     .goods = GoodsScope::Materials,
     .ledger = LedgerRule::RetailSale,
     .ledgerType = "PS",
     .ledgerSign = -1,
     .ledgerPartner = "KHID",
     .ledgerKind = "XSLX",
     .menu = "mnuPOS",
     .window = "TfrmLsOut",
     .dataSet = "Lskdzb",
     .typeNames = kRetailNames,
     .readQuery = "select Z.*, V.VIPName, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC from LSKDZB Z, KH K, CK C, VIP "
                  "V, Z left join K on Z.KHID = K.ID, Z left join V on Z.VIPID = V.ID, Z left join C on Z.CKID = C.ID "
                  "where Z.ID = "},
    // LL, LS or LW by the kind the list opens it in
    {.code = "LL",
     .headerTable = "LLZB",
     .lineTable = "LL",
     .rightsObject = "mnuLl",
     .prefix = "LL",
     .title = "领料单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;CKID;JSR",
     .lineRequired = "ABH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Plain,
     .goods = GoodsScope::Materials,
     .ledger = LedgerRule::Staff,
     .ledgerSign = -1,
     .window = "TfrmStockLl",
     .dataSet = "Llzb",
     .typeNames = kRequisitionNames,
     .readQuery = "select Z.*, C.MC as aCKMC from LLZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = "},
    {.code = "TL",
     .headerTable = "TLZB",
     .lineTable = "TL",
     .rightsObject = "mnuTl",
     .prefix = "TL",
     .title = "退料单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;CKID;JSR",
     .lineRequired = "ABH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Plain,
     .goods = GoodsScope::Materials,
     .ledger = LedgerRule::Staff,
     .ledgerType = "TL",
     .ledgerSign = 1,
     .referSource = "LL",
     .referWindow = ReferWindow::SourceBills,
     .window = "TfrmStockTl",
     .dataSet = "Tlzb",
     .typeNames = kMaterialReturnNames,
     .readQuery = "select Z.*, C.MC as aCKMC from TLZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = "},
    // CJ, SJ or WJ by the kind the list opens it in
    {.code = "CPJC",
     .headerTable = "CPJCZB",
     .lineTable = "CPJC",
     .rightsObject = "mnuCpjc",
     .prefix = "CJ",
     .title = "产品进仓单",
     .headerToLines = kWarehousePairs,
     .headerRequired = "DJBH;RQ;CKID;JSR",
     .lineRequired = "ABH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Plain,
     .goods = GoodsScope::Products,
     .ledger = LedgerRule::Warehouse,
     .ledgerSign = 1,
     .window = "TfrmProductIn",
     .dataSet = "Cpjczb",
     .typeNames = kProductionNames,
     .readQuery = "select Z.*, C.MC as aCKMC from CPJCZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = "},
    // the stock take ("KCPD") and the stock adjustment ("KCTZ")
    {.code = "KCPD",
     .headerTable = "KCPDZB",
     .lineTable = "KCPD",
     .rightsObject = "mnuKcpd",
     .prefix = "PD",
     .title = "库存盘点单",
     .headerToLines = kStockBillPairs,
     .headerRequired = "DJBH;RQ;CKID",
     .lineRequired = "ABH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Plain,
     .goods = GoodsScope::AllInUse,
     .ledger = LedgerRule::StockBill,
     .ledgerSign = 1,
     .menu = "mnuKcpd",
     .window = "TFrmpd",
     .dataSet = "Kcpdzb",
     .typeNames = kStockBillNames,
     .readQuery = "select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = "},
    {.code = "CKDB",
     .headerTable = "CKDBZB",
     .lineTable = "CKDB",
     .rightsObject = "mnuCkdb",
     .prefix = "DB",
     .title = "仓库调拨单",
     .headerToLines = kTransferPairs,
     .headerRequired = "DJBH;RQ;DCCID;DRCID;JSR",
     .lineRequired = "ABH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Plain,
     .goods = GoodsScope::AllInUse,
     .ledger = LedgerRule::Transfer,
     .ledgerSign = 1,
     .menu = "mnuCkdb",
     .window = "TfrmStockdb",
     .dataSet = "Ckdbzb",
     .typeNames = kTransferNames,
     .readQuery = "select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z left join DC on "
                  "Z.DCCID = DC.ID, Z left join DR on Z.DRCID = DR.ID where Z.ID = "},
    // the change type must be chosen: without one the audit would post nothing
    {.code = "QTKCBD",
     .headerTable = "QTKCBDZB",
     .lineTable = "QTKCBD",
     .extraTable = "THGC",
     .rightsObject = "mnuQtkcbd",
     .prefix = "QB",
     .title = "其他库存变动单",
     .headerToLines = kOtherChangePairs,
     .headerRequired = "DJBH;RQ;CKID;QTKCBDLXID",
     .lineRequired = "ABH",
     .linesCarrySource = true,
     .lineAmount = LineAmount::Plain,
     .goods = GoodsScope::AllInUse,
     .ledger = LedgerRule::OtherChange,
     .ledgerType = "QB",
     .window = "TfrmQtkcbd",
     .dataSet = "Qtkcbdzb",
     .typeNames = kOtherChangeNames,
     .loadTypeNames = kReturnRecordNames,
     .readQuery = "select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL,'入库类(增加库存)', '出库类(减少库存)') "
                  "as aCRLX, iif(L.THBZ,'需要', '不需要') as aTH from QTKCBDZB Z, CK C, QTKCBDLX L, Z left join C on "
                  "Z.CKID = C.ID, Z inner join L on Z.QTKCBDLXID = L.ID where Z.ID = "},
    {.code = "CGFK",
     .headerTable = "CGFKZB",
     .lineTable = "CGFK",
     .rightsObject = "mnuCgfk",
     .prefix = "CF",
     .title = "采购付款单",
     .headerToLines = kMoneyPairs,
     .headerRequired = "DJBH;RQ;GYSID;FKLX",
     .startsWithLine = false,
     .linesCarrySource = true,
     .payerName = "付款单",
     .payerPartner = "GYSID",
     .payerPartnerTitle = "供应商",
     .menu = "mnuCgfk",
     .window = "TfrmCgfk",
     .dataSet = "Cgfkzb",
     .typeNames = kPaymentNames,
     .readQuery = "select Z.*, switch(FKLX=1,'应付款', FKLX=2,'预付款') as aFKLX, K.BH as aGYSBH, K.MC as aGYSMC, "
                  "S.MC as aSFKFSMC, H.MC as aZHMC from CGFKZB Z, GYS K, SFKFS S, ZH H, Z left join K on Z.GYSID = "
                  "K.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "},
    {.code = "XSSK",
     .headerTable = "XSSKZB",
     .lineTable = "XSSK",
     .rightsObject = "mnuXssk",
     .prefix = "XS",
     .title = "销售收款单",
     .headerToLines = kMoneyPairs,
     .headerRequired = "DJBH;RQ;KHID;FKLX",
     .startsWithLine = false,
     .linesCarrySource = true,
     .payerName = "收款单",
     .payerPartner = "KHID",
     .payerPartnerTitle = "客户",
     .menu = "mnuXssk",
     .window = "TfrmXssk",
     .dataSet = "Xsskzb",
     .typeNames = kSalesReceiptNames,
     .readQuery = "select Z.*, switch(FKLX=1,'应收款', FKLX=2,'预收款') as aFKLX, K.BH as aKHBH, K.MC as aKHMC, S.MC "
                  "as aSFKFSMC, H.MC as aZHMC from XSSKZB Z, KH K, SFKFS S, ZH H, Z left join K on Z.KHID = K.ID, Z "
                  "left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "},
    {.code = "FYKZ",
     .headerTable = "FYKZZB",
     .lineTable = "FYKZ",
     .rightsObject = "mnuFykz",
     .prefix = "KZ",
     .title = "费用开支单",
     .headerToLines = kMoneyPairs,
     .headerRequired = "DJBH;RQ;SFKFSID;ZHID",
     .lineRequired = "ABH",
     .menu = "mnuFykz",
     .window = "TfrmFykz",
     .dataSet = "Fykzzb",
     .typeNames = kExpenseNames,
     .readQuery = "select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S on "
                  "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "},
    {.code = "QTSR",
     .headerTable = "QTSRZB",
     .lineTable = "QTSR",
     .rightsObject = "mnuQtsr",
     .prefix = "SR",
     .title = "其它收入单",
     .headerToLines = kMoneyPairs,
     .headerRequired = "DJBH;RQ;SFKFSID;ZHID",
     .lineRequired = "ABH",
     .menu = "mnuQtsr",
     .window = "TfrmQtsr",
     .dataSet = "Qtsrzb",
     .typeNames = kOtherIncomeNames,
     .readQuery = "select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z, SFKFS S, ZH H, Z left join S on "
                  "Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = "},
};

// Compares the names byte by byte after std::toupper; the cast to unsigned char keeps bytes above
// 127 from reaching toupper as negative values. Different lengths fail at once, so "cgsh" matches
// "CGSH" but not "CGSHZB".
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The span covers the whole static array, so callers that iterate it see the rows in table order.
std::span<const BillKind> billKinds() { return kKinds; }

// Linear scan in table order: "xskd" returns the XSKD row, and a name that is no code, such as the
// header table "CGSHZB", gives null.
const BillKind* billKindOfCode(std::string_view code) {
    for (const BillKind& k : kKinds)
        if (sameName(code, k.code)) return &k;
    return nullptr;
}

// For codes that must exist, such as a row's settledBy; an unknown code throws std::out_of_range
// with a message naming it.
const BillKind& billKind(std::string_view code) {
    if (const BillKind* k = billKindOfCode(code)) return *k;
    throw std::out_of_range("no bill kind " + std::string(code));
}

// Checks each row's header, line and extra table in turn and returns the first row that owns the
// name: "cgsh" is CGSH's line table and "THGC" QTKCBD's extra table. The *k.extraTable test skips
// rows whose extra table is empty, so an empty name matches no row rather than the first row
// without one.
const BillKind* billKindOfTable(std::string_view table) {
    for (const BillKind& k : kKinds)
        if (sameName(table, k.headerTable) || sameName(table, k.lineTable) ||
            (*k.extraTable && sameName(table, k.extraTable)))
            return &k;
    return nullptr;
}

// Only the header table counts: for the CGSH kind "cgshzb" is true, and its line table "CGSH" is
// false.
bool isHeaderTable(const BillKind& kind, std::string_view table) { return sameName(table, kind.headerTable); }

// Resolves settledBy through billKind, so CGSH and CGTH give the CGFK row, XSKD and XSTH the XSSK
// row, and every other row, whose settledBy is empty, null; both codes used in settledBy are rows
// of the table, so billKind does not throw for them.
const BillKind* settlingKind(const BillKind& kind) { return *kind.settledBy ? &billKind(kind.settledBy) : nullptr; }

// Returns string literals, so the view stays valid. With SL 2, DJ 10 and NSL 13, the Taxed
// expression gives 2 * 10 * 1.13 = 22.6 and the Plain one 20.
std::string_view lineAmountJet(LineAmount amount) {
    switch (amount) {
    case LineAmount::Taxed: return "SL * DJ * (NSL / 100 + 1)";
    case LineAmount::Plain: return "SL * DJ";
    case LineAmount::RetailCents:
    // Both fall through to the empty view after the switch, as would any value outside the enum.
    case LineAmount::None: break;
    }
    return {};
}

// Keeps only rows with linesCarrySource, so FYKZ and QTSR are never returned. For CGSH it returns
// the CGTH row, for LL the TL row, for LSKD the LSKD row itself, and for a kind no row refers to,
// such as CGTH, an empty vector.
std::vector<const BillKind*> kindsCopyingFrom(const BillKind& source) {
    std::vector<const BillKind*> out;
    for (const BillKind& k : billKinds()) {
        if (!k.linesCarrySource) continue;
        // referSource is compared case for case here, unlike the lookups above that go through
        // sameName.
        const bool refers = std::string_view(k.referSource) == source.code;
        // Only LSKD has the RetailSale rule, so this case adds LSKD only when the source is LSKD
        // itself, whose lines may copy an earlier sale's lines for a return.
        const bool tillReturn = std::string_view(k.code) == source.code && k.ledger == LedgerRule::RetailSale;
        // A row is added at most once even when both tests hold, since a single push_back follows
        // either.
        if (refers || tillReturn) out.push_back(&k);
    }
    return out;
}

}  // namespace shopdesk
