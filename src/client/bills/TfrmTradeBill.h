#pragma once
// The trade bills' common page: purchase receipt and return, sale and sales
// return. The header carries the partner (vendor or customer) and salesman
// with their pickers, the warehouse, invoice number, remark, settlement
// method, money account and the amount settled at once; the receipt and the
// sale add the invoice type (which gives every line its tax rate) and the
// payment term. A concrete bill gives its layout, its settings and how a line
// is completed from the goods' register row.

#include "TfrmComDj.h"

namespace platform {
class DBButtonEdit;
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmTradeBill : public TfrmComDj {
    Q_OBJECT
public:
    struct Layout {
        bool vendor = true;            // vendor bills; false: customer bills
        bool invoiceType = false;      // the invoice type and the payment term
        QString warehouseLabel;        // "进货仓"
        QString termField, termLabel;  // "FKQX", "付款期限"
        QString paidField, paidLabel;  // "XFJE", "现付金额"
        QString accountLabel;          // "付款账户"
        QString accountMissing;        // "付款账户不能为空！"
        QString amountTitle;           // title of the line amount column
    };

    TfrmTradeBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                  platform::DataSource* lines, QWidget* parent = nullptr);

    // Header controls.
    platform::DBButtonEdit* cbPartner;  // "cbGys" or "cbKh", on aGYSMC / aKHMC
    platform::DBButtonEdit* cbYwy;
    platform::DBLookupComboBox* lcCk;
    platform::DBEdit* edPh;
    platform::DBEdit* edBz;
    platform::DBLookupComboBox* lcSfkfs;
    platform::DBLookupComboBox* lcZh;
    platform::DBEdit* edPaid;  // "edXfje" or "edXsje"
    platform::DBComboBox* cbFplx = nullptr;
    platform::DBEdit* edTerm = nullptr;

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(platform::ClientDataSet& dataSet) override;
    void sZbDataChange(platform::Field* field) override;
    void sMxDataChange(platform::Field* field) override;
    void MxOnNewRecord(platform::ClientDataSet& dataSet) override;
    void aSaveExecute() override;
    void SetModify(QWidget* container, bool editable) override;

    // The partner and salesman pickers.
    void PickPartner();
    void PickSalesman();
    // Settlement method and account follow the amount settled at once.
    void UpdateSettlement();

protected:
    // Completes the line being entered from the goods' register row (column
    // names in upper case).
    virtual void FillLine(const QVariantMap& goods) = 0;
    // Goods, name, size/model (GG) and unit of the line from the goods' row.
    void FillGoodsColumns(const QVariantMap& goods);
    // The customer information window for the header's customer.
    void ShowCustomer();
    // The header's partner has been entered, or the user is told to and the
    // partner box gets the focus.
    bool PartnerEntered();
    // The partner box holds a name or code the user typed: it becomes the
    // one partner of that code or name (else the picker is offered). False,
    // with the user told, when the bill is left without a partner ID.
    bool ResolvePartner();
    bool ResolveSalesman();

    const Layout m_layout;
    QString m_partnerIdField, m_partnerNameField;
};
