// The lookup window and the tree pickers.

#include "RegisterFixture.h"

#include "commands/Registry.h"
#include "forms/TSearchItemTypeFrm.h"
#include "forms/TfrmComEdit.h"
#include "forms/TstDBTree.h"
#include "registers/TfrmGysHelp.h"
#include "registers/TfrmSrzclbHelp.h"

#include "data/TData.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using namespace Qt::StringLiterals;

using namespace platform;

// The fixture adds nothing to ServerFixture, so every test here runs on the server it sets up, and
// rows inserted with exec are what the forms read.
class Lookup : public ServerFixture {};

// Each case builds a fresh picker, switches its tree kind when one is given, and checks the
// caption that kind produces. It then accepts the dialog from inside the modal hook; the picker
// must hand back the chosen node's key and text.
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
        // An empty kind leaves the picker on the kind it starts with, so the first case checks the
        // default caption and tree.
        if (*c.kind) picker.SetTreeKind(QLatin1String(c.kind));
        EXPECT_EQ(picker.windowTitle(), QString::fromUtf8(c.caption));
        // The hook has to be registered before exec, because exec blocks until the hook clicks a
        // button in the window with that object name.
        regtest::onNextModal(u"TSearchItemTypeFrm"_s, [&c](QWidget* w) {
            auto* p = static_cast<TSearchItemTypeFrm*>(w);
            EXPECT_EQ(p->stDBTree1->currentItem(), p->stDBTree1->topLevelItem(0));  // the root is selected
            // With an empty key the root stays selected, which is why the third case expects an
            // empty key with the root's text.
            if (*c.key) p->stDBTree1->setCurrentItem(p->stDBTree1->findNode(QLatin1String(c.key)));
            p->btnOk->click();
        });
        ASSERT_EQ(picker.exec(), QDialog::Accepted);
        // The kind is streamed into the failure output so a failing case can be told apart from
        // the others.
        EXPECT_EQ(picker.FNodeKey, QString::fromUtf8(c.key)) << c.kind;
        EXPECT_EQ(picker.FNodeText, QString::fromUtf8(c.text)) << c.kind;
    }
    // A rejected picker must leave FNodeKey empty, so a caller that checks the key sees no node.
    TSearchItemTypeFrm cancelled;
    regtest::onNextModal(u"TSearchItemTypeFrm"_s,
                         [](QWidget* w) { static_cast<TSearchItemTypeFrm*>(w)->btnCancel->click(); });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_TRUE(cancelled.FNodeKey.isEmpty());
}

TEST_F(Lookup, FilterBoxesBuildPrefixAndContainsConditions) {
    // Two of the three rows are income rows (SRL True). Row 102's name holds 'A01' followed by a
    // quote, so a name filter that contains a quote has a row to match.
    exec(u"insert into SRZCLB(ID, BH, MC, SRL, BZ) values (101, 'A01', '房租', False, '')"_s);
    exec(u"insert into SRZCLB(ID, BH, MC, SRL, BZ) values (102, 'A02', 'A01''s 租金', True, '')"_s);
    exec(u"insert into SRZCLB(ID, BH, MC, SRL, BZ) values (103, 'B01', '利息', True, '')"_s);
    TfrmSrzclbHelp help;
    help.SetKind(TfrmSrzclbHelp::Kind::Income);
    help.show();
    // the kind alone before any search
    EXPECT_EQ(help.DBGrid1->model()->rowCount(), scalar(u"select count(*) from SRZCLB where SRL = True"_s).toInt());
    help.Edit1->setText(u"A0"_s);
    // The trailing quote tests escaping: the expected filter below has it doubled inside the like
    // pattern.
    help.Edit2->setText(u"A01'"_s);
    help.btnFind->click();
    // The code box gives a prefix match and the name box a contains match, both joined to the
    // kind's condition with and. Only row 102 has SRL True, a BH starting with A0 and a name
    // containing A01', so exactly one row is left.
    EXPECT_EQ(help.strFilter, u"SRL = True and BH like 'A0%' and MC like '%A01''%'"_s);
    ASSERT_EQ(help.DBGrid1->model()->rowCount(), 1);
    EXPECT_TRUE(help.btnOk->isEnabled());
    // btnOkClick is called directly, so the selection comes from the grid's current row without a
    // modal loop.
    help.btnOkClick();
    EXPECT_EQ(help.FSelectID, u"102"_s);
    EXPECT_EQ(help.FSelectBH, u"A02"_s);

    // the vendor lookup writes only the mapped fields into the caller's row
    exec(u"insert into GYS(ID, BH, MC, ZT) values (7, 'G07', '华联', False)"_s);
    // The one-row target stands for the caller's row; its MC holds an older name that must survive
    // the lookup.
    auto target = regtest::makeRows({{1, u""_s, u"旧名"_s, 0, false}});
    TfrmGysHelp gys;
    gys.FTargetDataSet = target.get();
    // Only BH is listed, so the target's MC keeps its old name even though the chosen vendor's
    // name differs; FSelectName still carries the vendor's name.
    gys.strTargetFields = u"BH"_s;
    gys.Edit1->setText(u"G07"_s);
    gys.show();
    gys.btnFind->click();
    gys.btnOkClick();
    EXPECT_EQ(target->fieldByName(u"BH"_s)->asString(), u"G07"_s);
    EXPECT_EQ(target->fieldByName(u"MC"_s)->asString(), QStringLiteral("旧名"));
    EXPECT_EQ(gys.FSelectName, QStringLiteral("华联"));
}

