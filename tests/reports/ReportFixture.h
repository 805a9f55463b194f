#pragma once
// The demo account set with a small month of posted bills (March 2025):
// receipts (one a draft), a purchase return, a sale, a transfer, a stock take,
// two retail sales (one to a member, with a discount) and a receipt in April;
// the posting statements of the bills wrote their ledger rows.

#include "ShellFixture.h"
#include "dataset/ClientDataSet.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>
#include <QToolButton>

#include <QDate>
#include <QVariant>
#include <memory>

class TGlobal;
class TFrmRptModal;

class ReportFixture : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a statement; a refusal fails the test.
    void exec(const QString& sql);
    // Signs in a user of a group bound to the shop's department (warehouse 门店仓 only).
    void signInShopUser();
    // Shows the report for March 2025 and presses "统计".
    void run(TFrmRptModal& report);
    // Cell values of the current result: rows of the listed fields.
    QList<QVariantList> rows(TFrmRptModal& report, const QStringList& fields);
    double footer(TFrmRptModal& report, const QString& field);

    std::unique_ptr<TGlobal> global;
    const QDate a{2025, 3, 1};
    const QDate b{2025, 3, 31};
};
