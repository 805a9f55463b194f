/*
 * Builds the employee register: a department tree on the left, a view filter for all, current or
 * departed staff, and a list query built from the department scope of the current function rights.
 * Choosing a tree node stores a comma list of department IDs that replaces the rights scope until
 * the filter changes. Deletion removes the employee's photo rows in the same update batch. Select
 * mode refuses departed staff and returns ID, name, code and department.
 */
#include "TfrmEemployee.h"

#include "TfrmEmployeeEdit.h"
#include "ViewFilter.h"
#include "forms/GridColumns.h"
#include "forms/TstDBTree.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "dataset/UpdateBatch.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DialogService;

namespace {

// Joins YG to the department source, which must be aliased C, and appends a condition that starts
// with "and". For example, from " BM C " with condition "and Not Y.LZ" lists employees still in
// service across BM. iif and switch turn the flags, and JSFF 1 or 2, into display text.
QString listSql(const QString& from, const QString& condition) {
    return QStringLiteral(
               " select Y.*, C.MC as aBMMC, 'yglb' as aYGLBMC,  iif(YWYBZ, '是', '否') as aYWYBZ,  "
               "switch(JSFF=1, '月薪', JSFF=2, '计件') as aJSFF,  iif(LZ, '是', '否') as aLZ  from YG Y,") +
           from + QStringLiteral(" where   Y.BMID = C.ID ") + condition + QStringLiteral(" ") +
           QStringLiteral(" order by BH ");
}

// Without a rights object the plain BM table is used, aliased C as listSql expects.
QString deptSubquery() {
    const TSystemFunctionRight* right = FunctionRight();
    return right ? right->DeptSubquery : QStringLiteral(" BM C ");
}

}  // namespace

TfrmEemployee::TfrmEemployee(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmEemployee"));
    setWindowTitle(QStringLiteral("员工资料"));
    FBaseData = true;
    strTableName = QStringLiteral("YG");
    FRightsObject = QStringLiteral("mnuYg");  // its pickers add, change and delete with this right only
    if (Data) DBGrid1->setDataSource(Data->sYg);
    DBGrid1->setColumns(gridColumns({{"BH", "编号"},          {"S1", "助记码"},         {"XM", "姓名"},
                                     {"aBMMC", "部门"},       {"XB", "性别"},           {"CSRQ", "出生日期"},
                                     {"MZ", "民族"},          {"XL", "学历"},           {"ZZMM", "政治面貌"},
                                     {"SFZCODE", "身份证号"}, {"ZW", "职务"},           {"MOVEPHONE", "手机"},
                                     {"LXDH", "联系电话"},    {"S2", "电子邮箱"},       {"ZZ", "现居住地"},
                                     {"BYRQ", "毕业日期"},    {"XUEXIAO", "毕业学校"},  {"ZUANYE", "专业"},
                                     {"JSZC", "技术职称"},    {"QDRQ", "合同签订日期"}, {"HTDQSJ", "合同到期日期"},
                                     {"YBH", "医保号"},       {"SBH", "社保号"},        {"GJJ", "公积金"}}));
    stDBTree1->zncDataInfo = {QStringLiteral("ID"), QStringLiteral("ParentCode"), QStringLiteral("MC"),
                              QStringLiteral("MC")};
    stDBTree1->show();
    cdsTree->setProviderName(QStringLiteral("pBm"));
    RadioGroup1 = new ViewFilter(this);
    // Conditions begin with "and" because listSql already has a where clause; 全部 adds none.
    RadioGroup1->setItems({{QStringLiteral("全部"), {}},
                           {QStringLiteral("在职"), QStringLiteral("and Not Y.LZ")},
                           {QStringLiteral("离职"), QStringLiteral("and Y.LZ")}});
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertWidget(2, RadioGroup1);
    // Changing the filter drops any tree choice, so the list returns to the rights scope with the
    // new condition.
    connect(RadioGroup1, &ViewFilter::changed, this, [this] {
        m_deptIds.clear();
        aRefreshExecute();
    });
}

void TfrmEemployee::SetStaffSelectMode(bool on) {
    SetSelectMode(on);
    if (!on) return;
    setWindowTitle(QStringLiteral("请选择员工"));
    btnExcel->hide();
    // The tool bar action whose widget is the Excel button is hidden as well as the button itself.
    for (QAction* a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == btnExcel) a->setVisible(false);
}

void TfrmEemployee::FormCreate() {
    TfrmComJbzl::FormCreate();
    // The whole free area of the main window.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) resize(main->size());
}

