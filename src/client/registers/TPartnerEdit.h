#pragma once
// The editor of a trading partner (customer or vendor): code, names,
// contact and bank details. The balances the bills keep are shown as stored
// after every save and never sent from here.

#include "forms/TfrmComEdit.h"

class QFormLayout;

namespace platform {
class DataSource;
class DBCheckBox;
class DBEdit;
}  // namespace platform

class TPartnerEdit : public TfrmComEdit {
    Q_OBJECT
public:
    // table: "KH" or "GYS"; nameLabel: how the duplicate message names the short name.
    TPartnerEdit(QWidget* parent, platform::DataSource* source, const QString& table, const QString& nameLabel);

    platform::DBEdit *edBH, *edMC, *edQC, *edLXR, *edDH, *edCZ, *edDZ, *edWZ, *edDY, *edYB;
    platform::DBEdit *edYHZH, *edKHYH, *edNSH, *edBZ;
    platform::DBCheckBox* cbZT;  // "非使用中"
    QWidget* TabSheet_YHXX;      // "银行信息"

    void SetDuplicateValue() override;
    void MyAfterApplyUpdates() override;

protected:
    platform::DBEdit* addEdit(QFormLayout* form, const char* name, const char* field, const char* label);
    platform::DataSource* m_source;
    QString m_table, m_nameLabel;
};
