// The staff register, its picker and its editor with the photo.

#include "RegisterFixture.h"

#include "forms/TstDBTree.h"
#include "registers/TfrmEemployee.h"
#include "registers/TfrmEmployeeEdit.h"
#include "registers/ViewFilter.h"

#include "dataset/Field.h"
#include "widgets/DataControls.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

using namespace platform;

// SetUp adds the staff data after the base setup, so the server is already signed in when it runs.
class Staff : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // 李娜 (采购部) has left; 王强 works in a team below 销售部.
        exec(u"update YG set LZ = True where BH = '002'"_s);
        // ParentCode 2 places department 4 under department 2; the tree filter check below depends
        // on that.
        exec(u"insert into BM(ID, MC, ParentCode, ZT) values (4, '门店组', 2, 0)"_s);
        exec(u"insert into YG(ID, BH, XM, BMID, LZ) values (3, '003', '王强', 4, False)"_s);
    }
    // Runs fetchAll, then reads BH for each row by its index, in the order the data set holds the
    // rows.
    QStringList codes(ClientDataSet* ds) {
        QStringList out;
        ds->fetchAll();
        for (int row = 0; row < ds->recordCount(); ++row)
            out << ds->valueAt(row, ds->fieldByName(u"BH"_s)->index()).toString();
        return out;
    }
};

TEST_F(Staff, ViewsTreeAndPickerRefusingStaffWhoLeft) {
    TfrmEemployee reg;
    reg.show();
    ClientDataSet* ds = data->Yg;
    EXPECT_EQ(codes(ds), QStringList({u"001"_s, u"002"_s, u"003"_s}));
    const struct {
        int item;
        QStringList codes;
    } views[] = {{1, {u"001"_s, u"003"_s}}, {2, {u"002"_s}}, {0, {u"001"_s, u"002"_s, u"003"_s}}};
    for (const auto& v : views) {
        reg.RadioGroup1->setItemIndex(v.item);
        // Setting the index alone is not relied on; the changed signal is emitted by hand.
        emit reg.RadioGroup1->changed(v.item);
        EXPECT_EQ(codes(ds), v.codes) << v.item;
    }
    // 销售部 and the team below it, whatever the view says
    reg.RadioGroup1->setItemIndex(2);
    emit reg.RadioGroup1->changed(2);
    reg.stDBTree1->setCurrentItem(reg.stDBTree1->findNode(u"2"_s));
    reg.stDBTree1Click();
    // View 2 would show only 002. The department filter takes over and includes department 4 below
    // department 2, so the result is 001 and 003.
    EXPECT_EQ(codes(ds), QStringList({u"001"_s, u"003"_s}));
    reg.close();

    TfrmEemployee picker;
    picker.SetStaffSelectMode(true);
    EXPECT_EQ(picker.windowTitle(), u"请选择员工"_s);
    regtest::onNextModal(u"TfrmEemployee"_s, [&](QWidget*) {
        // Inside the picker's loop, choosing 002 (who has left) is refused and the window stays
        // open. Choosing 003 then closes the picker with Accepted.
        ASSERT_TRUE(picker.FDataSet->locate(u"BH"_s, {u"002"_s}));
        picker.btnSelectExitClick();
        EXPECT_EQ(messages().last(), QStringLiteral("不能选择已经离职的员工!"));
        EXPECT_TRUE(picker.isVisible());
        ASSERT_TRUE(picker.FDataSet->locate(u"BH"_s, {u"003"_s}));
        picker.btnSelectExitClick();
    });
    ASSERT_EQ(picker.exec(), QDialog::Accepted);
    EXPECT_TRUE(picker.FStaffSelected);
    EXPECT_EQ(picker.FStaffName, u"王强"_s);
    EXPECT_EQ(picker.FStaffBH, u"003"_s);
    // The department name comes from department 4, which was added in SetUp.
    EXPECT_EQ(picker.FStaffDept, u"门店组"_s);
}

