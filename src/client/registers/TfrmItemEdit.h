#pragma once
// The goods editor: category, name, code, unit, prices and kinds on the
// first page, stock limits and reference prices on the second. The mnemonic
// code follows the name, the purchase price fills empty sale and retail
// prices, and a save refuses a code already used or a minimum stock above
// the maximum.

#include "forms/TfrmComEdit.h"

class QToolButton;

namespace platform {
class DBButtonEdit;
class DBCheckBox;
class DBComboBox;
class DBEdit;
}  // namespace platform

class TfrmItemEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmItemEdit(QWidget* parent = nullptr);

    platform::DBButtonEdit* edHPLBMC;  // category
    QToolButton* btnNewItemType;       // "新增货品类别"
    platform::DBEdit *edPM, *edGG, *edBH, *edS1, *edBARCODE, *edJJ, *edJJJ, *edJQJ;
    platform::DBComboBox* DW;
    platform::DBCheckBox *cbZT, *cbIsMaterial, *cbIsProduct;
    QWidget* TabSheet_QTXX;  // "其他信息"
    platform::DBEdit *edSX, *edXX, *edF1, *edF2, *edF3;

    bool FQcjeChanged = false;

    void FormShow() override;
    void dsOnNewRecord(platform::ClientDataSet& dataSet) override;
    void sDataChange(platform::Field* field) override;
    void btnOk_NewClick() override;
    void btnInsert_NewClick() override;
    void MyAfterApplyUpdates() override;
    // Every save of the row (OK, add, stepping, Esc and "是"): the goods code,
    // and a bar code that is not empty, belong to this goods item alone.
    void dsBeforePost(platform::ClientDataSet& dataSet) override;

    void edHPLBMCButtonClick();
    // Text typed into the category box: the one category of that name is
    // taken, otherwise the picker opens at the text.
    void TypeCategory(const QString& text);
    void btnNewItemTypeClick();
    // Leaving the name, or entering the mnemonic box: an empty mnemonic code
    // is made from the name.
    void FillMnemonic();
    // Leaving the purchase price: sale and retail prices still 0 take it.
    void CopyPurchasePrice();
    // The checks of both save buttons; false: a message was shown.
    bool CheckBeforeSave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PickCategory(const QString& searchText);
    void SetCategory(qint64 id, const QString& name);
};
