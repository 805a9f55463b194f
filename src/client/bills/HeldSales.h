#pragma once
// Retail sales on hold, shared by every till through the database: a held
// sale carries BillType "1". A till that recalls one takes it off hold on the
// server in one guarded statement, so of two tills recalling the same sale
// one gets it and the other is told that it is gone.

#include <QString>

namespace platform {
class ServerConnection;
}

// The held sales as the recall window lists them.
QString HeldSalesSql();

// Takes the held sale off hold for this till; false when it is no longer on
// hold (another till took it, or it was paid or deleted). Other failures throw.
bool ClaimHeldSale(platform::ServerConnection& connection, qint64 id);

// Puts a recalled sale that the till gives up unpaid back on hold.
void ReturnHeldSale(platform::ServerConnection& connection, qint64 id);

// "此挂单已被其他收银台取走！"
QString HeldSaleTakenMessage();
