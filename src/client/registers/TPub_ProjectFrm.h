#pragma once
// The option lists that fill the pick lists ("选项基本资料") as a tree
// register. Codes are drawn; options are added under a group (depth 2).

#include "forms/TTreeModelFrm.h"

class TPub_ProjectFrm : public TTreeModelFrm {
    Q_OBJECT
public:
    explicit TPub_ProjectFrm(QWidget* parent = nullptr);

    platform::ClientDataSet* cdsProject;

    bool CheckUnique() override;
    bool CanInsert() override;
    void NewRowDefaults(platform::ClientDataSet& dataSet) override;
    void dsBeforePost(platform::ClientDataSet& dataSet) override;

private:
    QVariant nextCode() const;
};
