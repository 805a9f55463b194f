/*
 * Loads the signed-in user's rights from the database. The constructor sets whole-table scope
 * queries and reads company settings; LoadObjectRights sets the action flags for one object from a
 * group's FuncItems text; CheckAuditLevel narrows CanAudit to one audit level; ApplyDeptScope
 * rebuilds every scope query from the department subtree of the user's group. Sys users skip
 * object and scope loading and keep full rights. Most queries run on the shared Data->Tmp data
 * set, which each step closes, opens and closes again.
 */
#include "TSystemFunctionRight.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "session/SessionState.h"

#include <QHash>

using platform::ClientDataSet;

const char* const kRightsCompanyCode = "SD";

namespace {
// A scope that matches no department: an in-list over an empty sub-query.
const QString kNoDepartment = QStringLiteral(" select id from bm where 1=0 ");
}  // namespace

// Unrestricted defaults; ApplyDeptScope replaces each of them for a user who is not a sys user.
TSystemFunctionRight::TSystemFunctionRight() {
    DeptIds = QStringLiteral(" select id from bm ");
    WarehouseSql = QStringLiteral(" select * from CK ");
    WarehouseSubquery = QStringLiteral(" CK C ");
    DeptSql = QStringLiteral(" SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID");
    DeptSubquery = QStringLiteral(" BM C ");
    StaffNamesSql = QStringLiteral("select XM from YG  order by XM ");
    LoadCompanyInfo();
}

// Only the first row is read; an empty CompanyInfo table leaves the defaults of 0, false and
// empty. The audit count is also copied to Data->AuditLevels.
void TSystemFunctionRight::LoadCompanyInfo() {
    ClientDataSet* tmp = Data->Tmp;
    tmp->close();
    tmp->setCommandText(
        QStringLiteral(" select top 1 fAuditNum,fCompanyName,fIsAutoAlarm,fIsAudit  from CompanyInfo "));
    tmp->open();
    if (!tmp->isEmpty()) {
        AuditNum = tmp->field(0)->asInteger();
        Data->AuditLevels = AuditNum;
        CompanyName = tmp->field(1)->asString();
        IsAutoAlarm = tmp->field(2)->asBoolean();
        IsAudit = tmp->field(3)->asBoolean();
    }
    tmp->close();
}

void TSystemFunctionRight::LoadObjectRights(const QString& group, const QString& userCode, ClientDataSet& dataSet,
                                            const QString& objectName) {
    // Cleared first so a sys user, who returns early, never keeps levels left from another object.
    AuditLevels.clear();
    if (session::IsSysUser(userCode)) {
        CanInsert = CanDelete = CanAudit = CanUnAudit = CanPrint = true;
        AuditLevelOK = true;
        return;
    }
    dataSet.close();
    dataSet.setCommandText(QStringLiteral(" select FuncItems from Sys_GroupFuncRight  where UserGroupNo = ") +
                           QuotedStr(group) + QStringLiteral(" and ObjectName = ") + QuotedStr(objectName));
    dataSet.open();
    const QString items = dataSet.isEmpty() ? QString() : dataSet.field(0)->asString();
    dataSet.close();
    // Flags come from substring tests on the whole text: "Insert,Auditing1,Auditing2,Print" sets
    // CanInsert, CanAudit and CanPrint and, below, AuditLevels to "1" and "2".
    CanInsert = items.contains(QLatin1String("Insert"));
    CanDelete = items.contains(QLatin1String("Delete"));
    CanAudit = items.contains(QLatin1String("Auditing"));
    CanUnAudit = items.contains(QLatin1String("UnAudit"));
    CanPrint = items.contains(QLatin1String("Print"));
    if (CanAudit) {
        for (const QString& item : items.split(QLatin1Char(','))) {
            // The level is the last character of each item containing "Auditing".
            if (item.contains(QLatin1String("Auditing")) && !item.isEmpty()) AuditLevels << item.right(1);
        }
    }
}

// Overwrites CanAudit with the result: with AuditLevels "1" and "2", level 3 gives false, and
// CanAudit stays false until LoadObjectRights runs again.
bool TSystemFunctionRight::CheckAuditLevel(const QString& userCode, int level) {
    const bool ok = session::IsSysUser(userCode) || AuditLevels.contains(QString::number(level));
    AuditLevelOK = ok;
    CanAudit = ok;
    return ok;
}

