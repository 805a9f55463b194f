// Seed rows of the template account set: what every new account set starts
// with before anybody has entered data.

#include "AccountSchema.h"
#include "SqlExec.h"

#include "ImportColumns.h"

#include <string>
#include <vector>

namespace schema {

const char* const kAdminGroupName = "系统管理组";
const char* const kAdminUserCode = "SYS";

namespace {

using detail::Statement;

// ---- grantable items per object type ----------------------------------------
// IndexNo orders the items. "04" followed by a digit is reserved for the audit
// levels 2 and up of bills: the system settings delete every item whose IndexNo
// starts with "04" (of any type) and insert one per extra level, so no other
// item may use that prefix. The item number is the word the rights check looks
// for (Insert, Delete, Auditing<level>, UnAudit, Print).
struct FuncItemDef {
    const char* objectType;
    const char* indexNo;
    const char* itemNo;
    const char* name;
    const char* desc;
};

constexpr FuncItemDef kFuncItems[] = {
    {"Bill", "01", "Insert", "新增", "新增单据"},
    {"Bill", "02", "Delete", "删除", "删除单据"},
    {"Bill", "03", "Auditing1", "审核", "第一级审核"},
    {"Bill", "05", "UnAudit", "反审", "取消审核"},
    {"Bill", "06", "Print", "打印", "打印及导出单据"},
    {"Register", "01", "Insert", "新增", "新增资料"},
    {"Register", "02", "Delete", "删除", "删除资料"},
    {"Register", "06", "Print", "打印", "打印及导出列表"},
    {"Report", "06", "Print", "打印", "打印及导出报表"},
    {"Function", "07", "Run", "使用", "使用此功能"},
    // The till: selling, and what a cashier does beyond it.
    {"Till", "07", "Run", "使用", "按零售价销售"},
    {"Till", "11", "PriceChange", "改价", "改变货品的零售价"},
    {"Till", "12", "LineDiscount", "单品折扣", "低于最低折扣的单品折扣"},
    {"Till", "13", "SaleDiscount", "整单折扣", "整单打折"},
    {"Till", "14", "Refund", "退货", "负数量（退货）"},
    {"Till", "15", "RemoveLine", "删除单品", "删除销售单中的货品"},
    {"Till", "16", "RemoveSale", "删除整单", "删除整张销售单"},
    {"Till", "17", "Return", "原单退货", "按原销售单退货"},
    {"Till", "18", "AllSales", "全部销售", "POS单中查看所有收银员的销售"},
};

// ---- the function tree -------------------------------------------------------
// Node numbers are two digits per level, so "order by FuncNodeNo" walks the
// tree depth first. Grouping nodes (no object) follow the main menu.
struct FuncNodeDef {
    const char* nodeNo;
    const char* name;
    const char* parentNo;
    const char* objectType;
    const char* objectName;
};

constexpr FuncNodeDef kFuncTree[] = {
    {"01", "系统管理", "", "", ""},
    {"0101", "期初录入", "01", "Function", "mnuQcData"},
    {"0102", "Excel数据导入", "01", "Function", "mnuDataIn"},
    {"0103", "导入货品资料", "01", "Function", "mnuDataIn_HP"},
    {"0104", "备份数据", "01", "Function", "mnuBackup"},
    {"0105", "恢复数据", "01", "Function", "mnuRestore"},
    {"0106", "用户管理", "01", "Register", "mnuUser"},
    {"0107", "更换密码", "01", "Function", "mnuPassword"},
    {"0108", "权限设置", "01", "Function", "mnuPopedom"},
    {"0109", "帐套管理", "01", "Function", "mnuAcount"},
    {"0110", "系统设置", "01", "Function", "mnuSystemSet"},

    {"02", "基本资料", "", "", ""},
    {"0201", "部门资料", "02", "Register", "mnuBm"},
    {"0202", "人员资料", "02", "Register", "mnuYg"},
    {"0203", "仓库资料", "02", "Register", "mnuCk"},
    {"0204", "供应商资料", "02", "Register", "mnuGys"},
    {"0205", "货品类别", "02", "Register", "mnuHplb"},
    {"0206", "货品资料", "02", "Register", "mnuHp"},
    {"0207", "收入支出类别", "02", "Register", "mnuSrzclb"},
    {"0208", "收付款方式", "02", "Register", "mnuSfkfs"},
    {"0209", "帐户资料", "02", "Register", "mnuZh"},
    {"0210", "选项设置", "02", "Register", "mnuProject"},

    {"03", "会员管理", "", "", ""},
    {"0301", "会员资料", "03", "Register", "mnuVIP"},
    {"0302", "会员消费明细表", "03", "Report", "mnuBbVIPMX"},

    {"04", "采购管理", "", "", ""},
    {"0401", "采购入库单", "04", "Bill", "mnuCgsh"},
    {"0402", "采购退货单", "04", "Bill", "mnuCgth"},
    {"0403", "采购付款单", "04", "Bill", "mnuCgfk"},
    {"0404", "货品采购汇总表", "04", "Report", "mnuBbHpCgHz"},
    {"0405", "货品采购明细表", "04", "Report", "mnuBbHpCgMx"},
    {"0406", "月采购分析表", "04", "Report", "mnu_CG_Static_Month"},

    {"05", "销售管理", "", "", ""},
    {"0501", "前台销售", "05", "Till", "mnuXXKD"},
    {"0502", "前台销售单", "05", "Bill", "mnuLskd"},
    {"0503", "POS单查询", "05", "Function", "mnuPOS"},
    {"0504", "销售出库单", "05", "Bill", "mnuXskd"},
    {"0505", "销售退货单", "05", "Bill", "mnuXsth"},
    {"0506", "销售收款单", "05", "Bill", "mnuXssk"},
    {"0507", "销售毛利汇总表", "05", "Report", "mnuBbHpXsMlHz"},
    {"0508", "销售毛利明细表", "05", "Report", "mnuBbHpXsMlMx"},
    {"0509", "收银交班表", "05", "Report", "mnuBbLsbc"},

    {"06", "库存管理", "", "", ""},
    {"0601", "盘点单", "06", "Bill", "mnuKcpd"},
    {"0602", "库存调整", "06", "Function", "mnuKctz"},
    {"0603", "仓库调拨", "06", "Bill", "mnuCkdb"},
    // The requisition window's object; the navigation window's retail button
    // carries the same component name.
    {"0604", "领料单(导航:前台销售)", "06", "Bill", "mnuLl"},
    {"0605", "退料单", "06", "Bill", "mnuTl"},
    {"0606", "产品进仓单", "06", "Bill", "mnuCpjc"},
    {"0607", "其它库存变动", "06", "Bill", "mnuQtkcbd"},
    {"0608", "库存帐表", "06", "Report", "mnuBbCkkcHz"},
    {"0609", "仓库明细帐", "06", "Report", "mnuBbCkkcMx"},
    {"0610", "库存报警明细表", "06", "Report", "mnuBbCkbj"},

    {"07", "现金管理", "", "", ""},
    {"0701", "费用开支单", "07", "Bill", "mnuFykz"},
    {"0702", "银行存取款单", "07", "Register", "mnuYhckqk"},
    {"0703", "其它收入单", "07", "Bill", "mnuQtsr"},
    {"0704", "现金银行总帐表", "07", "Report", "mnuXjyhBb"},
    {"0705", "收入支出流水帐表", "07", "Report", "mnuBbSzLsz"},
    {"0706", "费用开支及其它收入汇总表", "07", "Report", "mnuBbSzHz"},
    {"0707", "费用开支及其它收入明细表", "07", "Report", "mnuBbSzMx"},

    {"08", "工具", "", "", ""},
    {"0801", "系统日志", "08", "Register", "mnuLog"},
};

// ---- option groups of the pick lists --------------------------------------------
// Two information categories at the top; the groups below them are what the
// editors' combo boxes ask for by name; the options below the groups fill the
// lists. Option names are unique over the whole table (the option register
// refuses duplicates).
struct OptionGroup {
    const char* name;
    std::vector<const char*> options;
};

struct OptionCategory {
    const char* name;
    std::vector<OptionGroup> groups;
};

const std::vector<OptionCategory>& optionCategories() {
    static const std::vector<OptionCategory> categories = {
        {"货品信息", {{"计量单位", {"个", "件", "只", "支", "瓶", "罐", "听", "盒", "包",   "袋", "箱", "桶",
                                    "提", "块", "双", "套", "台", "张", "本", "卷", "千克", "克", "斤", "米"}}}},
        {"人事信息",
         {{"民族", {"汉族", "回族", "满族", "壮族", "蒙古族", "藏族", "维吾尔族", "苗族", "彝族", "土家族"}},
          {"学历", {"小学", "初中", "高中", "中专", "大专", "本科", "硕士研究生", "博士研究生"}},
          {"职务", {"总经理", "部门经理", "店长", "收银员", "营业员", "采购员", "仓管员", "会计", "出纳"}},
          {"技术职称", {"无职称", "初级职称", "中级职称", "高级职称"}},
          {"聘用形式", {"正式员工", "合同工", "临时工", "兼职"}},
          {"录用来源", {"社会招聘", "校园招聘", "内部推荐", "人才市场"}},
          {"专业", {"市场营销", "财务会计", "计算机", "物流管理", "工商管理"}},
          {"学历类别", {"全日制", "成人教育", "自学考试", "网络教育"}},
          {"政治面貌", {"中共党员", "共青团员", "民主党派", "群众"}}}},
    };
    return categories;
}

// Goods kinds, one costing-method row per kind code.
struct KindDef {
    int id;
    const char* name;
};
constexpr KindDef kGoodsKinds[] = {
    {1, "库存商品"}, {2, "服务/劳务"}, {3, "其它收入"}, {4, "其它支出"}, {5, "折扣"},
};

void seedCompany(server::DbConnection& db, const std::string& today) {
    Statement s(db,
                "INSERT INTO CompanyInfo(fAccountID, fBeginDate, fCurrentDate, fNatureMoney, fDefaultPrice, "
                "fIsAutoAlarm, fIsAudit, fIsMultiMoney, fversion, fWhich, fCompanyName, fCompanyType, fAddress, "
                "fTel, fPostCode, fLawMan, fHomePage, fTaxAddRate, fTaxRate, fStatus, fAuditNum) "
                "VALUES (1, ?, ?, '人民币', 0, 0, -1, 0, '1.2', '', '我的商店', '商业零售', '', '', '', '', '', "
                "13, 0, 0, 1)");
    s.bind(1, today + " 00:00:00").bind(2, today + " 00:00:00").run();
}

void seedUsers(server::DbConnection& db) {
    Statement group(db, "INSERT INTO AppUserGroup(gName, gMemo, bmid) VALUES (?, '系统管理员组, 拥有全部权限', 1)");
    group.bind(1, kAdminGroupName).run();
    Statement user(db, "INSERT INTO AppUser(ID, uCode, uName, gName, uPassword) VALUES (1, ?, '系统管理员', ?, '')");
    user.bind(1, kAdminUserCode).bind(2, kAdminGroupName).run();
}

void seedRights(server::DbConnection& db, const std::string& today) {
    Statement item(db,
                   "INSERT INTO Sys_FuncItem(ObjectType, IndexNo, FuncItemNo, FuncItemName, FuncItemDesc, PrevItemNo) "
                   "VALUES (?, ?, ?, ?, ?, '')");
    for (const auto& f : kFuncItems)
        item.bind(1, f.objectType).bind(2, f.indexNo).bind(3, f.itemNo).bind(4, f.name).bind(5, f.desc).run();

    Statement node(db,
                   "INSERT INTO Sys_FuncTree_pos(FuncNodeNo, FuncNodeName, PrevNodeNo, ObjectType, ObjectName) "
                   "VALUES (?, ?, ?, ?, ?)");
    // Positional, in the column order the permission window writes.
    Statement right(db, "INSERT INTO Sys_GroupFuncRight VALUES (?, ?, ?, ?, ?, ?)");
    for (const auto& n : kFuncTree) {
        node.bind(1, n.nodeNo).bind(2, n.name).bind(3, n.parentNo).bind(4, n.objectType).bind(5, n.objectName).run();
        if (*n.objectName == '\0') continue;
        // The administrators hold every item of the node's type.
        std::string items;
        for (const auto& f : kFuncItems) {
            if (std::string(f.objectType) != n.objectType) continue;
            if (!items.empty()) items += ",";
            items += f.itemNo;
        }
        right.bind(1, kRightsCompanyCode)
            .bind(2, kAdminGroupName)
            .bind(3, n.nodeNo)
            .bind(4, n.objectName)
            .bind(5, items)
            .bind(6, today)
            .run();
    }
}

void seedOptions(server::DbConnection& db) {
    Statement s(db, "INSERT INTO Pub_Project(ItemType, TypeName, ParentCode, ZT) VALUES (?, ?, ?, 0)");
    int next = 1;
    for (const auto& category : optionCategories()) {
        const int categoryCode = next++;
        s.bind(1, categoryCode).bind(2, category.name).bind(3, 0).run();
        for (const auto& group : category.groups) {
            const int groupCode = next++;
            s.bind(1, groupCode).bind(2, group.name).bind(3, categoryCode).run();
            for (const char* option : group.options) s.bind(1, next++).bind(2, option).bind(3, groupCode).run();
        }
    }
}

void seedRegisters(server::DbConnection& db) {
    using detail::exec;
    exec(db, "INSERT INTO BM(ID, MC, ParentCode, ZT) VALUES (1, '公司总部', 0, 0)");
    exec(db, "INSERT INTO CK(MC, XH, ID, WZ, BZ, F1) VALUES ('总仓', 1, 1, '', '默认仓库', 1)");
    exec(db, "INSERT INTO DQ(ID, MC) VALUES (1, '本地')");
    exec(db, "INSERT INTO ZH(ID, MC, YHL, KHYH, YHZH, QCJE, QMJE) VALUES (1, '现金', 0, '', '', 0, 0)");
    exec(db, "INSERT INTO SFKFS(ID, MC, ZHID) VALUES (1, '现金', 1)");
    exec(db, "INSERT INTO YGLB(ID, MC) VALUES (1, '管理人员'), (2, '业务人员')");
    exec(db,
         "INSERT INTO QTKCBDLX(MC, ID, RKL, THBZ) VALUES "
         "('赠品入库', 1, -1, 0), ('报损出库', 2, 0, 0), ('借出', 3, 0, -1), ('借入', 4, -1, -1)");
    exec(db,
         "INSERT INTO SRZCLB(ID, BH, MC, SRL, BZ) VALUES "
         "(1, 'Z01', '房租水电', 0, ''), (2, 'Z02', '办公费用', 0, ''), (3, 'S01', '其它收入', -1, '')");

    Statement kind(db, "INSERT INTO HPHSFF(ID, MC, LB) VALUES (?, ?, ?)");
    for (const auto& k : kGoodsKinds) kind.bind(1, k.id).bind(2, k.name).bind(3, k.id).run();

    Statement col(db,
                  "INSERT INTO ExportCompTable(Code, Name, DataType, Type, ZRSystem, OrderIndex) "
                  "VALUES (?, ?, ?, 'hp', 'office', ?)");
    int order = 1;
    for (const auto& c : shopdesk::goodsImportColumns())
        col.bind(1, c.code).bind(2, c.name).bind(3, c.dataType).bind(4, order++).run();
}

// The till shifts' report came later: a set made before gets its node, and
// its administrators the right on it, as a new set gives them.
void ensureShiftReport(server::DbConnection& db) {
    if (detail::hasRow(db, "SELECT 1 FROM Sys_FuncTree_pos WHERE ObjectName = 'mnuBbLsbc'")) return;
    if (!detail::hasRow(db, "SELECT 1 FROM Sys_FuncTree_pos WHERE FuncNodeNo = '05'")) return;  // no rights tree
    for (const auto& n : kFuncTree) {
        if (std::string_view(n.objectName) != "mnuBbLsbc") continue;
        Statement node(db,
                       "INSERT INTO Sys_FuncTree_pos(FuncNodeNo, FuncNodeName, PrevNodeNo, ObjectType, ObjectName) "
                       "VALUES (?, ?, ?, ?, ?)");
        node.bind(1, n.nodeNo).bind(2, n.name).bind(3, n.parentNo).bind(4, n.objectType).bind(5, n.objectName).run();
        std::string items;
        for (const auto& f : kFuncItems)
            if (std::string(f.objectType) == n.objectType) items += std::string(items.empty() ? "" : ",") + f.itemNo;
        Statement right(db, "INSERT INTO Sys_GroupFuncRight VALUES (?, ?, ?, ?, ?, ?)");
        right.bind(1, kRightsCompanyCode)
            .bind(2, kAdminGroupName)
            .bind(3, n.nodeNo)
            .bind(4, n.objectName)
            .bind(5, items)
            .bind(6, detail::today())
            .run();
    }
}

}  // namespace

void ensureTillRights(server::DbConnection& db) {
    ensureShiftReport(db);
    const bool older = !detail::hasRow(db, "SELECT 1 FROM Sys_FuncItem WHERE ObjectType = 'Till'");
    Statement known(db, "SELECT 1 FROM Sys_FuncItem WHERE ObjectType = 'Till' AND FuncItemNo = ?");
    Statement item(db,
                   "INSERT INTO Sys_FuncItem(ObjectType, IndexNo, FuncItemNo, FuncItemName, FuncItemDesc, PrevItemNo) "
                   "VALUES (?, ?, ?, ?, ?, '')");
    std::vector<std::string> added;
    for (const auto& f : kFuncItems) {
        if (std::string(f.objectType) != "Till") continue;
        const bool there = known.bind(1, f.itemNo).step();
        known.reset();
        if (there) continue;
        item.bind(1, f.objectType).bind(2, f.indexNo).bind(3, f.itemNo).bind(4, f.name).bind(5, f.desc).run();
        added.push_back(f.itemNo);
    }
    if (added.empty()) return;
    if (older) detail::exec(db, "UPDATE Sys_FuncTree_pos SET ObjectType = 'Till' WHERE ObjectName = 'mnuXXKD'");
    // Groups that sold keep what they had; the administrators get every till
    // item, as a new account set gives them: of a set made before the till
    // had items, all; of a later one, the items added since.
    Statement read(db, "SELECT FuncItems FROM Sys_GroupFuncRight WHERE ObjectName = 'mnuXXKD' AND UserGroupNo = ?");
    read.bind(1, kAdminGroupName);
    if (!read.step()) return;
    std::string items = older ? std::string() : read.columnText(0);
    read.reset();
    for (const std::string& a : added) items += (items.empty() ? "" : ",") + a;
    Statement admin(db, "UPDATE Sys_GroupFuncRight SET FuncItems = ? WHERE ObjectName = 'mnuXXKD' AND UserGroupNo = ?");
    admin.bind(1, items).bind(2, kAdminGroupName).run();
}

void seedTemplate(server::DbConnection& db) {
    if (detail::hasRow(db, "SELECT 1 FROM CompanyInfo")) return;
    detail::Savepoint sp(db, "seed_template");
    const std::string today = detail::today();
    seedCompany(db, today);
    seedUsers(db);
    seedRights(db, today);
    seedOptions(db);
    seedRegisters(db);
    sp.commit();
}

}  // namespace schema
