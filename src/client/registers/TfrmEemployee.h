#pragma once
// The staff register ("员工资料"): staff of the departments the user may
// see, by department tree and by "查看方式：" (all, employed, left). As the
// bills' staff picker it refuses staff who have left.

#include "forms/TfrmComJbzl.h"

class ViewFilter;

class TfrmEemployee : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmEemployee(QWidget* parent = nullptr);

    ViewFilter* RadioGroup1;
    bool FStaffSelected = false;
    QString FStaffBH, FStaffName, FStaffDept;

    // Select mode as bills use it: "请选择员工", choose-and-close, no export.
    void SetStaffSelectMode(bool on);

    void FormCreate() override;
    void SetTreeParam() override;
    void OpenDataSet() override;
    void TreeNodeChosen(bool all) override;
    void LoadEditForm(const QString& mode) override;
    void aDelExecute() override;
    bool CanSelectRow() override;
    void GetSearchModalValue() override;

private:
    QString m_deptIds;  // set by the tree; empty: the radio group decides
};