void TSystemFunctionRight::ApplyDeptScope(const QString& userCode, const QString& group) {
    if (session::IsSysUser(userCode)) return;
    ClientDataSet* tmp = Data->Tmp;
    tmp->close();
    tmp->setCommandText(QStringLiteral(" select top 1 bmid  from AppUserGroup where gName=") + QuotedStr(group));
    tmp->open();
    // A group with no row leaves GroupDept empty, so the subtree below is empty as well.
    GroupDept = tmp->isEmpty() ? QString() : tmp->field(0)->asString();
    tmp->close();

    // IDs are joined unquoted, for example "5,7,9", because each is placed inside an in (...) list
    // below.
    DeptIds = DeptSubtree(GroupDept, QStringLiteral("id"), QStringLiteral(" select ID, ParentCode,MC  from bm"))
                  .join(QLatin1Char(','));
    // A group whose department is missing sees no department, warehouse or
    // staff (rather than a query the database refuses).
    if (DeptIds.isEmpty()) DeptIds = kNoDepartment;
    // Every scope query is built from the same DeptIds, so staff, departments and warehouses are
    // limited to one department set.
    StaffNamesSql = QStringLiteral("select XM from YG where bmid in(") + DeptIds + QStringLiteral(") order by XM");
    DeptSql = QStringLiteral(
                  " SELECT A.MC  AS ParentName, C.* FROM BM C LEFT JOIN  BM  A ON C.ParentCode=A.ID "
                  "where C.ID in (") +
              DeptIds + QStringLiteral(")");
    DeptSubquery = QStringLiteral("(") + DeptSql + QStringLiteral(") C");
    WarehouseSql = QStringLiteral("select * from CK where F1 in (") + DeptIds + QStringLiteral(")");
    WarehouseSubquery = QStringLiteral("(") + WarehouseSql + QStringLiteral(") C");
}

// Reads the rows twice: the first pass caches each ID and ParentCode in m_rows, and the second
// pairs row i with m_rows[i], which relies on both passes meeting the rows in the same order.
QStringList TSystemFunctionRight::DeptSubtree(const QString& rootId, const QString& column, const QString& sql) {
    ClientDataSet* tmp = Data->Tmp;
    tmp->close();
    tmp->setCommandText(sql);
    tmp->open();
    m_rows.clear();
    QStringList values;
    for (tmp->first(); !tmp->eof(); tmp->next())
        m_rows.push_back({tmp->fieldByName(QStringLiteral("ID"))->asString(),
                          tmp->fieldByName(QStringLiteral("ParentCode"))->asString()});
    int i = 0;
    for (tmp->first(); !tmp->eof(); tmp->next(), ++i) {
        QString value = tmp->fieldByName(column)->asString();
        // MC values are names, so they are quoted for use in an SQL list; other columns are
        // returned as they stand.
        if (column.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0) value = QuotedStr(value);
        const DeptRow& row = m_rows[i];
        if (row.id.compare(rootId, Qt::CaseInsensitive) == 0 || IsDescendant(rootId, row.parentCode)) values << value;
    }
    tmp->close();
    return values;
}

// Walks up the parents: with rows 1 (parent 0), 2 (parent 1) and 3 (parent 2), root 1 and
// parentCode 2, the walk checks 2 and then 1, which matches the root.
bool TSystemFunctionRight::IsDescendant(const QString& rootId, const QString& parentCode) const {
    QString current = parentCode;
    // A chain longer than the table has rows runs in a circle.
    for (int steps = 0; steps <= m_rows.size(); ++steps) {
        // An empty or "0" parent ends the chain as a top department, and a parent the table lacks
        // also ends it, both giving false.
        if (current.isEmpty() || current == QLatin1String("0")) return false;
        if (current == rootId) return true;
        const DeptRow* parent = nullptr;
        for (const DeptRow& row : m_rows)
            if (row.id == current) {
                parent = &row;
                break;
            }
        if (!parent) return false;
        current = parent->parentCode;
    }
    return false;
}
