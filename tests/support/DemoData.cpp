/*
 * Fills an existing SQLite account database with a reproducible year of demo trading. It writes
 * registers (departments, warehouses, staff, partners, members, categories and goods), then stock
 * and trade bills with their posted ledger rows, then money bills and bank transfers, then
 * bill-number counters and stored balances. generate runs one Generator inside a single write
 * transaction and rolls everything back on any error. Every random choice comes from one seeded
 * Rng, so the same Scale on the same starting database yields the same rows. New IDs and bill
 * numbers continue after those already stored, and every write goes through Insert's prepared
 * statements.
 */
#include "DemoData.h"

#include "api/Balances.h"
#include "db/SqliteDb.h"
#include "jetsql/Translator.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace demodata {

namespace {

// ---------------------------------------------------------------- sqlite helpers

void exec(sqlite3* db, const std::string& sql) {
    // On failure, throws the engine's message plus the first 120 characters of the statement,
    // freeing the message buffer first.
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string text = msg ? msg : "unknown error";
        sqlite3_free(msg);
        throw std::runtime_error(text + " in: " + sql.substr(0, 120));
    }
}

// Returns the first column of the first row as an integer. No row gives 0, and so does a NULL
// value under SQLite's conversion, which is why callers wrap aggregates in coalesce when they want
// a different default.
std::int64_t scalar(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    std::int64_t v = 0;
    if (sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return v;
}

// A prepared insert whose parameters are named (":ID"); a name the statement
// does not use is ignored, so one binding routine serves tables of different
// shapes. Bindings are cleared after each row.
class Insert {
public:
    // A statement that fails to prepare throws with its SQL text, so a column missing from the
    // schema is reported with the insert that named it.
    Insert(sqlite3* db, const std::string& sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }
    ~Insert() { sqlite3_finalize(st_); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // A zero index means the statement has no such parameter, so the value is dropped. For
    // example, writeBill sets :DCCID on every line, but only transfer lines declare it.
    Insert& set(const char* name, std::int64_t v) {
        if (int i = sqlite3_bind_parameter_index(st_, name)) sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    Insert& set(const char* name, int v) { return set(name, static_cast<std::int64_t>(v)); }
    Insert& set(const char* name, double v) {
        if (int i = sqlite3_bind_parameter_index(st_, name)) sqlite3_bind_double(st_, i, v);
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the temporary strings that callers pass in
    // may be destroyed before run.
    Insert& set(const char* name, const std::string& v) {
        if (int i = sqlite3_bind_parameter_index(st_, name))
            sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Insert& set(const char* name, const char* v) { return set(name, std::string(v)); }
    // Throws unless the step completes. After success it resets the statement and clears all
    // bindings, so a name not set for the next row is written as NULL instead of the previous
    // row's value.
    void run() {
        if (sqlite3_step(st_) != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// ---------------------------------------------------------------- deterministic randomness

class Rng {
public:
    // Derives the starting state from the seed; the same seed always yields the same sequence.
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    // Advances the state by a fixed step and scrambles it with xor-shifts and multiplies. Each
    // value depends only on how many were drawn before it, so adding or removing any draw changes
    // every later row of the demo data.
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces by modulo, so n must be at least 1; callers wrap counts that may be zero in
    // std::max(1, ...).
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    // Inclusive at both ends: between(1, 2) returns 1 or 2.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // Keeps the top 53 bits and divides by a constant greater than any 53-bit value, giving a
    // double in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // Busy goods sell more: a skewed index in [0, n).
    int skewed(int n) {
        // Squaring a uniform value bunches it near 0: an index below n/4 needs u below 1/2, so
        // half of all picks fall in the first quarter of the goods. min keeps the result below n.
        const double u = unit();
        return std::min(n - 1, static_cast<int>(u * u * n));
    }

private:
    std::uint64_t s_;
};

// ---------------------------------------------------------------- names

struct Word {
    // A name part with the initials that are written beside generated names in the S1 and Py
    // columns.
    const char* text;
    const char* initials;
};

constexpr Word kBrands[] = {{"金", "J"}, {"华", "H"}, {"新", "X"}, {"佳", "J"}, {"美", "M"},
                            {"康", "K"}, {"乐", "L"}, {"丰", "F"}, {"百", "B"}, {"顺", "S"},
                            {"优", "Y"}, {"利", "L"}, {"宝", "B"}, {"红", "H"}, {"绿", "L"}};
constexpr Word kProducts[] = {{"可乐", "KL"},    {"矿泉水", "KQS"}, {"饼干", "BG"}, {"薯片", "SP"},
                              {"大米", "DM"},    {"食用油", "SYY"}, {"酱油", "JY"}, {"牙膏", "YG"},
                              {"洗发水", "XFS"}, {"香皂", "XZ"},    {"抽纸", "CZ"}, {"卷纸", "JZ"},
                              {"中性笔", "ZXB"}, {"笔记本", "BJB"}, {"牛奶", "NN"}, {"面条", "MT"},
                              {"茶叶", "CY"},    {"咖啡", "KF"},    {"果汁", "GZ"}, {"毛巾", "MJ"}};
constexpr Word kSurnames[] = {{"王", "W"}, {"李", "L"}, {"张", "Z"}, {"刘", "L"}, {"陈", "C"},
                              {"杨", "Y"}, {"赵", "Z"}, {"黄", "H"}, {"周", "Z"}, {"吴", "W"}};
constexpr Word kGiven[] = {{"伟", "W"}, {"芳", "F"}, {"娜", "N"}, {"敏", "M"}, {"静", "J"},
                           {"强", "Q"}, {"磊", "L"}, {"洋", "Y"}, {"艳", "Y"}, {"军", "J"}};
constexpr const char* kUnits[] = {"个", "瓶", "袋", "盒", "包", "支", "箱", "桶"};
constexpr const char* kSpecs[] = {"500ml", "330ml", "1L", "100g", "250g", "1kg", "5kg", "A4", "10只", "大号"};

// Formats one integer into a pattern that holds a single %lld; snprintf cuts the output off at 63
// bytes.
std::string fmt(const char* pattern, std::int64_t n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, static_cast<long long>(n));
    return buf;
}

// EAN-13 starting with 69 (the country prefix of the shop's goods).
std::string barcode(std::int64_t n) {
    // Ten digits of n after the prefix, then a check digit over the twelve, weighted 1 and 3
    // alternately. For n = 0, the sum is 6×1 + 9×3 = 33, so the check digit is (10 − 3) % 10 = 7,
    // giving 6900000000007.
    std::string code = "69" + fmt("%010lld", n % 10000000000LL);
    int sum = 0;
    for (int i = 0; i < 12; ++i) sum += (code[static_cast<std::size_t>(i)] - '0') * (i % 2 ? 3 : 1);
    code += static_cast<char>('0' + (10 - sum % 10) % 10);
    return code;
}

// ---------------------------------------------------------------- calendar

bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

struct Day {
    int month;
    int day;
};

// Turns a zero-based day index into a month and day. In a common year, index 59 passes January
// (31) and February (28) and gives March 1; in a leap year the same index gives February 29.
Day dayOfYear(int year, int index) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 0; m < 12; ++m) {
        const int len = kDays[m] + (m == 1 && leap(year) ? 1 : 0);
        if (index < len) return {m + 1, index + 1};
        index -= len;
    }
    // An index past the year's end lands on the last day.
    return {12, 31};
}

std::string dateText(int year, Day d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, d.month, d.day);
    return buf;
}

// ---------------------------------------------------------------- bill kinds

enum class Partner { None, Vendor, Customer };
enum class Price { Purchase, Sale, Retail };

// One kind of stock bill. It holds the number prefix, the counter name used in MaxBillNo, the
// header and line tables, the kind's own columns after the shared ones, the stock direction, its
// share of the non-retail ledger rows, and which partner and price list its lines use.
struct Kind {
    const char* prefix;
    const char* counter;
    const char* header;      // header table
    const char* lines;       // line table
    const char* headerCols;  // columns of the header insert (each bound by name)
    const char* lineCols;    // columns of the line insert
    int flag;                // +1 into stock, -1 out of it
    int permille;            // share of the non-retail ledger rows
    Partner partner;
    Price price;
};

// Columns shared by every trade header and line; headerColumns and lineColumns append each kind's
// own columns after them.
constexpr const char* kTradeHeader = "ID,DJBH,RQ,CKID,JE,CZY,uFlag,YWY,SFKFSID,ZHID";
constexpr const char* kTradeLine = "ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH";

// The shares add up to 1000, and the last kind takes whatever rounding leaves, so every non-retail
// ledger row is assigned. The transfer kind posts a +1 and a −1 row per line whatever its flag
// says, and the stock-take kind posts +1 with a signed quantity.
const Kind kKinds[] = {
    {"CS", "CGSH", "CGSHZB", "CGSH", "GYSID,CGLX,FPLX,XFJE", kTradeLine, 1, 400, Partner::Vendor, Price::Purchase},
    {"CT", "CGTH", "CGTHZB", "CGTH", "GYSID,THLX,XFJE", kTradeLine, -1, 30, Partner::Vendor, Price::Purchase},
    {"XS", "XSKD", "XSKDZB", "XSKD", "KHID,XSLX,YSJE,FPLX,XSJE", "CBDJ", -1, 350, Partner::Customer, Price::Sale},
    {"XT", "XSTH", "XSTHZB", "XSTH", "KHID,THLX,XSJE", "CBDJ", 1, 30, Partner::Customer, Price::Sale},
    {"DB", "CKDB", "CKDBZB", "CKDB", "DCCID,DRCID,DBTYPE,JSR", "", 1, 100, Partner::None, Price::Purchase},
    {"PD", "KCPD", "KCPDZB", "KCPD", "JSR", "F1", 1, 50, Partner::None, Price::Purchase},
    {"LL", "LL", "LLZB", "LL", "JSR", "", -1, 20, Partner::None, Price::Purchase},
    {"TL", "TL", "TLZB", "TL", "JSR", "", 1, 10, Partner::None, Price::Purchase},
    {"CJ", "CPJC", "CPJCZB", "CPJC", "JSR", "", 1, 10, Partner::None, Price::Purchase},
};
// Kept outside kKinds because its line count comes from retailLines and not from a share.
const Kind kRetail = {"PS", "LSKD", "LSKDZB",          "LSKD",       "KHID,VIPID,FPLX", "CBDJ",
                      -1,   0,      Partner::Customer, Price::Retail};

// Kinds are told apart by prefix text, so a new kind that reuses a prefix inherits these branches.
bool isTransfer(const Kind& k) { return std::string(k.prefix) == "DB"; }
bool isStockTake(const Kind& k) { return std::string(k.prefix) == "PD"; }
bool isRetail(const Kind& k) { return std::string(k.prefix) == "PS"; }
// Retail counts as trade too, since its partner is a customer.
bool isTrade(const Kind& k) { return k.partner != Partner::None; }

// Splits on commas and drops empty items: "a,,b" gives {a, b} and "" gives nothing, so a kind with
// no columns of its own adds none.
std::vector<std::string> split(const std::string& a) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p <= a.size()) {
        const std::size_t c = a.find(',', p);
        const std::string item = a.substr(p, c == std::string::npos ? std::string::npos : c - p);
        if (!item.empty()) out.push_back(item);
        if (c == std::string::npos) break;
        p = c + 1;
    }
    return out;
}

// Builds a named-parameter insert: table T with columns A,B becomes INSERT INTO T(A,B) VALUES
// (:A,:B), so Insert::set can bind each column by name.
std::string insertSql(const std::string& table, const std::vector<std::string>& cols) {
    std::string names, params;
    for (const auto& c : cols) {
        if (!names.empty()) {
            names += ",";
            params += ",";
        }
        names += c;
        params += ":" + c;
    }
    return "INSERT INTO " + table + "(" + names + ") VALUES (" + params + ")";
}

// Transfer headers have no CKID, because their two warehouses are columns of the kind itself.
std::vector<std::string> headerColumns(const Kind& k) {
    std::vector<std::string> cols;
    if (isTrade(k)) {
        cols = split(kTradeHeader);
    } else if (isTransfer(k)) {
        cols = split("ID,DJBH,RQ,JE,CZY,uFlag");
    } else {
        cols = split("ID,DJBH,RQ,CKID,JE,CZY,uFlag");
    }
    for (auto& c : split(k.headerCols)) cols.push_back(c);
    return cols;
}

// Transfer lines carry the source and target warehouses (DCCID, DRCID) in place of CKID.
std::vector<std::string> lineColumns(const Kind& k) {
    std::vector<std::string> cols = isTransfer(k) ? split("ZBID,HH,RQ,DCCID,DRCID,HPID,SL,DJ,DJBH")
                                                  : split(isTrade(k) ? kTradeLine : "ZBID,HH,RQ,CKID,HPID,SL,DJ,DJBH");
    for (auto& c : split(k.lineCols)) cols.push_back(c);
    return cols;
}

// ---------------------------------------------------------------- the generator

struct GoodsRow {
    // The three list prices of one goods item, kept so that bill lines are priced without reading
    // HP back.
    double purchase, sale, retail;
};

class Generator {
public:
    // The scale's seed fixes every random draw that follows.
    Generator(sqlite3* db, const Scale& s) : db_(db), s_(s), rng_(s.seed) {}

    Counts run() {
        // Audited bills carry the highest audit number in CompanyInfo. An empty table, or one that
        // holds only zero or lower, gives 1.
        auditNum_ = static_cast<int>(std::max<std::int64_t>(1, scalar(db_, "SELECT max(fAuditNum) FROM CompanyInfo")));
        writeRegisters();
        // Retail lines come off the top. With the manyGoods scale, 20000 ledger rows and 2000
        // retail lines leave 18000 rows for the other kinds; each retail line posts one row.
        const std::int64_t retail = std::min(s_.retailLines, s_.ledgerRows);
        const std::int64_t rest = s_.ledgerRows - retail;
        std::int64_t given = 0;
        std::vector<std::unique_ptr<KindRun>> runs;
        for (std::size_t i = 0; i < std::size(kKinds); ++i) {
            const Kind& k = kKinds[i];
            // With rest = 1000, the shares give 400, 30, 350, 30, 100, 50, 20 and 10, and the last
            // kind gets 1000 − 990 = 10.
            std::int64_t rows = i + 1 == std::size(kKinds) ? rest - given : rest * k.permille / 1000;
            if (isTransfer(k)) rows -= rows % 2;  // two rows per line
            given += rows;
            // Transfers get half their rows as posted lines, since each posted line writes two
            // ledger rows. A kind left with no rows gets no run and writes nothing.
            if (rows > 0) runs.push_back(startKind(k, isTransfer(k) ? rows / 2 : rows));
        }
        if (retail > 0) runs.push_back(startKind(kRetail, retail));
        // Day by day, every kind's bills of the day: stock leaves at the
        // moving-average cost of what came in before, as posting values it.
        const int days = leap(s_.year) ? 366 : 365;
        // Within a day, kinds run in kKinds order with purchases first, so each day's sales and
        // transfers are costed after that day's purchases. Drafts never raise posted, so a run
        // keeps writing bills until its posted lines are reached.
        for (int day = 0; day < days; ++day)
            for (auto& r : runs)
                while (r->posted < r->postedLines && r->dayOf(r->b, days) <= day) writeBill(*r, days);
        // Money bills need the staff, partners and accounts above. Counters come after every bill,
        // so they cover every number used. Balances are stored last, inside the same transaction.
        writeMoney();
        writeCounters();
        writeBalances();
        return counts_;
    }

private:
    // ------------------------------------------------------------ registers

    int next(const char* table, const char* key = "ID") {
        // One past the largest key, or 1 for an empty table, so new register rows are appended
        // after existing ones.
        return static_cast<int>(scalar(db_, std::string("SELECT coalesce(max(") + key + "),0) FROM " + table)) + 1;
    }

    void writeRegisters() {
        // Departments and warehouses.
        const int firstDept = next("BM");
        // Half as many departments as warehouses, rounded up: 8 warehouses give 4, and 1 gives 1.
        // Warehouse i belongs to department firstDept + i/2, so warehouses pair up under a
        // department.
        const int depts = std::max(1, (s_.warehouses + 1) / 2);
        Insert bm(db_, "INSERT INTO BM(ID,MC,ParentCode,ZT) VALUES (:ID,:MC,1,0)");
        for (int i = 0; i < depts; ++i) bm.set(":ID", firstDept + i).set(":MC", fmt("门店%lld部", i + 1)).run();
        firstWarehouse_ = next("CK");
        // :ID is bound to both XH and ID.
        Insert ck(db_, "INSERT INTO CK(MC,XH,ID,WZ,BZ,F1) VALUES (:MC,:ID,:ID,'','',:F1)");
        for (int i = 0; i < s_.warehouses; ++i)
            ck.set(":MC", fmt("分仓%lld", i + 1))
                .set(":ID", firstWarehouse_ + i)
                .set(":F1", double(firstDept + i / 2))
                .run();
        counts_.firstWarehouseId = firstWarehouse_;

        // Staff: the salesmen and handlers written into bills.
        const int firstStaff = next("YG");
        Insert yg(db_,
                  "INSERT INTO YG(S1,XM,ID,BH,XB,BMID,YGLBID,YWYBZ,LZ,HF,CB) "
                  "VALUES (:S1,:XM,:ID,:BH,'男',:BMID,2,-1,0,0,0)");
        // Ten surnames times ten given names give 100 combinations, and a suffix keeps later names
        // distinct. For i = 123: surname index 3, given-name index 12 % 10 = 2, suffix "1". staff_
        // keeps the names for the bills' salesman and handler columns.
        for (int i = 0; i < s_.staff; ++i) {
            const Word& a = kSurnames[i % std::size(kSurnames)];
            const Word& b = kGiven[(i / std::size(kSurnames)) % std::size(kGiven)];
            const std::string name = std::string(a.text) + b.text + (i >= 100 ? fmt("%lld", i / 100) : "");
            staff_.push_back(name);
            yg.set(":S1", std::string(a.initials) + b.initials)
                .set(":XM", name)
                .set(":ID", firstStaff + i)
                .set(":BH", fmt("S%05lld", firstStaff + i))
                .set(":BMID", firstDept + i % depts)
                .run();
        }

        // Vendors, customers, members.
        firstVendor_ = next("GYS");
        Insert gys(db_, "INSERT INTO GYS(ID,BH,MC,QC,ZT,S1,QCJE,YXJE,QMJE) VALUES (:ID,:BH,:MC,:MC,0,:S1,0,0,0)");
        // Vendors cycle through the brands from the first one, and customers start three brands
        // later; the numbered suffix keeps names distinct.
        for (int i = 0; i < s_.vendors; ++i) {
            const Word& w = kBrands[i % std::size(kBrands)];
            gys.set(":ID", firstVendor_ + i)
                .set(":BH", fmt("G%05lld", firstVendor_ + i))
                .set(":MC", std::string(w.text) + fmt("供应商%lld", i + 1))
                .set(":S1", std::string(w.initials) + "GYS")
                .run();
        }
        firstCustomer_ = next("KH");
        Insert kh(db_,
                  "INSERT INTO KH(ID,BH,MC,QC,DQID,ZT,S1,QCJE,YXJE,QMJE,XYED) "
                  "VALUES (:ID,:BH,:MC,:MC,1,0,:S1,0,0,0,0)");
        for (int i = 0; i < s_.customers; ++i) {
            const Word& w = kBrands[(i + 3) % std::size(kBrands)];
            kh.set(":ID", firstCustomer_ + i)
                .set(":BH", fmt("K%05lld", firstCustomer_ + i))
                .set(":MC", std::string(w.text) + fmt("客户%lld", i + 1))
                .set(":S1", std::string(w.initials) + "KH")
                .run();
        }
        firstMember_ = next("VIP");
        Insert vip(db_,
                   "INSERT INTO VIP(ID,VIPID,VIPCardID,VIPName,iDiscount,IsClose,Py) "
                   "VALUES (:ID,:ID,:CARD,:NAME,1,0,:PY)");
        // Member names always end in i + 1, so they stay distinct however the surname and given
        // name repeat.
        for (int i = 0; i < s_.members; ++i) {
            const Word& a = kSurnames[i % std::size(kSurnames)];
            const Word& b = kGiven[(i / 7) % std::size(kGiven)];
            vip.set(":ID", firstMember_ + i)
                .set(":CARD", fmt("V%07lld", firstMember_ + i))
                .set(":NAME", std::string(a.text) + b.text + fmt("%lld", i + 1))
                .set(":PY", std::string(a.initials) + b.initials)
                .run();
        }

        // Goods categories: a tree of two levels, mirrored in the flat list.
        const int firstType = static_cast<int>(scalar(db_, "SELECT coalesce(max(ItemType),0) FROM Pub_ItemType")) + 1;
        // Rounds the first free category code up to a multiple of 1000: 1 gives 1000, 1000 stays
        // 1000, and 1001 gives 2000.
        const int typeBase = ((firstType + 999) / 1000) * 1000;
        Insert tree(db_, "INSERT INTO Pub_ItemType(ItemType,TypeName,ParentCode,ZT) VALUES (:T,:N,:P,0)");
        Insert flat(db_, "INSERT INTO HPLB(ID,MC,BZ) VALUES (:T,:N,'')");
        for (int c = 0; c < s_.categories; ++c) {
            // Category c takes code typeBase + 10c, and its four children take the next four
            // codes; c = 2 gives typeBase + 20 and +21 to +24. Only the children go into
            // leafTypes_, so goods hang only on the second level.
            const int top = typeBase + c * 10;
            const std::string topName = fmt("类别%lld", c + 1);
            tree.set(":T", top).set(":N", topName).set(":P", 0).run();
            flat.set(":T", top).set(":N", topName).run();
            for (int j = 1; j <= 4; ++j) {
                tree.set(":T", top + j).set(":N", topName + fmt("-%lld", j)).set(":P", top).run();
                flat.set(":T", top + j).set(":N", topName + fmt("-%lld", j)).run();
                leafTypes_.push_back(top + j);
            }
        }

        // Goods.
        firstGoods_ = next("HP");
        counts_.firstGoodsId = firstGoods_;
        Insert hp(db_,
                  "INSERT INTO HP(ID,BH,HPLBID,PM,GG,DW,HPHSFFID,HPSXID,JJ,JJJ,JQJ,SX,XX,ZT,IsMaterial,IsProduct,"
                  "BARCODE,S1) VALUES (:ID,:BH,:LB,:PM,:GG,:DW,1,1,:JJ,:JJJ,:JQJ,:SX,:XX,-1,-1,-1,:BAR,:S1)");
        goods_.reserve(static_cast<std::size_t>(s_.goods));
        for (int i = 0; i < s_.goods; ++i) {
            const int id = firstGoods_ + i;
            const Word& b = kBrands[static_cast<std::size_t>(i) % std::size(kBrands)];
            // 15 brands × 20 products give 300 name pairs; the ID at the end of PM keeps every
            // name distinct.
            const Word& p = kProducts[(static_cast<std::size_t>(i) / std::size(kBrands)) % std::size(kProducts)];
            // Purchase price runs from 1.00 to 200.99 in cents; the sale and retail prices are
            // 1.25 and 1.4 times it.
            const double jj = 1.0 + rng_.below(20000) / 100.0;
            const GoodsRow g{jj, jj * 1.25, jj * 1.4};
            goods_.push_back(g);
            hp.set(":ID", id)
                .set(":BH", fmt("%08lld", id))
                .set(":LB", leafTypes_[static_cast<std::size_t>(i) % leafTypes_.size()])
                .set(":PM", std::string(b.text) + p.text + fmt("%lld", id))
                .set(":GG", kSpecs[static_cast<std::size_t>(i) % std::size(kSpecs)])
                .set(":DW", kUnits[static_cast<std::size_t>(i) % std::size(kUnits)])
                .set(":JJ", g.purchase)
                .set(":JJJ", g.sale)
                .set(":JQJ", g.retail)
                .set(":BAR", barcode(id))
                .set(":S1", std::string(b.initials) + p.initials);
            if (i % 10 != 0) hp.set(":SX", 5.0).set(":XX", 500.0);  // every tenth item has no limits
            hp.run();
        }
        counts_.goods = s_.goods;
        // Stock starts at zero for every goods item, so average costs reflect only the bills
        // written by this run.
        stock_.assign(goods_.size(), Stock{});
    }

    // ------------------------------------------------------------ bills

    // One kind's bills as they are written, day by day: enough bills for
    // `postedLines` posted lines, plus the drafts, spread evenly over the year
    // in number order.
    struct KindRun {
        // Each kind's three statements are prepared once and reused for every bill of that kind.
        KindRun(sqlite3* db, const Kind& kind)
            : k(kind),
              header(db, insertSql(kind.header, headerColumns(kind))),
              line(db, insertSql(kind.lines, lineColumns(kind))),
              ledger(db,
                     "INSERT INTO Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1) "
                     "VALUES (:RQ,:BT,:FLAG,:DJBH,:HPID,:HH,:SL,:DJ,:JE,:CV,:EMP,:CKID,:F1)") {}
        // Spreads bills evenly over the year by index: with 730 bills over 365 days, bills 0 and 1
        // fall on day 0 and bill 2 on day 1. Bills beyond the planned count (more drafts than
        // expected) all fall on the last day.
        int dayOf(std::int64_t bill, int days) const {
            return static_cast<int>(std::min<std::int64_t>(days - 1, bill * days / bills));
        }
        const Kind& k;
        Insert header, line, ledger;
        // postedLines is the target and posted the count so far; bills is the planned bill count,
        // and b is the index of the next bill to write.
        std::int64_t postedLines = 0, bills = 0, posted = 0, b = 0;
        int perBill = 0;
        // Last sequence number used in each month, indexed 1 to 12; index 0 is unused.
        std::array<int, 13> seq{};
    };

    // Plans a kind's bills. perBill grows until the plan needs at most 9000 bills a month, well
    // below the four-digit limit. For example, 1000 posted lines with 10% drafts give 1100 lines,
    // which at 5 a bill make 220 bills.
    std::unique_ptr<KindRun> startKind(const Kind& k, std::int64_t postedLines) {
        auto r = std::make_unique<KindRun>(db_, k);
        r->postedLines = postedLines;
        // Retail bills start at two lines each; other kinds start at the scale's lines per bill.
        r->perBill = isRetail(k) ? 2 : s_.linesPerBill;
        const std::int64_t allLines = postedLines + postedLines * s_.draftPercent / 100;
        while ((allLines + r->perBill - 1) / r->perBill > 9000 * 12) ++r->perBill;
        r->bills = (allLines + r->perBill - 1) / r->perBill;
        // Numbers continue after the bills (and counters) the month already has.
        for (int m = 1; m <= 12; ++m) {
            // base is year × 1000000 + month × 10000, so that month's IDs run from base + 1 to
            // base + 9999.
            const std::int64_t base = (static_cast<std::int64_t>(s_.year) * 100 + m) * 10000;
            const std::int64_t last =
                scalar(db_, std::string("SELECT coalesce(max(ID),0) FROM ") + k.header + " WHERE ID > " +
                                std::to_string(base) + " AND ID <= " + std::to_string(base + 9999));
            const std::int64_t counter =
                scalar(db_, "SELECT coalesce(max(MaxNo),1) FROM MaxBillNo WHERE TableName = '" +
                                std::string(k.counter) + fmt("%04lld", s_.year) + fmt("%02lld", m) + "'");
            // Numbering starts after whichever is higher: the month's largest stored ID, or the
            // stored counter less one. writeCounters stores the last number plus one. With neither
            // present, numbering starts from 0.
            r->seq[static_cast<std::size_t>(m)] = static_cast<int>(std::max(last ? last - base : 0, counter - 1));
        }
        return r;
    }

    // The moving-average cost of a goods item: the value of its stock on hand
    // over the quantity, over all warehouses; its purchase price without stock.
    double averageCost(int gi) const {
        // Sales never check stock on hand, so quantity can reach zero or go below; the purchase
        // price then stands in.
        const Stock& s = stock_[static_cast<std::size_t>(gi)];
        return s.quantity > 0 ? s.value / s.quantity : goods_[static_cast<std::size_t>(gi)].purchase;
    }

    // The price a posted row is valued at, as the posting values it: stock
    // coming in from outside at the line's price, anything leaving (and a
    // sale coming back, and a transfer) at the moving-average cost.
    double postedPrice(const Kind& k, int gi, int flag, double sl, double dj) const {
        // Stock-take lines count in at the line price and out at cost. Sale returns (XT) come back
        // at cost even though their flag is +1.
        if (isTransfer(k)) return averageCost(gi);
        if (isStockTake(k)) return sl < 0 ? averageCost(gi) : dj;
        if (std::string(k.prefix) == "XT") return averageCost(gi);
        return flag < 0 ? averageCost(gi) : dj;
    }

    // Writes the next bill of a kind.
    void writeBill(KindRun& r, int days) {
        const Kind& k = r.k;
        Insert& header = r.header;
        Insert& line = r.line;
        Insert& ledger = r.ledger;
        const std::int64_t postedLines = r.postedLines;
        const std::int64_t posted = r.posted;
        // b is read and advanced first; the bill's day and, for retail, its hour come from it.
        const std::int64_t b = r.b++;
        {
            const Day d = dayOfYear(s_.year, r.dayOf(b, days));
            const std::string rq = dateText(s_.year, d);
            // Bill numbers hold four sequence digits, so a 10,000th bill in a month throws and
            // rolls the whole run back.
            if (++r.seq[static_cast<std::size_t>(d.month)] > 9999)
                throw std::runtime_error(std::string("more than 9,999 bills a month of kind ") + k.prefix);
            // The number is the prefix, the four-digit year, the two-digit month and the
            // four-digit sequence (sequence 42 ends in 0042). The ID is the same number without
            // the two-letter prefix, so it falls in the range that startKind searched.
            const std::string djbh = k.prefix + fmt("%04lld", s_.year) + fmt("%02lld", d.month) +
                                     fmt("%04lld", r.seq[static_cast<std::size_t>(d.month)]);
            const std::int64_t id = std::stoll(djbh.substr(2));
            // Records the month's latest sequence under the counter's name. Sequences only rise,
            // so the last value written is the highest.
            counters_[std::string(k.counter) + djbh.substr(2, 6)] = r.seq[static_cast<std::size_t>(d.month)];
            // Retail bills are never drafts.
            const bool draft = !isRetail(k) && rng_.below(100) < s_.draftPercent;
            const int wh = firstWarehouse_ + rng_.below(s_.warehouses);
            // The second warehouse is the next one in order, wrapping around: with 3 warehouses,
            // the last one's partner is the first. With a single warehouse it is the same
            // warehouse.
            const int wh2 = s_.warehouses > 1 ? firstWarehouse_ + (wh - firstWarehouse_ + 1) % s_.warehouses : wh;
            // Drawn for every kind, including kinds without a partner, so the number of draws per
            // bill stays fixed.
            const int partner = k.partner == Partner::Vendor ? firstVendor_ + rng_.below(std::max(1, s_.vendors))
                                                             : firstCustomer_ + rng_.below(std::max(1, s_.customers));
            const std::string& person = staff_[static_cast<std::size_t>(rng_.below(static_cast<int>(staff_.size())))];
            const int payKind = rng_.between(1, 2);
            // Drafts get full bills. Posted bills take at most what is still owed, so posted lines
            // hit postedLines exactly: with 3 lines left and 5 per bill, the bill has 3 lines.
            const int n = static_cast<int>(std::min<std::int64_t>(r.perBill, draft ? r.perBill : postedLines - posted));

            double total = 0;
            for (int h = 1; h <= n; ++h) {
                const int gi = rng_.skewed(s_.goods);
                const GoodsRow& g = goods_[static_cast<std::size_t>(gi)];
                double sl = rng_.between(1, 20);
                // Stock-take counts are ±1 to 5, so about half of those lines reduce stock.
                if (isStockTake(k)) sl = rng_.below(2) ? rng_.between(1, 5) : -rng_.between(1, 5);
                const double dj = k.price == Price::Purchase ? g.purchase : k.price == Price::Sale ? g.sale : g.retail;
                double factor = 1;  // tax on trade lines, discount on retail lines
                double nsl = 0;
                if (isRetail(k)) {
                    // One retail line in five gets the 0.9 discount factor.
                    nsl = rng_.below(5) == 0 ? 0.9 : 1.0;
                    factor = nsl;
                } else if (isTrade(k)) {
                    // One trade line in three carries 13% tax: 2 units at 10.00 then add 2 × 10 ×
                    // 1.13 = 22.6 to the total.
                    nsl = rng_.below(3) == 0 ? 13.0 : 0.0;
                    factor = nsl / 100 + 1;
                }
                total += sl * dj * factor;
                // a sale's and a retail sale's line keep the cost they leave (or come back) at
                const double cost = averageCost(gi);
                const bool keepsCost = isRetail(k) || std::string(k.prefix) == "XS" || std::string(k.prefix) == "XT";
                // Drafts and kinds that do not keep a cost leave CBDJ NULL, since run clears
                // bindings after every row.
                if (keepsCost && !draft) line.set(":CBDJ", cost);
                line.set(":ZBID", id)
                    .set(":HH", h)
                    .set(":RQ", rq)
                    .set(":CKID", wh)
                    .set(":DCCID", wh)
                    .set(":DRCID", wh2)
                    .set(":HPID", firstGoods_ + gi)
                    .set(":SL", sl)
                    .set(":DJ", dj)
                    .set(":NSL", nsl)
                    .set(":F1", 0.0)
                    .set(":DJBH", djbh);
                line.run();
                ++counts_.billLines;
                if (isRetail(k)) ++counts_.retailLines;
                // Drafts write their lines but no ledger rows, and they leave stock untouched.
                if (draft) continue;
                ++r.posted;

                // Moves the goods' running quantity and value by the signed quantity at the posted
                // price, then writes the matching ledger row.
                auto post = [&](int flag, int ckid) {
                    const double price = postedPrice(k, gi, flag, sl, dj);
                    Stock& st = stock_[static_cast<std::size_t>(gi)];
                    st.quantity += flag * sl;
                    st.value += flag * sl * price;
                    ledger.set(":RQ", rq)
                        .set(":FLAG", flag)
                        .set(":DJBH", djbh)
                        .set(":HPID", firstGoods_ + gi)
                        .set(":HH", h)
                        .set(":SL", sl)
                        .set(":DJ", price)
                        .set(":JE", sl * price)
                        .set(":CKID", ckid);
                    // Transfer and stock-take rows name their counter as the bill type; every
                    // other kind uses its prefix.
                    if (isTransfer(k))
                        ledger.set(":BT", "CKDB");
                    else if (isStockTake(k))
                        ledger.set(":BT", "KCPD");
                    else
                        ledger.set(":BT", k.prefix);
                    // Partner and employee go only on trade rows, retail included. The pay kind
                    // goes on non-retail trade rows only, and LL and TL rows record the employee
                    // as well.
                    if (isTrade(k)) ledger.set(":CV", partner).set(":EMP", person);
                    if (isTrade(k) && !isRetail(k)) ledger.set(":F1", payKind);
                    if (std::string(k.prefix) == "LL" || std::string(k.prefix) == "TL") ledger.set(":EMP", person);
                    ledger.run();
                    ++counts_.ledgerRows;
                };
                // Transfers post into the target warehouse first, then out of the source, both at
                // average cost. When stock on hand is positive, adding at the average leaves the
                // average unchanged, so the out row gets the same price.
                if (isTransfer(k)) {
                    post(1, wh2);
                    post(-1, wh);
                } else {
                    post(k.flag, wh);
                }
            }

            // Retail headers get an hour of 8 + b % 12, so from 08:30 to 19:30. Drafts and retail
            // bills are written unaudited (uFlag 0), and every other bill carries auditNum_.
            header.set(":ID", id)
                .set(":DJBH", djbh)
                .set(":RQ", isRetail(k) ? rq + fmt(" %02lld:30:00", 8 + b % 12) : rq)
                .set(":CKID", wh)
                .set(":DCCID", wh)
                .set(":DRCID", wh2)
                .set(":JE", total)
                .set(":CZY", isStockTake(k) ? "KCPD" : "系统管理员")
                .set(":uFlag", draft || isRetail(k) ? 0 : auditNum_)
                .set(":YWY", person)
                .set(":JSR", person)
                .set(":FPLX", 1)
                .set(":SFKFSID", 1)
                .set(":ZHID", 1)
                .set(":DBTYPE", "CKDB");
            if (k.partner == Partner::Vendor) header.set(":GYSID", partner);
            if (k.partner == Partner::Customer) header.set(":KHID", partner);
            // The pay kind and amounts are bound under every kind's column names; only the names
            // in this header's statement take effect.
            header.set(":CGLX", payKind).set(":XSLX", payKind).set(":THLX", payKind).set(":YSJE", total);
            // Paid at once (kind 1): the money moved with the bill.
            if (s_.moneyBills > 0 && payKind == 1) header.set(":XFJE", total).set(":XSJE", total);
            // About three retail bills in ten name a member.
            if (isRetail(k) && rng_.below(10) < 3)
                header.set(":VIPID", firstMember_ + rng_.below(std::max(1, s_.members)));
            header.run();
            ++counts_.bills;
        }
    }

    // ------------------------------------------------------------ money

    // The money bills of the year spread evenly over it, then the transfers.
    void writeMoney() {
        // With neither money bills nor transfers, nothing is written, not even the new bank
        // accounts.
        if (s_.moneyBills <= 0 && s_.transfers <= 0) return;
        const int firstAccount = next("ZH");
        Insert zh(db_, "INSERT INTO ZH(ID,MC,YHL,KHYH,YHZH,QCJE,QMJE) VALUES (:ID,:MC,-1,'',:YHZH,:QCJE,0)");
        // Three new accounts with opening balances of 20000, 40000 and 60000.
        for (int i = 0; i < 3; ++i)
            zh.set(":ID", firstAccount + i)
                .set(":MC", fmt("银行帐户%lld", i + 1))
                .set(":YHZH", fmt("62220000%08lld", firstAccount + i))
                .set(":QCJE", 20000.0 * (i + 1))
                .run();
        std::vector<int> accounts, expense, income;
        // The list includes accounts already present, and always holds at least the three just
        // written.
        readIds("SELECT ID FROM ZH ORDER BY ID", accounts);
        readIds("SELECT ID FROM SRZCLB WHERE SRL = 0 ORDER BY ID", expense);
        readIds("SELECT ID FROM SRZCLB WHERE SRL <> 0 ORDER BY ID", income);
        // The throw rolls back the whole generate, registers and bills included.
        if (expense.empty() || income.empty())
            throw std::runtime_error("demo money needs income and expense categories");
        const auto pick = [this](const std::vector<int>& v) {
            return v[static_cast<std::size_t>(rng_.below(static_cast<int>(v.size())))];
        };

        struct MoneyKind {
            const char *prefix, *counter, *header, *lines, *partner;
            int permille;
        };
        // Shares add up to 1000: with 24000 money bills (busyYear) that makes 8400, 8400, 4800 and
        // 2400. Payment kinds settle with a partner and have no lines; the other kinds have line
        // tables with income or expense categories.
        const MoneyKind kinds[] = {{"CF", "CGFK", "CGFKZB", nullptr, "GYSID", 350},
                                   {"XS", "XSSK", "XSSKZB", nullptr, "KHID", 350},
                                   {"KZ", "FYKZ", "FYKZZB", "FYKZ", nullptr, 200},
                                   {"SR", "QTSR", "QTSRZB", "QTSR", nullptr, 100}};
        const int days = leap(s_.year) ? 366 : 365;
        for (const MoneyKind& k : kinds) {
            const int bills = static_cast<int>(static_cast<std::int64_t>(s_.moneyBills) * k.permille / 1000);
            if (bills <= 0) continue;
            const bool settles = k.partner != nullptr;
            // Payment headers record a full settlement: the amount paid equals the bill's amount,
            // at a 100 discount rate with no discount sum. :JE appears three times, and SQLite
            // binds every use of one name together.
            Insert header(db_, std::string("INSERT INTO ") + k.header + "(ID,DJBH,RQ,SFKFSID,ZHID,JE,CZY,uFlag" +
                                   (settles ? std::string(",") + k.partner + ",FKLX,YFJE,FKJE,ZK,ZKJE,SYJY"
                                            : std::string(",JSR")) +
                                   ") VALUES (:ID,:DJBH,:RQ,1,:ZHID,:JE,'系统管理员',:uFlag" +
                                   (settles ? ",:PARTNER,1,:JE,:JE,100,0,0" : ",:JSR") + ")");
            std::unique_ptr<Insert> line;
            if (k.lines)
                line =
                    std::make_unique<Insert>(db_, std::string("INSERT INTO ") + k.lines +
                                                      "(ZBID,HH,RQ,SRZCLBID,ZY,JE) VALUES (:ZBID,:HH,:RQ,:LB,:ZY,:JE)");
            std::array<int, 13> seq{};
            // Numbering continues after the month's stored bills or counter, by the same rule that
            // startKind uses.
            for (int m = 1; m <= 12; ++m) seq[static_cast<std::size_t>(m)] = lastNumber(k.header, k.counter, m);
            for (int b = 0; b < bills; ++b) {
                // Bill b of n falls on day b × days / n, which spreads the bills evenly over the
                // year.
                const Day d = dayOfYear(s_.year, static_cast<int>(static_cast<std::int64_t>(b) * days / bills));
                const std::string rq = dateText(s_.year, d);
                if (++seq[static_cast<std::size_t>(d.month)] > 9999)
                    throw std::runtime_error(std::string("more than 9,999 bills a month of kind ") + k.prefix);
                const std::string djbh = k.prefix + fmt("%04lld", s_.year) + fmt("%02lld", d.month) +
                                         fmt("%04lld", seq[static_cast<std::size_t>(d.month)]);
                const std::int64_t id = std::stoll(djbh.substr(2));
                counters_[std::string(k.counter) + djbh.substr(2, 6)] = seq[static_cast<std::size_t>(d.month)];
                const bool draft = rng_.below(100) < s_.draftPercent;
                double total = 0;
                if (line) {
                    // One to three lines of 1.00 to 2000.00 each, with the total as their sum.
                    // Bills without lines take one amount from 10.00 to 10000.00.
                    const int n = rng_.between(1, 3);
                    for (int h = 1; h <= n; ++h) {
                        const double je = rng_.between(100, 200000) / 100.0;
                        total += je;
                        line->set(":ZBID", id)
                            .set(":HH", h)
                            .set(":RQ", rq)
                            .set(":LB", pick(std::string(k.prefix) == "KZ" ? expense : income))
                            .set(":ZY", "摘要")
                            .set(":JE", je)
                            .run();
                        ++counts_.billLines;
                    }
                } else {
                    total = rng_.between(1000, 1000000) / 100.0;
                }
                // A vendor for CF and a customer for every other kind. The value is drawn for
                // every kind, but binds only where the statement has :PARTNER.
                const int partner = std::string(k.partner ? k.partner : "") == "GYSID"
                                        ? firstVendor_ + rng_.below(std::max(1, s_.vendors))
                                        : firstCustomer_ + rng_.below(std::max(1, s_.customers));
                header.set(":ID", id)
                    .set(":DJBH", djbh)
                    .set(":RQ", rq)
                    .set(":ZHID", pick(accounts))
                    .set(":JE", total)
                    .set(":uFlag", draft ? 0 : auditNum_)
                    .set(":PARTNER", partner)
                    .set(":JSR", staff_[static_cast<std::size_t>(rng_.below(static_cast<int>(staff_.size())))])
                    .run();
                ++counts_.bills;
            }
        }

        const int firstTransfer = next("YHCKQK");
        Insert yhck(db_,
                    "INSERT INTO YHCKQK(ID,RQ,JSR,ZCZHID,ZRZHID,PH,JE,BZ,CZY) "
                    "VALUES (:ID,:RQ,:JSR,:ZC,:ZR,'',:JE,'',:CZY)");
        // Transfer t of n falls on day t × days / n; amounts run from 100.00 to 50000.00.
        for (int t = 0; t < s_.transfers; ++t) {
            const Day d = dayOfYear(s_.year, static_cast<int>(static_cast<std::int64_t>(t) * days / s_.transfers));
            const int from = pick(accounts);
            int to = pick(accounts);
            // When both picks match, the next account in the list is used instead, wrapping
            // around: with accounts {4, 5, 6} and both picks 6, the target becomes 4.
            if (to == from)
                to = accounts[(static_cast<std::size_t>(std::find(accounts.begin(), accounts.end(), from) -
                                                        accounts.begin()) +
                               1) %
                              accounts.size()];
            yhck.set(":ID", firstTransfer + t)
                .set(":RQ", dateText(s_.year, d))
                .set(":JSR", staff_[static_cast<std::size_t>(rng_.below(static_cast<int>(staff_.size())))])
                .set(":ZC", from)
                .set(":ZR", to)
                .set(":JE", rng_.between(10000, 5000000) / 100.0)
                .set(":CZY", "系统管理员")
                .run();
        }
    }

    // Appends the first column of every row as an int; a statement that fails to prepare throws.
    void readIds(const std::string& sql, std::vector<int>& out) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db_));
        while (sqlite3_step(st) == SQLITE_ROW) out.push_back(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
    }

    // The last sequence number of a month that a table or its counter used.
    int lastNumber(const char* table, const char* counter, int month) {
        // The same rule as in startKind: the larger of the month's highest stored ID less base and
        // the stored counter less one, or 0 when neither exists.
        const std::int64_t base = (static_cast<std::int64_t>(s_.year) * 100 + month) * 10000;
        const std::int64_t last = scalar(db_, std::string("SELECT coalesce(max(ID),0) FROM ") + table + " WHERE ID > " +
                                                  std::to_string(base) + " AND ID <= " + std::to_string(base + 9999));
        const std::int64_t count =
            scalar(db_, "SELECT coalesce(max(MaxNo),1) FROM MaxBillNo WHERE TableName = '" + std::string(counter) +
                            fmt("%04lld", s_.year) + fmt("%02lld", month) + "'");
        return static_cast<int>(std::max(last ? last - base : 0, count - 1));
    }

    // The partners' and money accounts' balances as the server keeps them
    // beside the bills.
    void writeBalances() {
        // Wraps the same connection, so the balances are written inside the transaction that
        // generate opened.
        server::SqliteDb db(db_, server::SqliteDb::Borrowed{});
        for (server::BalanceSide side :
             {server::BalanceSide::Vendors, server::BalanceSide::Customers, server::BalanceSide::Accounts})
            server::storeBalances(db, side, nullptr);
    }

    // Counters past every number used, so bills made afterwards never reuse one.
    void writeCounters() {
        // Deletes and then inserts, so a counter without a row gets one. A stored value is never
        // lowered: a stored 120 with a last number of 90 stays 120, and no stored row with 90
        // gives 91.
        Insert del(db_, "DELETE FROM MaxBillNo WHERE TableName = :T");
        Insert ins(db_, "INSERT INTO MaxBillNo(TableName, MaxNo) VALUES (:T, :N)");
        for (const auto& [name, last] : counters_) {
            const std::int64_t have =
                scalar(db_, "SELECT coalesce(max(MaxNo),0) FROM MaxBillNo WHERE TableName = '" + name + "'");
            del.set(":T", name).run();
            ins.set(":T", name).set(":N", std::max<std::int64_t>(have, last + 1)).run();
        }
    }

    sqlite3* db_;
    Scale s_;
    Rng rng_;
    Counts counts_;
    // Written into every audited bill's uFlag; set from CompanyInfo at the start of run.
    int auditNum_ = 1;
    // The first ID this run gave each register. Bills pick partners, warehouses, members and goods
    // as offsets from these.
    int firstWarehouse_ = 0, firstVendor_ = 0, firstCustomer_ = 0, firstMember_ = 0, firstGoods_ = 0;
    std::vector<std::string> staff_;
    std::vector<int> leafTypes_;
    std::vector<GoodsRow> goods_;
    struct Stock {
        double quantity = 0, value = 0;
    };
    std::vector<Stock> stock_;  // every goods item's stock on hand, as posted so far
    // Last sequence used per counter row name (counter, year and month), written out by
    // writeCounters.
    std::map<std::string, int> counters_;
};

}  // namespace

