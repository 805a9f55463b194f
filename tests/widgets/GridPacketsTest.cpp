// The grid over a data set that fetches its rows from the server in packets.

#include "TestServer.h"
#include "TestSignIn.h"
#include "WidgetTestSupport.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "widgets/DataGrid.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QScrollBar>

using namespace platform;

TEST(GridPackets, RowsArriveAsTheViewScrollsAndSumsCoverEveryRow) {
    widgettest::app();
    TestServer server;
    ServerConnection cn;
    ASSERT_NO_THROW(connectAndSignIn(cn, server));

    ClientDataSet ds;
    ds.setConnection(&cn);
    ds.setProviderName(QStringLiteral("pTmp"));
    ds.setUpdateTable(QStringLiteral("DQ"));
    ds.setCommandText(QStringLiteral("select * from DQ"));
    ds.open();
    ds.disableControls();
    int maxId = 0;
    for (ds.first(); !ds.eof(); ds.next()) maxId = qMax(maxId, ds.fieldByName(QStringLiteral("ID"))->asInteger());
    for (int i = 1; i <= 600; ++i) {
        ds.append();
        ds.setValue(QStringLiteral("ID"), maxId + i);
        ds.setValue(QStringLiteral("MC"), QStringLiteral("地区%1").arg(i));
        ds.post();
    }
    ds.enableControls();
    ASSERT_EQ(ds.applyUpdates(0), 0);
    ds.close();

    ds.setPacketRecords(50);
    ds.setCommandText(QStringLiteral("select ID, MC from DQ order by ID"));
    ds.open();
    DataSource source(&ds);
    DataGrid grid;
    grid.setDataSource(&source);
    grid.setColumnsFromFields();
    grid.resize(400, 300);
    grid.show();
    QApplication::processEvents();
    EXPECT_EQ(grid.model()->rowCount(), 50);  // only the first packet so far

    // Scrolling to the end asks for the next packets, one at a time.
    int seen = 50;
    for (int round = 0; round < 40 && ds.hasMoreRows(); ++round) {
        grid.scrollToBottom();
        QApplication::processEvents();
        ASSERT_GE(grid.model()->rowCount(), seen);
        seen = grid.model()->rowCount();
    }
    EXPECT_FALSE(ds.hasMoreRows());
    EXPECT_EQ(grid.model()->rowCount(), ds.recordCount());
    EXPECT_GE(ds.recordCount(), 600);

    // A sum footer adds every row, fetching what is still on the server.
    GridColumn id;
    id.fieldName = QStringLiteral("ID");
    GridColumn mc;
    mc.fieldName = QStringLiteral("MC");
    grid.setColumns({mc, id});
    grid.setSumFooters(QStringLiteral("ID"));
    ds.close();
    ds.open();  // the grid takes every packet for its sums
    double expected = 0;
    for (int r = 0; r < ds.recordCount(); ++r)
        expected += ds.valueAt(r, ds.fieldByName(QStringLiteral("ID"))->index()).toDouble();
    EXPECT_FALSE(ds.hasMoreRows());
    EXPECT_DOUBLE_EQ(grid.footerSum(1), expected);
    EXPECT_EQ(grid.footerText(0), QStringLiteral("合计"));
}
