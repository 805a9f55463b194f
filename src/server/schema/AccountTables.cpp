// Tables and indexes of an account set, and of the server's registry.

#include "AccountSchema.h"
#include "PostgresSchema.h"
#include "Protocol.h"
#include "SqlExec.h"
#include "TableDefs.h"

#include "db/DbConnection.h"
#include "db/DeclaredNames.h"
#include "db/SqliteDb.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace schema {

const char* const kCompanyCode = shopdesk::protocol::CompanyCode;
const char* const kRightsCompanyCode = "SD";

namespace detail {
namespace {

// Spare columns shared by most bills and registers.
#define SPARE_W50_F2 "S1 W50, S2 W50, F1 F, F2 F"
// The trailing columns of most bill headers.
#define BILL_TAIL "JSR W20, BillType W20, SrcBillNo W20, ManualBillNo W20"

constexpr TableDef kTables[] = {
    // ---- system tables ------------------------------------------------------
    {"AppUser", "ID I, uCode T8, uName T20, gName T20, uPassword T50=''"},
    {"AppUserGroup", "gName W20, gMemo W200, bmid I, F1 I, F2 I, F3 I, S1 W50, S2 W50, S3 W50"},
    {"AppLog", "uName T20, cName T20, CZ T30, RQ D, SJ T5"},
    {"CompanyInfo",
     "fAccountID I, fBeginDate DT, fCurrentDate DT, fEndDate DT, fNatureMoney W50, fDefaultPrice I, "
     "fIsAutoAlarm B, fIsAudit B, fIsMultiMoney B, fversion W50, fWhich W50, fCompanyName W50, "
     "fEnglishName W100, fCompanyType W50, fAddress W50, fTel W50, fPostCode W50, fLawMan W50, "
     "fTaxAccout W50, fBank W50, fBankAccount W50, fHomePage W200, fTaxAddRate C, fTaxRate C, "
     "fStatus I, fAuditNum I=1, fUseCash B=-1, fMinDiscount F=1, fStockMode I=0"},
    {"Sys_FuncTree_pos", "FuncNodeNo T20, FuncNodeName W50, PrevNodeNo T20, ObjectType T20, ObjectName T50"},
    {"Sys_FuncItem",
     "ObjectType T20, IndexNo T10, FuncItemNo T20, FuncItemName W50, FuncItemDesc W100, PrevItemNo T20"},
    // Six positional values: company code, group, node, object, items, grant date.
    {"Sys_GroupFuncRight",
     "CompanyCode T10, UserGroupNo W20, FuncNodeNo T20, ObjectName T50, FuncItems T255, GrantDate T10"},
    {"AppGroupMenu", "gName W20, mName T50"},
    {"AppAction", "mName T50, aName T50"},
    {"AppGroupAction", "gName W20, mName T50, aName T50"},
    {"MaxBillNo", "TableName T30, MaxNo I"},
    // Upgrades of a set's rows already made (one row each, by name): kept
    // with the rows, so a backup, a restore or a move to the other engine
    // takes them along and none is made twice.
    {"Sys_Upgrade", "Name T40, Done DT"},
    {"Inv_ItemList",
     "RQ D, BillType T20, Flag I, DJBH T20, HPID I, HH I, SL F, DJ F, JE F, CustVendID I, Employee W20, CKID I, F1 I"},
    // The ledger summed per goods item, warehouse and month (YM: yyyymm), with
    // the number of its rows (HS); kept by the server (StockPeriods.h).
    {"Inv_ItemMonth", "HPID I, CKID I, YM I, SL F, JE F, HS I"},
    // Change counters of the registers a till keeps a copy of, the rows each
    // change stamped, and retail prices as they were before a change; kept
    // by triggers (SyncTables.cpp).
    {"Sync_Ver", "TBL T20, VER L"},
    {"Sync_Row", "TBL T20, RID L, VER L, DEL S"},
    {"Sync_Price", "RID L, VER L, LSJ F"},
    // The tills as the server last heard of them (their sales waiting to be
    // sent, refused, the last upload).
    {"Pos_Till", "SYJ T30, LastSeen DT, UserName T20, Pending I, Refused I, LastUpload DT"},
    // Paid retail lines summed per day (their RQ) and warehouse: quantity,
    // amount as paid, recorded cost, and the number of lines (HS); kept by
    // the server (SaleDays.h).
    {"Pos_SaleDay", "RQ D, CKID I, SL F, XSJE F, CBJE F, HS I"},
    {"HPKC", "HPID I, CKID I, QCS F, JCS F"},
    {"Pub_ItemType", "ItemType I, TypeName W50, ParentCode I, ZT B, S1 W50, S2 W50"},
    {"Pub_Project", "ItemType I, TypeName W50, ParentCode I, ZT B, S1 W50, S2 W50, F1 F, F2 F"},
    {"YG_Pict", "id I, ygid I, pict BLOB, Ext T10"},
    {"AppSort", "uID I, FormCaption W50, SortFields W255"},
    {"ExportCompTable", "Code T30, Name W50, DataType T2, Type T30, ZRSystem T30, OrderIndex I"},

    // ---- registers ----------------------------------------------------------
    {"BM", "ID I, MC T50, ParentCode I, ZT B, S1 W50, S2 W50"},
    {"CK", "MC T16, XH I, ID I, WZ T40, BZ T40, F1 F, S1 W50, S2 W50, F2 F"},
    {"DQ", "ID I, MC T12"},
    {"GYS",
     "ID I, BH T12, MC T20, QC T40, LXR T16, DH T20, CZ T20, DZ T40, YB T6, WZ T40, DY T40, KHYH T30, "
     "YHZH T20, NSH T20, QCJE F, YXJE F, QMJE F, ZT B, BZ T50, ITMP I, " SPARE_W50_F2},
    {"KH",
     "ID I, BH T12, MC T20, QC T40, DQID I, LXR T16, DH T20, CZ T20, DZ T40, YB T6, WZ T40, DY T40, "
     "KHYH T30, YHZH T20, NSH T20, QCJE F, YXJE F, QMJE F, XYED F, ZT B, BZ T40, ITMP I, " SPARE_W50_F2},
    // On goods ZT means "in use". Goods written without these columns (the
    // spreadsheet import) are stock goods in use, both material and product,
    // as the goods editor makes new goods.
    {"HP",
     "ID I, BH T20, HPLBID I, PM T40, GG W50, DW T4, HPHSFFID I=1, HPSXID I=1, JJ F, JJJ F, JQJ F, ITMP I, "
     "QCJQJ F, QCJE F, SX F, XX F, ZT B=-1, IsMaterial B=-1, IsProduct B=-1, BARCODE W20, Tmp I, "
     "S1 W50, S2 W50, S3 W50, F1 I, F2 I, F3 I"},
    {"HPLB", "ID I, MC T16, BZ T30"},
    {"HPHSFF", "ID I, MC T20, LB I"},
    {"SFKFS", "ID I, MC T16, ZHID I"},
    {"SRZCLB", "ID I, BH T6, MC T20, SRL B, BZ T32"},
    {"ZH", "ID I, MC T20, YHL B, KHYH T40, YHZH T20, QCJE F, QMJE F, ITMP I"},
    {"YG",
     "S1 W50, XM T20, ID I, BH T10, XB T2, BMID I, YGLBID I, ZW T20, CSRQ D, XL T10, DH T20, BP T15, "
     "ZZ T40, SFZH T18, JG T20, YB T6, RZRQ D, JSFF I, JBGZ F, YWYBZ B, LZ B, HF B, MZ W20, XLLB W20, "
     "DACODE W50, JSZC W20, XUEXIAO W50, ZUANYE W30, BYRQ DT, LXDH W50, MOVEPHONE W50, SFZCODE W50, "
     "LAIYUAN W20, GZKH W30, ZZMM W20, PYXS W20, QDRQ DT, HTQX W20, HTDQSJ DT, CB B, YGIMAGE BLOB, "
     "GRJL W200, BZ W100, YBH W50, SBH W50, GJJ W50, DAH W50, ZZRQ DT, DWGL I, GL I, LZRQ DT, LZLX W20, "
     "LZYY W100, S2 W50, F1 F, F2 F, V1 W50, V2 W50, V3 W50, V4 W50, V5 W50, F3 I, F4 I, F5 I, F6 I"},
    {"YGLB", "ID I, MC T32"},
    {"QTKCBDLX", "MC T20, ID I, RKL B, THBZ B"},
    {"VIP",
     "ID I, VIPID I, VIPCardID W50, VIPName W50, VIPPile I, VIPTelphone W50, VIPAdress W150, VIPIdCard W18, "
     "iDiscount F, iBPile I, dBeginDate DT, nickname W50, iCardMoney F, cCardType W50, IsClose B, "
     "iPileMoney F, iOverPlusMoney F, CustomerID I, dBirthDay DT, Pile I, StoreId I, Py W50, AllPile I, "
     "GroupType W50, Sex W10, Mobile W50, QQ W50, Email W50, MemoText W200, F1 F, F2 F, F3 F, "
     "S1 W255, S2 W255, S3 W255"},

    // ---- bills: header <kind>ZB, lines <kind> --------------------------------
    {"CGDDZB", "ID I, DJBH T12, RQ D, GYSID I, JHRQ D, JHDD T40, YWY T8, JE F, ZT B, BZ T40, CZY T8, uFlag I"},
    {"CGDD",
     "ZBID I, HH I, RQ D, HPID I, SL F, DJ F, NSL F, refSL W20, SRCSEQ I, DJBH W14, TMP I, SRCNO W20, " SPARE_W50_F2},
    {"CGSHZB",
     "ID I, DJBH T12, RQ D, GYSID I, CKID I, FPLX I, SFKFSID S, ZHID S, PH T20, FKQX I, JE F, BZ T40, "
     "CZY T8, uFlag I, CGLX I, XFJE F, YFJE F, " BILL_TAIL ", YWY W8, " SPARE_W50_F2},
    {"CGSH",
     "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, NSL F, DDID I, refSL I, SRCNO W20, SRCSEQ I, "
     "DJBH W14, S1 T50, S2 T50, F1 F, F2 F"},
    {"CGTHZB",
     "ID I, DJBH T12, RQ D, GYSID I, CKID I, THLX I, SFKFSID S, ZHID S, PH T20, YWY T8, JE F, BZ T40, "
     "CZY T8, uFlag I, XFJE F, YFJE F, ZKJE F, ZK F, JSR W20, BillType W20, SrcBillNo W20, "
     "ManualBillNo W50, " SPARE_W50_F2},
    {"CGTH",
     "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, NSL F, refSL I, SRCNO W20, SRCSEQ I, DJBH W14, " SPARE_W50_F2},
    {"XSDDZB", "ID I, DJBH T12, RQ D, JHRQ D, JHDD T40, KHID I, YWY T8, JE F, ZT B, BZ T40, CZY T8, uFlag I, " BILL_TAIL
               ", " SPARE_W50_F2},
    // Sales-order lines: the source of the sale's order reference.
    {"XSDD", "ZBID I, HH I, RQ D, HPID I, SL F, DJ F, NSL F, refSL I, SRCSEQ I, DJBH W14, SRCNO W20, " SPARE_W50_F2},
    {"XSKDZB",
     "ID I, DJBH T12, RQ D, KHID I, XSLX I, CKID I, FPLX I, SFKFSID S, ZHID S, PH T20, YWY T8, JHDD T40, "
     "SKQX I, JE F, BZ T40, CZY T8, uFlag I, ZKJE F, ZK F, " BILL_TAIL ", XSJE F, YSJE F, " SPARE_W50_F2},
    {"XSKD",
     "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, CBDJ F, NSL F, DDID I, refSL I, SRCNO W20, "
     "SRCSEQ I, DJBH W14, " SPARE_W50_F2},
    {"XSTHZB",
     "ID I, DJBH T12, RQ D, KHID I, CKID I, THLX I, SFKFSID S, ZHID S, PH T20, YWY T8, JE F, BZ T40, "
     "CZY T8, uFlag I, ZKJE F, ZK F, " BILL_TAIL ", XSJE F, YSJE F, " SPARE_W50_F2},
    {"XSTH",
     "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, NSL F, CBDJ F, refSL I, SRCNO W20, SRCSEQ I, "
     "DJBH W14, " SPARE_W50_F2},
    {"LSKDZB",
     "ID I, DJBH W12, RQ DT, KHID I, CKID I, XSLX I, FPLX I, SKQX I, SFKFSID S, ZHID S, PH W20, YWY W8, "
     "JHDD W40, JE F, YSJE F, BZ W40, CZY W8, uFlag I, " BILL_TAIL ", VIPID I, " SPARE_W50_F2 ", BCID I"},
    {"LSKD",
     "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, CBDJ F, NSL F, DDID I, refSL I, SRCNO W20, "
     "SRCSEQ I, DJBH W14, " SPARE_W50_F2},
    // A retail sale's payments, XH 1..n: the method and its account, the
    // amount the shop keeps (net of change; negative for a refund), the
    // amount tendered and the change (cash only). They sum to the sale's
    // total. A row's ID is the sale's ID * 100 + XH.
    {"LSKDFK", "ID L, ZBID I, XH I, SFKFSID I, ZHID I, JE F, SSJE F, ZL F"},
    // A till's shifts (written by the server's shift call only): the till's
    // name, its cashier (AppUser.ID and code), opened and closed, the float,
    // ZT 0 open / 1 closed; per payment method the amount expected, counted
    // and the difference, stored when the shift is closed.
    {"LSBC", "ID I, SYJ W30, UserID I, CZY W20, KSSJ DT, JSSJ DT, BYJ F, ZT I, BZ W40"},
    {"LSBCMX", "ZBID I, HH I, SFKFSID I, YSJE F, SSJE F, CYJE F"},
    {"LLZB", "ID I, DJBH T12, RQ D, CKID I, JSR T20, JE F, BZ T40, CZY T8, uFlag I"},
    {"LL",
     "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, DJBH W14, refSL I, SRCNO W20, SRCSEQ I, "
     "S1 T50, S2 T50, F1 F, F2 F"},
    {"TLZB", "ID I, DJBH T12, RQ D, CKID I, JSR T8, JE F, BZ T40, CZY T8, uFlag I"},
    {"TL", "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, DJBH W14, refSL I, SRCNO W20, SRCSEQ I, " SPARE_W50_F2},
    {"CPJCZB", "ID I, DJBH T12, RQ D, CKID I, PH T20, JE F, BZ T40, CZY T8, uFlag I, " BILL_TAIL ", " SPARE_W50_F2},
    {"CPJC", "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, DJBH W14, refSL I, SRCNO W20, SRCSEQ I, " SPARE_W50_F2},
    {"KCPDZB",
     "ID I, DJBH T12, RQ D, CKID I, JE F, BZ T40, CZY T8, uFlag I, BillType W20, SrcBillNo W20, "
     "ManualBillNo W20, JSR W20, " SPARE_W50_F2},
    {"KCPD", "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, refSL I, SRCNO W20, SRCSEQ I, DJBH W14, " SPARE_W50_F2},
    {"CKDBZB",
     "ID I, DJBH T12, RQ D, DCCID I, DRCID I, JE F, BZ T40, CZY T8, uFlag I, DBTYPE W20, " BILL_TAIL ", " SPARE_W50_F2},
    {"CKDB",
     "ZBID I, HH I, RQ D, DCCID I, DRCID I, HPID I, SL F, DJ F, DJBH W14, refSL I, SRCNO W20, SRCSEQ I, " SPARE_W50_F2},
    {"QTKCBDZB", "ID I, DJBH T12, RQ D, CKID I, QTKCBDLXID I, CRLX I, XGXX T20, JE F, BZ T40, CZY T8, uFlag I"},
    {"QTKCBD",
     "ZBID I, HH I, RQ D, CKID I, CRLX I, HPID I, SL F, DJ F, THSL F, refSL I, SRCNO W20, SRCSEQ I, "
     "DJBH W14, " SPARE_W50_F2},
    // Return records of the other stock changes (the "Thgc" lookup); their
    // price follows the change's line price.
    {"THGC", "ZBID I, HH I, RQ D, CKID I, HPID I, SL F, DJ F, THSL F, DJBH W14, SRCNO W20, SRCSEQ I, " SPARE_W50_F2},
    {"FYKZZB", "ID I, DJBH T12, RQ D, SFKFSID S, ZHID S, PH T20, JSR T8, JE F, BZ T40, CZY T8, uFlag I"},
    {"FYKZ", "ZBID I, HH I, RQ D, SRZCLBID I, ZY T30, JE F"},
    {"QTSRZB", "ID I, DJBH T12, RQ D, SFKFSID S, ZHID S, PH T20, JSR T8, JE F, BZ T40, CZY T8, uFlag I"},
    {"QTSR", "ZBID I, HH I, RQ D, SRZCLBID I, ZY T30, JE F"},
    {"CGFKZB",
     "ID I, DJBH T12, RQ D, GYSID I, FKLX I, SFKFSID S, ZHID S, PH T20, SYJY B, JE F, JEA F, JEB F, "
     "BZ T40, CZY T8, uFlag I, FKJE F, " BILL_TAIL ", YFJE F, ZKJE F, ZK F, " SPARE_W50_F2},
    {"CGFK",
     "ZBID I, HH I, RQ DT, SRCBillNo W255, SRCRQ DT, DDID I, JE F, YFJE F, FKJE F, refSL I, SRCNO W20, "
     "SRCSEQ I, DJBH W14, " SPARE_W50_F2},
    {"XSSKZB",
     "ID I, DJBH T12, RQ D, KHID I, FKLX I, SFKFSID S, ZHID S, PH T20, SYJY B, JE F, JEA F, JEB F, "
     "BZ T40, CZY T8, uFlag I, " BILL_TAIL ", YFJE F, ZKJE F, ZK F, FKJE F, " SPARE_W50_F2},
    {"XSSK",
     "ZBID I, HH I, RQ DT, SRCBillNo W255, SRCRQ DT, DDID I, JE F, YSJE F, FKJE F, refSL I, SRCNO W20, "
     "SRCSEQ I, DJBH W14, " SPARE_W50_F2},
    {"YHCKQK", "ID I, RQ D, JSR T8, ZCZHID S, ZRZHID S, PH T20, JE F, BZ T40, CZY T8"},
};

#undef SPARE_W50_F2
#undef BILL_TAIL

// Indexes beyond the automatic ones (unique ID, bill lines by ZBID, HPID and
// source line, bill headers by DJBH).
constexpr IndexDef kIndexes[] = {
    {"AppUser", "uCode", true},
    {"AppUser", "gName", false},
    {"AppUserGroup", "gName", true},
    {"AppLog", "RQ", false},
    {"Sys_FuncTree_pos", "FuncNodeNo", true},
    {"Sys_FuncTree_pos", "ObjectName", false},
    {"Sys_FuncItem", "ObjectType,IndexNo", false},
    {"Sys_GroupFuncRight", "UserGroupNo,ObjectName", false},
    {"Sys_GroupFuncRight", "CompanyCode,UserGroupNo,FuncNodeNo", false},
    {"AppGroupMenu", "gName,mName", false},
    {"AppAction", "mName,aName", false},
    {"AppGroupAction", "gName,mName,aName", false},
    {"MaxBillNo", "TableName", true},
    {"Sys_Upgrade", "Name", true},
    {"Inv_ItemList", "HPID,CKID,RQ", false},
    {"Inv_ItemList", "DJBH", false},
    {"Inv_ItemList", "CKID,RQ", false},
    {"Inv_ItemMonth", "HPID,CKID,YM", true},
    {"Pos_SaleDay", "RQ,CKID", true},
    {"Sync_Ver", "TBL", true},
    {"Sync_Row", "TBL,RID", true},
    {"Sync_Row", "TBL,VER", false},
    {"Sync_Price", "RID,VER", false},
    {"Pos_Till", "SYJ", true},
    // Reports read purchase and retail lines by date.
    {"CGSH", "RQ", false},
    {"CGTH", "RQ", false},
    {"LSKD", "RQ", false},
    {"LSKDFK", "ZBID,XH", true},
    {"LSKDFK", "ZHID", false},
    // The purchase summary walks the goods by name and reads each item's
    // lines of the period.
    {"CGSH", "HPID,RQ", false},
    {"CGTH", "HPID,RQ", false},
    // Retail lines posted before their cost was recorded, which the
    // gross-profit summary prices by the goods.
    {"LSKD", "RQ", false, "CBDJ IS NULL"},
    {"HPKC", "HPID,CKID", false},
    // Balances are summed from a partner's or an account's bills at every
    // audit; payments find what was paid on a bill.
    {"CGSHZB", "GYSID", false},
    {"CGTHZB", "GYSID", false},
    {"CGFKZB", "GYSID", false},
    {"XSKDZB", "KHID", false},
    {"XSTHZB", "KHID", false},
    {"XSSKZB", "KHID", false},
    {"CGSHZB", "ZHID", false},
    {"CGTHZB", "ZHID", false},
    {"CGFKZB", "ZHID", false},
    {"XSKDZB", "ZHID", false},
    {"XSTHZB", "ZHID", false},
    {"XSSKZB", "ZHID", false},
    {"FYKZZB", "ZHID", false},
    {"QTSRZB", "ZHID", false},
    {"YHCKQK", "ZRZHID", false},
    {"YHCKQK", "ZCZHID", false},
    {"CGFK", "DDID", false},
    {"XSSK", "DDID", false},
    {"Pub_ItemType", "ItemType", true},
    {"Pub_ItemType", "ParentCode", false},
    {"Pub_ItemType", "TypeName", false},
    {"Pub_Project", "ItemType", true},
    {"Pub_Project", "ParentCode", false},
    {"Pub_Project", "TypeName", false},
    {"YG_Pict", "ygid", false},
    {"AppSort", "uID,FormCaption", false},
    {"ExportCompTable", "Type,ZRSystem,OrderIndex", false},
    {"BM", "ParentCode", false},
    {"CK", "F1", false},
    {"GYS", "BH", false},
    {"GYS", "MC", false},
    {"KH", "BH", false},
    {"KH", "MC", false},
    // A goods code names one goods item, and so does a bar code that is set
    // (bill lines and the till take the goods of a code or a bar code).
    {"HP", "BH", true},
    // Lists of goods sort by code in the order of ORDER BY's text collation;
    // in that order the first rows need no sort of the whole table.
    {"HP", "BH COLLATE JET_ZH", false},
    {"HP", "BARCODE", false},  // the till finds scanned goods by it
    {"HP", "BARCODE", true, "trim(BARCODE) <> ''"},
    {"HP", "HPLBID", false},
    {"HP", "PM", false},
    {"HP", "PM COLLATE JET_ZH", false},  // reports list goods by name
    {"YG", "BH", false},
    {"YG", "BMID", false},
    {"VIP", "VIPCardID", false},
    {"CKDBZB", "DCCID", false},
    {"CKDBZB", "DRCID", false},
    {"YHCKQK", "RQ", false},
};

struct Column {
    std::string name;
    std::string decl;
};

std::string trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return std::string(s);
}

// "T12" -> "VARCHAR(12) COLLATE NOCASE CHECK (...)" and so on (see TableDefs.h).
// Text longer than its column's size is refused, whichever way it arrives.
std::string declaredType(const std::string& table, const std::string& column, const std::string& code,
                         const std::string& dflt) {
    auto sized = [&](const char* base, std::size_t from) {
        std::string digits = code.substr(from);
        if (!digits.empty() &&
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
            throw std::logic_error("bad column type " + code + " in " + table);
        if (digits.empty()) digits = "20";
        return std::string(base) + "(" + digits + ") COLLATE NOCASE CONSTRAINT \"" + table + "." + column +
               " is longer than " + digits + " characters\" CHECK (length(\"" + column + "\") <= " + digits + ")";
    };
    std::string decl;
    if (code == "DT")
        decl = "DATETIME";
    else if (code == "D")
        decl = "DATE";
    else if (code == "I")
        decl = "INTEGER";
    else if (code == "L")
        decl = "BIGINT";
    else if (code == "S")
        decl = "SMALLINT";
    else if (code == "F")
        decl = "DOUBLE";
    else if (code == "C")
        decl = "DECIMAL(19,4)";
    else if (code == "M")
        decl = "TEXT COLLATE NOCASE";
    else if (code == "BLOB")
        decl = "BLOB";
    // A yes/no column holds no null: a null written into it becomes the
    // default, as the original engine stores "no" for it.
    else if (code == "B")
        return "BOOLEAN NOT NULL ON CONFLICT REPLACE DEFAULT " + (dflt.empty() ? std::string("0") : dflt);
    else if (code[0] == 'T')
        decl = sized("VARCHAR", 1);
    else if (code[0] == 'W')
        decl = sized("NVARCHAR", 1);
    else
        throw std::logic_error("bad column type " + code + " in " + table);
    if (!dflt.empty()) decl += " DEFAULT " + dflt;
    return decl;
}

std::vector<Column> parseColumns(const TableDef& t) {
    std::vector<Column> out;
    for (const ColumnSpec& c : columnSpecs(t)) out.push_back({c.name, declaredType(t.name, c.name, c.code, c.dflt)});
    return out;
}

bool hasColumn(const std::vector<Column>& cols, const char* name) {
    return std::any_of(cols.begin(), cols.end(), [&](const Column& c) {
        return std::equal(
            c.name.begin(), c.name.end(), name, name + std::char_traits<char>::length(name), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            });
    });
}

std::string indexName(const std::string& table, const std::string& columns) {
    std::string name = "ix_" + table;
    for (char c : columns) name += (c == ',' || c == ' ' ? '_' : c);
    return name;
}

std::string indexSql(const std::string& table, const std::string& columns, bool unique) {
    const std::string name = indexName(table, columns);
    return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + name + " ON " + table + "(" +
           columns + ")";
}

std::string indexName(const IndexDef& ix) { return indexName(ix.table, ix.columns) + (ix.where ? "_set" : ""); }

std::string indexSql(const IndexDef& ix) {
    if (!ix.where) return indexSql(ix.table, ix.columns, ix.unique);
    return std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + indexName(ix) + " ON " +
           ix.table + "(" + ix.columns + ") WHERE " + ix.where;
}

const SearchDef kSearchTables[] = {{"HP", {"BH", "PM", "S1"}}};

bool columnExists(server::DbConnection& db, const std::string& table, const std::string& column) {
    Statement st(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE");
    st.bind(1, table);
    st.bind(2, column);
    return st.step();
}

// A set made by an older template has the index without its uniqueness. It
// becomes unique when the rows allow it; rows that repeat a key keep the
// plain index (and the set keeps working) until someone mends them.
void makeIndexUnique(server::DbConnection& db, const std::string& table, const std::string& columns) {
    const std::string name = indexName(table, columns);
    {
        Statement probe(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
        probe.bind(1, name);
        if (probe.step() && probe.columnText(0).rfind("CREATE UNIQUE", 0) == 0) return;
    }
    Savepoint sp(db, "unique_index");
    try {
        db.exec("DROP INDEX IF EXISTS " + name);
        db.exec(indexSql(table, columns, true));
    } catch (const std::exception&) {
        return;  // rolled back by the savepoint: the old index stays
    }
    sp.commit();
}

bool tableExists(server::DbConnection& db, const std::string& name) {
    Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    st.bind(1, name);
    return st.step();
}

// Creates the search table with its triggers, filled from the rows already
// there. Without the engine's full-text module nothing is created and
// contains-matches scan as before.
void ensureSearchTable(server::DbConnection& db, const SearchDef& d) {
    const std::string t = d.table;
    const std::string search = t + "_Search";
    if (!tableExists(db, t) || tableExists(db, search)) return;
    std::string cols, newCols;
    for (const char* c : d.columns) {
        cols += std::string(cols.empty() ? "" : ", ") + c;
        newCols += std::string(newCols.empty() ? "" : ", ") + "new." + c;
    }
    Savepoint sp(db, "search_table");
    try {
        db.exec("CREATE VIRTUAL TABLE " + search + " USING fts5(" + cols + ", tokenize = 'trigram')");
    } catch (const std::exception&) {
        return;  // rolled back by the savepoint
    }
    for (const char* event : {"_Insert", "_Delete", "_Update"}) exec(db, "DROP TRIGGER IF EXISTS " + search + event);
    exec(db, "CREATE TRIGGER " + search + "_Insert AFTER INSERT ON " + t + " WHEN new.ID IS NOT NULL BEGIN " +
                 "INSERT INTO " + search + "(rowid, " + cols + ") VALUES (new.ID, " + newCols + "); END");
    exec(db, "CREATE TRIGGER " + search + "_Delete AFTER DELETE ON " + t + " WHEN old.ID IS NOT NULL BEGIN " +
                 "DELETE FROM " + search + " WHERE rowid = old.ID; END");
    exec(db, "CREATE TRIGGER " + search + "_Update AFTER UPDATE OF ID, " + cols + " ON " + t + " BEGIN " +
                 "DELETE FROM " + search + " WHERE rowid = old.ID; " + "INSERT INTO " + search + "(rowid, " + cols +
                 ") SELECT new.ID, " + newCols + " WHERE new.ID IS NOT NULL; END");
    exec(db,
         "INSERT INTO " + search + "(rowid, " + cols + ") SELECT ID, " + cols + " FROM " + t + " WHERE ID IS NOT NULL");
    sp.commit();
}

// The stored statement of a table made before its columns were declared as
// columnSpecs declares them now, with those declarations brought up to date;
// empty when there is nothing to change (or the statement is not the one
// this schema wrote, which is then left alone).
std::string widenedStatement(const TableDef& t, std::string sql) {
    const std::vector<ColumnSpec> before = declaredColumns(t);
    const std::vector<ColumnSpec> now = columnSpecs(t);
    bool changed = false;
    for (std::size_t i = 0; i < before.size() && i < now.size(); ++i) {
        if (before[i].code == now[i].code) continue;
        const std::string from =
            before[i].name + " " + declaredType(t.name, before[i].name, before[i].code, before[i].dflt);
        const std::string to = now[i].name + " " + declaredType(t.name, now[i].name, now[i].code, now[i].dflt);
        for (const std::string lead : {"(", ", "}) {
            const auto at = sql.find(lead + from);
            const auto end = at == std::string::npos ? at : at + lead.size() + from.size();
            if (at == std::string::npos || end >= sql.size() || (sql[end] != ',' && sql[end] != ')')) continue;
            sql.replace(at + lead.size(), from.size(), to);
            changed = true;
            break;
        }
    }
    return changed ? sql : std::string();
}

// Bill keys of a set made before they were wide. Only declarations change:
// INTEGER and BIGINT share their affinity and a length check that grows
// refuses nothing stored, so no row is rewritten and the tables' stored
// statements are brought up to date in place (each first tried on a
// temporary table, so a statement that would not parse is never written).
void widenBillKeys(server::DbConnection& db) {
    std::vector<std::pair<std::string, std::string>> tables;
    for (const TableDef& t : kTables) {
        Statement st(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1");
        st.bind(1, t.name);
        if (!st.step()) continue;
        std::string sql = widenedStatement(t, st.columnText(0));
        if (!sql.empty()) tables.emplace_back(t.name, std::move(sql));
    }
    // A table whose statement would not parse keeps its declarations (and
    // refuses what does not fit them); the set opens either way.
    std::erase_if(tables, [&](const std::pair<std::string, std::string>& t) {
        try {
            exec(db, "CREATE TEMP TABLE shopdesk_widen_check " + t.second.substr(t.second.find('(')));
            exec(db, "DROP TABLE temp.shopdesk_widen_check");
            return false;
        } catch (const std::exception&) {
            db.exec("DROP TABLE IF EXISTS temp.shopdesk_widen_check");
            return true;
        }
    });
    if (tables.empty()) return;
    std::int64_t version = 0;
    {
        Statement st(db, "PRAGMA schema_version");
        if (st.step()) version = st.columnInt(0);
    }
    exec(db, "PRAGMA writable_schema = ON");
    try {
        Savepoint sp(db, "widen_bill_keys");
        for (const auto& [name, sql] : tables) {
            Statement st(db, "UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2");
            st.bind(1, sql);
            st.bind(2, name);
            st.run();
        }
        exec(db, "PRAGMA schema_version = " + std::to_string(version + 1));
        sp.commit();
    } catch (const std::exception&) {
        // rolled back by the savepoint: the declarations stay as they were
    }
    exec(db, "PRAGMA writable_schema = RESET");
}

}  // namespace

std::span<const TableDef> accountTables() { return kTables; }
std::span<const IndexDef> accountIndexes() { return kIndexes; }
std::span<const SearchDef> searchTables() { return kSearchTables; }

namespace {

std::string lowerName(std::string name) {
    for (char& ch : name) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return name;
}

bool hasName(const std::vector<ColumnSpec>& cols, const char* name) {
    return std::any_of(cols.begin(), cols.end(),
                       [&](const ColumnSpec& c) { return lowerName(c.name) == lowerName(name); });
}

}  // namespace

bool isAddedTable(std::string_view name) {
    for (const char* t : kAddedTables)
        if (name == t) return true;
    return false;
}

bool isBillHeader(const std::vector<ColumnSpec>& cols) {
    return hasName(cols, "ID") && hasName(cols, "DJBH") && hasName(cols, "uFlag");
}

std::vector<ColumnSpec> columnSpecs(const TableDef& t) {
    std::vector<ColumnSpec> out = declaredColumns(t);
    const bool header = isBillHeader(out);
    const bool lines = hasName(out, "ZBID");
    for (ColumnSpec& c : out) {
        const std::string name = lowerName(c.name);
        if ((header && name == "id") || (lines && (name == "zbid" || name == "ddid"))) c.code = "L";
        if (header && name == "djbh") c.code = c.code.substr(0, 1) + std::to_string(kBillNoSize);
    }
    if (header) out.push_back({kBillVersionColumn, "I", "0"});
    return out;
}

std::vector<ColumnSpec> declaredColumns(const TableDef& t) {
    std::vector<ColumnSpec> out;
    std::string_view rest(t.columns);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string item = trim(rest.substr(0, comma));
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        if (item.empty()) continue;
        const auto space = item.find(' ');
        if (space == std::string::npos) throw std::logic_error("column without type in " + std::string(t.name));
        std::string type = trim(std::string_view(item).substr(space + 1));
        std::string dflt;
        if (const auto eq = type.find('='); eq != std::string::npos) {
            dflt = trim(std::string_view(type).substr(eq + 1));
            type = trim(std::string_view(type).substr(0, eq));
        }
        out.push_back({item.substr(0, space), type, dflt});
    }
    return out;
}

std::vector<IndexSpec> automaticIndexes(const TableDef& t) {
    const auto cols = parseColumns(t);
    std::vector<IndexSpec> out;
    if (hasColumn(cols, "ID")) out.push_back({"ID", true});
    if (hasColumn(cols, "ZBID") && hasColumn(cols, "HH")) {
        out.push_back({"ZBID,HH", true});
        if (hasColumn(cols, "HPID")) out.push_back({"HPID", false});
        if (hasColumn(cols, "SRCNO") && hasColumn(cols, "SRCSEQ")) out.push_back({"SRCNO,SRCSEQ", false});
    } else if (hasColumn(cols, "ID") && hasColumn(cols, "DJBH")) {
        out.push_back({"DJBH", false});
        if (hasColumn(cols, "RQ")) out.push_back({"RQ", false});
    }
    return out;
}

namespace {

void createTable(server::DbConnection& db, const TableDef& t) {
    const auto cols = parseColumns(t);
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + t.name + " (";
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i) sql += ", ";
        sql += cols[i].name + " " + cols[i].decl;
    }
    sql += ")";
    exec(db, sql);

    // Keys and the usual access paths of bills.
    for (const IndexSpec& ix : automaticIndexes(t)) exec(db, indexSql(t.name, ix.columns, ix.unique));
}

}  // namespace

}  // namespace detail

