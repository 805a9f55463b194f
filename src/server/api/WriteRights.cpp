/*
 * Judges whether the caller may make each client write: a statement, a change log, or the drawing
 * of a new row's ID. Server-only tables are refused to everyone. Change-log tables are refused as
 * statements and handed to AdminChanges as change logs. Bill-kind tables are judged by the kind's
 * rights object, with its Insert, Delete, audit-level and UnAudit items. Other tables go to the
 * register table rules. Retail sales written with the till right pass, unless they touch the audit
 * counter.
 */
#include "WriteRights.h"

#include <QJsonObject>
#include <QString>

#include "AdminChanges.h"
#include "ApiError.h"
#include "BillKinds.h"
#include "CallerRights.h"
#include "ChangeValues.h"
#include "RegisterTables.h"
#include "TillRights.h"
#include "db/DbConnection.h"
#include "jetsql/Translator.h"
#include "schema/SchemaCache.h"

namespace server {

namespace {

// Names are compared case-insensitively as UTF-8, so "lsbc" matches "LSBC".
bool sameName(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), qsizetype(a.size()))
               .compare(QString::fromUtf8(b.data(), qsizetype(b.size())), Qt::CaseInsensitive) == 0;
}

bool oneOf(std::string_view table, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (sameName(table, n)) return true;
    return false;
}

const char* const kAuditColumn = "uFlag";

// The kind whose tables these are; a retail sale's payments are written with
// the sale, as its lines are.
const shopdesk::BillKind* kindOfTable(std::string_view table) {
    if (sameName(table, "LSKDFK")) return shopdesk::billKindOfCode("LSKD");
    return shopdesk::billKindOfTable(table);
}

}  // namespace

// The till sells through the retail kind's tables with its own right; what a
// sale holds is judged by TillChecks when it is paid.
bool WriteRights::tillSells(const shopdesk::BillKind& kind) {
    return std::string_view(kind.code) == "LSKD" && m_rights.holds(shopdesk::till::kObject);
}

bool WriteRights::serverOnly(std::string_view table) {
    return oneOf(table, {"AppLog", "ServerRequestLog", "ServerPasswordReset", "Sys_FuncTree_pos", "Sys_FuncItem",
                         "Sys_GroupFuncRight", "AppGroupMenu", "AppGroupAction", "AppAction", "Inv_ItemMonth",
                         "Pos_SaleDay", "ServerTillApproval", "LSBC", "LSBCMX", "Sync_Ver", "Sync_Row", "Sync_Price",
                         "Pos_Till", "Sys_Upgrade"});
}

bool WriteRights::changeLogOnly(std::string_view table) { return AdminChanges::covers(table); }

// Raising the counter needs every level passed: a step from 1 to 3 checks levels 2 and 3. Lowering
// is allowed only back to 0 and with UnAudit, so a step from 3 to 1 is always refused.
void WriteRights::checkAuditStep(const std::string& object, int from, int to) {
    if (to == from) return;
    if (to < from) {
        if (to != 0 || !m_rights.holdsItem(object, "UnAudit")) m_rights.refuse("undo the audit of bills of " + object);
        return;
    }
    for (int level = from + 1; level <= to; ++level)
        if (!m_rights.holdsAuditLevel(object, level))
            m_rights.refuse("audit bills of " + object + " at level " + std::to_string(level));
}

bool WriteRights::checkRegister(std::string_view table, Write write) {
    const RegisterTable* r = registerTableOf(table);
    if (!r) return false;
    // Holding any of the table's other rights grants the write at once, before its own object is
    // checked.
    for (const char* const* other = r->others; *other; ++other)
        if (m_rights.holds(*other)) return true;
    const std::string object = r->object;
    if (object.empty()) m_rights.refuse(std::string("write table ") + r->table);
    if (write == Write::Insert)
        m_rights.requireItem(object, "Insert");
    else if (write == Write::Delete)
        m_rights.requireItem(object, "Delete");
    else
        m_rights.require(object);
    return true;
}

