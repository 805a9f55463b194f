/*
 * Holds the fixed table of reference kinds used before a delete: for each kind, the message shown
 * when a row is in use, whether its key is text, and the table and column pairs whose values may
 * hold that key. Each column list is a constexpr array that a ReferenceKind views through a span,
 * so the data lives for the whole program and nothing is allocated. referenceKinds hands out the
 * whole table and referenceKind finds one entry by name without regard to letter case.
 */
#include "References.h"

#include <cctype>

namespace shopdesk {

namespace {

// Goods: every bill line, the stock ledger and the stock figures.
constexpr ReferenceColumn kGoods[] = {
    {"CGDD", "HPID"}, {"CGSH", "HPID"},          {"CGTH", "HPID"},   {"XSDD", "HPID"}, {"XSKD", "HPID"},
    {"XSTH", "HPID"}, {"LSKD", "HPID"},          {"LL", "HPID"},     {"TL", "HPID"},   {"CPJC", "HPID"},
    {"KCPD", "HPID"}, {"CKDB", "HPID"},          {"QTKCBD", "HPID"}, {"THGC", "HPID"}, {"Inv_ItemList", "HPID"},
    {"HPKC", "HPID"}, {"Inv_ItemMonth", "HPID"},
};

// Warehouses: bill headers and lines, transfers out of and into, ledger, stock figures.
constexpr ReferenceColumn kWarehouses[] = {
    {"CGSHZB", "CKID"},      {"CGSH", "CKID"},         {"CGTHZB", "CKID"},   {"CGTH", "CKID"},
    {"XSKDZB", "CKID"},      {"XSKD", "CKID"},         {"XSTHZB", "CKID"},   {"XSTH", "CKID"},
    {"LSKDZB", "CKID"},      {"LSKD", "CKID"},         {"LLZB", "CKID"},     {"LL", "CKID"},
    {"TLZB", "CKID"},        {"TL", "CKID"},           {"CPJCZB", "CKID"},   {"CPJC", "CKID"},
    {"KCPDZB", "CKID"},      {"KCPD", "CKID"},         {"CKDBZB", "DCCID"},  {"CKDBZB", "DRCID"},
    {"CKDB", "DCCID"},       {"CKDB", "DRCID"},        {"QTKCBDZB", "CKID"}, {"QTKCBD", "CKID"},
    {"THGC", "CKID"},        {"Inv_ItemList", "CKID"}, {"HPKC", "CKID"},     {"Inv_ItemMonth", "CKID"},
    {"Pos_SaleDay", "CKID"},
};

constexpr ReferenceColumn kCustomers[] = {
    {"XSDDZB", "KHID"}, {"XSKDZB", "KHID"}, {"XSTHZB", "KHID"},
    {"LSKDZB", "KHID"}, {"XSSKZB", "KHID"}, {"VIP", "CustomerID"},
};

constexpr ReferenceColumn kVendors[] = {
    {"CGDDZB", "GYSID"},
    {"CGSHZB", "GYSID"},
    {"CGTHZB", "GYSID"},
    {"CGFKZB", "GYSID"},
};

// Departments: a warehouse's department is its F1; a group's is bmid.
constexpr ReferenceColumn kDepartments[] = {
    {"CK", "F1"},
    {"AppUserGroup", "bmid"},
    {"YG", "BMID"},
};

constexpr ReferenceColumn kCategories[] = {{"HP", "HPLBID"}};

constexpr ReferenceColumn kAccounts[] = {
    {"CGSHZB", "ZHID"},   {"CGTHZB", "ZHID"},   {"XSKDZB", "ZHID"}, {"XSTHZB", "ZHID"}, {"LSKDZB", "ZHID"},
    {"FYKZZB", "ZHID"},   {"QTSRZB", "ZHID"},   {"CGFKZB", "ZHID"}, {"XSSKZB", "ZHID"}, {"SFKFS", "ZHID"},
    {"YHCKQK", "ZCZHID"}, {"YHCKQK", "ZRZHID"}, {"LSKDFK", "ZHID"},
};

constexpr ReferenceColumn kPaymentMethods[] = {
    {"CGSHZB", "SFKFSID"}, {"CGTHZB", "SFKFSID"}, {"XSKDZB", "SFKFSID"}, {"XSTHZB", "SFKFSID"},
    {"LSKDZB", "SFKFSID"}, {"FYKZZB", "SFKFSID"}, {"QTSRZB", "SFKFSID"}, {"CGFKZB", "SFKFSID"},
    {"XSSKZB", "SFKFSID"}, {"LSKDFK", "SFKFSID"}, {"LSBCMX", "SFKFSID"},
};

constexpr ReferenceColumn kIncomeCategories[] = {{"FYKZ", "SRZCLBID"}, {"QTSR", "SRZCLBID"}};

constexpr ReferenceColumn kGroups[] = {{"AppUser", "gName"}};

constexpr const char* kInUse = "该数据已被引用,不能删除！";

// Two kinds may share one column list, as the two category kinds do; the last entry is the one
// kind whose key is text.
constexpr ReferenceKind kKinds[] = {
    {"HP", kInUse, false, kGoods},
    {"HPLB", kInUse, false, kCategories},
    {"ITEMTYPE", kInUse, false, kCategories},
    {"CUST", kInUse, false, kCustomers},
    {"CK", "仓库可能被单据引用,不能删除！", false, kWarehouses},
    {"PUR", kInUse, false, kVendors},
    {"DEPT", "部门可能被【仓库，员工，用户组】引用,不能删除！", false, kDepartments},
    {"ZH", kInUse, false, kAccounts},
    {"SFKFS", kInUse, false, kPaymentMethods},
    {"SRZCLB", kInUse, false, kIncomeCategories},
    {"YHZ", "用户组被【用户管理】引用,不能删除！", true, kGroups},
};

// Compares ASCII letters without regard to case and stops at the shorter string: "hp" matches
// "HP", while "HPX" against "HP" ends with 'X' against the terminator and fails, so a prefix never
// matches.
bool sameKind(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

// The span views the static array, so it may be kept for as long as the program runs.
std::span<const ReferenceKind> referenceKinds() { return kKinds; }

const ReferenceKind* referenceKind(const char* kind) {
    for (const ReferenceKind& k : kKinds)
        if (sameKind(k.kind, kind)) return &k;
    return nullptr;
}

}  // namespace shopdesk
