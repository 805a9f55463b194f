#pragma once
// The option lists that fill the pick lists ("选项基本资料") as a tree
// register. Codes are drawn; options are added under a group (depth 2). A
// member card type (an option of the group "会员卡类型") also keeps the points
// its members earn per yuan (F1, "积分比例"; none: 1).

#include "forms/TTreeModelFrm.h"

class TPub_ProjectFrm : public TTreeModelFrm {
    Q_OBJECT
public:
    explicit TPub_ProjectFrm(QWidget* parent = nullptr);
    ~TPub_ProjectFrm() override;

    platform::ClientDataSet* cdsProject;
    platform::DBEdit* edF1;  // "积分比例", shown for a member card type

    void FormShow() override;

    bool CheckUnique() override;
    bool CanInsert() override;
    void NewRowDefaults(platform::ClientDataSet& dataSet) override;
    void dsBeforePost(platform::ClientDataSet& dataSet) override;

private:
    QVariant nextCode() const;
    void showPointsRate();
};
