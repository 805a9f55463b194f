#pragma once
// The report data module: the two ledger data sets, served by the report
// connection CnBb of the shared data module.

#include <QObject>

namespace platform {
class ClientDataSet;
class DataSource;
}  // namespace platform

class TData;

class TDataBb : public QObject {
    Q_OBJECT
public:
    explicit TDataBb(TData& data, QObject* parent = nullptr);
    ~TDataBb() override;

    platform::ClientDataSet* XjyhMx = nullptr;  // pXjyhMx: cash and bank account ledger
    platform::DataSource* sXjyhMx = nullptr;
    platform::ClientDataSet* SzMx = nullptr;  // pSzMx: income and expense category ledger
    platform::DataSource* sSzMx = nullptr;
};

extern TDataBb* DataBb;
