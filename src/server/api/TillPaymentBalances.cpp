/*
 * Keeps a running per-account difference of payment money while a till's writes to LSKDFK run, so
 * finish can add each difference to ZH.QMJE instead of summing balances again. For a statement,
 * beforeStatement subtracts what the named sale's rows held; afterStatement adds them back after
 * an update, or adds a single insert's literal values. For a change log, beforeChanges subtracts
 * each touched row and afterChanges adds it back. A write it cannot follow sets m_whole, after
 * which every hook does nothing; finish then writes nothing and resets the state.
 */
#include "TillPaymentBalances.h"

#include <QJsonObject>
#include <QString>

#include "ChangeValues.h"
#include "TillChecks.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

#include <cmath>

namespace server {

namespace {

// Table and column names compare case-insensitively, so lskdfk matches LSKDFK.
bool sameName(const std::string& a, const char* b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

bool isPayments(const std::string& table) { return sameName(table, "LSKDFK"); }

// Answers from the translation's list of written columns.
bool writes(const jetsql::Translation& t, const char* column) {
    for (const std::string& c : t.writtenColumns)
        if (sameName(c, column)) return true;
    return false;
}

}  // namespace

// Adds sign times each account's total in the sale's payments, skipping rows with no account and
// groups whose sum is NULL. Called with -1 before a write and +1 after, it yields the write's net
// move. Example: a sale paying 30 to account 5, rewritten to 45, gives -30 then +45, a move of 15.
void TillPaymentBalances::moveSale(long long sale, double sign) {
    auto st = m_db.prepare("SELECT ZHID, sum(JE) FROM LSKDFK WHERE ZBID = ? AND ZHID IS NOT NULL GROUP BY ZHID");
    st->bind(1, sale);
    while (st->step())
        if (!st->columnIsNull(1)) m_moves[st->columnInt(0)] += sign * st->columnDouble(1);
}

// Works the same way for one row by ID; a missing row, or one with no account or no amount, moves
// nothing.
void TillPaymentBalances::moveRow(long long id, double sign) {
    auto st = m_db.prepare("SELECT ZHID, JE FROM LSKDFK WHERE ID = ?");
    st->bind(1, id);
    if (st->step() && !st->columnIsNull(0) && !st->columnIsNull(1))
        m_moves[st->columnInt(0)] += sign * st->columnDouble(1);
}

void TillPaymentBalances::beforeStatement(const jetsql::Translation& t, const std::string& jetSql) {
    using jetsql::StatementKind;
    // Cleared on every statement so afterStatement never re-reads a sale named by an earlier
    // statement.
    m_updatedSale = -1;
    if (!isPayments(t.targetTable) || m_whole) return;
    // An insert had no rows before it, so it is counted afterwards from its literals.
    if (t.kind == StatementKind::Insert) return;  // its constants, once it ran
    if (t.kind != StatementKind::Update && t.kind != StatementKind::Delete) return;
    // An update that writes none of account, amount or sale moves no money.
    if (t.kind == StatementKind::Update && !writes(t, "ZHID") && !writes(t, "JE") && !writes(t, "ZBID")) return;
    // what a sale's payments held leaves with them; an update that moves rows
    // to another sale is recounted whole
    const long long sale = TillChecks::topLevelId(jetSql, "ZBID");
    // A negative topLevelId result is taken as no sale named. An update writing ZBID can carry
    // rows to a sale not read here. Both cases fall back to a whole recount.
    if (sale < 0 || (t.kind == StatementKind::Update && writes(t, "ZBID"))) {
        m_whole = true;
        return;
    }
    moveSale(sale, -1);
    // Only updates are read again; a delete's rows are gone, so the subtraction alone is its move.
    if (t.kind == StatementKind::Update) m_updatedSale = sale;
}

void TillPaymentBalances::afterStatement(const jetsql::Translation& t, long long changed) {
    using jetsql::StatementKind;
    if (!isPayments(t.targetTable) || m_whole) return;
    // The updated sale is read again with +1, completing its difference.
    if (t.kind == StatementKind::Update && m_updatedSale >= 0) {
        moveSale(m_updatedSale, 1);
        m_updatedSale = -1;
        return;
    }
    if (t.kind != StatementKind::Insert || changed <= 0) return;
    // The till inserts one row of constants: it stores those. Anything else
    // (several rows, values bound per row, an expression, a query) is
    // recounted whole.
    const jetsql::ColumnLiteral* account = nullptr;
    const jetsql::ColumnLiteral* amount = nullptr;
    int accounts = 0, amounts = 0;
    for (const jetsql::ColumnLiteral& l : t.literals) {
        if (sameName(l.column, "ZHID")) account = &l, ++accounts;
        if (sameName(l.column, "JE")) amount = &l, ++amounts;
    }
    // The insert is followed only when exactly one row went in, with no bound parameters, one ZHID
    // literal, and one JE literal unless JE is not written at all. A multi-row insert or one using
    // ? placeholders goes to a whole recount.
    const bool single = changed == 1 && t.parameters == 0 && accounts == 1 && (amounts == 1 || !writes(t, "JE"));
    if (!single) {
        m_whole = true;
        return;
    }
    // A NULL account, or an amount that is missing or NULL, moves nothing.
    if (account->kind == jetsql::ColumnLiteral::Kind::Null || !amount ||
        amount->kind == jetsql::ColumnLiteral::Kind::Null)
        return;  // into no account, or no money
    // Only numeric literals are added directly; any other literal kind forces a recount.
    if (account->kind != jetsql::ColumnLiteral::Kind::Number || amount->kind != jetsql::ColumnLiteral::Kind::Number) {
        m_whole = true;
        return;
    }
    try {
        // A literal that stoll or stod cannot parse sends the count to a whole recount.
        m_moves[std::stoll(account->text)] += std::stod(amount->text);
    } catch (const std::exception&) {
        m_whole = true;  // not a whole account number: as the engine stored it
    }
}

// Each row the change log will update or delete is subtracted as it now stands; inserted rows had
// nothing before.
void TillPaymentBalances::beforeChanges(const TableInfo& table, const QJsonArray& changes) {
    if (!isPayments(table.name) || m_whole) return;
    for (const QJsonValue& v : changes) {
        // A change that cannot be read as ChangeValues stops the following here.
        try {
            const ChangeValues change(table, v.toObject());
            if (change.op() != ChangeValues::Op::Insert) moveRow(change.id(), -1);
        } catch (const std::exception&) {
            m_whole = true;  // the applier says what is wrong with it
            return;
        }
    }
}

void TillPaymentBalances::afterChanges(const TableInfo& table, const QJsonArray& changes) {
    if (!isPayments(table.name) || m_whole) return;
    for (const QJsonValue& v : changes) {
        try {
            const ChangeValues change(table, v.toObject());
            // After applying, updated and inserted rows are added as stored; deleted rows are gone
            // and their subtraction stands.
            if (change.op() != ChangeValues::Op::Delete) moveRow(change.id(), 1);
        } catch (const std::exception&) {
            m_whole = true;
            return;
        }
    }
}

void TillPaymentBalances::finish(const std::set<long long>* recounted) {
    if (recounted && !m_whole) {
        for (const auto& [account, move] : m_moves) {
            // The move is rounded to the cent, so a float remainder such as +0.1 then -0.1 rounds
            // to 0 and writes nothing.
            const double cents = std::round(move * 100) / 100;
            // Accounts already recounted whole are skipped so their move is not added twice.
            if (std::fabs(cents) < 0.005 || recounted->count(account)) continue;
            // coalesce treats an account with no balance yet as 0.
            auto st = m_db.prepare("UPDATE ZH SET QMJE = coalesce(QMJE, 0) + ? WHERE ID = ?");
            st->bindDouble(1, cents);
            st->bind(2, account);
            while (st->step()) {}
        }
    }
    // Reset on every path, including a null recounted set, so the object can serve the next
    // transaction.
    m_moves.clear();
    m_whole = false;
}

}  // namespace server
