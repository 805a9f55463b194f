// The department picker of the report windows: a button edit named
// RzButtonEdit_Dept opens the department tree; the chosen department and the
// ones below it restrict the report.

#include "ReportFixture.h"

#include "forms/TSearchItemTypeFrm.h"
#include "forms/TstDBTree.h"
#include "reports/TFrmRptModal.h"
#include "widgets/DataControls.h"
#include "widgets/ModalWindowHook.h"

#include <QPushButton>
#include <QTest>

namespace {

// A report of departments, restricted by the picker.
class DeptReport : public TFrmRptModal {
public:
    DeptReport() {
        Dept = addDeptEdit(QStringLiteral("部门："));
        addColumns({{"ID", "编号"}, {"MC", "部门"}});
    }
    void btnFindClick() override {
        ReportSql =
            QStringLiteral("select C.ID, C.MC from BM C where 1=1") + DeptCondition + QStringLiteral(" order by C.ID");
        OpenDataSet();
    }
    platform::DBButtonEdit* Dept;
};

class DeptPickerTest : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        exec(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (4, '门店一组', 2, 0)"));
    }
    // F4 in the edit opens the picker, which answers with `key` ("" the
    // root "全部", null: cancel); the report then runs.
    QList<int> ids(DeptReport& report) {
        QList<int> out;
        for (const QVariantList& row : rows(report, {QStringLiteral("ID")})) out << row.value(0).toInt();
        return out;
    }
    QList<int> pick(DeptReport& report, const char* key) {
        platform::ModalWindowHook hook;
        QString caption;
        hook.on(QStringLiteral("TSearchItemTypeFrm"), [&](QWidget* w) {
            auto* picker = static_cast<TSearchItemTypeFrm*>(w);
            caption = picker->windowTitle();
            if (!key) {
                picker->btnCancel->click();
                return;
            }
            if (*key) picker->stDBTree1->setCurrentItem(picker->stDBTree1->findNode(QLatin1String(key)));
            picker->btnOk->click();
        });
        report.Dept->setFocus();
        QTest::keyClick(report.Dept, Qt::Key_F4);
        EXPECT_EQ(hook.fired(), 1);
        EXPECT_EQ(caption, QStringLiteral("选择部门"));
        report.btnFind->click();
        EXPECT_TRUE(dialogs->prompts().isEmpty());
        return ids(report);
    }
};

TEST_F(DeptPickerTest, TheChosenDepartmentAndThoseBelowItRestrictTheReport) {
    DeptReport report;
    report.show();
    report.btnFind->click();
    const QList<int> all{1, 2, 3, 4};
    EXPECT_EQ(ids(report), all);

    EXPECT_EQ(pick(report, "2"), (QList<int>{2, 4}));
    EXPECT_EQ(report.Dept->text(), QStringLiteral("销售部"));
    EXPECT_EQ(report.Dept->toolTip(), QStringLiteral("2"));

    EXPECT_EQ(pick(report, "4"), QList<int>{4});
    // Cancel keeps the choice that the edit shows.
    EXPECT_EQ(pick(report, nullptr), QList<int>{4});
    EXPECT_EQ(report.Dept->text(), QStringLiteral("门店一组"));
    // The root chooses every department.
    EXPECT_EQ(pick(report, ""), all);
    EXPECT_EQ(report.Dept->text(), QStringLiteral("全部"));
    EXPECT_TRUE(report.DeptCondition.isEmpty());
}

}  // namespace
