#include "TSearchItemTypeFrm.h"

#include "TstDBTree.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"

TSearchItemTypeFrm::TSearchItemTypeFrm(QWidget* parent) : TSearchModalFrm(parent) {
    setObjectName(QStringLiteral("SearchItemTypeFrm"));
    setWindowTitle(QStringLiteral("选择货品类别"));
}

void TSearchItemTypeFrm::SetTreeKind(const QString& kind) {
    FTreeKind = kind;
    const QString k = kind.toLower();
    if (k == QLatin1String("itemtype")) {
        cdsSearch->setProviderName(QStringLiteral("pItemType"));
        stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                                  QStringLiteral("TypeName")};
        bindTree(cdsSearch);
        setWindowTitle(QStringLiteral("选择上级货品类别"));
    } else if (k == QLatin1String("depart")) {
        stDBTree1->zncDataInfo = {QStringLiteral("ID"), QStringLiteral("ParentCode"), QStringLiteral("MC"),
                                  QStringLiteral("MC")};
        // The department rows come from the provider of the data module's
        // department set, but into the picker's own data set: the department
        // register may be showing (and editing) the shared one meanwhile.
        cdsSearch->setProviderName(QStringLiteral("pBm"));
        bindTree(cdsSearch);
        setWindowTitle(QStringLiteral("选择上级部门"));
    } else if (k == QLatin1String("pub_project")) {
        cdsSearch->setProviderName(QStringLiteral("pPub_Project"));
        stDBTree1->zncDataInfo = {QStringLiteral("ItemType"), QStringLiteral("ParentCode"), QStringLiteral("TypeName"),
                                  QStringLiteral("TypeName")};
        bindTree(cdsSearch);
        setWindowTitle(QStringLiteral("选择上级名称"));
    }
}
