#pragma once
// Retail sales on hold, shared by every till through the database. BillType
// says where an unpaid sale is: "1" on hold, "2" taken to a till that is
// completing it; a paid sale has none. A till that recalls a held sale loads
// it first and then takes it in one guarded statement, so of two tills
// recalling the same sale one gets it and the other is told that it is gone;
// a sale whose till died before paying or giving it back stays listed
// (marked) and may be taken again. Only a paid sale is in the stock ledger
// and in the figures.

#include <QString>
#include <QVector>
#include <utility>

namespace platform {
class ServerConnection;
}

// The held sales as the recall window lists them: ID, RQ, YWY, JE, BillType
// and its text aZT (the taken ones after the held ones).
QString HeldSalesSql();

// Takes the sale for this till; false when it no longer carries the mark
// `from` ("1", or "2" to take a sale another till left) because another till
// took it, or it was paid or deleted. Other failures throw.
bool ClaimHeldSale(platform::ServerConnection& connection, qint64 id, const QString& from = QStringLiteral("1"));

// Puts a recalled sale that the till gives up unpaid back on hold.
void ReturnHeldSale(platform::ServerConnection& connection, qint64 id);

// "此挂单已被其他收银台取走！"
QString HeldSaleTakenMessage();
// The question before taking a sale another till took and did not finish.
QString TakeLeftSaleQuestion();

// A sale whose hold was sent and never answered may be held on the server.
// Before it is held again or paid, the till asks: not stored (the hold did
// not arrive: the sale is new), held (the next save clears that copy and
// stores the sale on screen in its place: TillSaleCall.h "takeOver"), or taken (another till recalled
// it, or it was paid: the sale on screen cannot be stored).
enum class UnansweredHold { NotStored, Held, Taken };
UnansweredHold FindUnansweredHold(qint64 id);