void TfrmEemployee::SetTreeParam() {
    platform::guardedCall([&] {
        // The tree set is closed before its query changes and reopened with all rows, each
        // department joined to its parent's name; failures are caught by guardedCall.
        cdsTree->close();
        cdsTree->setPacketRecords(-1);
        cdsTree->setCommandText(QStringLiteral(" SELECT A.MC  AS ParentName, C.*  FROM  ") + deptSubquery() +
                                QStringLiteral(" LEFT JOIN  BM  A ON C.ParentCode=A.ID"));
        cdsTree->open();
        stDBTree1->expandAll();
    });
}

void TfrmEemployee::OpenDataSet() {
    if (!FDataSet) return;
    // An empty m_deptIds means no tree choice, so the list uses the rights scope plus the filter's
    // condition. Otherwise only the chosen IDs restrict it, over the plain BM table, and the
    // filter's condition is not added.
    if (m_deptIds.isEmpty())
        FDataSet->setCommandText(listSql(deptSubquery(), RadioGroup1->condition()));
    else
        FDataSet->setCommandText(
            listSql(QStringLiteral("BM C"), QStringLiteral(" and C.ID In(") + m_deptIds + QStringLiteral(" )")));
    TfrmComJbzl::OpenDataSet();
}

void TfrmEemployee::TreeNodeChosen(bool all) {
    TSystemFunctionRight local;
    // A local default rights object is used when FunctionRight() returns null.
    TSystemFunctionRight* right = FunctionRight() ? FunctionRight() : &local;
    const QString key = TstDBTree::NodeKey(stDBTree1->currentItem());
    QStringList ids;
    // "All", or a node without a key, takes the departments listed in the rights. When that list
    // is empty there is no limit, so every BM ID is loaded.
    if (all || key.isEmpty()) {
        ids = right->DeptIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (ids.isEmpty() && Data)  // no department limit: every department
            SqlToStrings(ids, QStringLiteral("select ID from BM"), *Data->Tmp);
    } else {
        ids = right->DeptSubtree(key, QStringLiteral("id"), QStringLiteral(" select ID, ParentCode,MC  from bm"));
    }
    // For example, IDs 3 and 5 give 3,5 and the list condition "and C.ID In(3,5 )". No IDs give
    // -1, so the In list is never empty.
    m_deptIds = ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(','));
    aRefreshExecute();
}

void TfrmEemployee::LoadEditForm(const QString& mode) {
    // A new employee editor is created for every load.
    FEditForm = new TfrmEmployeeEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmEemployee::aDelExecute() {
    // With no row to delete, the base class handles the request.
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) {
        TfrmComJbzl::aDelExecute();
        return;
    }
    if (DialogService::ask(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    // The employee and the photo go together.
    const qint64 id = FDataSet->value(QStringLiteral("ID")).toLongLong();
    // The ID was read before deleteRecord removes the row. The photo delete and the data set's
    // pending deletion are applied and run as one batch.
    try {
        FDataSet->deleteRecord();
        platform::UpdateBatch batch(*FDataSet->connection());
        batch.execute(QStringLiteral("pTmp"), QStringLiteral("delete from YG_Pict where  ygid=") + QString::number(id));
        batch.apply(*FDataSet);
        batch.run();
    } catch (const platform::AbortOperation&) {
    } catch (...) {
        // Any failure other than an abort discards the pending changes and reports the error; an
        // abort ends quietly.
        FDataSet->cancelUpdates();
        platform::reportError(std::current_exception());
    }
    // Buttons are refreshed whatever the outcome, including after a refused confirmation is
    // skipped.
    SetButton();
}

bool TfrmEemployee::CanSelectRow() {
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return false;
    // A departed employee (LZ set) is refused with a warning, and the window stays open.
    if (FDataSet->value(QStringLiteral("LZ")).toBool()) {
        DialogService::ask(QStringLiteral("不能选择已经离职的员工!"), QStringLiteral("信息"),
                           platform::MsgIcon::Warning, platform::Ok);
        return false;
    }
    return true;
}

void TfrmEemployee::GetSearchModalValue() {
    if (!FDataSet || !FDataSet->isActive() || FDataSet->isEmpty()) return;
    FSelectID = FDataSet->value(QStringLiteral("ID")).toString();
    FSelectName = FDataSet->value(QStringLiteral("XM")).toString();
    // Besides the generic ID and name, the code, name and department are kept in the staff fields,
    // and FStaffSelected is set.
    FStaffBH = FDataSet->value(QStringLiteral("BH")).toString();
    FStaffName = FSelectName;
    FStaffDept = FDataSet->value(QStringLiteral("aBMMC")).toString();
    FStaffSelected = true;
}
