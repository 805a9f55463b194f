#pragma once
// Stock alarm list: goods whose company-wide stock is above their maximum or
// below their minimum.

#include "reports/TFrmRptModal.h"

class TFrmRPTCkkcBj : public TFrmRptModal {
    Q_OBJECT
public:
    explicit TFrmRPTCkkcBj(QWidget* parent = nullptr);
    FilterCombo* CombItem;
    void btnFindClick() override;
};
