/*
 * Declares the vendor editor, a partner editor with its own FormShow.
 */
#pragma once
// The vendor editor.

#include "TPartnerEdit.h"

class TfrmVendCustEdit : public TPartnerEdit {
    Q_OBJECT
public:
    explicit TfrmVendCustEdit(QWidget* parent = nullptr);
    void FormShow() override;
};
