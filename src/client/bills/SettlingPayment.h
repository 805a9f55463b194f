#pragma once
// Purchase receipts and returns are settled by payments to the vendor, sales
// and sales returns by receipts from the customer. While such a payment
// counts (fully audited), the bill it settles stays audited and stored.

#include <QString>

namespace shopdesk {
struct BillKind;
}
namespace platform {
class ServerConnection;
}

// "from … where …" of the lines of fully audited payments (or receipts) that
// settle bill `id` of `kind` (M the lines, Z their header); "" when the kind
// is never settled.
QString SettlingLinesFrom(const shopdesk::BillKind& kind, qint64 id);

// The number of a fully audited payment (or receipt) that settles bill `id`
// of `kind`, "" when none does or the kind is never settled. Asked through
// `connection` (the bill's own) where given, else the shared data module's.
QString SettlingPayment(const shopdesk::BillKind& kind, qint64 id, platform::ServerConnection* connection = nullptr);

// Why the bill cannot be `action` ("反审", "删除"), naming the payment.
QString SettledBillMessage(const shopdesk::BillKind& kind, const QString& payment, const QString& action);