TEST_F(Staff, PhotoIsStoredShownRefusedAndKeptWhenDeletionIsDeclined) {
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString jpeg = dir.filePath(u"face.JPEG"_s);
    // A real picture with an upper-case extension.
    ASSERT_TRUE(picture.save(jpeg, "JPG"));
    const QString fake = dir.filePath(u"notes.jpg"_s);
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    const QString huge = dir.filePath(u"huge.bmp"_s);
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte over the size limit; the contents are never read as a picture.
        f.resize(TfrmEmployeeEdit::kMaxPhotoBytes + 1);
    }

    TfrmEemployee reg;
    reg.show();
    ASSERT_TRUE(data->Yg->locate(u"BH"_s, {u"001"_s}));
    regtest::onNextModal(u"TfrmEmployeeEdit"_s, [&](QWidget* w) {
        auto* e = static_cast<TfrmEmployeeEdit*>(w);
        // A text file named .jpg and an oversized file are both refused with the same message.
        for (const QString& bad : {fake, huge}) {
            dialogs->queueFile(bad);
            e->btnLoadPic->click();
            EXPECT_EQ(messages().last(), QStringLiteral("不支持图片格式！"));
        }
        // Nothing is written to YG_Pict while the refused files are loaded.
        EXPECT_EQ(scalar(u"select count(*) from YG_Pict"_s).toInt(), 0);
        dialogs->queueFile(jpeg);
        e->btnLoadPic->click();
        e->btnOk_New->click();
    });
    reg.aModify->trigger();
    // The extension is stored in lower case with its dot, taken from "face.JPEG".
    EXPECT_EQ(scalar(u"select Ext from YG_Pict where ygid = 1"_s).toString(), u".jpeg"_s);

    // shown again next time; No to the question keeps it
    regtest::onNextModal(u"TfrmEmployeeEdit"_s, [&](QWidget* w) {
        auto* e = static_cast<TfrmEmployeeEdit*>(w);
        EXPECT_FALSE(e->Image1->pixmap().isNull());
        // Answering No to the clear question leaves the picture in place; the edit is then
        // cancelled.
        dialogs->queueAnswer(No);
        e->btnClearPic->click();
        EXPECT_FALSE(e->Image1->pixmap().isNull());
        e->btnCancel_New->click();
    });
    reg.aModify->trigger();
    // A declined delete keeps both the employee and the employee's photo.
    dialogs->queueAnswer(No);
    reg.aDelExecute();
    EXPECT_EQ(scalar(u"select count(*) from YG where ID = 1"_s).toInt(), 1);
    EXPECT_EQ(scalar(u"select count(*) from YG_Pict where ygid = 1"_s).toInt(), 1);

    // deleting the employee takes the photo along
    dialogs->queueAnswer(Yes);
    reg.aDelExecute();
    EXPECT_EQ(scalar(u"select count(*) from YG where ID = 1"_s).toInt(), 0);
    EXPECT_EQ(scalar(u"select count(*) from YG_Pict"_s).toInt(), 0);
}

TEST_F(Staff, NewEmployeeTakesDefaultsMnemonicAndAPhotoAfterTheSave) {
    QTemporaryDir dir;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString png = dir.filePath(u"face.png"_s);
    ASSERT_TRUE(picture.save(png, "PNG"));
    // Reopens Yg with empty aBMMC and aYGLBMC columns, which the editor fills from the chosen
    // department and category.
    data->Yg->setCommandText(u"select Y.*, '' as aBMMC, '' as aYGLBMC from YG Y order by BH"_s);
    data->Yg->open();
    TfrmEmployeeEdit e;
    // Mode "A" starts a new row, which gets the defaults checked below.
    e.FEditMode = u"A"_s;
    e.show();
    QApplication::setActiveWindow(&e);
    ClientDataSet* ds = data->Yg;
    EXPECT_EQ(ds->value(u"MZ"_s).toString(), u"汉族"_s);
    EXPECT_EQ(ds->value(u"XB"_s).toString(), u"男"_s);
    EXPECT_EQ(ds->value(u"RZRQ"_s).toDate(), QDate::currentDate());
    e.edXM->setFocus();
    QInputMethodEvent input;
    input.setCommitString(u"赵六"_s);
    QApplication::sendEvent(e.edXM, &input);
    // Tab leaves the name field, and the editor fills S1 with "ZL" from the name typed through the
    // input method.
    QTest::keyClick(e.edXM, Qt::Key_Tab);
    EXPECT_EQ(ds->value(u"S1"_s).toString(), u"ZL"_s);
    ds->setValue(u"BH"_s, u"004"_s);
    ds->setValue(u"BMID"_s, 3);
    // Setting BMID to 3 fills aBMMC with that department's name.
    EXPECT_EQ(ds->value(u"aBMMC"_s).toString(), u"采购部"_s);
    dialogs->queueFile(png);
    e.btnLoadPic->click();
    // A photo loaded before the first save is held back until the employee's row exists.
    EXPECT_EQ(scalar(u"select count(*) from YG_Pict"_s).toInt(), 0);  // not before the employee exists
    e.btnOk_New->click();
    const int id = scalar(u"select ID from YG where BH = '004' and XM = '赵六' and S1 = 'ZL'"_s).toInt();
    ASSERT_GT(id, 0);
    // Once the save has created the employee, the photo is stored under the new ID.
    EXPECT_EQ(scalar(u"select Ext from YG_Pict where ygid = "_s + QString::number(id)).toString(), u".png"_s);
}

TEST_F(Staff, EditorAddsADepartmentOnTheWayAndTakesTheStaffCategory) {
    TfrmEemployee reg;
    reg.show();
    ASSERT_TRUE(data->Yg->locate(QStringLiteral("BH"), {QStringLiteral("001")}));
    regtest::onNextModal(QStringLiteral("TfrmEmployeeEdit"), [&](QWidget* w) {
        auto* e = static_cast<TfrmEmployeeEdit*>(w);
        EXPECT_EQ(e->cbBM->findText(QStringLiteral("仓储部")), -1);
        // Nested hook: the department window opened from the editor inserts department 9 directly
        // and closes.
        regtest::onNextModal(QStringLiteral("TDepartFrm"), [&](QWidget* departments) {
            exec(QStringLiteral("insert into BM(ID, MC, ParentCode, ZT) values (9, '仓储部', 0, 0)"));
            departments->close();
        });
        e->btnNewDept->click();
        // the new department is in the list at once and can be chosen
        const int dept = e->cbBM->findText(QStringLiteral("仓储部"));
        ASSERT_GE(dept, 0);
        e->cbBM->setCurrentIndex(dept);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // choice would emit it.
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
    // Department 9 and category 2, the one chosen in the editor, are stored with employee 001.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from YG where BH = '001' and BMID = 9 and YGLBID = 2")).toInt(),
              1);
}
