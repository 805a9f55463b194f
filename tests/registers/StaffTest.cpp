// The staff register, its picker and its editor with the photo.

#include "RegisterFixture.h"

#include "registers/TfrmEemployee.h"
#include "registers/TfrmEmployeeEdit.h"
#include "registers/TstDBTree.h"
#include "registers/ViewFilter.h"

#include "dataset/Field.h"
#include "widgets/DataControls.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

class Staff : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // 李娜 (采购部) has left; 王强 works in a team below 销售部.
        exec("update YG set LZ = True where BH = '002'");
        exec("insert into BM(ID, MC, ParentCode, ZT) values (4, '门店组', 2, 0)");
        exec("insert into YG(ID, BH, XM, BMID, LZ) values (3, '003', '王强', 4, False)");
    }
    QStringList codes(ClientDataSet* ds) {
        QStringList out;
        ds->fetchAll();
        for (int row = 0; row < ds->recordCount(); ++row) out << ds->valueAt(row, ds->fieldByName("BH")->index()).toString();
        return out;
    }
};

TEST_F(Staff, ViewsTreeAndPickerRefusingStaffWhoLeft) {
    TfrmEemployee reg;
    reg.show();
    ClientDataSet* ds = data->Yg;
    EXPECT_EQ(codes(ds), QStringList({"001", "002", "003"}));
    const struct {
        int item;
        QStringList codes;
    } views[] = {{1, {"001", "003"}}, {2, {"002"}}, {0, {"001", "002", "003"}}};
    for (const auto& v : views) {
        reg.RadioGroup1->setItemIndex(v.item);
        emit reg.RadioGroup1->changed(v.item);
        EXPECT_EQ(codes(ds), v.codes) << v.item;
    }
    // 销售部 and the team below it, whatever the view says
    reg.RadioGroup1->setItemIndex(2);
    emit reg.RadioGroup1->changed(2);
    reg.stDBTree1->setCurrentItem(reg.stDBTree1->findNode("2"));
    reg.stDBTree1Click();
    EXPECT_EQ(codes(ds), QStringList({"001", "003"}));
    reg.close();

    TfrmEemployee picker;
    picker.SetStaffSelectMode(true);
    EXPECT_EQ(picker.windowTitle(), "请选择员工");
    regtest::onNextModal("TfrmEemployee", [&](QWidget*) {
        ASSERT_TRUE(data->Yg->locate("BH", {"002"}));
        picker.btnSelectExitClick();
        EXPECT_EQ(messages().last(), QStringLiteral("不能选择已经离职的员工!"));
        EXPECT_TRUE(picker.isVisible());
        ASSERT_TRUE(data->Yg->locate("BH", {"003"}));
        picker.btnSelectExitClick();
    });
    ASSERT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_TRUE(picker.FStaffSelected);
    EXPECT_EQ(picker.FStaffName, "王强");
    EXPECT_EQ(picker.FStaffBH, "003");
    EXPECT_EQ(picker.FStaffDept, "门店组");
}

TEST_F(Staff, PhotoIsStoredShownRefusedAndKeptWhenDeletionIsDeclined) {
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpeg = dir.filePath("face.JPEG");
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    const QString fake = dir.filePath("notes.jpg");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const QString huge = dir.filePath("huge.bmp");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(TfrmEmployeeEdit::kMaxPhotoBytes + 1);
    }

    TfrmEemployee reg;
    reg.show();
    ASSERT_TRUE(data->Yg->locate("BH", {"001"}));
    regtest::onNextModal("TfrmEmployeeEdit", [&](QWidget* w) {
        auto* e = static_cast<TfrmEmployeeEdit*>(w);
        for (const QString& bad : {fake, huge}) {
            dialogs->queueFile(bad);
            e->btnLoadPic->click();
            EXPECT_EQ(messages().last(), QStringLiteral("不支持图片格式！"));
        }
        EXPECT_EQ(scalar("select count(*) from YG_Pict").toInt(), 0);
        dialogs->queueFile(jpeg);
        e->btnLoadPic->click();
        e->btnOk_New->click();
    });
    reg.aModify->trigger();
    EXPECT_EQ(scalar("select Ext from YG_Pict where ygid = 1").toString(), ".jpeg");

    // shown again next time; No to the question keeps it
    regtest::onNextModal("TfrmEmployeeEdit", [&](QWidget* w) {
        auto* e = static_cast<TfrmEmployeeEdit*>(w);
        EXPECT_FALSE(e->Image1->pixmap().isNull());
        dialogs->queueAnswer(No);
        e->btnClearPic->click();
        EXPECT_FALSE(e->Image1->pixmap().isNull());
        e->btnCancel_New->click();
    });
    reg.aModify->trigger();
    dialogs->queueAnswer(No);
    reg.aDelExecute();
    EXPECT_EQ(scalar("select count(*) from YG where ID = 1").toInt(), 1);
    EXPECT_EQ(scalar("select count(*) from YG_Pict where ygid = 1").toInt(), 1);

    // deleting the employee takes the photo along
    dialogs->queueAnswer(Yes);
    reg.aDelExecute();
    EXPECT_EQ(scalar("select count(*) from YG where ID = 1").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from YG_Pict").toInt(), 0);
}

