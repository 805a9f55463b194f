/*
 * Exercises the TSystemFunctionRight that TGlobal provides. LoadObjectRights turns a group's
 * stored action list for one menu object into the Can* flags and the audit levels. CheckAuditLevel
 * tests a level against those. DeptSubtree and ApplyDeptScope turn the BM department tree into ID
 * lists and SQL that limit what a group sees. Each test first creates its own groups with
 * makeGroup and inserts its own department and warehouse rows.
 */
#include "ShellFixture.h"

#include "dataset/ClientDataSet.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"

class RightsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        connectData();
        global = std::make_unique<TGlobal>();
        right = global->FunctionRight();
    }
    void TearDown() override {
        global.reset();
        ShellFixture::TearDown();
    }
    std::unique_ptr<TGlobal> global;
    TSystemFunctionRight* right = nullptr;
};

TEST_F(RightsTest, ItemsGrantActionsAndAuditLevels) {
    EXPECT_EQ(right->AuditNum, 1);
    EXPECT_FALSE(right->CompanyName.isEmpty());
    makeGroup(QStringLiteral("仓管组"), 1, {QStringLiteral("mnuCgsh")},
              QStringLiteral("Insert,Delete,Auditing1,Auditing2"));
    makeGroup(QStringLiteral("报表组"), 1, {QStringLiteral("mnuKcpd")}, QStringLiteral("Print"));
    // The list Insert,Delete,Auditing1,Auditing2 turns on insert, delete and audit, leaves unaudit
    // and print off, and gives levels 1 and 2.
    right->LoadObjectRights(QStringLiteral("仓管组"), QStringLiteral("WH"), *data->Tmp, QStringLiteral("mnuCgsh"));
    EXPECT_TRUE(right->CanInsert);
    EXPECT_TRUE(right->CanDelete);
    EXPECT_TRUE(right->CanAudit);
    EXPECT_FALSE(right->CanUnAudit);
    EXPECT_FALSE(right->CanPrint);
    EXPECT_EQ(right->AuditLevels, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Level 3, which the group lacks, fails and also clears CanAudit and AuditLevelOK, so the call
    // changes state as well as answering.
    EXPECT_TRUE(right->CheckAuditLevel(QStringLiteral("WH"), 2));
    EXPECT_FALSE(right->CheckAuditLevel(QStringLiteral("WH"), 3));
    EXPECT_FALSE(right->CanAudit);
    EXPECT_FALSE(right->AuditLevelOK);

    // An object without audit rights empties the levels of the one before.
    right->LoadObjectRights(QStringLiteral("仓管组"), QStringLiteral("WH"), *data->Tmp, QStringLiteral("mnuKcpd"));
    EXPECT_FALSE(right->CanInsert);
    EXPECT_TRUE(right->AuditLevels.isEmpty());

    // SYS: everything without any row.
    right->LoadObjectRights(QStringLiteral("nogroup"), QStringLiteral("Sys"), *data->Tmp, QStringLiteral("mnuX"));
    // The Sys code is granted every action though no row exists for nogroup, and it passes even
    // level 7.
    EXPECT_TRUE(right->CanInsert && right->CanDelete && right->CanAudit && right->CanUnAudit && right->CanPrint);
    EXPECT_TRUE(right->CheckAuditLevel(QStringLiteral("sys"), 7));
}

TEST_F(RightsTest, DepartmentSubtreesAndScope) {
    // 101 总部 > 102 门店 > 103 收银台; 101 > 104 仓储; 105 under a missing parent.
    ExecSql(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (101, '总部', 0, 0)"));
    ExecSql(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (102, '门店', 101, 0)"));
    ExecSql(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (103, '收银台', 102, 0)"));
    ExecSql(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (104, '仓储', 101, 0)"));
    ExecSql(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (105, '孤儿', 99, 0)"));
    ExecSql(QStringLiteral("insert into CK(MC, XH, ID, WZ, BZ, F1) values ('门店仓', 2, 102, '', '', 103)"));
    // The query must yield id, parent and name columns. The second argument picks which value is
    // returned, and a name such as MC comes back quoted, ready for use in SQL.
    const QString sql = QStringLiteral(" select ID, ParentCode,MC  from bm");
    // 102 gives itself and 103; 101 gives all four; 105, whose parent 99 is missing, is in
    // neither.
    EXPECT_EQ(right->DeptSubtree(QStringLiteral("102"), QStringLiteral("id"), sql),
              (QStringList{QStringLiteral("102"), QStringLiteral("103")}));
    EXPECT_EQ(
        right->DeptSubtree(QStringLiteral("101"), QStringLiteral("id"), sql),
        (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103"), QStringLiteral("104")}));
    EXPECT_EQ(right->DeptSubtree(QStringLiteral("102"), QStringLiteral("MC"), sql),
              (QStringList{QStringLiteral("'门店'"), QStringLiteral("'收银台'")}));
    // 99 is not in BM, so 101 is not taken as its ancestor.
    EXPECT_FALSE(right->IsDescendant(QStringLiteral("101"), QStringLiteral("99")));

    makeGroup(QStringLiteral("门店组"), 102, {});
    // The group sits in department 102, so its scope is 102 and 103. WarehouseSql then keeps the
    // CK rows whose F1 is in that list, which here is the single warehouse inserted with F1 103.
    right->ApplyDeptScope(QStringLiteral("SHOP"), QStringLiteral("门店组"));
    EXPECT_EQ(right->GroupDept, QStringLiteral("102"));
    EXPECT_EQ(right->DeptIds, QStringLiteral("102,103"));
    EXPECT_EQ(right->WarehouseSql, QStringLiteral("select * from CK where F1 in (102,103)"));
    data->Ck->close();
    data->Ck->setCommandText(right->WarehouseSql);
    data->Ck->open();
    EXPECT_EQ(data->Ck->recordCount(), 1);
    EXPECT_EQ(data->Ck->fieldByName(QStringLiteral("MC"))->asString(), QStringLiteral("门店仓"));
}

TEST_F(RightsTest, GroupWithoutDepartmentGetsAnEmptyScope) {
    // 77 is no department in BM, yet every scope query must still run and return no rows.
    makeGroup(QStringLiteral("游离组"), 77, {});
    right->ApplyDeptScope(QStringLiteral("FREE"), QStringLiteral("游离组"));
    for (const QString& sql : {right->WarehouseSql, right->DeptSql, right->StaffNamesSql,
                               QStringLiteral("select count(*) from ") + right->WarehouseSubquery,
                               QStringLiteral("select count(*) from ") + right->DeptSubquery}) {
        SCOPED_TRACE(sql.toStdString());
        platform::ClientDataSet* tmp = data->Tmp;
        tmp->close();
        tmp->setCommandText(sql);
        ASSERT_NO_THROW(tmp->open());
        // The two subqueries are wrapped in a count, so for them an empty scope shows as a count
        // of 0 rather than as an empty result.
        if (sql.startsWith(QLatin1String("select count")))
            EXPECT_EQ(tmp->field(0)->asInteger(), 0);
        else
            EXPECT_TRUE(tmp->isEmpty());
        tmp->close();
    }
}
