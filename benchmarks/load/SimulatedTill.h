#pragma once
// One till without its window: the same data sets, statements and save the
// till window uses (the client's own data sets, bill-number counter and
// BillStore), on a connection and sign-in of its own. A sale is started by
// its first goods (server time and a bill number), grows by one goods query
// per scan, and is paid in cash as one batch (header, lines, ledger rows and
// its payment row, as the till's payment writes them), after which the till
// reads its empty sale again.

#include "pos/TillPayments.h"

#include <QString>
#include <memory>

namespace platform {
class ClientDataSet;
class ServerConnection;
}  // namespace platform

class SimulatedTill {
public:
    SimulatedTill(const QString& host, int port, const QString& account, const QString& workstation);
    ~SimulatedTill();
    SimulatedTill(const SimulatedTill&) = delete;
    SimulatedTill& operator=(const SimulatedTill&) = delete;

    // Code + Enter: throws when no goods has that code.
    void scan(const QString& code);
    // The customer pays: the sale stored, the till empty again. Throws on a refusal.
    void pay();
    // The number of the sale paid last.
    QString lastBillNo() const { return lastBillNo_; }

private:
    void startSale();
    void showEmptySale();

    std::unique_ptr<platform::ServerConnection> cn_;
    std::unique_ptr<platform::ClientDataSet> header_, lines_, goods_;
    TillPaymentMethod cash_;  // the method the till takes cash with
    QString lastBillNo_;
};
