#pragma once
// The warehouse editor: name, department, location and note.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmStockEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmStockEdit(QWidget* parent = nullptr);
    platform::DBEdit *edMC, *edWZ, *edBZ;
    platform::DBLookupComboBox* cbBM;  // "所属部门", stores the department in F1

    void FormShow() override;
    void dsOnNewRecord(platform::ClientDataSet& dataSet) override;
    void SetDuplicateValue() override;
};
