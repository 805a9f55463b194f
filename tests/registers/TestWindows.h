/*
 * Test-only windows built on the shared form bases and bound to the global data module's sources:
 * TestCkEdit edits the current CK row, TestCkReg lists CK rows and opens TestCkEdit as its editor,
 * and TestBillList lists CGSHZB rows. Each window binds its grid or edits in the constructor. Each
 * builds its SQL in OpenDataSet from a public fragment (where, strStatusWhere) before calling the
 * base, so tests set the fragment between construction and show(). TestCkReg passes tableName to
 * the base in FormCreate, so clearing that field leaves the register without a table name.
 */
#pragma once
// Small test-only windows over the warehouse table: an editor and a
// base-data register of the kind the real registers are, and a bill list.

#include "forms/GridColumns.h"
#include "forms/TfrmComEdit.h"
#include "forms/TfrmComJbzl.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QFormLayout>
#include <functional>
#include <utility>

class TestCkEdit : public TfrmComEdit {
public:
    // The ID edit is added to the layout by hand; MC and F1 go through field(), which binds each
    // one to sCk on the basic-information tab.
    explicit TestCkEdit(QWidget* parent = nullptr) : TfrmComEdit(parent) {
        setObjectName("TestCkEdit");
        setWindowTitle(QStringLiteral("仓库"));
        RzDBEdit_ID->setDataSource(Data->sCk);
        RzDBEdit_ID->setDataField(QStringLiteral("ID"));
        JBXXLayout->addRow(QStringLiteral("编号"), RzDBEdit_ID);
        edMC = field("edMC", "MC", "仓库名称");
        edF1 = field("edF1", "F1", "所属部门");
    }
    // Both settings are made before the base FormShow runs, so they are in place when the base
    // prepares the row. strMustFields lists the required fields, separated by semicolons.
    void FormShow() override {
        FAutoNewID = true;
        strMustFields = QStringLiteral("mc; F1");
        TfrmComEdit::FormShow();
    }
    // The text before "|" is the label used in the duplicate message. The text after it is a query
    // built from the row's current MC value.
    void SetDuplicateValue() override {
        strDuplicateValue = QStringLiteral("【仓库名称】|select MC from CK where  MC= ") +
                            QuotedStr(FEditDataSet->fieldByName(QStringLiteral("MC"))->asString());
    }
    // The base runs first, and the callback is called after it. std::exchange clears the callback
    // before calling it, so it runs on one post only, even if that callback posts again.
    void dsBeforePost(platform::ClientDataSet& ds) override {
        TfrmComEdit::dsBeforePost(ds);
        if (auto f = std::exchange(afterIdDrawn, nullptr)) f();
    }
    // Runs once, right after a new row has drawn its ID.
    std::function<void()> afterIdDrawn;
    platform::DBEdit* edMC;
    platform::DBEdit* edF1;

private:
    // The edit is parented to TabSheet_JBXX and bound to sCk; the label is converted from UTF-8
    // because the callers pass Chinese literals.
    platform::DBEdit* field(const char* name, const char* fieldName, const char* label) {
        auto* e = new platform::DBEdit(TabSheet_JBXX);
        e->setObjectName(name);
        e->setDataSource(Data->sCk);
        e->setDataField(QLatin1String(fieldName));
        JBXXLayout->addRow(QString::fromUtf8(label), e);
        return e;
    }
};

class TestCkReg : public TfrmComJbzl {
public:
    // Setting baseData to false gives a register that is not base data; the export test uses that
    // case to get the refusal message.
    explicit TestCkReg(QWidget* parent = nullptr, const QString& caption = QStringLiteral("仓库资料"),
                       bool baseData = true)
        : TfrmComJbzl(parent) {
        setObjectName("TestCkReg");
        setWindowTitle(caption);
        FBaseData = baseData;
        DBGrid1->setDataSource(Data->sCk);
        DBGrid1->setColumns(gridColumns({{"ID", "编号"}, {"MC", "仓库名称"}, {"F1", "部门"}}));
    }
    void FormCreate() override {
        strTableName = tableName;
        TfrmComJbzl::FormCreate();
    }
    // The where fragment must begin with a space. For example, " where ID = 9" gives "select *
    // from CK where ID = 9 order by ID".
    void OpenDataSet() override {
        FDataSet->setCommandText(QStringLiteral("select * from CK") + where + QStringLiteral(" order by ID"));
        TfrmComJbzl::OpenDataSet();
    }
    // The editor is created with the register as its parent, so it is destroyed along with the
    // register.
    void LoadEditForm(const QString& mode) override {
        FEditForm = new TestCkEdit(this);
        TfrmComJbzl::LoadEditForm(mode);
    }
    // Copies ID and MC of the current row as strings; select mode reads FSelectID and FSelectName
    // after the window closes.
    void GetSearchModalValue() override {
        FSelectID = FDataSet->fieldByName(QStringLiteral("ID"))->asString();
        FSelectName = FDataSet->fieldByName(QStringLiteral("MC"))->asString();
    }
    QString where;
    QString tableName = QStringLiteral("CK");
};

// A bill list: its caption has no "资料", so it sums its amount columns.
class TestBillList : public TfrmComJbzl {
public:
    explicit TestBillList(QWidget* parent = nullptr) : TfrmComJbzl(parent) {
        setObjectName("TestBillList");
        setWindowTitle(QStringLiteral("采购入库单列表"));
        DBGrid1->setDataSource(Data->sCgshzb);
        // The column order matters to the tests: JE is column 2, which the footer-sum and sort
        // checks use by index.
        DBGrid1->setColumns(gridColumns({{"DJBH", "单号"}, {"RQ", "日期"}, {"JE", "金额"}, {"uFlag", "状态"}}));
    }
    void OpenDataSet() override {
        // "where 1=1 " lets strStatusWhere begin with " and". For example, " and uFlag=1" gives
        // "select * from CGSHZB where 1=1  and uFlag=1 order by ID".
        FDataSet->setCommandText(QStringLiteral("select * from CGSHZB where 1=1 ") + strStatusWhere +
                                 QStringLiteral(" order by ID"));
        TfrmComJbzl::OpenDataSet();
    }
};
