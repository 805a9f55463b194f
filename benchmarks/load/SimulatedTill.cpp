/*
 * Drives a till sale through client data sets on a connection of its own. The constructor
 * connects, signs in, takes the first cash payment method, and builds the header, lines and goods
 * sets, with `cJE` on the lines as a calculated field. `scan` finds the goods, starts a sale on
 * the first line and appends one line. `pay` totals the lines in cents, builds a cash payment,
 * numbers the bill through BillStore, sends everything in one call, then reopens the empty sale.
 * `pay` throws until at least one `scan` has run.
 */
#include "SimulatedTill.h"

#include "bills/BillStore.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "pos/TillGoods.h"
#include "pos/TillSaleRequest.h"
#include "pos/TillStatements.h"

#include <QDateTime>
#include <cmath>
#include <stdexcept>

using platform::ClientDataSet;

namespace {

// A missing field reads as 0, so a set without a column gives 0 in the products below.
double number(const ClientDataSet& ds, const QString& name) {
    const platform::Field* f = ds.findField(name);
    return f ? f->value().toDouble() : 0;
}

// Only stored numeric fields are zeroed on a fresh row; calculated ones are left to
// `onCalcFields`.
void zeroNumbers(ClientDataSet& ds) {
    for (int i = 0; i < ds.fieldCount(); ++i) {
        platform::Field* f = ds.field(i);
        if (f->isNumeric() && !f->isCalculated()) f->setValue(0);
    }
}

std::unique_ptr<ClientDataSet> dataSet(platform::ServerConnection& cn, const QString& provider, int packet) {
    auto ds = std::make_unique<ClientDataSet>();
    ds->setConnection(&cn);
    ds->setProviderName(provider);
    ds->setPacketRecords(packet);
    return ds;
}

}  // namespace

SimulatedTill::SimulatedTill(const QString& host, int port, const QString& account, const QString& workstation)
    : cn_(std::make_unique<platform::ServerConnection>()) {
    cn_->setHost(host);
    cn_->setPort(port);
    cn_->open();
    QString chosen = account;
    // A true result from `connectAct` is taken as the server refusing the account set.
    if (cn_->connectAct(QString(), chosen, QString(), QString()))
        throw std::runtime_error("the server blocks account set " + account.toStdString());
    cn_->signIn(account, QStringLiteral("SYS"), QString(), workstation);
    const QVector<TillPaymentMethod> methods = TillPaymentMethodsOn(*cn_);
    // A negative index means no cash method; only a valid index is used to pick `cash_`.
    const int cash = TillCashMethod(methods);
    if (cash < 0) throw std::runtime_error("the account set has no payment method into a cash account");
    cash_ = methods[cash];

    // as the shared data module makes them for the till
    header_ = dataSet(*cn_, QStringLiteral("pLskdzb"), 50);
    lines_ = dataSet(*cn_, QStringLiteral("pLskd"), 50);
    goods_ = dataSet(*cn_, QStringLiteral("pTmp"), -1);
    platform::FieldDef amount(QStringLiteral("cJE"), platform::FieldType::Float, 0, platform::FieldKind::Calculated);
    lines_->addFieldDef(amount);
    // Each line's amount is price × quantity × `NSL`, so 2.5 × 3 × 1 gives 7.5.
    lines_->events().onCalcFields = [](ClientDataSet& s) {
        s.fieldByName(QStringLiteral("cJE"))
            ->setValue(number(s, QStringLiteral("DJ")) * number(s, QStringLiteral("SL")) *
                       number(s, QStringLiteral("NSL")));
    };
    // Opening the empty sale here leaves `header_` empty, so the first `scan` calls `startSale`.
    showEmptySale();
}

SimulatedTill::~SimulatedTill() {
    header_.reset();
    lines_.reset();
    goods_.reset();
    // The data sets hold the connection, so they go before it closes.
    cn_->close();
}

void SimulatedTill::showEmptySale() {
    header_->close();
    header_->setCommandText(TillHeaderSql(0));
    header_->open();
    lines_->close();
    lines_->setCommandText(TillLinesSql(0));
    lines_->open();
}

void SimulatedTill::startSale() {
    const QString now = cn_->getServerDateTime();
    header_->append();
    zeroNumbers(*header_);
    // The server's time is parsed with this exact format; its first ten characters name the bill
    // number's date.
    header_->setValue(QStringLiteral("RQ"), QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    header_->setValue(QStringLiteral("CKID"), 1);
    header_->setValue(QStringLiteral("YWY"), QStringLiteral("SYS"));
    header_->setValue(QStringLiteral("CZY"), QStringLiteral("SYS"));
    header_->setValue(QStringLiteral("DJBH"),
                      MakeBillNoOn(*cn_, QStringLiteral("PS"), now.left(10), QStringLiteral("LSKD")));
}

void SimulatedTill::scan(const QString& code) {
    TillGoods found;
    if (!FindTillGoods(*goods_, code, found)) throw std::runtime_error("no goods has the code " + code.toStdString());

    if (header_->isEmpty()) startSale();
    ClientDataSet& d = *lines_;
    const int count = d.recordCount();
    d.append();
    zeroNumbers(d);
    // Line numbers follow the rows already there: the third scan gets `HH` = 3.
    d.setValue(QStringLiteral("HH"), count + 1);
    FillTillLine(d, found, 1);
    d.setValue(QStringLiteral("NSL"), 1);
    d.post();
}

void SimulatedTill::pay() {
    if (lines_->isEmpty()) throw std::runtime_error("nothing to pay");
    // The customer pays the total in cash with the next ten yuan up: the
    // payment row keeps the total, what was tendered and the change, and
    // goes with the sale's call as the till's does.
    long long cents = 0;
    for (lines_->first(); !lines_->eof(); lines_->next()) {
        const double amount = number(*lines_, QStringLiteral("SL")) * number(*lines_, QStringLiteral("DJ")) *
                              number(*lines_, QStringLiteral("NSL"));
        // Rounding at the sixth decimal first removes float noise, then cents are rounded: 12.345
        // gives 1234.5, then 1235 cents.
        cents += std::llround(std::round(amount * 1e6) / 1e4);
    }
    TillPayment payment;
    payment.method = cash_;
    payment.kept = double(cents) / 100;
    // Tender is the total rounded up to ten: 23.45 gives 30 and 6.55 change; an exact 30 gives no
    // change.
    payment.tendered = std::ceil(payment.kept / 10) * 10;
    payment.change = payment.tendered - payment.kept;

    BillStore bill(BillTablesOf(shopdesk::billKind("LSKD"), header_.get(), lines_.get()));
    // The number is kept before the send, for `lastBillNo` after the till empties.
    lastBillNo_ = header_->fieldByName(QStringLiteral("DJBH"))->asString();
    bill.assignHeaderId();
    bill.renumberLines();
    bill.copyHeaderToLines();
    TillSaleSend send;
    send.pay = true;
    send.payments = TillPaymentRows({payment});
    SendTillSale(*cn_, *header_, *lines_, send);
    // After the send the till shows the empty sale again, so the next scan starts a new bill.
    showEmptySale();
}
