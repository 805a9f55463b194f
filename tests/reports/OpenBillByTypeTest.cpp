// Opening a stored bill from its movement type name and header ID.

#include "ReportFixture.h"

#include "bills/BillWindows.h"
#include "bills/OpenBillByType.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "reports/TFrmRPTCkMx.h"
#include "reports/TFrmRptCGMX.h"
#include "widgets/DataGrid.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

class OpenBillByTypeTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // Stand-ins for the bill windows: they record what they were asked to show.
        for (const char* window : kWindows)
            previous << commands::registry().billOpeners.replace(QLatin1String(window), [this, window](qint64 id) {
                opened << QStringLiteral("%1 %2").arg(QLatin1String(window)).arg(id);
            });
    }
    void TearDown() override {
        for (int i = 0; i < previous.size(); ++i)
            commands::registry().billOpeners.replace(QLatin1String(kWindows[i]), previous[i]);
        ReportFixture::TearDown();
    }
    static constexpr const char* kWindows[] = {"TfrmPurIn", "TfrmPurOut", "TfrmStockdb", "TfrmLsOut"};
    QStringList opened;
    QList<BillWindowOpener> previous;
};

TEST_F(OpenBillByTypeTest, RefusesWhatCannotBeOpened) {
    const struct {
        const char* type;
        QVariant id;
    } cases[] = {
        {"", 2025030001},           {"挂帐采购", 0},          {"挂帐采购", -5}, {"挂帐采购", QVariant()},
        {"没有的类型", 2025030001}, {"挂帐采购", 2099010001},  // no such bill
        {"销售出库", 2025030001},                              // the sale's window is not part of this program
    };
    // a program without the sale's window
    const BillWindowOpener sale = commands::registry().billOpeners.replace(QStringLiteral("TfrmSalOunt"), {});
    const BillWindowFactory saleClass = commands::registry().billWindows.replace(QStringLiteral("TfrmSalOunt"), {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        dialogs->clear();
        EXPECT_FALSE(OpenBillByType(QString::fromUtf8(c.type), c.id));
        ASSERT_EQ(dialogs->prompts().size(), 1);
        EXPECT_EQ(dialogs->prompts()[0].message.text, QStringLiteral("不能打开此单据。"));
        EXPECT_EQ(dialogs->prompts()[0].message.caption, QStringLiteral("操作失败"));
        EXPECT_EQ(dialogs->prompts()[0].message.icon, platform::MsgIcon::Warning);
    }
    commands::registry().billOpeners.replace(QStringLiteral("TfrmSalOunt"), sale);
    commands::registry().billWindows.replace(QStringLiteral("TfrmSalOunt"), saleClass);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OpenBillByTypeTest, LoadsTheHeaderAndShowsItsWindow) {
    // the window finds the bill behind the kind's header source, in a data set of its own
    QStringList seen;
    const BillWindowOpener standIn = commands::registry().billOpeners.replace(QStringLiteral("TfrmPurIn"), [&](qint64) {
        platform::ClientDataSet* ds = Data->sCgshzb->dataSet();
        seen << QString::number(ds->recordCount()) << ds->value(QStringLiteral("DJBH")).toString()
             << ds->value(QStringLiteral("aGYSMC")).toString() << (ds == Data->Cgshzb ? u"shared"_s : u"own"_s);
    });
    EXPECT_TRUE(OpenBillByType(QStringLiteral("现金采购"), QStringLiteral("2025030001")));
    commands::registry().billOpeners.replace(QStringLiteral("TfrmPurIn"), standIn);
    EXPECT_EQ(seen, (QStringList{u"1"_s, u"CS2025030001"_s, u"华联食品批发"_s, u"own"_s}));
    EXPECT_EQ(Data->sCgshzb->dataSet(), Data->Cgshzb);

    // A kind without a window of its own is only loaded.
    exec(QStringLiteral(
        "insert into CGDDZB(ID,DJBH,RQ,GYSID,uFlag) values (2025030001,'CD2025030001',#2025-03-01#,1,0)"));
    EXPECT_TRUE(OpenBillByType(QStringLiteral("采购订单"), 2025030001));
    EXPECT_EQ(Data->Cgddzb->recordCount(), 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs->prompts().isEmpty());
}

TEST_F(OpenBillByTypeTest, ReportRowsDrillDownToTheirBill) {
    TFrmRPTCkMx ledger;
    run(ledger);
    platform::ClientDataSet* rows = ledger.cdsQry;
    auto openRow = [&](const QString& number, const QString& type) {
        for (rows->first(); !rows->eof(); rows->next())
            if (rows->value(QStringLiteral("DJBH")).toString() == number &&
                rows->value(QStringLiteral("LX")).toString() == type) {
                QTest::keyClick(ledger.DBGrid1, Qt::Key_Return);  // Enter does what a double click does
                return true;
            }
        return false;
    };
    ASSERT_TRUE(openRow(QStringLiteral("CT2025030001"), QStringLiteral("采购退货")));
    ASSERT_TRUE(openRow(QStringLiteral("DB2025030001"), QStringLiteral("仓库调拨")));
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TfrmPurOut 2025030001"), QStringLiteral("TfrmStockdb 2025030001")}));
    EXPECT_TRUE(dialogs->prompts().isEmpty());

    // A retail row opens its sale; a bill deleted since the run is refused.
    ASSERT_TRUE(openRow(QStringLiteral("PS2025030001"), QStringLiteral("零售")));
    EXPECT_EQ(opened.last(), QStringLiteral("TfrmLsOut 2025030001"));
    exec(QStringLiteral("delete from CGTHZB where ID = 2025030001"));
    ASSERT_TRUE(openRow(QStringLiteral("CT2025030001"), QStringLiteral("采购退货")));
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{QStringLiteral("不能打开此单据。")}));
    EXPECT_EQ(opened.size(), 3);

    // The purchase detail opens receipts by their payment kind.
    TFrmRptCGMX detail;
    run(detail);
    detail.cdsQry->first();
    emit detail.DBGrid1->doubleClicked(detail.DBGrid1->model()->index(0, 0));
    EXPECT_EQ(opened.last(), QStringLiteral("TfrmPurIn 2025030001"));
}

}  // namespace
