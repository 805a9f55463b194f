// The demo catalogue of the first account set: enough goods, partners and
// staff that a new user can sell, buy and look at reports at once.

#include "AccountSchema.h"
#include "SqlExec.h"

#include <string>

namespace schema {

namespace {

using detail::Statement;

// One node of the category tree: its code, its name and the code of its parent, where 0 marks a
// top category. In the table below, a child's code is its parent's code times 100 plus its place,
// so 102 is the second child under 1.
struct CategoryDef {
    int code;
    const char* name;
    int parent;
};

// A small tree: three top categories, five below them.
constexpr CategoryDef kCategories[] = {
    {1, "食品饮料", 0}, {101, "饮料", 1},     {102, "休闲食品", 1}, {103, "粮油调味", 1},
    {2, "日用百货", 0}, {201, "洗护用品", 2}, {202, "纸品家居", 2}, {3, "文具办公", 0},
};

// One demo item. Its code starts with its category's code (101001 sits under 101), except in
// stationery, where "300001" sits under the top category 3. In every row, purchase < sale <
// retail.
struct GoodsDef {
    const char* code;
    int category;
    const char* name;
    const char* gg;  // the GG column: size, model or pack
    const char* unit;
    const char* mnemonic;
    double purchase;
    double sale;
    double retail;
};

constexpr GoodsDef kGoods[] = {
    {"101001", 101, "可口可乐", "330ml", "罐", "KKKL", 1.60, 2.20, 2.50},
    {"101002", 101, "雪碧", "330ml", "罐", "XB", 1.60, 2.20, 2.50},
    {"101003", 101, "农夫山泉矿泉水", "550ml", "瓶", "NFSQK", 0.90, 1.50, 2.00},
    {"101004", 101, "康师傅冰红茶", "500ml", "瓶", "KSFBH", 1.80, 2.60, 3.00},
    {"101005", 101, "统一鲜橙多", "450ml", "瓶", "TYXCD", 2.00, 2.80, 3.50},
    {"101006", 101, "伊利纯牛奶", "250ml×24", "箱", "YLCNN", 45.00, 55.00, 62.00},
    {"102001", 102, "乐事薯片原味", "70g", "袋", "LSSPY", 4.20, 5.50, 6.50},
    {"102002", 102, "奥利奥夹心饼干", "116g", "盒", "ALAJX", 5.00, 6.50, 7.50},
    {"102003", 102, "德芙巧克力", "43g", "块", "DFQKL", 5.80, 7.50, 8.90},
    {"102004", 102, "旺旺雪饼", "84g", "包", "WWXB", 3.50, 4.50, 5.50},
    {"102005", 102, "康师傅红烧牛肉面", "105g", "袋", "KSFHS", 2.30, 3.00, 3.50},
    {"103001", 103, "金龙鱼调和油", "5L", "桶", "JLYTH", 52.00, 62.00, 69.90},
    {"103002", 103, "五常大米", "10kg", "袋", "WCDM", 45.00, 55.00, 65.00},
    {"103003", 103, "海天生抽酱油", "500ml", "瓶", "HTSCJ", 5.50, 7.00, 8.50},
    {"103004", 103, "太太乐鸡精", "200g", "袋", "TTLJJ", 6.00, 7.80, 9.50},
    {"201001", 201, "海飞丝洗发水", "400ml", "瓶", "HFSXF", 28.00, 35.00, 42.00},
    {"201002", 201, "舒肤佳香皂", "115g", "块", "SFJXZ", 3.20, 4.50, 5.50},
    {"201003", 201, "高露洁牙膏", "140g", "支", "GLJYG", 7.50, 9.50, 11.80},
    {"201004", 201, "立白洗衣粉", "1.5kg", "袋", "LBXYF", 12.00, 15.00, 18.50},
    {"202001", 202, "清风抽纸", "3层130抽", "包", "QFCZ", 3.00, 4.00, 5.00},
    {"202002", 202, "维达卷纸", "10卷", "提", "WDJZ", 18.00, 23.00, 27.90},
    {"202003", 202, "妙洁保鲜袋", "中号100只", "盒", "MJBXD", 4.50, 6.00, 7.50},
    {"300001", 3, "晨光中性笔", "0.5mm 黑色", "支", "CGZXB", 1.00, 1.60, 2.00},
    {"300002", 3, "得力复印纸", "A4 70g 500张", "包", "DLFYZ", 18.00, 22.00, 25.00},
    {"300003", 3, "齐心文件夹", "A4", "个", "QXWJJ", 3.50, 5.00, 6.00},
};

// One prepared statement per table serves all eight rows. Each pass rebinds every parameter before
// run, so no value carries over from the row before. Every tree row gets ZT 0.
void seedCategories(server::DbConnection& db) {
    Statement tree(db, "INSERT INTO Pub_ItemType(ItemType, TypeName, ParentCode, ZT) VALUES (?, ?, ?, 0)");
    // The flat category list carries the same codes: the goods editor looks
    // the category name up there.
    Statement flat(db, "INSERT INTO HPLB(ID, MC, BZ) VALUES (?, ?, '')");
    for (const auto& c : kCategories) {
        tree.bind(1, c.code).bind(2, c.name).bind(3, c.parent).run();
        flat.bind(1, c.code).bind(2, c.name).run();
    }
}

// Parameters 7, 8 and 9 take purchase, sale and retail into JJ, JJJ and JQJ, and the mnemonic goes
// to S1. The other columns are fixed for every item: SX 10, XX 500, and -1 in each yes/no column.
void seedGoods(server::DbConnection& db) {
    Statement s(db,
                "INSERT INTO HP(ID, BH, HPLBID, PM, GG, DW, HPHSFFID, HPSXID, JJ, JJJ, JQJ, SX, XX, ZT, "
                "IsMaterial, IsProduct, S1) VALUES (?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, 10, 500, -1, -1, -1, ?)");
    // IDs follow table order from 1, so the 25 goods get IDs 1 to 25, independent of their codes.
    int id = 1;
    for (const auto& g : kGoods) {
        s.bind(1, id++).bind(2, g.code).bind(3, g.category).bind(4, g.name).bind(5, g.gg).bind(6, g.unit);
        s.bind(7, g.purchase).bind(8, g.sale).bind(9, g.retail).bind(10, g.mnemonic).run();
    }
}

// Suppliers, customers, a member card, departments, a warehouse, a bank account with its payment
// method, and two staff, all with fixed IDs. The later rows refer to the earlier ones by these
// IDs.
void seedPartners(server::DbConnection& db, const std::string& today) {
    using detail::exec;
    exec(db,
         "INSERT INTO GYS(ID, BH, MC, QC, LXR, DH, CZ, DZ, YB, KHYH, YHZH, QCJE, YXJE, QMJE, ZT, BZ, S1) VALUES "
         "(1, 'G001', '华联食品批发', '广州华联食品批发有限公司', '王经理', '020-87654321', '020-87654322', "
         "'广州市天河区天河路100号', '510000', '工商银行天河支行', '3602000109000012345', 0, 0, 0, 0, '', 'HLSPP'), "
         "(2, 'G002', '洁美日化', '佛山洁美日化用品有限公司', '陈小姐', '0757-83456789', '', "
         "'佛山市禅城区季华路8号', '528000', '', '', 0, 0, 0, 0, '', 'JMRH')");
    exec(db,
         "INSERT INTO KH(ID, BH, MC, QC, DQID, LXR, DH, DZ, YB, QCJE, YXJE, QMJE, XYED, ZT, BZ, S1) VALUES "
         "(1, 'K001', '零售客户', '零售客户', 1, '', '', '', '', 0, 0, 0, 0, 0, '门店散客', 'LSKH'), "
         "(2, 'K002', '阳光便利店', '广州阳光便利店', 1, '刘老板', '020-66778899', '广州市越秀区中山五路20号', "
         "'510030', 0, 0, 0, 5000, 0, '', 'YGBLD')");

    Statement vip(db,
                  "INSERT INTO VIP(ID, VIPID, VIPCardID, VIPName, VIPPile, VIPTelphone, iDiscount, iBPile, dBeginDate, "
                  "iCardMoney, cCardType, IsClose, iPileMoney, iOverPlusMoney, Pile, AllPile, Py, Sex, Mobile) "
                  "VALUES (1, 1, 'V0001', '李明', 0, '020-12345678', 0.95, 0, ?, 0, '普通卡', 0, 0, 0, 0, 0, "
                  "'LM', '男', '13800138000')");
    // The member's start date is today at midnight, in the same text form the other dates use.
    vip.bind(1, today + " 00:00:00").run();

    // Both departments hang under department 1. The two staff rows below point at them: BMID 2 for
    // the sales clerk, 3 for the buyer.
    exec(db, "INSERT INTO BM(ID, MC, ParentCode, ZT) VALUES (2, '销售部', 1, 0), (3, '采购部', 1, 0)");
    // A shop warehouse beside the template's main one, so that transfers can
    // be tried, and a bank account beside the cash account.
    exec(db, "INSERT INTO CK(MC, XH, ID, WZ, BZ, F1) VALUES ('门店仓', 2, 2, '门店后仓', '门店货架及后仓', 2)");
    exec(db,
         "INSERT INTO ZH(ID, MC, YHL, KHYH, YHZH, QCJE, QMJE) VALUES "
         "(2, '工商银行', -1, '工商银行天河支行', '3602000109000054321', 0, 0)");
    // Payment method 2 pays through account 2, the bank account inserted just above.
    exec(db, "INSERT INTO SFKFS(ID, MC, ZHID) VALUES (2, '银行转帐', 2)");
    // One statement, run twice. Parameter 9 sets the hire date to today without a time. Parameter
    // 11 fills YWYBZ: -1 (yes) for the first employee, 0 for the second.
    Statement staff(db,
                    "INSERT INTO YG(S1, XM, ID, BH, XB, BMID, YGLBID, ZW, XL, DH, RZRQ, JSFF, JBGZ, YWYBZ, LZ, HF, "
                    "MZ, CB) VALUES (?, ?, ?, ?, ?, ?, 2, ?, '大专', ?, ?, 1, ?, ?, 0, 0, '汉族', 0)");
    staff.bind(1, "ZW")
        .bind(2, "张伟")
        .bind(3, 1)
        .bind(4, "001")
        .bind(5, "男")
        .bind(6, 2)
        .bind(7, "营业员")
        .bind(8, "13900001111")
        .bind(9, today)
        .bind(10, 3000.0)
        .bind(11, -1)
        .run();
    staff.bind(1, "LN")
        .bind(2, "李娜")
        .bind(3, 2)
        .bind(4, "002")
        .bind(5, "女")
        .bind(6, 3)
        .bind(7, "采购员")
        .bind(8, "13900002222")
        .bind(9, today)
        .bind(10, 3200.0)
        .bind(11, 0)
        .run();
}

}  // namespace

// Any row in HP marks the set as seeded already and makes this a no-op, so a second call adds no
// duplicates. Categories go in before goods because goods carry category codes. The date is read
// once, so the member and both staff share the same day. The savepoint is committed only after all
// three steps have run.
void seedDemo(server::DbConnection& db) {
    if (detail::hasRow(db, "SELECT 1 FROM HP")) return;
    detail::Savepoint sp(db, "seed_demo");
    const std::string today = detail::today();
    seedCategories(db);
    seedGoods(db);
    seedPartners(db, today);
    sp.commit();
}

}  // namespace schema
