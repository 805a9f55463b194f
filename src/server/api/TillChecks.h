#pragma once
// The till's rights held on the server, for one write call: every retail
// sale the call writes (LSKDZB, LSKD, LSKDFK) is noted before its write runs, and
// before the call commits each paid sale is judged as it is now stored:
//
// - a price other than the goods' retail price needs PriceChange (goods
//   without a retail price take the price the cashier typed); a sale the
//   till made while the server was out of reach ("offline": {"ver"}, the
//   goods' change counter its copy was taken at) may keep the retail price
//   the goods had at that counter (the old price of the first change after
//   it, Sync_Price), and is logged so;
// - a line's own discount (its factor over the sale's, LSKDZB.F1) below the
//   company's lowest free discount (CompanyInfo.fMinDiscount) needs
//   LineDiscount; a sale factor below 1 needs SaleDiscount;
// - a return of a paid sale's lines needs Return and stays within what was
//   sold, at its price (TillReturns.h); any other negative quantity needs
//   Refund; a stored sale deleted needs
//   RemoveSale (or the retail bills' Delete, the list's right); lines the
//   till reports deleted ("removedLines") need RemoveLine; a sale paid
//   before the call is not changed (BookGuard refuses it first, whoever
//   calls);
// - a paid sale that returns name (a return's header or lines) is neither
//   deleted, nor taken off paid, nor given another number, whatever the
//   caller's rights (409 referenced); changed, its returns are judged again
//   against it;
// - a sale that names the shift it was paid in (LSKDZB.BCID) names an open
//   shift of the cashier's own;
// - a sale factor down to the discount of the sale's member (VIP.iDiscount)
//   needs no right; the member's points move with the paid sale
//   (MemberPoints.h);
// - refusing to sell beyond stock (CompanyInfo.fStockMode 1): a paid line
//   may not take the warehouse's stock below zero.
//
// A missing right is replaced by a supervisor's approval issued for this
// cashier, this sale and this action (and goods item), each used once by
// the write that makes the sale what it approved (a later write of the same
// sale keeps it); an approval the call names ("approvals") that is not the
// cashier's or was used already refuses the call. Every such action writes its log line, also
// when the cashier holds the right. A refusal is 403 forbidden with a
// message for the cashier; the call then stores nothing.
//
// A sale's payments (LSKDFK) are noted as its lines are; any it holds must
// sum to its total, each keeping what was tendered less the change, change
// only into a cash account, and only under a paid sale that exists.
//
// To be judged, a client's write names its sale: a change log by the sale's
// ID (lines by ZBID), a statement by a constant ID (lines ZBID) of the rows it
// inserts or in the top level of its WHERE clause.

#include <QJsonArray>
#include <QJsonObject>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "MemberPoints.h"

namespace jetsql {
struct Translation;
}

namespace server {

class CallerRights;
class DbConnection;
struct SignedInUser;
struct TableInfo;

class TillChecks {
public:
    // `user` null: the server's own tool, which is neither checked nor logged.
    TillChecks(DbConnection& db, CallerRights& rights, const SignedInUser* user);

    void noteStatement(const jetsql::Translation& t, const std::string& jetSql);
    void noteChanges(const TableInfo& table, const QJsonArray& changes);
    // The call's approvals and the lines the till says it deleted.
    void noteRequest(const QJsonObject& body);

    // Judges the noted sales as stored now and writes the log lines; throws
    // ApiError 403 when an action lacks both right and approval.
    void finish();

    // The sale number a statement's WHERE clause names at its top level as
    // `[alias.]column = number` (the first condition, and no OR beside it);
    // -1 when it names none so.
    static long long topLevelId(const std::string& jetSql, const char* column);

private:
    struct Need {
        std::string action;
        long long goods = 0;
        std::string logLine;
        bool required = true;  // false: logged only (a discount within the free limit)
        std::string why;       // for the refusal
    };
    bool watched(const std::string& table, bool& header) const;
    void noteSale(long long id, bool deleted);
    // What a paid sale holds (header and lines), "" when it is not stored or not paid.
    std::string paidSale(long long id);
    [[noreturn]] void unnamed(const std::string& table) const;
    std::vector<Need> needsOfSale(long long id, std::string& billNo);
    void settle(const std::string& billNo, std::vector<Need>& needs);
    void checkStock(long long id, const std::string& billNo, long long warehouse);
    void checkPayments(long long id);
    void checkShift(long long id);
    // The retail price the till knew of `goods` when it sold offline, when
    // the price has changed since; nothing for a sale made online.
    std::optional<double> offlinePrice(long long goods);
    void checkReturnedSales();

    DbConnection& m_db;
    CallerRights& m_rights;
    const SignedInUser* m_user;
    std::set<long long> m_sales;
    std::map<long long, std::string> m_deleted;      // stored sales deleted: ID -> DJBH
    std::map<long long, std::string> m_paidBefore;   // sales paid before the call, as they were
    std::map<long long, std::string> m_paidNumbers;  // their numbers (DJBH)
    std::map<long long, SalePoints> m_pointsBefore;  // what the sales earned their members before the call
    std::vector<std::string> m_approvals;
    QJsonArray m_removedLines;
    long long m_offlineVer = -1;  // the goods' counter an offline sale was made at; -1 online
};

}  // namespace server