void WriteRights::checkStatement(const jetsql::Translation& t) {
    using jetsql::StatementKind;
    // Statements that write nothing pass unchecked.
    if (t.kind != StatementKind::Insert && t.kind != StatementKind::Update && t.kind != StatementKind::Delete) return;
    // Full rights skip everything below except the two refusals that bind every caller.
    if (m_rights.all() && !serverOnly(t.targetTable) && !changeLogOnly(t.targetTable)) return;
    if (serverOnly(t.targetTable))
        m_rights.refuse("write table " + t.targetTable + ": the server keeps it (use its own call)");
    if (changeLogOnly(t.targetTable))
        m_rights.refuse("write table " + t.targetTable +
                        " by a statement: users, groups and the company record "
                        "are saved as change logs");
    const shopdesk::BillKind* kind = kindOfTable(t.targetTable);
    if (!kind) {
        checkRegister(t.targetTable, t.kind == StatementKind::Insert   ? Write::Insert
                                     : t.kind == StatementKind::Delete ? Write::Delete
                                                                       : Write::Update);
        return;
    }
    const std::string object = kind->rightsObject;
    if (tillSells(*kind)) {
        bool touchesAudit = false;
        for (const std::string& c : t.writtenColumns) touchesAudit = touchesAudit || sameName(c, kAuditColumn);
        // A till sale that leaves the audit counter alone needs no bill right.
        if (!touchesAudit) return;
    }
    // Line tables need only the object row, whatever the operation.
    if (!shopdesk::isHeaderTable(*kind, t.targetTable)) {
        m_rights.require(object);
        return;
    }
    if (t.kind == StatementKind::Delete) {
        m_rights.requireItem(object, "Delete");
        return;
    }
    if (t.kind == StatementKind::Insert)
        m_rights.requireItem(object, "Insert");
    else
        m_rights.require(object);
    bool touchesAudit = false;
    for (const std::string& c : t.writtenColumns) touchesAudit = touchesAudit || sameName(c, kAuditColumn);
    if (!touchesAudit) return;
    // A statement does not say which counter it finds: a constant is judged
    // as a step from draft (or back to it); anything else only SYS may run.
    for (const jetsql::ColumnLiteral& l : t.literals) {
        if (!sameName(l.column, kAuditColumn)) continue;
        // A null is no audit step; an UPDATE setting 0 is judged as a step from 1 to 0 and needs
        // UnAudit, while an INSERT with 0 passes, and any positive constant is judged from 0, so
        // "uFlag = 2" needs levels 1 and 2.
        if (l.kind == jetsql::ColumnLiteral::Kind::Null) continue;
        bool ok = false;
        const int level = QString::fromStdString(l.text).toInt(&ok);
        if (!ok || level < 0) m_rights.refuse("set the audit counter of " + object + " to " + l.text);
        if (level == 0) {
            if (t.kind == StatementKind::Update) checkAuditStep(object, 1, 0);
        } else {
            checkAuditStep(object, 0, level);
        }
        return;
    }
    // Reached only when the counter is written by something other than a constant.
    m_rights.refuse("compute the audit counter of bills of " + object);
}

void WriteRights::checkNewRow(const TableInfo& table) {
    // These two checks come before the full-rights test, so even SYS goes through AdminChanges for
    // change-log tables.
    if (serverOnly(table.name))
        m_rights.refuse("write table " + table.name + ": the server keeps it (use its own call)");
    if (changeLogOnly(table.name)) {
        AdminChanges(m_db, m_rights).checkNewRow(table.name);
        return;
    }
    if (m_rights.all()) return;
    const shopdesk::BillKind* kind = shopdesk::billKindOfTable(table.name);
    if (!kind) {
        checkRegister(table.name, Write::Insert);
        return;
    }
    if (tillSells(*kind)) return;
    if (shopdesk::isHeaderTable(*kind, table.name))
        m_rights.requireItem(kind->rightsObject, "Insert");
    else
        m_rights.require(kind->rightsObject);
}

void WriteRights::checkChanges(const TableInfo& table, const QJsonArray& changes) {
    if (serverOnly(table.name))
        m_rights.refuse("write table " + table.name + ": the server keeps it (use its own call)");
    if (changeLogOnly(table.name)) {
        AdminChanges(m_db, m_rights).check(table, changes);
        return;
    }
    if (m_rights.all()) return;
    const shopdesk::BillKind* kind = kindOfTable(table.name);
    if (!kind) {
        for (const QJsonValue& v : changes) {
            const ChangeValues change(table, v.toObject());
            const Write write = change.op() == ChangeValues::Op::Insert   ? Write::Insert
                                : change.op() == ChangeValues::Op::Delete ? Write::Delete
                                                                          : Write::Update;
            // false means the table is not a register table, which no other row changes, so the
            // rest are skipped.
            if (!checkRegister(table.name, write)) return;
        }
        return;
    }
    const std::string object = kind->rightsObject;
    const bool till = tillSells(*kind);
    if (!shopdesk::isHeaderTable(*kind, table.name)) {
        // The till writes sale lines with its own right alone.
        if (!till) m_rights.require(object);
        return;
    }
    for (const QJsonValue& v : changes) {
        const ChangeValues change(table, v.toObject());
        // the till's sale stays a draft (its audit counter is the list's business)
        if (till && !(change.sets(kAuditColumn) && ChangeValues::integer(change.value(kAuditColumn)) != 0)) continue;
        switch (change.op()) {
        case ChangeValues::Op::Insert:
            m_rights.requireItem(object, "Insert");
            checkAuditStep(object, 0, int(ChangeValues::integer(change.value(kAuditColumn))));
            break;
        case ChangeValues::Op::Delete: m_rights.requireItem(object, "Delete"); break;
        case ChangeValues::Op::Update: {
            m_rights.require(object);
            if (!change.sets(kAuditColumn)) break;
            // The counter as stored, not as the client says it was.
            const long long id = change.id();
            auto st = m_db.prepare("SELECT uFlag FROM " + table.name + " WHERE ID = ?");
            st->bind(1, id);
            // A missing row or null counter counts as draft, level 0.
            const int stored = st->step() && !st->columnIsNull(0) ? int(st->columnInt(0)) : 0;
            checkAuditStep(object, stored, int(ChangeValues::integer(change.value(kAuditColumn))));
            break;
        }
        }
    }
}

}  // namespace server
