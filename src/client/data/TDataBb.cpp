/*
 * Builds the report module: two ledger data sets on the shared module's CnBb connection, each with
 * provider p<Name> and a data source s<Name>, and publishes the module through the global DataBb.
 */
#include "TDataBb.h"
#include "TData.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "net/ServerConnection.h"

TDataBb* DataBb = nullptr;

TDataBb::TDataBb(TData& data, QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DataBb"));
    auto make = [&](const QString& name, platform::DataSource*& source) {
        auto* ds = new platform::ClientDataSet(this);
        ds->setObjectName(name);
        ds->setConnection(data.CnBb.get());
        ds->setProviderName(QLatin1Char('p') + name);
        source = new platform::DataSource(ds, this);
        source->setObjectName(QLatin1Char('s') + name);
        return ds;
    };
    XjyhMx = make(QStringLiteral("XjyhMx"), sXjyhMx);
    SzMx = make(QStringLiteral("SzMx"), sSzMx);
    DataBb = this;
}

TDataBb::~TDataBb() {
    // Clears the global only while it still names this module, so a later module keeps its place.
    if (DataBb == this) DataBb = nullptr;
    const auto kids = children();
    for (QObject* child : kids) delete child;
}