TEST_F(Staff, NewEmployeeTakesDefaultsMnemonicAndAPhotoAfterTheSave) {
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = dir.filePath("face.png");
    ASSERT_TRUE(picture.save(png, "PNG"));
    data->Yg->setCommandText("select Y.*, '' as aBMMC, '' as aYGLBMC from YG Y order by BH");
    data->Yg->open();
    TfrmEmployeeEdit e;
    e.FEditMode = "A";
    e.show();
    QApplication::setActiveWindow(&e);
    ClientDataSet* ds = data->Yg;
    EXPECT_EQ(ds->value("MZ").toString(), "汉族");
    EXPECT_EQ(ds->value("XB").toString(), "男");
    EXPECT_EQ(ds->value("RZRQ").toDate(), QDate::currentDate());
    e.edXM->setFocus();
    QInputMethodEvent input;
    input.setCommitString("赵六");
    QApplication::sendEvent(e.edXM, &input);
    QTest::keyClick(e.edXM, Qt::Key_Tab);
    EXPECT_EQ(ds->value("S1").toString(), "ZL");
    ds->setValue("BH", "004");
    ds->setValue("BMID", 3);
    EXPECT_EQ(ds->value("aBMMC").toString(), "采购部");
    dialogs->queueFile(png);
    e.btnLoadPic->click();
    EXPECT_EQ(scalar("select count(*) from YG_Pict").toInt(), 0);  // not before the employee exists
    e.btnOk_New->click();
    const int id = scalar("select ID from YG where BH = '004' and XM = '赵六' and S1 = 'ZL'").toInt();
    ASSERT_GT(id, 0);
    EXPECT_EQ(scalar("select Ext from YG_Pict where ygid = " + QString::number(id)).toString(), ".png");
}

TEST_F(Staff, EditorAddsADepartmentOnTheWayAndTakesTheStaffCategory) {
    TfrmEemployee reg;
    reg.show();
    ASSERT_TRUE(data->Yg->locate(QStringLiteral("BH"), {QStringLiteral("001")}));
    regtest::onNextModal(QStringLiteral("TfrmEmployeeEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmEmployeeEdit*>(w);
        EXPECT_EQ(e->cbBM->findText(QStringLiteral("仓储部")), -1);
        regtest::onNextModal(QStringLiteral("TDepartFrm"), [&](QWidget* departments) {
            exec(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (9, '仓储部', 0, 0)"));
            departments->close();
        });
        e->btnNewDept->click();
        // the new department is in the list at once and can be chosen
        const int dept = e->cbBM->findText(QStringLiteral("仓储部"));
        ASSERT_GE(dept, 0);
        e->cbBM->setCurrentIndex(dept);
        emit e->cbBM->activated(dept);
        EXPECT_EQ(data->Yg->value(QStringLiteral("aBMMC")).toString(), QStringLiteral("仓储部"));
        const int category = e->cbYGLB->findText(QStringLiteral("业务人员"));
        ASSERT_GE(category, 0);
        e->cbYGLB->setCurrentIndex(category);
        emit e->cbYGLB->activated(category);
        EXPECT_EQ(data->Yg->value(QStringLiteral("aYGLBMC")).toString(), QStringLiteral("业务人员"));
        e->btnOk_New->click();
    });
    reg.aModify->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from YG where BH = '001' and BMID = 9 and YGLBID = 2")).toInt(), 1);
}
