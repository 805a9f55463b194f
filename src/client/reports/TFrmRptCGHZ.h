#pragma once
// Purchase summary: the audited purchase lines summed per goods item.

#include "reports/TFrmRptModal.h"

class TFrmRptCGHZ : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptCGHZ(QWidget* parent = nullptr);
    FilterCombo *CombVendor, *CombItem;
    void btnFindClick() override;
    // The report: goods in name order, each with the sums of its lines.
    // `filter` narrows the lines (vendor alias K, goods alias H); `goods`
    // narrows the goods walked (alias H) and is part of `filter` too.
    static QString BuildSql(const QString& auditCondition, const QString& a, const QString& b, const QString& filter,
                            const QString& goods = QString());
    // The same lines unsummed, one row each: their sums are the report's footer.
    static QString BuildSumSql(const QString& auditCondition, const QString& a, const QString& b,
                               const QString& filter);
};
