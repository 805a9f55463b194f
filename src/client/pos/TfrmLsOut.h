#pragma once
// The till ("销售单"): a retail bill driven by the goods-code box and
// function keys. Each code + Enter adds a line at the goods' retail price; F9
// takes the payment, stores the sale with its ledger rows in one batch and
// empties the window for the next customer. Sales can be held and recalled
// by any till (HeldSales.h). Only the payment posts a sale to the stock
// ledger. The till's dialogs give the focus back to the code box, also on a
// kiosk screen without a window manager. Opened from the retail list, the
// window shows a stored sale read-only.

#include "RetailReceipt.h"
#include "ScaleBarcode.h"
#include "TillPayments.h"
#include "TillPermits.h"
#include "bills/TfrmComDj.h"

#include <QJsonArray>
#include <functional>

class QComboBox;
class TillCustomerDisplay;
class TillOffline;
struct TillGoods;
class TillReceipts;
class QLineEdit;
class QPushButton;

namespace platform {
class DBButtonEdit;
}  // namespace platform

class TfrmLsOut : public TfrmComDj {
    Q_OBJECT
public:
    explicit TfrmLsOut(QWidget* parent = nullptr);

    QComboBox* DBLookupCK;              // "仓库(W)：" the till's warehouse (Alt+W), kept in SysConfig.ini
    platform::DBButtonEdit* DBEditVIP;  // "VIP会员：", the button (F12) offers the members
    QLineEdit* RzButtonEdit_HP;         // "货品编号+回车键：", the button opens the goods picker
    QAction* RzButtonEdit_HPButton;
    QLineEdit* EditSL;   // quantity of the next goods, "1" again after each
    QLabel* Label_HJ;    // the total in large figures
    QLabel* LabelStock;  // the warning of a line beyond stock on hand (empty otherwise)
    QWidget* PanelRight;
    QPushButton *btnLock, *btnHold, *btnRecall, *btnDiscount, *btnDelLine, *btnDelSale, *btnModifyLine, *btnPay,
        *btnQuit, *btnPayBottom;
    QAction *aLock, *aHold, *aRecall, *aModifyLine, *aDiscount, *aDelLine, *aDelSale, *aPay;
    QAction *aReprint, *aDaySales;                    // F10 "重打小票", F11 "当日销售"
    QAction* aReturn;                                 // Ctrl+F10 "退货"
    QAction* aShift;                                  // Ctrl+F9 "交班"
    TillReceipts* FReceipts = nullptr;                // printer, drawer, reprints, the status line
    TillCustomerDisplay* FCustomerDisplay = nullptr;  // the customer's screen, null where there is none
    // Selling without the server: made when the till opens to sell; "离线"
    // in LabelOnline while the server cannot be reached.
    TillOffline* FOffline = nullptr;
    // Opened by the offline sign-in of a till started while the server was
    // away: the till opens from its store and signs in on the server through
    // FSignInAgain once it answers.
    bool FStartOffline = false;
    std::function<bool()> FSignInAgain;
    QLabel* LabelOnline;
    QAction* aOfflineSales;  // Ctrl+F11 "离线单据": this till's sales waiting for the server, and refused ones
    platform::ClientDataSet* cdsCk;  // the warehouses of the combo

    bool FFromList = false;           // opened from the retail list: the sale is only shown
    qint64 FRecalledID = 0;           // the held sale this till took off hold, until paid, held or deleted
    bool FPrintReceipt = false;       // the payment's "打印小票", kept for the next sale
    bool FReturnInCash = true;        // the return on screen refunds in cash (else by the sale's payments)
    RetailReceipt FLastReceipt;       // of the last sale paid here
    int FTillCkID = 0;                // the warehouse this till sells from
    ScaleBarcodeLayout FScaleLayout;  // how the scales' bar codes carry the goods and the weight or price
    // The payment's request id while its answer is outstanding: F9 again
    // after a lost answer is the same request, stored once. A new one after
    // an answer or any change of the sale.
    QString FPayRequestId;
    QString FShopName;  // on the receipts (ShopName)
    // The sale whose hold was sent and not answered (the server may hold
    // it), and whether the next save of it takes the server's copy over
    // (TillSaleCall.h "takeOver"; empty: none).
    qint64 FUnansweredHoldID = 0;
    QString FTakeOver;
    TillPermits FPermits;      // what the cashier may do beyond selling, read when the till opens
    QJsonArray FApprovals;     // the supervisor's approvals asked for on the sale on screen
    QJsonArray FRemovedLines;  // lines deleted from the sale on screen, sent with its payment
    // The discount factor of the sale's member (VIP.iDiscount; 1 without
    // one): part of the sale's factor and of every line's discount.
    double FMemberFactor = 1;
    // The cashier's shift on this till: opened when the till is entered from
    // the menu (BeginShift), closed by "交班"; a payment is booked to it. 0
    // after the Z report: the next sale opens a new shift first.
    bool FShifts = false;
    qint64 FShiftID = 0;
    QString FTillName;

