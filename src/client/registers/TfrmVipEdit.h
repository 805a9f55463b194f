#pragma once
// The member editor: card number, name, points, card type and discount. A
// new card is issued on the server's date.

#include "forms/TfrmComEdit.h"

namespace platform {
class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
}  // namespace platform

class TfrmVipEdit : public TfrmComEdit {
    Q_OBJECT
public:
    explicit TfrmVipEdit(QWidget* parent = nullptr);

    platform::DBEdit *edVIPCardID, *edVIPName, *edS1, *edVIPTelphone, *ediBPile, *ednickname, *ediCardMoney,
        *ediDiscount, *edVIPAdress;
    platform::DBDateEdit *eddBirthDay, *eddBeginDate;
    platform::DBComboBox* cbCardType;
    platform::DBCheckBox* cbIsClose;

    void FormShow() override;
    void dsOnNewRecord(platform::ClientDataSet& dataSet) override;
    void SetDuplicateValue() override;
    // The discount as the till reads it: a factor above 0 and below 1 (0.95
    // is 95折); a percentage typed (95) is converted once; empty, 0, 1 or
    // 100 is none; anything else is refused.
    void dsBeforePost(platform::ClientDataSet& dataSet) override;
};
