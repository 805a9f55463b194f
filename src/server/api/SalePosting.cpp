#include "SalePosting.h"

#include "db/DbConnection.h"
#include "db/SqlError.h"
#include "jetsql/Translator.h"

namespace server {

namespace {

// The moving-average cost of the goods item `goods` (a column of the
// statement) as the ledger stands: the value of the stock on hand over its
// quantity, from the ledger's sums by month; without stock on hand the
// goods' purchase price.
std::string movingAverageCost(const std::string& goods) {
    const std::string sums = " from Inv_ItemMonth P where P.HPID = " + goods;
    return "iif((select sum(P.SL)" + sums + ") > 0, (select sum(P.JE) / sum(P.SL)" + sums +
           "), (select iif(isnull(G.JJ), 0, G.JJ) from HP G where G.ID = " + goods + "))";
}

// One ledger row per line of the paid sale `?` chosen by `lines`, with the
// quantity `quantity` and direction `flag`, at the line's recorded cost.
std::string ledgerRows(const char* flag, const std::string& quantity, const char* lines) {
    return std::string(
               "insert into Inv_ItemList(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1) "
               "select D.RQ,'PS',") +
           flag + ",M.DJBH,D.HPID,D.HH," + quantity + ",D.CBDJ," + quantity +
           "*D.CBDJ,M.KHID,M.YWY,M.CKID,M.XSLX from LSKDZB M,LSKD D where M.ID=D.ZBID and M.ID = ? "
           "and (M.BillType is null or M.BillType = '') and " +
           lines;
}

const char* const kSoldLine = "(D.SL is null or D.SL >= 0 or D.SRCNO is null or D.SRCNO = '')";
const char* const kReturnLine = "(D.SL < 0 and D.SRCNO <> '')";

}  // namespace

void SalePosting::run(const std::string& jet, long long id) {
    const auto t = m_translator.translate(jet);
    auto st = m_db.prepare(t->sql);
    st->bind(1, id);
    while (st->step()) {}
    for (const std::string& then : t->then) m_db.prepare(then)->step();
}

void SalePosting::post(const std::map<long long, std::string>& sales) {
    try {
        postEach(sales);
    } catch (const SqlError& e) {
        if (e.kind() == SqlError::Kind::Interrupted || e.isResourceFailure()) throw;
        // the sale is refused whole; the message says it was the ledger
        throw SqlError(std::string("库存记帐失败：") + e.what(), e.kind(), e.engineCode());
    }
}

void SalePosting::postEach(const std::map<long long, std::string>& sales) {
    auto out = m_db.prepare("DELETE FROM Inv_ItemList WHERE DJBH = ? AND BillType = 'PS'");
    auto now = m_db.prepare("SELECT DJBH, BillType FROM LSKDZB WHERE ID = ?");
    for (const auto& [id, before] : sales) {
        now->reset();
        now->bind(1, id);
        bool paid = false;
        std::string number;
        if (now->step()) {
            number = now->columnIsNull(0) ? std::string() : now->columnText(0);
            paid = now->columnIsNull(1) || now->columnText(1).find_first_not_of(' ') == std::string::npos;
        }
        now->reset();
        for (const std::string& n : {before, number}) {
            if (n.empty()) continue;
            out->reset();
            out->bind(1, n);
            while (out->step()) {}
        }
        if (!paid) continue;
        run("update LSKD set CBDJ = " + movingAverageCost("LSKD.HPID") + " where ZBID = ?", id);
        run("update LSKD set CBDJ = (select iif(isnull(S.CBDJ), G.JJ, S.CBDJ) from LSKDZB SZ, LSKD S, HP G "
            "where S.ZBID = SZ.ID and G.ID = S.HPID and SZ.DJBH = LSKD.SRCNO and S.HH = LSKD.SRCSEQ) "
            "where ZBID = ? and SL < 0 and SRCNO <> ''",
            id);
        run(ledgerRows("-1", "D.SL", kSoldLine), id);
        run(ledgerRows("1", "-D.SL", kReturnLine), id);
    }
}

}  // namespace server
