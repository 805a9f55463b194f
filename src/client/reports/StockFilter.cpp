#include "reports/StockFilter.h"

#include "data/SqlServices.h"
#include "reports/TFrmRptModal.h"

QString ItemTypeFragment(const QString& typeName) {
    if (typeName.isEmpty()) return QString();
    bool ok = false;
    const qint64 code = GetItemTypeCode(typeName).trimmed().toLongLong(&ok);
    if (!ok) return QStringLiteral(" and 1=0");
    const QString k = QString::number(code);
    // by the goods' own category code: goods whose category is gone still
    // count when no category is asked for
    return QStringLiteral(" and  (A.HPLBID= ") + k +
           QStringLiteral(" or A.HPLBID In( select ItemType from Pub_ItemType where ParentCode=") + k +
           QStringLiteral("))");
}

QString StockFilterFragment(const QComboBox* stock, const QComboBox* item, const QComboBox* itemType) {
    return TFrmRptModal::FilterFragment(QStringLiteral(" and C.MC ="), stock) +
           TFrmRptModal::FilterFragment(QStringLiteral(" and A.PM ="), item) +
           ItemTypeFragment(TFrmRptModal::FilterValue(itemType));
}
