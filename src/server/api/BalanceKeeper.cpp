#include "BalanceKeeper.h"

#include <QJsonObject>
#include <QString>

#include "ChangeValues.h"
#include "Settlements.h"
#include "TillChecks.h"
#include "db/DbConnection.h"
#include "db/DbStatement.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

namespace server {

namespace {

// Which tables move which side's balances: the column that names the row
// moved, and the columns whose change can move it (upper case).
struct Feed {
    const char* table;
    BalanceSide side;
    const char* entity;
    std::initializer_list<const char*> columns;
};

const Feed kFeeds[] = {
    {"CGSHZB", BalanceSide::Vendors, "GYSID", {"UFLAG", "JE", "XFJE", "GYSID"}},
    {"CGSHZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "XFJE", "ZHID"}},
    {"CGTHZB", BalanceSide::Vendors, "GYSID", {"UFLAG", "JE", "XFJE", "GYSID"}},
    {"CGTHZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "XFJE", "ZHID"}},
    {"CGFKZB", BalanceSide::Vendors, "GYSID", {"UFLAG", "YFJE", "FKLX", "GYSID", "FKJE", "SYJY"}},
    {"CGFKZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "FKJE", "ZHID", "SYJY"}},
    {"XSKDZB", BalanceSide::Customers, "KHID", {"UFLAG", "JE", "XSJE", "KHID"}},
    {"XSKDZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "XSJE", "ZHID"}},
    {"XSTHZB", BalanceSide::Customers, "KHID", {"UFLAG", "JE", "XSJE", "KHID"}},
    {"XSTHZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "XSJE", "ZHID"}},
    {"XSSKZB", BalanceSide::Customers, "KHID", {"UFLAG", "YFJE", "FKLX", "KHID", "FKJE", "SYJY"}},
    {"XSSKZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "FKJE", "ZHID", "SYJY"}},
    {"FYKZZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "JE", "ZHID"}},
    {"QTSRZB", BalanceSide::Accounts, "ZHID", {"UFLAG", "JE", "ZHID"}},
    {"YHCKQK", BalanceSide::Accounts, "ZRZHID", {"JE", "ZRZHID", "ZCZHID"}},
    {"YHCKQK", BalanceSide::Accounts, "ZCZHID", {"JE", "ZRZHID", "ZCZHID"}},
    // the balance rows themselves: their opening amount, or a balance
    // written by anyone but this keeper
    {"GYS", BalanceSide::Vendors, "ID", {"ID", "QCJE", "QMJE", "YXJE"}},
    {"KH", BalanceSide::Customers, "ID", {"ID", "QCJE", "QMJE", "YXJE"}},
    {"ZH", BalanceSide::Accounts, "ID", {"ID", "QCJE", "QMJE"}},
};

std::string upper(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size())).toUpper().toStdString();
}

bool feeds(std::string_view table) {
    const std::string t = upper(table);
    for (const Feed& f : kFeeds)
        if (t == f.table) return true;
    return false;
}

// Whether a statement writes what a settlement is judged by: an insert or a
// delete, or an update of one of these columns (of a payment's header or
// lines, or of a bill it settles).
bool settlementColumnsWritten(const jetsql::Translation& t) {
    if (t.kind != jetsql::StatementKind::Update) return true;
    static const char* const columns[] = {"ID",   "UFLAG", "YFJE", "FKLX", "GYSID", "KHID", "ZBID",
                                          "DDID", "S1",    "FKJE", "JE",   "XFJE",  "XSJE"};
    for (const std::string& c : t.writtenColumns) {
        const std::string column = upper(c);
        for (const char* name : columns)
            if (column == name) return true;
    }
    return false;
}

}  // namespace

void BalanceKeeper::noteEntities(const std::string& table, long long id) {
    const std::string t = upper(table);
    for (const Feed& f : kFeeds) {
        if (t != f.table) continue;
        if (std::string_view(f.entity) == "ID") {
            m_ids[f.side].insert(id);
            continue;
        }
        // A draft counts in no balance: as it stood, or as it stands now,
        // it moves none (only an audit or an un-audit brings it in or out).
        bool audited = false;
        for (const char* c : f.columns) audited = audited || std::string_view(c) == "UFLAG";
        auto st = m_db.prepare(std::string("SELECT ") + f.entity + (audited ? ", uFlag" : ", 1") + " FROM " + f.table +
                               " WHERE ID = ?");
        st->bind(1, id);
        if (!st->step() || st->columnIsNull(0)) continue;
        if (audited && (st->columnIsNull(1) || st->columnInt(1) <= 0)) continue;
        m_ids[f.side].insert(st->columnInt(0));
    }
}

void BalanceKeeper::noteRow(const std::string& table, long long id) { m_rows.push_back({table, id}); }

void BalanceKeeper::beforeChanges(const TableInfo& table, const QJsonArray& changes) {
    m_payments.beforeChanges(table, changes);
    if (!feeds(table.name)) return;
    for (const QJsonValue& v : changes) {
        long long id = 0;
        bool known = true;
        try {
            const ChangeValues change(table, v.toObject());
            id = change.id();
            // the rows it moves now, and (read at the end) those it moves after
            if (change.op() != ChangeValues::Op::Insert) noteEntities(table.name, id);
        } catch (const std::exception&) {
            known = false;  // the applier says what is wrong with it
        }
        if (known) {
            noteRow(table.name, id);
        } else {
            const std::string t = upper(table.name);
            for (const Feed& f : kFeeds)
                if (t == f.table) m_whole.insert(f.side);
            if (bearsOnSettlements(t)) m_settlementTables.insert(t);
        }
    }
}

void BalanceKeeper::afterChanges(const TableInfo& table, const QJsonArray& changes) {
    m_payments.afterChanges(table, changes);
}

namespace {

// The one row of `table` a statement names by a constant `key` (a value of
// an insert, or `key = n` in an update's or delete's condition that does
// not move rows to another key); -1 when it names none.
long long namedRow(const jetsql::Translation& t, const std::string& jetSql, const char* key) {
    using jetsql::StatementKind;
    if (t.kind == StatementKind::Insert) {
        for (const jetsql::ColumnLiteral& l : t.literals)
            if (upper(l.column) == key && l.kind == jetsql::ColumnLiteral::Kind::Number) return std::stoll(l.text);
        return -1;
    }
    if (t.kind != StatementKind::Update && t.kind != StatementKind::Delete) return -1;
    for (const std::string& c : t.writtenColumns)
        if (upper(c) == key) return -1;
    return TillChecks::topLevelId(jetSql, key);
}

}  // namespace

void BalanceKeeper::beforeStatement(const jetsql::Translation& t, const std::string& jetSql) {
    m_payments.beforeStatement(t, jetSql);
    const std::string target = upper(t.targetTable);
    // A statement on a row of a balance's table by its constant ID moves that
    // row's balances only: as it stands before (read now) and after.
    m_namedRow = feeds(target) ? namedRow(t, jetSql, "ID") : -1;
    if (m_namedRow >= 0 && t.kind != jetsql::StatementKind::Insert) noteEntities(target, m_namedRow);
    // The bill a statement of a settlement's table names (a header by its
    // ID, lines by their ZBID): only it is checked once the statement ran.
    m_namedBill = -1;
    if (!bearsOnSettlements(target)) return;
    const char* key = "ID";
    for (const char* lines : {"CGFK", "XSSK"})
        if (target == lines) key = "ZBID";
    m_namedBill = namedRow(t, jetSql, key);
}

void BalanceKeeper::afterStatement(const jetsql::Translation& t, long long changed) {
    using jetsql::StatementKind;
    m_payments.afterStatement(t, changed);
    if (changed <= 0) return;
    if (t.kind != StatementKind::Insert && t.kind != StatementKind::Update && t.kind != StatementKind::Delete) return;
    const std::string target = upper(t.targetTable);
    if (bearsOnSettlements(target) && settlementColumnsWritten(t)) {
        if (m_namedBill >= 0)
            m_settlementBills.push_back({target, m_namedBill});
        else
            m_settlementTables.insert(target);
    }
    bool noted = false;
    for (const Feed& f : kFeeds) {
        if (target != f.table) continue;
        bool moves = t.kind != StatementKind::Update;
        for (const std::string& c : t.writtenColumns) {
            const std::string column = upper(c);
            for (const char* name : f.columns) moves = moves || column == name;
        }
        if (!moves) continue;
        if (m_namedRow < 0) {
            m_whole.insert(f.side);
        } else if (!noted) {
            noteRow(target, m_namedRow);  // read again at the end
            noted = true;
        }
    }
}

void BalanceKeeper::finish() {
    for (const Touched& row : m_rows) {
        checkSettlement(m_db, row.table, row.id);
        checkSettledBill(m_db, row.table, row.id);
        noteEntities(row.table, row.id);
    }
    m_rows.clear();
    for (const Touched& bill : m_settlementBills) checkSettlementsOfBill(m_db, bill.table, bill.id);
    m_settlementBills.clear();
    for (const std::string& table : m_settlementTables) checkSettlementsOfTable(m_db, table);
    m_settlementTables.clear();
    // the payments' moves first: an account recounted is whole without them
    if (m_payments.wholeNeeded()) m_whole.insert(BalanceSide::Accounts);
    m_payments.finish(m_whole.count(BalanceSide::Accounts) ? nullptr : &m_ids[BalanceSide::Accounts]);
    for (BalanceSide side : {BalanceSide::Vendors, BalanceSide::Customers, BalanceSide::Accounts}) {
        if (m_whole.count(side)) {
            storeBalances(m_db, side, nullptr);
        } else if (auto it = m_ids.find(side); it != m_ids.end() && !it->second.empty()) {
            storeBalances(m_db, side, &it->second);
        }
    }
    m_ids.clear();
    m_whole.clear();
}

}  // namespace server
