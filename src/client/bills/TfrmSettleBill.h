#pragma once
// The page of a payment to a vendor (TfrmCgfk) and a receipt from a
// customer (TfrmXssk). The clerk picks the partner and the kind (应付款 /
// 应收款 settles bills, 预付款 / 预收款 is an advance); the lines are the
// partner's audited bills (a return with its amounts negative) that are not
// settled yet, each with what was paid on it so far. 本次付款 is typed per
// line, never beyond what the line owes in its sign, or the clerk types one
// settlement amount (结算金额) and the window applies it oldest first, the
// returns' credit taken first. 实付金额 is what leaves (enters) the account;
// the difference is the discount. With 使用预付款 (使用预收款) the partner's
// advance pays it and no account moves; never more than the advance holds.
// The server checks the lines and the advance again when the bill is
// audited (no bill is settled twice over, no advance overdrawn).

#include "TfrmComDj.h"

namespace platform {
class DBButtonEdit;
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class TfrmSettleBill : public TfrmComDj {
    Q_OBJECT
public:
    struct Layout {
        bool vendor = true;
        QString partnerLabel;  // "供应商" / "客户"
        QString partnerId;     // "GYSID" / "KHID"
        QString partnerName;   // "aGYSMC" / "aKHMC"
        QStringList types;     // "应付款", "预付款"
        QString paidTitle;     // "实付金额" / "实收金额"
        QString lineNoTitle;   // "采购单号" / "销售单号"
        QString linePaid;      // the line's paid column: "YFJE" / "YSJE"
        QString lineUnpaid;    // "aWFJE" / "aWSJE"
        QString linePaidTitle, lineUnpaidTitle, lineThisTitle;
        QString billTable, returnTable;  // "CGSHZB", "CGTHZB"
        QString billCode, returnCode;    // kinds of the bills settled: "CGSH", "CGTH"
        QString paidAtBill;              // "XFJE" / "XSJE"
        QString partnerTable;            // the partner's register, with its opening amount: "GYS" / "KH"
        QString openingTitle;            // its line: "期初应付" / "期初应收"
        QString billPrefix, counterKey;
    };

    TfrmSettleBill(const shopdesk::BillKind& kind, const Layout& layout, platform::DataSource* header,
                   platform::DataSource* lines, QWidget* parent = nullptr);

    platform::DBButtonEdit* cbPartner;
    platform::DBComboBox* cbFklx;
    platform::DBLookupComboBox* lcSfkfs;
    platform::DBLookupComboBox* lcZh;
    platform::DBEdit *edYfje, *edFkje, *edZk, *edZkje, *edPh, *edBz;
    platform::DBCheckBox* ckSyjy;  // 使用预付款 / 使用预收款

    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(platform::ClientDataSet& dataSet) override;
    void sZbDataChange(platform::Field* field) override;
    void sMxDataChange(platform::Field* field) override;
    void aSaveExecute() override;
    void aAuditExecute() override;

    void PickPartner();
    // Ctrl+H on a line: the bill it settles, read-only (the opening amount
    // is no bill; a line stored without its kind settles the default kind).
    void ShowSettledBill();
    // The partner's bills that still owe something, oldest first.
    void LoadUnpaid();
    // Applies `amount` to the lines oldest first (returns first).
    void ApplyOldestFirst(double amount);
    // Why a line cannot be settled now (its bill deleted, no longer audited,
    // or settled meanwhile by other audited payments), naming the line and
    // the bill; empty when every line can.
    QString UnsettleableLine();

private:
    QString advanceTitle() const;  // "预付款" / "预收款"
    // The partner's advance as stored (audited bills only).
    double advanceHeld() const;
    void showAdvanceHeld();
    void showName(const QString& nameField, const QString& table, qint64 id);
    double lineUnpaid() const;
    void sumLines();
    void settleAmounts();
    int auditLevels() const;

    const Layout m_layout;
    bool m_applying = false;
};