void createAccountTables(server::DbConnection& db) {
    using namespace detail;
    Savepoint sp(db, "create_account_tables");
    for (const TableDef& t : kTables) createTable(db, t);
    for (const IndexDef& ix : kIndexes) exec(db, indexSql(ix));
    for (const SearchDef& d : kSearchTables) ensureSearchTable(db, d);
    ensureStockPeriods(db);
    ensureSaleDays(db);
    ensureSyncCounters(db);
    sp.commit();
}

namespace {

// The SQLite side of ensureAccountIndexes; `madeNames` hears of each index made.
void ensureSqliteIndexes(server::DbConnection& db, std::vector<std::string>& madeNames) {
    using namespace detail;
    widenBillKeys(db);
    const bool analyzed = tableExists(db, "sqlite_stat1");
    // tables of the server's own that came later (their indexes follow below)
    for (const TableDef& t : kTables)
        if (isAddedTable(t.name) && !tableExists(db, t.name)) createTable(db, t);
    for (const TableDef& t : kTables) {
        if (!tableExists(db, t.name)) continue;
        const auto cols = columnSpecs(t);
        if (isBillHeader(cols) && !columnExists(db, t.name, kBillVersionColumn))
            exec(db, std::string("ALTER TABLE ") + t.name + " ADD COLUMN " + kBillVersionColumn + " INTEGER DEFAULT 0");
        for (const AddedColumn& added : kAddedColumns) {
            if (std::string_view(added.table) != t.name || columnExists(db, t.name, added.column)) continue;
            for (const ColumnSpec& c : cols)
                if (c.name == added.column)
                    exec(db, std::string("ALTER TABLE ") + t.name + " ADD COLUMN " + c.name + " " +
                                 declaredType(t.name, c.name, c.code, c.dflt));
        }
        for (const IndexSpec& ix : automaticIndexes(t))
            if (ix.unique) makeIndexUnique(db, t.name, ix.columns);
    }
    for (const IndexDef& ix : kIndexes) {
        if (!tableExists(db, ix.table)) continue;
        // a table cut down by hand lacks columns every set has: no index on them
        bool columns = true;
        std::string_view list = ix.columns;
        while (columns && !list.empty()) {
            const std::size_t comma = list.find(',');
            const std::string column = trim(list.substr(0, comma));  // "BH COLLATE ..." names BH
            columns = columnExists(db, ix.table, column.substr(0, column.find(' ')));
            list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        }
        if (!columns) continue;
        const std::string name = indexName(ix);
        std::optional<std::string> made;
        {
            Statement probe(db, "SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
            probe.bind(1, name);
            if (probe.step()) made = probe.columnText(0);
        }
        if (made) {
            // made plain by an older version: unique where the rows allow
            if (ix.unique && !ix.where && made->rfind("CREATE UNIQUE", 0) != 0)
                makeIndexUnique(db, ix.table, ix.columns);
            continue;
        }
        // Rows that repeat a unique key (kept by an older version, which did
        // not refuse them) leave the index unmade, and the set opens as it
        // did; it is tried again at the next opening, once they are mended.
        Savepoint sp(db, "new_index");
        try {
            exec(db, indexSql(ix));
        } catch (const std::exception&) {
            if (!ix.unique) throw;
            continue;  // rolled back by the savepoint
        }
        sp.commit();
        madeNames.push_back(name);
        // The planner weighs a new index by its statistics, as it does the old ones.
        if (analyzed) exec(db, "ANALYZE " + name);
    }
    for (const SearchDef& d : kSearchTables) ensureSearchTable(db, d);
    // (the operator's column of those rows stays as it is: they never named one)
    if (tableExists(db, "KCPDZB") && columnExists(db, "KCPDZB", "BillType") && columnExists(db, "KCPDZB", "CZY"))
        exec(db, kStockKindMend);
}

// The plain indexes a set made by an older version lacks, on a table it has.
// Looked up first, so that a current set takes no table lock at open. An
// index whose making fails (a column the set does not have) is left unmade,
// and the set opens as it did.
void ensurePostgresIndexes(server::DbConnection& db, std::vector<std::string>& made) {
    using namespace detail;
    std::set<std::string> present;
    {
        Statement st(db,
                     "SELECT relname FROM pg_class WHERE relnamespace = current_schema()::regnamespace AND relkind "
                     "IN ('r', 'p', 'i')");
        while (st.step()) present.insert(st.columnText(0));
    }
    for (const PostgresIndex& ix : postgresPlainIndexes()) {
        if (present.count(ix.name) || !present.count(ix.table)) continue;
        Savepoint sp(db, "new_index");
        try {
            exec(db, ix.sql);
        } catch (const std::exception&) {
            continue;  // rolled back by the savepoint
        }
        sp.commit();
        present.insert(ix.name);
        made.push_back(ix.name);
    }
}

}  // namespace

void ensureAccountIndexes(server::DbConnection& db, const std::function<void(const std::string&)>& note) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> made;
    server::runOnEngine(
        db, [&](server::SqliteDb&) { ensureSqliteIndexes(db, made); },
        [&](server::PgDb&) { ensurePostgresIndexes(db, made); });
    if (!note || made.empty()) return;
    std::string names;
    for (const std::string& n : made) names += (names.empty() ? "" : ", ") + n;
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    note("indexes: made " + std::to_string(made.size()) + " missing (" + names + ") in " + std::to_string(ms) + " ms");
}

