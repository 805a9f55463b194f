/*
 * Joins three FilterFragment pieces, on warehouse, goods and category names, for appending after a
 * where clause.
 */
#include "reports/RetailSalesFilter.h"

#include "reports/TFrmRptModal.h"

QString RetailSalesFilter(const QComboBox* stock, const QComboBox* item, const QComboBox* itemType) {
    return TFrmRptModal::FilterFragment(QStringLiteral(" and CK.MC ="), stock) +
           TFrmRptModal::FilterFragment(QStringLiteral(" and H.PM ="), item) +
           TFrmRptModal::FilterFragment(QStringLiteral(" and L.TypeName ="), itemType);
}
