// The register window over shared data sets of a real server: exports,
// select mode, footers and sorting, new and delete, and the data set's own
// handlers after the window has gone.

#include "RegisterFixture.h"
#include "TestWindows.h"

#include "forms/TstDBTree.h"
#include "registers/TfrmGysHelp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using namespace platform;

// Adds nothing to ServerFixture; it only groups these tests under their own name.
class RegisterWindow : public ServerFixture {};

TEST_F(RegisterWindow, ExportAsTextWritesAnInsertScriptOfTheWholeTable) {
    // Row 9 has a doubled quote, a Null BZ and no WZ, so the script has to quote text and write
    // Null for both missing values.
    exec(u"insert into CK(ID, MC, XH, BZ, F1) values (9, 'O''Neil', 3, Null, 1)"_s);
    TestCkReg reg;
    reg.where = u" where ID = 9"_s;  // the script holds the whole table, not the grid's rows
    reg.show();
    QTemporaryDir dir;
    // The queued path has no extension, and the file is then read as ck.txt, so the export adds
    // the extension named in the filter.
    dialogs->queueFile(dir.filePath(u"ck"_s));
    reg.pmnText->trigger();
    EXPECT_EQ(dialogs->prompts(ScriptedDialogService::Kind::SaveFile)[0].file.filter,
              QStringLiteral("文本文件(*.txt)|*.txt"));
    QFile f(dir.filePath(u"ck.txt"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Latin-1 is enough here because every fragment checked is ASCII.
    const QString text = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(text.startsWith(u"insert into CK(MC,XH,ID,WZ,BZ,F1"_s)) << text.left(80).toStdString();
    EXPECT_TRUE(text.contains(u"Values('O''Neil',3,9,Null,Null,1"_s)) << text.toStdString();
    EXPECT_TRUE(text.endsWith(u") \r\n\r\n"_s));
    // One insert per row of the whole table, although the grid shows only row 9.
    EXPECT_EQ(text.count(u"insert into CK("_s), scalar(u"select count(*) from CK"_s).toInt());

    // only base data, only with a table name
    TestCkReg list(nullptr, u"仓库列表"_s, false);
    list.show();
    list.pmnText->trigger();
    TestCkReg unnamed;
    unnamed.tableName.clear();
    unnamed.show();
    unnamed.pmnText->trigger();
    TestCkReg empty;
    empty.where = u" where ID > 100"_s;
    empty.show();
    empty.pmnText->trigger();
    // Four messages, in this order, from the three refusing registers; the first register's export
    // added none.
    EXPECT_EQ(dialogs->messageTexts(), (QStringList{QStringLiteral("只有基础资料才能导出为文本文件！"),
                                                    QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"),
                                                    QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"),
                                                    QStringLiteral("没有数据,不能导出！")}));
}

TEST_F(RegisterWindow, SelectModeHandsBackTheChosenRowAndEscNothing) {
    TestCkReg pick;
    pick.SetSelectMode(true);
    // exec() runs the modal loop, and the action runs inside it: it locates row 2 and clicks
    // select-exit, which ends the loop.
    regtest::onNextModal(u"TestCkReg"_s, [](QWidget* w) {
        auto* reg = static_cast<TestCkReg*>(w);
        EXPECT_TRUE(reg->btnSelectExit->isVisible());
        EXPECT_EQ(reg->btnSelectExit->text(), QStringLiteral("选中退出"));
        EXPECT_EQ(reg->btnExit->text(), QStringLiteral("取消退出"));
        reg->FDataSet->locate(u"ID"_s, {2});
        reg->btnSelectExit->click();
    });
    pick.exec();
    EXPECT_TRUE(pick.FSelected);
    EXPECT_EQ(pick.FSelectID, u"2"_s);
    EXPECT_EQ(pick.FSelectName, QStringLiteral("门店仓"));
    // Selecting and closing also closes the shared data set, so the next window opens it afresh.
    EXPECT_FALSE(data->Ck->isActive());  // closing closes the shared data set

    TestCkReg esc;
    esc.SetSelectMode(true);
    regtest::onNextModal(u"TestCkReg"_s,
                         [](QWidget* w) { QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape); });
    esc.exec();
    EXPECT_FALSE(esc.FSelected);
    EXPECT_TRUE(esc.FSelectID.isEmpty());
}

// In select mode Enter on a row chooses it and closes; outside it Enter opens the editor.
TEST_F(RegisterWindow, EnterInSelectModeChoosesTheRow) {
    TestCkReg pick;
    pick.SetSelectMode(true);
    regtest::onNextModal(u"TestCkReg"_s, [](QWidget* w) {
        auto* reg = static_cast<TestCkReg*>(w);
        // The window is made active so the key press reaches the grid.
        QApplication::setActiveWindow(reg);
        reg->FDataSet->locate(u"ID"_s, {2});
        reg->DBGrid1->setFocus();
        QTest::keyClick(reg->DBGrid1, Qt::Key_Return);
        // If Enter did not close the window, it is rejected here so the loop ends and the checks
        // below fail instead of hanging.
        if (reg->isVisible()) reg->reject();
    });
    pick.exec();
    EXPECT_TRUE(pick.FSelected);
    EXPECT_EQ(pick.FSelectID, u"2"_s);

    TestCkReg browse;
    browse.show();
    // Outside select mode, Return belongs to the modify action and not to select-exit.
    EXPECT_TRUE(browse.aModify->shortcuts().contains(QKeySequence(Qt::Key_Return)));
    EXPECT_TRUE(browse.aSelectExit->shortcuts().isEmpty());
}

TEST_F(RegisterWindow, EmptyRegisterOpensOnlyANewRowAndDeleteAsks) {
    TestCkReg reg;
    // No row has an ID above 100, so the register opens empty.
    reg.where = u" where ID > 100"_s;
    reg.show();
    EXPECT_FALSE(reg.aModify->isEnabled());
    EXPECT_TRUE(reg.aDel->isVisible());
    EXPECT_EQ(reg.btnModify->text(), QStringLiteral("编辑"));
    EXPECT_FALSE(reg.aDel->isEnabled());
    reg.aModify->trigger();  // Enter does nothing
    // Calls the handler directly, bypassing the disabled action, to show that it refuses with a
    // message when there is no current row.
    reg.aDelExecute();
    EXPECT_EQ(dialogs->messageTexts(), QStringList{QStringLiteral("请选择左边网格内一条记录！")});

    regtest::onNextModal(u"TestCkEdit"_s, [this](QWidget* w) {
        // ID is given 0 and the saved row comes back with 3, so the editor draws the next ID
        // itself when it saves.
        data->Ck->setValue(u"ID"_s, 0);
        data->Ck->setValue(u"MC"_s, u"新仓"_s);
        data->Ck->setValue(u"F1"_s, 1);
        static_cast<TestCkEdit*>(w)->btnOk_New->click();
    });
    reg.aNew->trigger();
    const int id = scalar(u"select ID from CK where MC = '新仓'"_s).toInt();
    EXPECT_EQ(id, 3);                                // after the demo's warehouses 1 and 2
    EXPECT_EQ(reg.DBGrid1->model()->rowCount(), 1);  // the saved row shows at once
    EXPECT_TRUE(reg.aModify->isEnabled());

    // Answers the delete question with Yes. The checks below show that the question's default
    // button is No.
    dialogs->queueAnswer(Yes);
    reg.aDel->trigger();
    EXPECT_EQ(dialogs->prompts().last().message.text, QStringLiteral("确定要删除此项资料吗?"));
    EXPECT_EQ(dialogs->prompts().last().message.defaultButton, No);
    EXPECT_EQ(scalar(u"select count(*) from CK where MC = '新仓'"_s).toInt(), 0);
    EXPECT_FALSE(reg.aModify->isEnabled());
}

// A delete the server refuses (another workstation deleted the row first) is
// reported, and the window shows the rows as they are, never a row that
// looks deleted while its delete failed.
TEST_F(RegisterWindow, DeleteRefusedByTheServerIsReportedInRegisterAndLookup) {
    TestCkReg reg;
    reg.show();
    const int shown = reg.DBGrid1->model()->rowCount();
    ASSERT_TRUE(data->Ck->locate(u"ID"_s, {2}));
    // The row is deleted behind the window's back, so the window's own delete fails on the server.
    exec(u"delete from CK where ID = 2"_s);
    dialogs->queueAnswer(Yes);
    reg.aDel->trigger();
    EXPECT_EQ(dialogs->prompts().last().message.icon, MsgIcon::Error);
    EXPECT_TRUE(dialogs->messageTexts().last().startsWith(QStringLiteral("资料未能删除。")))
        << dialogs->messageTexts().last().toStdString();
    // The reason is read from the server's error code, in the user's words.
    EXPECT_TRUE(
        dialogs->messageTexts().last().endsWith(QStringLiteral("这条资料已被其他工作站修改或删除，请刷新后再试。")))
        << dialogs->messageTexts().last().toStdString();
    EXPECT_EQ(reg.DBGrid1->model()->rowCount(), shown);
    // A change count of 0 shows that the failed delete is not left pending in the data set.
    EXPECT_EQ(data->Ck->changeCount(), 0);
    reg.close();

    // The same refusal is checked in the supplier lookup, which deletes through btnDel.
    exec(u"insert into GYS(ID, BH, MC, ZT) values (7, 'G07', '华联', False)"_s);
    TfrmGysHelp gys;
    gys.show();
    const int listed = gys.DBGrid1->model()->rowCount();
    ASSERT_TRUE(gys.FLookupDataSet->locate(u"ID"_s, {7}));
    exec(u"delete from GYS where ID = 7"_s);
    dialogs->queueAnswer(Yes);
    gys.btnDel->click();
    EXPECT_TRUE(dialogs->messageTexts().last().startsWith(QStringLiteral("资料未能删除。")));
    EXPECT_EQ(gys.DBGrid1->model()->rowCount(), listed);
    EXPECT_EQ(gys.FLookupDataSet->changeCount(), 0);
}

TEST_F(RegisterWindow, BillListSumsAmountsSortsByTitleAndLeavesTheModuleHandlers) {
    exec(u"insert into CGSHZB(ID, DJBH, RQ, JE, uFlag) values (1, 'CS2026120001', #2026-12-01#, 10.5, 0)"_s);
    exec(u"insert into CGSHZB(ID, DJBH, RQ, JE, uFlag) values (2, 'CS2026120002', #2026-12-02#, 20, 1)"_s);
    // Records whether the module had a before-open handler, so the same state can be checked once
    // the window is gone.
    const auto moduleBeforeOpen = bool(data->Cgshzb->events().beforeOpen);
    {
        TestBillList list;
        list.show();
        EXPECT_TRUE(list.TabStatus->isVisible());
        EXPECT_TRUE(list.Panel1->isVisible());
        EXPECT_FALSE(list.pmnText->isVisible());
        EXPECT_EQ(list.DBGrid1->footerText(0), QStringLiteral("合计"));
        // Column 2 is JE: 10.5 + 20 = 30.5.
        EXPECT_DOUBLE_EQ(list.DBGrid1->footerSum(2), 30.5);

        // title clicks: ascending, descending, ascending; another column goes on descending
        auto click = [&](int c) { emit list.DBGrid1->horizontalHeader()->sectionClicked(c); };
        auto firstNo = [&] {
            list.FDataSet->first();
            return list.FDataSet->fieldByName(u"DJBH"_s)->asString();
        };
        click(0);
        EXPECT_EQ(firstNo(), u"CS2026120001"_s);
        EXPECT_EQ(list.DBGrid1->column(0).sortMarker, 1);
        click(0);
        EXPECT_EQ(firstNo(), u"CS2026120002"_s);
        EXPECT_EQ(list.DBGrid1->column(0).sortMarker, -1);
        click(0);
        EXPECT_EQ(firstNo(), u"CS2026120001"_s);
        // Switching to another column starts descending, so the larger JE (20, bill 002) comes
        // first.
        click(2);
        EXPECT_EQ(list.DBGrid1->column(2).sortMarker, -1);
        EXPECT_EQ(firstNo(), u"CS2026120002"_s);

        // status tabs splice the audit level into the list's SQL
        list.TabStatus->setCurrentIndex(1);
        // Tab 1 keeps rows whose uFlag is not 1, so only bill 1 remains.
        EXPECT_EQ(list.strStatusWhere, u" and uFlag <>1"_s);
        EXPECT_EQ(list.FDataSet->recordCount(), 1);
        list.TabStatus->setCurrentIndex(2);
        EXPECT_EQ(list.strStatusWhere, u" and uFlag=1"_s);
        list.FDataSet->first();
        EXPECT_EQ(list.FDataSet->fieldByName(u"DJBH"_s)->asString(), u"CS2026120002"_s);
        // The block scope destroys the window before the checks that follow.
        list.close();
    }
    // the window's hooks went with it; the module's before-open chain still works
    EXPECT_FALSE(data->Cgshzb->isActive());
    EXPECT_FALSE(data->Cgshzb->events().onNewRecord);
    EXPECT_FALSE(data->Cgshzb->events().afterScroll);
    EXPECT_EQ(bool(data->Cgshzb->events().beforeOpen), moduleBeforeOpen);
    data->Sfkfs->close();
    data->Ck->close();
    data->Cgshzb->setCommandText(u"select * from CGSHZB"_s);
    data->Cgshzb->open();
    // Opening Cgshzb reopens the closed Sfkfs and Ck, which shows the module's own before-open
    // handler still runs.
    EXPECT_TRUE(data->Sfkfs->isActive());
    EXPECT_TRUE(data->Ck->isActive());

    // a base-data register shows neither footers nor status tabs
    data->Ck->close();
    TestCkReg reg;
    reg.show();
    EXPECT_FALSE(reg.TabStatus->isVisible());
    EXPECT_FALSE(reg.Panel1->isVisible());
    EXPECT_FALSE(reg.DBGrid1->hasFooter());
}

namespace {

// A goods list with the category tree on the left, as the goods register has.
class TestGoodsReg : public TfrmComJbzl {
public:
    // The goods list reads sHp through FBaseData and shows BH and PM; the tree filter is held in
    // typeWhere.
    TestGoodsReg() {
        setWindowTitle(u"货品资料"_s);
        FBaseData = true;
        DBGrid1->setDataSource(Data->sHp);
        DBGrid1->setColumns(gridColumns({{"BH", "编号"}, {"PM", "品名"}}));
    }
    void FormCreate() override {
        strTableName = u"HP"_s;
        TfrmComJbzl::FormCreate();
    }
    // Expanding every node gives each node a visible rectangle, so the tests can click it.
    void SetTreeParam() override {
        stDBTree1->show();
        cdsTree->open();
        stDBTree1->expandAll();
    }
    void OpenDataSet() override {
        // An empty typeWhere lists every row; node 101 adds " and HPLBID = 101".
        FDataSet->setCommandText(u"select * from HP where 1=1"_s + typeWhere + u" order by BH"_s);
        TfrmComJbzl::OpenDataSet();
    }
    void TreeNodeChosen(bool all) override {
        // all clears the filter; otherwise the filter is the chosen node's key, and the list is
        // read again.
        typeWhere = all ? QString() : u" and HPLBID = "_s + TstDBTree::NodeKey(stDBTree1->currentItem());
        OpenDataSet();
    }
    QString typeWhere;
};

}  // namespace

TEST_F(RegisterWindow, TreeOnTheLeftRequeriesTheListForTheChosenNode) {
    TestGoodsReg reg;
    reg.show();
    ASSERT_TRUE(reg.stDBTree1->isVisible());
    const int all = scalar(u"select count(*) from HP"_s).toInt();
    EXPECT_EQ(reg.FDataSet->recordCount(), all);
    auto click = [&](const QString& key) {
        // An empty key clicks the first top-level node, which must restore the full list.
        QTreeWidgetItem* node = key.isEmpty() ? reg.stDBTree1->topLevelItem(0) : reg.stDBTree1->findNode(key);
        reg.stDBTree1->scrollToItem(node);
        QApplication::processEvents();  // as between a user's clicks
        // The click lands at the centre of the node's rectangle, which is valid only after the
        // scroll has been processed.
        QTest::mouseClick(reg.stDBTree1->viewport(), Qt::LeftButton, {}, reg.stDBTree1->visualItemRect(node).center());
    };
    click(u"101"_s);
    EXPECT_EQ(reg.FDataSet->recordCount(), scalar(u"select count(*) from HP where HPLBID = 101"_s).toInt());
    click(u""_s);
    EXPECT_EQ(reg.FDataSet->recordCount(), all);
    reg.close();
    // Closing the window also closes the tree's data set.
    EXPECT_FALSE(reg.cdsTree->isActive());
}
