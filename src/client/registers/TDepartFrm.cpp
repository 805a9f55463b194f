/*
 * Configures the tree register for departments over the data module's Bm set, keyed by ID with MC
 * as the name. It also supplies the two checks the base tree form calls: a code clash before
 * saving and a reference check before deleting.
 */
#include "TDepartFrm.h"

#include "forms/GridColumns.h"
#include "forms/TstDBTree.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QTabWidget>

TDepartFrm::TDepartFrm(QWidget* parent) : TTreeModelFrm(parent) {
    setObjectName(QStringLiteral("DepartFrm"));
    setWindowTitle(QStringLiteral("部门资料"));
    FMastDataSet = Data ? Data->Bm : nullptr;
    strKeyField = QStringLiteral("ID");
    strNameField = QStringLiteral("MC");
    strTreeKind = QStringLiteral("Depart");
    strMustFields = {QStringLiteral("ID"), QStringLiteral("MC")};
    stDBTree1->zncDataInfo = {QStringLiteral("ID"), QStringLiteral("ParentCode"), QStringLiteral("MC"),
                              QStringLiteral("MC")};
    DBGrid1->setColumns({gridColumn("ID", "部门代码", 80), gridColumn("MC", "部门名称", 180),
                         gridColumn("ParentName", "上级部门", 180), gridColumn("ZT", "非使用中", 70)});
}

bool TDepartFrm::CheckUnique() {
    const QString code = FMastDataSet->fieldByName(QStringLiteral("ID"))->asString();
    // A code equal to FOldKey is never a clash, so editing a department without touching its code
    // passes; any other code is put into the query as typed.
    if (code != FOldKey &&
        SqlHasRecord(QStringLiteral("select ID from BM where 1=1 and ID =  ") + code + QStringLiteral(" "))) {
        platform::DialogService::ask(QStringLiteral("已有同名类型代码，请重新设置部门代码"), windowTitle(),
                                     platform::MsgIcon::Warning, platform::Ok);
        RzPageTree->setCurrentWidget(TabSheetZL);
        edNo->setFocus();
        return false;
    }
    return true;
}

bool TDepartFrm::CanDelete() {
    // True only when no other record refers to this department under the DEPT kind.
    return !CheckDataReferenced(QStringLiteral("DEPT"), FMastDataSet->fieldByName(QStringLiteral("ID"))->value());
}
