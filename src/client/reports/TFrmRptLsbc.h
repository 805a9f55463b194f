#pragma once
// Till shifts: per shift opened in the period (till, cashier, opened,
// closed, float) its payment methods with the amount expected, counted and
// the difference as stored at its Z report; a shift still open shows no
// figures.

#include "reports/TFrmRptModal.h"

class TFrmRptLsbc : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRptLsbc(QWidget* parent = nullptr);
    void btnFindClick() override;
};
