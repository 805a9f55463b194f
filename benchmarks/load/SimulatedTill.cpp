#include "SimulatedTill.h"

#include "bills/BillStore.h"
#include "bills/TillStatements.h"
#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"

#include <QDateTime>
#include <stdexcept>

using platform::ClientDataSet;

namespace {

double number(const ClientDataSet& ds, const QString& name) {
    const platform::Field* f = ds.findField(name);
    return f ? f->value().toDouble() : 0;
}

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
    if (cn_->connectAct(QString(), chosen, QString(), QString()))
        throw std::runtime_error("the server blocks account set " + account.toStdString());
    cn_->signIn(account, QStringLiteral("SYS"), QString(), workstation);

    // as the shared data module makes them for the till
    header_ = dataSet(*cn_, QStringLiteral("pLskdzb"), 50);
    lines_ = dataSet(*cn_, QStringLiteral("pLskd"), 50);
    goods_ = dataSet(*cn_, QStringLiteral("pTmp"), -1);
    platform::FieldDef amount(QStringLiteral("cJE"), platform::FieldType::Float, 0, platform::FieldKind::Calculated);
    lines_->addFieldDef(amount);
    lines_->events().onCalcFields = [](ClientDataSet& s) {
        s.fieldByName(QStringLiteral("cJE"))
            ->setValue(number(s, QStringLiteral("DJ")) * number(s, QStringLiteral("SL")) * number(s, QStringLiteral("NSL")));
    };
    showEmptySale();
}

SimulatedTill::~SimulatedTill() {
    header_.reset();
    lines_.reset();
    goods_.reset();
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
    header_->setValue(QStringLiteral("RQ"), QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    header_->setValue(QStringLiteral("CKID"), 1);
    header_->setValue(QStringLiteral("YWY"), QStringLiteral("SYS"));
    header_->setValue(QStringLiteral("CZY"), QStringLiteral("SYS"));
    header_->setValue(QStringLiteral("DJBH"), MakeBillNoOn(*cn_, QStringLiteral("PS"), now.left(10), QStringLiteral("LSKD")));
}

void SimulatedTill::scan(const QString& code) {
    goods_->close();
    goods_->setCommandText(TillGoodsSql(code));
    goods_->open();
    if (goods_->isEmpty()) throw std::runtime_error("no goods has the code " + code.toStdString());
    const QVariant id = goods_->value(QStringLiteral("ID"));
    const QVariant bh = goods_->value(QStringLiteral("BH"));
    const QVariant pm = goods_->value(QStringLiteral("PM"));
    const QVariant gg = goods_->value(QStringLiteral("GG"));
    const QVariant dw = goods_->value(QStringLiteral("DW"));
    const QVariant price = goods_->value(QStringLiteral("JQJ"));
    goods_->close();

    if (header_->isEmpty()) startSale();
    ClientDataSet& d = *lines_;
    const int count = d.recordCount();
    d.append();
    zeroNumbers(d);
    d.setValue(QStringLiteral("HH"), count + 1);
    d.setValue(QStringLiteral("HPID"), id);
    d.setValue(QStringLiteral("aBH"), bh);
    d.setValue(QStringLiteral("aPM"), pm);
    d.setValue(QStringLiteral("aGG"), gg);
    d.setValue(QStringLiteral("aDW"), dw);
    d.setValue(QStringLiteral("DJ"), price);
    d.setValue(QStringLiteral("SL"), 1);
    d.setValue(QStringLiteral("NSL"), 1);
    d.post();
}

void SimulatedTill::pay() {
    if (lines_->isEmpty()) throw std::runtime_error("nothing to pay");
    BillTables tables;
    tables.header = header_.get();
    tables.lines = lines_.get();
    tables.zbTable = QStringLiteral("LSKDZB");
    tables.mxTable = QStringLiteral("LSKD");
    tables.zbToMxFields = QStringLiteral("ID,ZBID; RQ,RQ; CKID,CKID;DJBH,DJBH");
    tables.seqField = QStringLiteral("HH");
    lastBillNo_ = header_->fieldByName(QStringLiteral("DJBH"))->asString();
    BillStore(tables).save();
    showEmptySale();
}
