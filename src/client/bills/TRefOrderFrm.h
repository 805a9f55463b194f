#pragma once
// The reference window of orders: a partner choice narrows the source bills
// to one vendor or customer.

#include "TReferBaseFrm.h"

#include <functional>

class QComboBox;
class QToolButton;

class TRefOrderFrm : public TReferBaseFrm {
    Q_OBJECT
public:
    TRefOrderFrm(const QString& partnerLabel, const QString& partnerColumn, QWidget* parent = nullptr);

    QComboBox* cbPartner;     // the chosen partner's name
    QToolButton* btnPartner;  // opens the partner's picker

    // Sets the partner as its picker would (ID and name).
    void SetPartner(qint64 id, const QString& name);
    virtual void btnPartnerClick() = 0;

protected:
    QString MasterSelect() const override;
    QString PartnerCondition() const override;

private:
    QString m_partnerColumn;
};
