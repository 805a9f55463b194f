#pragma once
// Goods categories ("货品类别") as a tree register.

#include "forms/TTreeModelFrm.h"

class TItemTypeFrm : public TTreeModelFrm {
    Q_OBJECT
public:
    explicit TItemTypeFrm(QWidget* parent = nullptr);

    platform::ClientDataSet* cdsItemType;

    bool CheckUnique() override;
    bool CanDelete() override;
};
