#pragma once
// The page of the two money bills a clerk enters: the expense bill (money
// paid out of an account, split by expense category) and the other-income
// bill (money received into one, split by income category). The header
// carries the handler (an employee's name; an employee's code typed in
// becomes the name), the voucher number, the settlement method (its default
// account follows it) and the account; a line is a category by its code,
// a description and an amount. The income bill keeps its total current
// while lines change; the expense bill sums it at save.

#include "TfrmComDj.h"

namespace platform {
class DBButtonEdit;
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmMoneyBill : public TfrmComDj {
    Q_OBJECT
public:
    struct Layout {
        bool income = false;
        QString methodLabel;    // "付款方式" / "收款方式"
        QString accountLabel;   // "付款账户" / "收款账户"
        QString categoryTitle;  // "费用类别" / "收入类别"
        QString billPrefix, counterKey;
    };

    TfrmMoneyBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                  platform::DataSource* lines, QWidget* parent = nullptr);

    platform::DBButtonEdit* cbJsr;
    platform::DBEdit* edPh;
    platform::DBLookupComboBox* lcSfkfs;
    platform::DBLookupComboBox* lcZh;
    platform::DBEdit* edBz;

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(platform::ClientDataSet& dataSet) override;
    void sZbDataChange(platform::Field* field) override;
    void sMxDataChange(platform::Field* field) override;
    void TotalField(char kind, platform::Field* field) override;
    void DBGrid1EditButtonClick(int column) override;

    void PickPerson();
    // The category picker of the bill's kind on the current line, starting
    // from the cell's text; the chosen category's code goes into the cell.
    void PickCategory();

private:
    const Layout m_layout;
    bool m_picking = false;
};
