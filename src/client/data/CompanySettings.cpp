#include "CompanySettings.h"

#include "data/SqlServices.h"

#include <QVariant>

bool CashManagementUsed() {
    try {
        const QVariant v = GetSqlValue(QStringLiteral("select fUseCash from CompanyInfo"));
        return v.isNull() || !v.isValid() || v.toBool();
    } catch (const std::exception&) {
        return true;  // a set that cannot say keeps the menu
    }
}
