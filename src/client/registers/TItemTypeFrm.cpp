#include "TItemTypeFrm.h"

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

TItemTypeFrm::TItemTypeFrm(QWidget* parent) : TTreeModelFrm(parent) {
    setObjectName(QStringLiteral("ItemTypeFrm"));
    setWindowTitle(QStringLiteral("货品类别"));
    cdsItemType = new platform::ClientDataSet(this);
    cdsItemType->setObjectName(QStringLiteral("cdsItemType"));
    cdsItemType->setProviderName(QStringLiteral("pItemType"));
    cdsItemType->setUpdateTable(QStringLiteral("Pub_ItemType"));
    cdsItemType->setPacketRecords(-1);
    if (Data) cdsItemType->setConnection(Data->cn.get());
    FMastDataSet = cdsItemType;
    strKeyField = QStringLiteral("ItemType");
    strNameField = QStringLiteral("TypeName");
    strTreeKind = QStringLiteral("ItemType");
    strMustFields = {QStringLiteral("ItemType"), QStringLiteral("TypeName")};
    stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                              QStringLiteral("TypeName")};
    DBGrid1->setColumns({gridColumn("ItemType", "类型代码", 80), gridColumn("TypeName", "类型名称", 180),
                         gridColumn("ParentName", "上级类型", 180), gridColumn("ZT", "非使用中", 70)});
}

bool TItemTypeFrm::CheckUnique() {
    const QString code = cdsItemType->fieldByName(QStringLiteral("ItemType"))->asString();
    if (code != FOldKey && SqlHasRecord(QStringLiteral("select ItemType from pub_ItemType where 1=1 and ItemType =  ") +
                                        code + QStringLiteral(" "))) {
        platform::DialogService::ask(QStringLiteral("已有同名类型代码，请重新设置类型代码"), windowTitle(),
                                     platform::MsgIcon::Warning, platform::Ok);
        RzPageTree->setCurrentWidget(TabSheetZL);
        edNo->setFocus();
        return false;
    }
    return true;
}

bool TItemTypeFrm::CanDelete() {
    return !CheckDataReferenced(QStringLiteral("ItemType"),
                                cdsItemType->fieldByName(QStringLiteral("ItemType"))->value());
}