TEST_F(Lookup, TypedPatternCharactersAreSearchedLiterally) {
    // Each of these six names ends in a character with special meaning in a LIKE or wildcard
    // pattern. The two extra rows, 57 and 5x, would also match if any of those characters were
    // taken as a wildcard, so each search must return exactly its own row.
    const QStringList typed{u"5#"_s, u"5*"_s, u"5?"_s, u"5["_s, u"5_"_s, u"5%"_s};
    int id = 100;
    for (const QString& name : typed + QStringList{u"57"_s, u"5x"_s})
        exec(u"insert into GYS(ID, BH, MC, ZT) values (%1, 'L%1', '%2电池', False)"_s.arg(++id).arg(name));
    TfrmGysHelp gys;
    gys.show();
    for (const QString& t : typed) {
        gys.Edit2->setText(t + QStringLiteral("电池"));
        gys.btnFind->click();
        ASSERT_EQ(gys.DBGrid1->model()->rowCount(), 1) << t.toStdString();
        // With one row left, the data set's current record is that row, so its name must equal
        // exactly what was typed.
        EXPECT_EQ(gys.FLookupDataSet->fieldByName(u"MC"_s)->asString(), t + QStringLiteral("电池"));
    }
}

namespace {

// A vendor editor as the vendor register has it: bound to the register's data set.
class TestGysEdit : public TfrmComEdit {
public:
    // The base class's ID edit and a new name edit are both bound to Data->sGys, so the editor
    // edits whatever row that source points at.
    explicit TestGysEdit(QWidget* parent) : TfrmComEdit(parent) {
        setObjectName("TestGysEdit");
        RzDBEdit_ID->setDataSource(Data->sGys);
        RzDBEdit_ID->setDataField(u"BH"_s);
        JBXXLayout->addRow(u"编号"_s, RzDBEdit_ID);
        edMC = new platform::DBEdit(TabSheet_JBXX);
        edMC->setDataSource(Data->sGys);
        edMC->setDataField(u"MC"_s);
        JBXXLayout->addRow(u"简称"_s, edMC);
    }
    // Both settings are made before the base FormShow runs, so they are in place when the base
    // class opens the form.
    void FormShow() override {
        FAutoNewID = true;
        strMustFields = u"BH;MC"_s;
        TfrmComEdit::FormShow();
    }
    platform::DBEdit* edMC;
};

class TestGysHelp : public TfrmGysHelp {
public:
    // FEditForm is set before the base LoadEditForm runs, so the base call works on this editor.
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
    // The row count before the add; a successful add must raise it by exactly one.
    const int listed = gys.DBGrid1->model()->rowCount();
    regtest::onNextModal(u"TestGysEdit"_s, [](QWidget* w) {
        auto* e = static_cast<TestGysEdit*>(w);
        // The values go through the editor's FEditDataSet; the checks that follow expect the save
        // to appear in the picker's own list and on the server.
        e->FEditDataSet->setValue(u"BH"_s, u"G99"_s);
        e->FEditDataSet->setValue(u"MC"_s, u"新供应商"_s);
        e->btnOk_New->click();
    });
    gys.btnNew->click();
    // Any message shown during the add fails the test, and the messages are printed joined by '|'.
    EXPECT_TRUE(dialogs->messageTexts().isEmpty()) << dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(scalar(u"select count(*) from GYS where MC = '新供应商'"_s).toInt(), 1);
    EXPECT_EQ(gys.DBGrid1->model()->rowCount(), listed + 1);
    EXPECT_EQ(gys.FLookupDataSet->fieldByName(u"MC"_s)->asString(), QStringLiteral("新供应商"));

    regtest::onNextModal(u"TestGysEdit"_s, [](QWidget* w) {
        auto* e = static_cast<TestGysEdit*>(w);
        // Modify opens the editor on the current row, which must be put into edit state before the
        // name changes; BH stays G99, as the server check confirms.
        e->FEditDataSet->edit();
        e->FEditDataSet->setValue(u"MC"_s, u"改名供应商"_s);
        e->btnOk_New->click();
    });
    gys.btnModify->click();
    EXPECT_EQ(scalar(u"select count(*) from GYS where MC = '改名供应商' and BH = 'G99'"_s).toInt(), 1);
    EXPECT_EQ(gys.FLookupDataSet->fieldByName(u"MC"_s)->asString(), QStringLiteral("改名供应商"));
    EXPECT_FALSE(data->Gys->isActive());  // the register's data set was never involved
}

// A lookup whose editor is not registered says which one is missing and
// opens nothing; it never shows an empty editor or does nothing silently.
TEST_F(Lookup, MissingEditorIsNamedWhenTheLookupAdds) {
    const QString name = QLatin1String(TfrmGysHelp::kEditFormClass);
    // The factory registered under the help's editor class name is swapped for an empty one. The
    // scope guard puts the original back even when an ASSERT ends the test early.
    const commands::EditFormFactory editor = commands::registry().editForms.replace(name, {});
    const auto restore = qScopeGuard([&] { commands::registry().editForms.replace(name, editor); });
    // The vendor count is taken first so the test can prove the click stored nothing.
    const int vendors = scalar(u"select count(*) from GYS"_s).toInt();
    TfrmGysHelp gys;
    gys.show();
    gys.btnNew->click();
    const QList<ScriptedDialogService::Prompt> errors = dialogs->prompts(ScriptedDialogService::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].text, u"编辑窗口“TfrmVendCustEdit”没有注册。"_s);
    EXPECT_EQ(scalar(u"select count(*) from GYS"_s).toInt(), vendors);
}
