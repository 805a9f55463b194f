#pragma once
// The stock bills' common page: requisition, material return, stock bill
// (stock take or adjustment), production receipt, transfer and other stock
// change. The header carries the warehouse (two on the transfer), the person
// who hands over or receives the goods with the staff picker, and the
// remark; a line is completed from its goods code with the goods' cost or
// purchase price. Bills with kinds take theirs from the opener
// (SetBillKind) before they are shown.

#include "BillWindows.h"
#include "TfrmComDj.h"

namespace platform {
class DBButtonEdit;
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmStockBill : public TfrmComDj {
    Q_OBJECT
public:
    struct Layout {
        QString warehouseField = QStringLiteral("CKID");     // the transfer: "DCCID"
        QString warehouseLabel;                              // "领用仓"
        QString secondWarehouseField, secondWarehouseLabel;  // the transfer: "DRCID", "调入仓"
        QString personLabel;                                 // "领用人"; empty: no person
        QString priceField;                                  // the goods' price a line takes: "JQJ" or "JJ"
        QString priceTitle = QStringLiteral("价格");
        bool unitFromGoods = true;    // the line's unit from the goods
        bool runningTotal = false;    // the header total follows every line change
        bool kindInCzy = false;       // the kind is kept in the header's CZY
        bool kindInBillType = false;  // the kind is kept in the header's BillType
        bool prefixFromKind = false;  // the bill number's prefix is the kind in upper case
        bool bookQuantity = false;    // the stock bill's "帐面数量" column
    };

    TfrmStockBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                  platform::DataSource* lines, QWidget* parent = nullptr);

    // The bill's kind, set by the opener before the window is shown.
    QString FBillKind;
    virtual void SetBillKind(const QString& kind);

    platform::DBLookupComboBox* lcCk;             // the (sending) warehouse
    platform::DBLookupComboBox* lcCk2 = nullptr;  // the receiving warehouse
    platform::DBButtonEdit* cbJsr = nullptr;
    platform::DBEdit* edBz;

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(platform::ClientDataSet& dataSet) override;
    void sZbDataChange(platform::Field* field) override;
    void sMxDataChange(platform::Field* field) override;
    void TotalField(char kind, platform::Field* field) override;
    // A kind kept in CZY names no operator.
    QString BillOperator() const override;

    void PickPerson();

protected:
    // Defaults of a new header beyond the common ones.
    virtual void NewHeader(platform::ClientDataSet& header) {}
    // Completes the line being entered from the goods' row (upper-case
    // column names); the base fills goods, name, size/model (GG), unit, price.
    virtual void FillLine(const QVariantMap& goods);
    // Lists the lookups of the header show.
    QList<platform::DBLookupComboBox*> m_lookups;
    const Layout m_layout;
};

// A stock bill window for its list, in the list's kind.
template <class Window>
TfrmComDj* CreateStockBill(const BillWindowRequest& request) {
    auto* window = new Window(request.parent);
    if (!request.kind.isEmpty()) window->SetBillKind(request.kind);
    return window;
}
