// The lookup window and the tree pickers.

#include "RegisterFixture.h"

#include "registers/TSearchItemTypeFrm.h"
#include "registers/TfrmComEdit.h"
#include "registers/TfrmGysHelp.h"
#include "registers/TfrmSrzclbHelp.h"
#include "registers/TstDBTree.h"

#include "data/TData.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QFormLayout>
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

TEST_F(Lookup, TypedPatternCharactersAreSearchedLiterally) {
    const QStringList typed{"5#", "5*", "5?", "5[", "5_", "5%"};
    int id = 100;
    for (const QString& name : typed + QStringList{"57", "5x"})
        exec(QString("insert into GYS(ID, BH, MC, ZT) values (%1, 'L%1', '%2电池', False)").arg(++id).arg(name));
    TfrmGysHelp gys;
    gys.show();
    for (const QString& t : typed) {
        gys.Edit2->setText(t + QStringLiteral("电池"));
        gys.btnFind->click();
        ASSERT_EQ(gys.DBGrid1->model()->rowCount(), 1) << t.toStdString();
        EXPECT_EQ(gys.FLookupDataSet->fieldByName("MC")->asString(), t + QStringLiteral("电池"));
    }
}

namespace {

// A vendor editor as the vendor register has it: bound to the register's data set.
class TestGysEdit : public TfrmComEdit {
public:
    explicit TestGysEdit(QWidget* parent) : TfrmComEdit(parent) {
        setObjectName("TestGysEdit");
        RzDBEdit_ID->setDataSource(Data->sGys);
        RzDBEdit_ID->setDataField("BH");
        JBXXLayout->addRow("编号", RzDBEdit_ID);
        edMC = new platform::DBEdit(TabSheet_JBXX);
        edMC->setDataSource(Data->sGys);
        edMC->setDataField("MC");
        JBXXLayout->addRow("简称", edMC);
    }
    void FormShow() override {
        FAutoNewID = true;
        strMustFields = "BH;MC";
        TfrmComEdit::FormShow();
    }
    platform::DBEdit* edMC;
};

class TestGysHelp : public TfrmGysHelp {
public:
    void LoadEditForm(const QString& mode) override {
        FEditForm = new TestGysEdit(this);
        TfrmComHelp::LoadEditForm(mode);
    }
};

}  // namespace

// The vendor picker and the vendor editor work on one data set: a vendor
// added or renamed from the picker is the row the picker lists.
TEST_F(Lookup, VendorAddedOrRenamedFromThePickerShowsInItsList) {
    TestGysHelp gys;
    gys.show();
    const int listed = gys.DBGrid1->model()->rowCount();
    regtest::onNextModal("TestGysEdit", [](QWidget* w) {
        auto* e = static_cast<TestGysEdit*>(w);
        e->FEditDataSet->setValue("BH", "G99");
        e->FEditDataSet->setValue("MC", "新供应商");
        e->btnOk_New->click();
    });
    gys.btnNew->click();
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join('|').toStdString();
    EXPECT_EQ(scalar("select count(*) from GYS where MC = '新供应商'").toInt(), 1);
    EXPECT_EQ(gys.DBGrid1->model()->rowCount(), listed + 1);
    EXPECT_EQ(gys.FLookupDataSet->fieldByName("MC")->asString(), QStringLiteral("新供应商"));

    regtest::onNextModal("TestGysEdit", [](QWidget* w) {
        auto* e = static_cast<TestGysEdit*>(w);
        e->FEditDataSet->edit();
        e->FEditDataSet->setValue("MC", "改名供应商");
        e->btnOk_New->click();
    });
    gys.btnModify->click();
    EXPECT_EQ(scalar("select count(*) from GYS where MC = '改名供应商' and BH = 'G99'").toInt(), 1);
    EXPECT_EQ(gys.FLookupDataSet->fieldByName("MC")->asString(), QStringLiteral("改名供应商"));
    EXPECT_FALSE(data->Gys->isActive());  // the register's data set was never involved
}
