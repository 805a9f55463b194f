/*
 * Holds a fixed list of register tables and looks one up by name. registerTableOf checks the
 * entries in order and returns the first whose table matches in any letter case, or null when none
 * does. The entries are static, so a returned pointer stays valid while the program runs.
 */
#include "RegisterTables.h"

#include <cctype>

namespace server {

namespace {

// Each `others` list ends with nullptr, so at most three objects fit in its four slots. An empty
// `object` marks a register with no editing window of its own.
constexpr RegisterTable kRegisters[] = {
    {"HP", "货品资料", "BH", "mnuHp", {"mnuDataIn_HP", "mnuDataIn", nullptr}},
    {"Pub_ItemType", "货品类别", "TypeName", "mnuHplb", {nullptr}},
    {"HPLB", "货品类别", "MC", "mnuHplb", {nullptr}},
    {"BM", "部门资料", "MC", "mnuBm", {nullptr}},
    {"YG", "人员资料", "BH", "mnuYg", {nullptr}},
    {"YG_Pict", "人员照片", "ygid", "mnuYg", {nullptr}},
    {"YGLB", "人员类别", "MC", "mnuYg", {nullptr}},
    {"CK", "仓库资料", "MC", "mnuCk", {nullptr}},
    {"GYS", "供应商资料", "BH", "mnuGys", {nullptr}},
    // Customers have no menu item of their own: the sales bills' pickers edit them.
    {"KH", "客户资料", "BH", "", {"mnuXskd", "mnuXsth", "mnuXssk", nullptr}},
    {"SRZCLB", "收入支出类别", "MC", "mnuSrzclb", {nullptr}},
    {"SFKFS", "收付款方式", "MC", "mnuSfkfs", {nullptr}},
    {"ZH", "帐户资料", "MC", "mnuZh", {nullptr}},
    {"Pub_Project", "选项设置", "TypeName", "mnuProject", {nullptr}},
    {"VIP", "会员资料", "VIPCardID", "mnuVIP", {nullptr}},
    {"YHCKQK", "银行存取款单", "ID", "mnuYhckqk", {nullptr}},
    // Opening stock per warehouse.
    {"HPKC", "期初库存", "HPID", "", {"mnuQcData", nullptr}},
    // Bill numbers are drawn by the server's own call.
    {"MaxBillNo", "单据编号", "TableName", "", {nullptr}},
};

// Lengths are compared first, then each byte upper-cased, so "hplb" matches "HPLB". The cast to
// unsigned char keeps bytes above 127 valid input for toupper.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// A plain scan of the list; a name that is not listed returns null.
const RegisterTable* registerTableOf(std::string_view table) {
    for (const RegisterTable& r : kRegisters)
        if (sameName(table, r.table)) return &r;
    return nullptr;
}

}  // namespace server
