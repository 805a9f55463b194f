#pragma once
// The other stock change ("其它库存变动"): goods into or out of a warehouse
// for a reason of the change-type register, whose stock-in flag gives the
// direction of the posting and whose return flag says whether the goods are
// to come back.

#include "TfrmStockBill.h"

#include <QHash>

namespace platform {
class DBEdit;
}

class TfrmQtkcbd : public TfrmStockBill {
    Q_OBJECT
public:
    explicit TfrmQtkcbd(QWidget* parent = nullptr);

    platform::DBEdit* edXgxx;
    platform::DBLookupComboBox* lcLx;
    platform::DBEdit* edCrlx;
    platform::DBEdit* edTh;

    void FormShow() override;
    void IniRecord() override;
    void sZbDataChange(platform::Field* field) override;
    void sMxDataChange(platform::Field* field) override;
    QStringList SaveStatements() override;

private:
    QHash<qint64, double> m_returnPrices;  // goods -> new price of the bill's return records
};
