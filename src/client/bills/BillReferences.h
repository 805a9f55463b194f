#pragma once
// Where a bill's "选择单据" reaches the window that copies lines of earlier
// bills into it: the generic reference window over any source, or the order
// windows with their partner filter. The reference windows install
// themselves here; until one is installed, the bill says that it has none.

#include <QString>
#include <functional>

class QWidget;

namespace platform {
class ClientDataSet;
}

enum class ReferenceSource {
    AnyBill,         // the generic window over srcZbTable / srcMxTable
    PurchaseOrders,  // "引用采购订单", filtered by vendor
    SalesOrders      // "引用销售订单", filtered by customer
};

struct ReferenceRequest {
    QWidget* parent = nullptr;
    ReferenceSource source = ReferenceSource::AnyBill;
    QString srcZbTable;   // "CGSHZB"
    QString srcMxTable;   // "CGSH"
    QString destMxTable;  // "CGTH": the bill's own line table
    platform::ClientDataSet* target = nullptr;  // the bill's lines
    qint64 partnerId = 0;
};

using ReferenceWindow = std::function<void(const ReferenceRequest&)>;

// The installed window; empty while none is.
ReferenceWindow& BillReferenceWindow();

// Opens the installed window; without one the user is told that the bill
// offers no reference yet.
void OpenBillReference(const ReferenceRequest& request);