// Many goods with a light ledger; the other fields keep their defaults.
Scale manyGoods() {
    Scale s;
    s.goods = 300000;
    s.ledgerRows = 20000;
    s.retailLines = 2000;
    return s;
}

// A full busy year across every register, bill kind and money kind.
Scale busyYear() {
    Scale s;
    s.goods = 300000;
    s.categories = 40;
    s.vendors = 500;
    s.customers = 2000;
    s.members = 20000;
    s.warehouses = 8;
    s.staff = 60;
    s.ledgerRows = 1000000;
    s.retailLines = 200000;
    s.moneyBills = 24000;
    s.transfers = 1200;
    return s;
}

Counts generate(sqlite3* db, const Scale& scale) {
    // These counts are used as moduli and list sizes in the generator, so each must be at least 1.
    if (scale.goods < 1 || scale.warehouses < 1 || scale.staff < 1 || scale.categories < 1)
        throw std::runtime_error("demo data needs at least one goods item, warehouse, staff member and category");
    // A negative cache_size is in KiB, so this asks for 64 MiB of page cache for the bulk inserts.
    exec(db, "PRAGMA cache_size = -65536");
    // Takes the write lock before any row is written; every row of the run commits or rolls back
    // together.
    exec(db, "BEGIN IMMEDIATE");
    try {
        Counts c = Generator(db, scale).run();
        exec(db, "COMMIT");
        // Runs after the commit to refresh the query planner's statistics for the new volume of
        // rows.
        exec(db, "ANALYZE");
        return c;
    } catch (...) {
        // The rollback ignores its own errors, so the original exception is the one that
        // propagates.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

Counts generate(const std::string& databasePath, const Scale& scale) {
    sqlite3* raw = nullptr;
    // Opens read-write without creating, so the database file and its schema must already exist.
    if (sqlite3_open_v2(databasePath.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string msg = raw ? sqlite3_errmsg(raw) : "cannot open";
        sqlite3_close(raw);
        throw std::runtime_error(msg + ": " + databasePath);
    }
    // Closes the connection on every path, including a throw from generate.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    // Waits up to 10 seconds for other connections' locks before a statement fails.
    sqlite3_busy_timeout(raw, 10000);
    jetsql::registerFunctions(raw);  // the server's collation, which some indexes are declared in
    return generate(raw, scale);
}

}  // namespace demodata
