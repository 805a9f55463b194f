// An account set whose tills took money before the accounts' balances
// counted the till's payments (and whose member discounts were typed as
// percentages) is upgraded once, as it is opened, on either
// engine: the check then finds nothing, and neither a later opening nor a
// copy of the set counts anything again.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <sstream>

#include "EngineParam.h"
#include "TestServer.h"
#include "accounts/AccountRegistry.h"
#include "accounts/AccountSet.h"
#include "accounts/TableCopy.h"
#include "api/AccountChecks.h"
#include "api/ServerApi.h"
#include "db/SqliteDb.h"
#include "schema/AccountSchema.h"

namespace {

class BalanceUpgradeOnEngines : public ::testing::TestWithParam<jetsql::Engine> {};
INSTANTIATE_TEST_SUITE_P(Engines, BalanceUpgradeOnEngines, bothEngines(), engineParamName);

TEST_P(BalanceUpgradeOnEngines, TillPaymentsAnOlderSetLeftOutAreCountedOnceAtItsOpening) {
    std::unique_ptr<PgTestSchema> onPostgres;
    TestServer server;
    SERVE_ON_ENGINE(GetParam(), server, onPostgres);
    server::AccountRegistry& registry = server.api().registry();
    // the set opened afresh, as a restarted server opens it
    const auto reopen = [&] {
        const server::DbLocation at = registry.open("001")->location();
        registry.adopt("001", std::make_shared<server::AccountSet>("001", at));
    };
    const auto balance = [&](int account) {
        return std::stod(server.scalarAsServer("001", "SELECT QMJE FROM ZH WHERE ID = " + std::to_string(account)));
    };
    const auto check = [&](std::string* printed) {
        std::ostringstream out, err;
        const int code = server::runCheckCommand(registry, "001", out, err);
        *printed = out.str() + err.str();
        return code;
    };

    // As an older version left it: two sales paid in cash and by card and a
    // refund, the payments stored but the balances where they opened, and
    // no record of upgrades at all.
    server.runAsServer("001", "INSERT INTO ZH(ID, MC, YHL, QCJE, QMJE) VALUES (9, '银行卡', -1, 100, 100)");
    server.runAsServer("001", "UPDATE ZH SET QCJE = 50, QMJE = 50 WHERE ID = 1");
    server.runAsServer("001",
                       "INSERT INTO LSKDZB(ID, DJBH, RQ, CKID, JE, CZY, uFlag) VALUES "
                       "(1, 'PS1', '2025-03-10 09:30:00', 1, 35, 'SYS', 0), "
                       "(2, 'PS2', '2025-03-10 10:00:00', 1, -3, 'SYS', 0)");
    server.runAsServer("001",
                       "INSERT INTO LSKDFK(ID, ZBID, XH, SFKFSID, ZHID, JE, SSJE, ZL) VALUES "
                       "(1, 1, 1, 1, 1, 20, 30, 10), (2, 1, 2, 9, 9, 15, 15, 0), (3, 2, 1, 9, 9, -3, -3, 0)");
    server.runAsServer("001", "UPDATE VIP SET iDiscount = 95 WHERE ID = 1");  // a percentage, as typed then
    server.runAsServer("001", "DROP TABLE Sys_Upgrade");
    std::string printed;
    EXPECT_EQ(check(&printed), 1) << printed;
    EXPECT_NE(printed.find("ZH ID 9 QMJE: stored 100.00, from the bills 112.00"), std::string::npos) << printed;

    reopen();
    EXPECT_DOUBLE_EQ(balance(1), 70);
    EXPECT_DOUBLE_EQ(balance(9), 112);
    EXPECT_EQ(check(&printed), 0) << printed;
    EXPECT_DOUBLE_EQ(std::stod(server.scalarAsServer("001", "SELECT iDiscount FROM VIP WHERE ID = 1")), 0.95);
    EXPECT_EQ(server.scalarAsServer("001", "SELECT count(*) FROM Sys_Upgrade"), "3");

    // Opened again, nothing is recounted: a balance written behind the
    // bills' back stays for the check to find.
    server.runAsServer("001", "UPDATE ZH SET QMJE = 0 WHERE ID = 9");
    reopen();
    EXPECT_DOUBLE_EQ(balance(9), 0);
    EXPECT_DOUBLE_EQ(balance(1), 70);
    EXPECT_EQ(check(&printed), 1) << printed;

    // A copy of the set, as a backup on PostgreSQL or a move to the other
    // engine makes it, takes the mark along: opening the copy recounts nothing.
    QTemporaryDir dir;
    const std::string copy = dir.path().toStdString() + "/copy.mdb";
    {
        server::SqliteDb to(copy, server::SqliteDb::Mode::ReadWrite, true);
        schema::createAccountTables(to);
        auto from = registry.open("001")->acquire();
        server::WriteTransaction tx(to);
        server::TableCopy::copy(from.db(), to);
        tx.commit();
    }
    registry.adopt("001", std::make_shared<server::AccountSet>("001", copy));
    EXPECT_DOUBLE_EQ(balance(9), 0);
}

}  // namespace
