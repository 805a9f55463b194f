#pragma once
// Departments ("部门资料") as a tree register over the data module's set Bm.

#include "forms/TTreeModelFrm.h"

class TDepartFrm : public TTreeModelFrm {
    Q_OBJECT
public:
    explicit TDepartFrm(QWidget* parent = nullptr);

    bool CheckUnique() override;
    bool CanDelete() override;
};
