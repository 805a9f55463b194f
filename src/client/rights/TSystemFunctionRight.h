#pragma once
// The signed-in user's rights: company settings, the actions granted on one
// object at a time, the enabled menu items and the department scope.

#include <QString>
#include <QStringList>

namespace platform {
class ClientDataSet;
}

// Fixed company code of the rights rows (Sys_GroupFuncRight.CompanyCode).
extern const char* const kRightsCompanyCode;

class TSystemFunctionRight {
public:
    TSystemFunctionRight();

    bool IsAudit = false;
    bool IsAutoAlarm = false;
    int AuditNum = 0;
    QString CompanyName;

    bool CanInsert = false;
    bool CanDelete = false;
    bool CanAudit = false;
    bool CanUnAudit = false;
    bool CanPrint = false;
    bool AuditLevelOK = false;
    QStringList AuditLevels;
    QStringList AllowedMenus;

    QString GroupDept;
    QString DeptIds;
    QString WarehouseSql;
    QString WarehouseSubquery;
    QString DeptSql;
    QString DeptSubquery;
    QString StaffNamesSql;

    void LoadCompanyInfo();
    void LoadObjectRights(const QString& group, const QString& userCode, platform::ClientDataSet& dataSet,
                          const QString& objectName);
    bool CheckAuditLevel(const QString& userCode, int level);
    void ApplyDeptScope(const QString& userCode, const QString& group);
    // Values of `column` of the rows of `sql` that are rootId or lie below it.
    QStringList DeptSubtree(const QString& rootId, const QString& column, const QString& sql);
    // Whether the chain of parents starting at parentCode reaches rootId (over
    // the rows DeptSubtree read last).
    bool IsDescendant(const QString& rootId, const QString& parentCode) const;

private:
    struct DeptRow {
        QString id;
        QString parentCode;
    };
    QList<DeptRow> m_rows;
};
