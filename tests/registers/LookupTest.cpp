// The lookup window and the tree pickers.

#include "RegisterFixture.h"

#include "registers/TSearchItemTypeFrm.h"
#include "registers/TfrmGysHelp.h"
#include "registers/TfrmSrzclbHelp.h"
#include "registers/TstDBTree.h"

#include "dataset/Field.h"
#include "widgets/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>

using namespace platform;

class Lookup : public ServerFixture {};

TEST_F(Lookup, TreePickerReturnsTheChosenNodeAndNothingOnCancel) {
    struct Case {
        const char* kind;
        const char* caption;
        const char* key;
        const char* text;
    } cases[] = {
        {"", "选择货品类别", "101", "饮料"},
        {"Depart", "选择上级部门", "2", "销售部"},
        {"ItemType", "选择上级货品类别", "", "全部"},  // the root hands back its empty key
    };
    for (const Case& c : cases) {
        TSearchItemTypeFrm picker;
        if (*c.kind) picker.SetTreeKind(c.kind);
        EXPECT_EQ(picker.windowTitle(), QString::fromUtf8(c.caption));
        regtest::onNextModal("TSearchItemTypeFrm", [&c](QWidget* w) {
            auto* p = static_cast<TSearchItemTypeFrm*>(w);
            EXPECT_EQ(p->stDBTree1->currentItem(), p->stDBTree1->topLevelItem(0));  // the root is selected
            if (*c.key) p->stDBTree1->setCurrentItem(p->stDBTree1->findNode(c.key));
            p->btnOk->click();
        });
        ASSERT_EQ(picker.exec(), QDialog::Accepted);
        EXPECT_EQ(picker.FNodeKey, QString::fromUtf8(c.key)) << c.kind;
        EXPECT_EQ(picker.FNodeText, QString::fromUtf8(c.text)) << c.kind;
    }
    TSearchItemTypeFrm cancelled;
    regtest::onNextModal("TSearchItemTypeFrm", [](QWidget* w) { static_cast<TSearchItemTypeFrm*>(w)->btnCancel->click(); });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.FNodeKey.isEmpty());
}

TEST_F(Lookup, FilterBoxesBuildPrefixAndContainsConditions) {
    exec("insert into SRZCLB(ID, BH, MC, SRL, BZ) values (101, 'A01', '房租', False, '')");
    exec("insert into SRZCLB(ID, BH, MC, SRL, BZ) values (102, 'A02', 'A01''s 租金', True, '')");
    exec("insert into SRZCLB(ID, BH, MC, SRL, BZ) values (103, 'B01', '利息', True, '')");
    TfrmSrzclbHelp help;
    help.SetKind(TfrmSrzclbHelp::Kind::Income);
    help.show();
    // the kind alone before any search
    EXPECT_EQ(help.DBGrid1->model()->rowCount(), scalar("select count(*) from SRZCLB where SRL = True").toInt());
    help.Edit1->setText("A0");
    help.Edit2->setText("A01'");
    help.btnFind->click();
    EXPECT_EQ(help.strFilter, "SRL = True and BH like 'A0%' and MC like '%A01''%'");
    ASSERT_EQ(help.DBGrid1->model()->rowCount(), 1);
    EXPECT_TRUE(help.btnOk->isEnabled());
    help.btnOkClick();
    EXPECT_EQ(help.FSelectID, "102");
    EXPECT_EQ(help.FSelectBH, "A02");

    // the vendor lookup writes only the mapped fields into the caller's row
    exec("insert into GYS(ID, BH, MC, ZT) values (7, 'G07', '华联', False)");
    auto target = regtest::makeRows({{1, "", "旧名", 0, false}});
    TfrmGysHelp gys;
    gys.FTargetDataSet = target.get();
    gys.strTargetFields = "BH";
    gys.Edit1->setText("G07");
    gys.show();
    gys.btnFind->click();
    gys.btnOkClick();
    EXPECT_EQ(target->fieldByName("BH")->asString(), "G07");
    EXPECT_EQ(target->fieldByName("MC")->asString(), QStringLiteral("旧名"));
    EXPECT_EQ(gys.FSelectName, QStringLiteral("华联"));
}