    // The payments of the payment under way, kept with its request id while
    // its answer is outstanding.
    QVector<TillPayment> FPayments;
    bool FPaying = false;  // the save under way is the payment's

    // Virtual operations of the bill window.
    void FormCreate() override;
    void FormShow() override;
    void IniRecord() override;
    void ZbOnNewRecord(platform::ClientDataSet& dataSet) override;
    void MxOnNewRecord(platform::ClientDataSet& dataSet) override;
    void SetModify(QWidget* container, bool editable) override;
    void sMxDataChange(platform::Field* field) override;
    void aCancelExecute() override;
    bool SaveQuery() override;
    void SendBill(BillStore& store) override;
    bool SettleUnansweredHold();
    QString ShopName();

    // The cashier's operations.
    void AddGoods(const QString& code);  // a code or bar code; blanks around it are dropped
    void PickGoods();
    void LockScreen();
    void HoldSale(bool ask = true);
    void RecallSale();
    void ModifyLine();
    void DiscountSale();
    void DeleteLine();
    void DeleteSale();
    void PaySale();
    // A return of a paid sale: chosen in the return dialog, put on screen and
    // stored at once as a retail bill of its own (F9 sends it again after a
    // lost answer).
    void ReturnSale();
    void StoreReturn();
    // Saves the sale or return on screen with its payments (FPayments) as one
    // request until it is answered: sent again after a lost answer, it is
    // stored once. False when the answer was lost (shown with `lostAnswer`,
    // whose %1 takes the error); a refusal is thrown. Sent and stored when
    // FCanSave is false after it.
    bool SavePaid(const QString& lostAnswer);
    // The sale on screen takes goods back from an earlier one (SrcBillNo).
    bool IsReturn() const;
    void ChooseMember();
    // The cashier's open shift on this till, or a new one with the float the
    // cashier counts into the drawer; false when the cashier cancelled.
    bool BeginShift();
    // Books the sale or return on screen to the open shift that takes its money.
    void MarkShift();
    // "交班": the count, X report, Z report.
    void CloseShift();
    // The warehouse of the combo's row `index` becomes the till's (and the
    // open sale's) warehouse.
    void ChooseWarehouse(int index);

    // Whether the till sells without the server now.
    bool IsOffline() const;
    // The sale on screen kept on this till (offline hold), and one of those taken back.
    void HoldLocally();
    void RecallLocally();
    void ShowOfflineSales();
    // Shows the sale with that header ID; 0 empties the window.
    void LoadSale(qint64 id);
    // The total label from the grid's footer.
    void RefreshTotal();
    double Total() const;
    bool HasLines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs `read` on the server unless the till is offline; false when it is,
    // or went offline during the read (the store answers then).
    bool readOnline(const std::function<void()>& read);
    QAction* tillAction(const char* name, const QString& caption, int key, const std::function<void()>& op);
    QPushButton* tillButton(const char* name, QAction* action);
    bool headerEditing() const;
    void ensureHeaderEditing();
    void focusCode();
    void showWarehouse();
    void saleChanged();
    // The till's permit for `action` on the sale on screen (TillPermits::Permit).
    bool permit(const char* action, const QString& what, qint64 goods);
    // True, with the cashier told, when a return is on screen: it is only
    // stored (F9) or given up (F8).
    bool returnOnScreen();
    QString saleNo() const;
    // The whole-sale discount factor of the sale on screen (LSKDZB.F1; 1 when none).
    double saleFactor() const;
    // What the next payment or delete carries beside its items.
    QJsonObject tillExtra() const;
    // The quantity of goods `goods` on the sale's lines.
    double quantityOnSale(qint64 goods) const;
    // The member `id`'s discount factor, 1 where the member has none.
    static double memberFactorOf(qint64 id);
    // Every line's discount and the sale's factor times `factor`.
    void scaleSale(double factor);
    // Whether `wanted` of the goods may be sold from the sale's warehouse by
    // the company's rule: within stock on hand; beyond it with a warning
    // beside the total (the cashier is not stopped), or refused with a
    // message when the rule forbids it.
    bool stockAllows(qint64 goods, const QString& code, double wanted);
    // The goods of a code or scale label, from the server or offline from
    // the till's store; false when there is none (the cashier was told).
    bool findGoods(const QString& code, TillGoods& found, double& quantity);
    void showOnline();
    // The sale on screen is given up with lines before it was ever stored:
    // logged on the server (kept on the till while offline), as a stored
    // sale's delete is.
    void logVoid();
    bool FRestoring = false;  // a held sale is put back on screen: it keeps its number
};
