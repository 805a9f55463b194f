#pragma once
// The customer editor: a trading partner with its area.

#include "TPartnerEdit.h"

namespace platform {
class DBLookupComboBox;
}

class TfrmCustomEdit : public TPartnerEdit {
    Q_OBJECT
public:
    explicit TfrmCustomEdit(QWidget* parent = nullptr);

    platform::DBLookupComboBox* cbDQ;  // "所属地区"

    void FormShow() override;
    void sDataChange(platform::Field* field) override;
};