void createRegistryTables(server::DbConnection& db) {
    using namespace detail;
    Savepoint sp(db, "create_registry_tables");
    // A row inserted without a company code (the restore names only number
    // and name) still gets the fixed one.
    exec(db, std::string("CREATE TABLE IF NOT EXISTS Act_UJSys (") +
                 "CompanyCode NVARCHAR(50) COLLATE NOCASE DEFAULT '" + kCompanyCode + "', " +
                 "AccountNo NVARCHAR(50) COLLATE NOCASE, AccountName NVARCHAR(50) COLLATE NOCASE, " +
                 "CompanyName NVARCHAR(50) COLLATE NOCASE)");
    exec(db, "CREATE UNIQUE INDEX IF NOT EXISTS ix_Act_UJSys_AccountNo ON Act_UJSys(AccountNo)");
    sp.commit();
}

}  // namespace schema

// ---- the same on a plain handle -----------------------------------------------

namespace schema {

namespace {

class AccountColumnNames final : public server::DeclaredNames {
public:
    std::string column(const std::string& table, const std::string& column) const override {
        const std::string lowerTable = detail::lowerName(table), lowerColumn = detail::lowerName(column);
        for (const auto& t : detail::accountTables()) {
            if (detail::lowerName(t.name) != lowerTable) continue;
            for (const auto& c : detail::columnSpecs(t))
                if (detail::lowerName(c.name) == lowerColumn) return c.name;
        }
        return column;
    }
};

}  // namespace

std::shared_ptr<const server::DeclaredNames> accountColumnNames() {
    static const auto names = std::make_shared<const AccountColumnNames>();
    return names;
}

void createAccountTables(sqlite3* db) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    createAccountTables(c);
}

void ensureAccountIndexes(sqlite3* db, const std::function<void(const std::string&)>& note) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    ensureAccountIndexes(c, note);
}

void ensureStockPeriods(sqlite3* db, const std::function<void(const std::string&)>& note) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    ensureStockPeriods(c, note);
}

void ensureSaleDays(sqlite3* db, const std::function<void(const std::string&)>& note) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    ensureSaleDays(c, note);
}

void seedTemplate(sqlite3* db) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    seedTemplate(c);
}

void seedDemo(sqlite3* db) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    seedDemo(c);
}

void ensureTillRights(sqlite3* db) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    ensureTillRights(c);
}

void createRegistryTables(sqlite3* db) {
    server::SqliteDb c(db, server::SqliteDb::Borrowed{});
    createRegistryTables(c);
}

}  // namespace schema
