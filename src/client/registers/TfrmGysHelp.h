#pragma once
// Vendor lookup ("选择供应商"). In simple mode choosing only hands back the
// vendor's ID and name.

#include "forms/TfrmComHelp.h"

class TfrmGysHelp : public TfrmComHelp {
    Q_OBJECT
public:
    // the record editor this lookup opens (registered by the registers' setup)
    static constexpr const char* kEditFormClass = "TfrmVendCustEdit";

    explicit TfrmGysHelp(QWidget* parent = nullptr);

    QLineEdit* Edit7;
    QLineEdit* Edit3;
    bool FSimpleMode = false;
    bool FSimpleSelected = false;
    QString FSimpleID, FSimpleName;

    void OpenData() override;
    void FormShow() override;
    void btnOkClick() override;
    void LoadEditForm(const QString& mode) override;
};
