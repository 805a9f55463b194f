/*
 * The base window of the reports: the constructor builds the tool bar, the date range with the
 * filter row after it, a data set fetching 50 rows per packet and a read-only grid. FormCreate
 * sets number formats and footer sums on the columns the concrete report has added and connects
 * the filter combos and the department edit; FormShow sets the default period and gives the data
 * set a connection of its own, whose opens go through runQuery. A report's btnFindClick sets
 * ReportSql (and optionally SumSql or AllRowsSql) and calls OpenDataSet, which shows the first
 * packet and gets the footer sums from the server. Print and export first load every row through
 * OpenAllRows.
 */
#include "reports/TFrmRptModal.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "forms/PrintHeading.h"
#include "forms/TSearchItemTypeFrm.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "reports/FilterCombo.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "widgets/BackgroundCall.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"
#include "widgets/GridExport.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::DataGrid;
using platform::GridColumn;

namespace {

// Background of the footer row, set only when some column has a sum.
const QColor kFooterColor = QColor(240, 240, 240);  // button face
const QColor kEvenRow = QColor(239, 251, 255);

}  // namespace

TFrmRptModal::TFrmRptModal(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("FrmRptModal"));
    FOpenMaximized = true;
    setWindowTitle(QStringLiteral("报表模板"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Qt deletes the window when it closes, so the destructor runs then.
    setAttribute(Qt::WA_DeleteOnClose);

    ControlBar1 = new QWidget(this);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ToolBar1 = new QToolBar(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Each action gets a tool button from the tool bar; the button is fetched back only to give it
    // its name and a text-only style.
    const auto button = [this](const char* name, QAction* action) {
        ToolBar1->addAction(action);
        auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action));
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    QAction* aFind = makeAction("aFind", QStringLiteral("统计"), QKeySequence(Qt::Key_F9));
    QAction* aPrint = makeAction("aPrint", QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    QAction* aExport = makeAction("aExport", QStringLiteral("导出Excel"), QKeySequence(Qt::CTRL | Qt::Key_E));
    QAction* aExit = makeAction("aExit", QStringLiteral("退出"), QKeySequence());
    btnFind = button("btnFind", aFind);
    btnPrint = button("btnPrint", aPrint);
    btnExport = button("btnExport", aExport);
    ToolBar1->addSeparator();
    btnExit = button("btnExit", aExit);
    auto* barLayout = new QHBoxLayout(ControlBar1);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(ToolBar1);
    // Run, print and export run inside runGuarded; exit calls closeWindow directly.
    connect(aFind, &QAction::triggered, this, [this] { runGuarded([this] { btnFindClick(); }); });
    connect(aPrint, &QAction::triggered, this, [this] { runGuarded([this] { btnPrintClick(); }); });
    connect(aExport, &QAction::triggered, this, [this] { runGuarded([this] { btnExportClick(); }); });
    connect(aExit, &QAction::triggered, this, [this] { btnExitClick(); });

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The date range goes first; addFilterCombo and addDeptEdit append after it in call order, and
    // PrintHeading reads this same row.
    m_filters = new QHBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("日期："), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    dtpRqa = new QDateEdit(Panel1);
    dtpRqa->setObjectName(QStringLiteral("dtpRqa"));
    Label2 = new QLabel(QStringLiteral("至"), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    dtpRqb = new QDateEdit(Panel1);
    dtpRqb->setObjectName(QStringLiteral("dtpRqb"));
    for (QDateEdit* d : {dtpRqa, dtpRqb}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    Label1->setBuddy(dtpRqa);
    m_filters->addWidget(Label1);
    m_filters->addWidget(dtpRqa);
    m_filters->addWidget(Label2);
    m_filters->addWidget(dtpRqb);

    cdsQry = new ClientDataSet(this);
    cdsQry->setObjectName(QStringLiteral("cdsQry"));
    cdsQry->setProviderName(QStringLiteral("pQryPub"));
    // An open fetches 50 rows; hasMoreRows then tells OpenDataSet and OpenAllRows whether more are
    // still waiting on the server.
    cdsQry->setPacketRecords(50);
    SQry = new platform::DataSource(cdsQry, this);
    SQry->setObjectName(QStringLiteral("SQry"));

    DBGrid1 = new DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setTitleSort(false);
    DBGrid1->setRowColors(Qt::white, kEvenRow);
    // A double click goes to the virtual DBGrid1DblClick, which the base leaves empty.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { runGuarded([this] { DBGrid1DblClick(); }); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ControlBar1);
    layout->addWidget(Panel1);
    // Stretch 1 gives the grid all the height the bars do not use.
    layout->addWidget(DBGrid1, 1);
}

TFrmRptModal::~TFrmRptModal() {
    // The query's data set goes with the window's children, after its
    // connection: it lets go of its server cursor first.
    try {
        // A failed close is swallowed so the destructor never throws.
        cdsQry->close();
    } catch (const std::exception&) {}
    // m_queryCn is destroyed right after this body, while cdsQry lives on as a child until QObject
    // deletes it, so it must not keep the pointer.
    cdsQry->setConnection(nullptr);
}

// The name matters: ProcAllDropDown lower-cases it to choose the list, e.g. "CombVendor" reads
// "combvendor" and is filled from GYS.
FilterCombo* TFrmRptModal::addFilterCombo(const char* name, const QString& label) {
    auto* caption = new QLabel(label, Panel1);
    auto* combo = new FilterCombo(Panel1);
    combo->setObjectName(QLatin1String(name));
    caption->setBuddy(combo);
    m_filters->addWidget(caption);
    m_filters->addWidget(combo);
    return combo;
}

// The fixed object name is what FormCreate searches for to connect the picker.
platform::DBButtonEdit* TFrmRptModal::addDeptEdit(const QString& label) {
    auto* caption = new QLabel(label, Panel1);
    auto* edit = new platform::DBButtonEdit(Panel1);
    edit->setObjectName(QStringLiteral("RzButtonEdit_Dept"));
    // Chosen in the picker only: a typed name would show a department the
    // report does not restrict to.
    edit->setReadOnly(true);
    caption->setBuddy(edit);
    m_filters->addWidget(caption);
    m_filters->addWidget(edit);
    return edit;
}

// Only hides the controls: DateA and DateB still return the edits' dates.
void TFrmRptModal::hideDateRange() {
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(dtpRqa), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(dtpRqb)})
        w->hide();
}

// Works on the columns present when it runs, so a report adds its columns in its constructor;
// columns it adjusts itself (CGHZ's SL sum) are kept unless a rule here overwrites them.
void TFrmRptModal::FormCreate() {
    // Column rules: prices and amounts with two decimals, sums under amounts.
    bool anySum = false;
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i) {
        GridColumn c = DBGrid1->column(i);
        const QString field = c.fieldName.toUpper();
        if (i == 0) c.hideDuplicates = true;
        // Title or field decides: "单价" on field DJ gets two decimals by its title, while fields
        // JEA, YSJE or CYJE match "JE".
        if (c.title.contains(QStringLiteral("价")) || c.title.contains(QStringLiteral("金额")) ||
            field.contains(QLatin1String("PRICE")) || field.contains(QLatin1String("JE")))
            c.displayFormat = QStringLiteral("0.00");
        // Every field containing "JE" is summed: in the shift report YSJE, SSJE and CYJE all get
        // footer sums.
        if (field.contains(QLatin1String("JE"))) {
            c.footer = platform::FooterKind::Sum;
            anySum = true;
        }
        DBGrid1->updateColumn(i, c);
    }
    // The first column gets the "合计" caption only when it carries no footer of its own.
    if (anySum && DBGrid1->gridColumnCount() > 0) {
        GridColumn first = DBGrid1->column(0);
        if (first.footer == platform::FooterKind::None) {
            first.footer = platform::FooterKind::Text;
            first.footerText = QStringLiteral("合计");
            DBGrid1->updateColumn(0, first);
        }
        DBGrid1->setFooterColor(kFooterColor);
        // This is the state before any run; OpenDataSet resets it on every run.
        DBGrid1->setFooterFetchesAll(true);
    }

    // Every filter combo box fills its list from the shared drop-down.
    for (FilterCombo* combo : findChildren<FilterCombo*>())
        connect(combo, &FilterCombo::dropDown, this,
                [this](FilterCombo* c) { runGuarded([this, c] { ProcAllDropDown(c); }); });
    // and the department edit opens the department picker.
    for (auto* edit : findChildren<platform::DBButtonEdit*>(QStringLiteral("RzButtonEdit_Dept")))
        connect(edit, &platform::DBButtonEdit::buttonClicked, this,
                [this, edit] { runGuarded([this, edit] { ProcAllButtonClick(edit); }); });

    // The window takes three quarters of the free width and seven eighths of its height: 1600×900
    // becomes 1200×788; an empty area leaves the size as it is.
    const QRect area = freeArea();
    if (!area.isEmpty()) {
        const int h = area.height(), w = area.width();
        resize(w - w / 4, h - h / 8);
    }
}

void TFrmRptModal::FormShow() {
    const QDate today = QDate::currentDate();
    // The default period runs from the first day of the current month to today.
    dtpRqa->setDate(FirstDayOfMonth(today));
    dtpRqb->setDate(today);
    DBGrid1->setDataSource(SQry);
    // Without TData the data set keeps whatever connection it had and opens without runQuery.
    if (TData::instance()) {
        // The report's query runs on a worker thread over a connection of the
        // window's own (the main connection stays with the GUI thread); it
        // follows the main connection's server, account set and sign-in.
        m_queryCn = std::make_unique<platform::ServerConnection>();
        m_queryCn->followAddressOf(TData::instance()->cn.get());
        cdsQry->setConnection(m_queryCn.get());
        cdsQry->setOpenRunner([this](const std::function<void()>& request) { runQuery(request); });
    }
    // E.g. AuditNum 2 gives " uFlag=2", which the reports put into their WHERE clauses.
    AuditCondition = QStringLiteral(" uFlag=") + QString::number(AuditNum());
}

// Columns take their indices in list order, which is why CGHZ can address SL as column 4; titles
// are decoded from UTF-8 so the Chinese literals survive.
void TFrmRptModal::addColumns(std::initializer_list<std::pair<const char*, const char*>> columns) {
    for (const auto& [field, title] : columns) {
        GridColumn c;
        c.fieldName = QLatin1String(field);
        c.title = QString::fromUtf8(title);
        DBGrid1->addColumn(c);
    }
}

// With no override, F9 changes nothing.
void TFrmRptModal::btnFindClick() {}

// The data set's open request runs inside BackgroundCall; cancel aborts the query connection, and
// an unfinished call becomes AbortOperation. A not-signed-in ServerError reruns the request on
// this thread so the sign-in can be asked; any other error is rethrown.
void TFrmRptModal::runQuery(const std::function<void()>& request) {
    platform::ServerConnection* cn = m_queryCn.get();
    try {
        const bool done =
            platform::BackgroundCall::run(this, QStringLiteral("正在查询…"), [&](platform::BackgroundCall& call) {
                call.setCancelAction([cn] { cn->abort(); });
                if (!call.isCancelled()) request();
            });
        if (!done) throw platform::AbortOperation();  // cancelled: the grid stays as it was before
    } catch (const platform::ServerError& e) {
        if (!e.isNotSignedIn()) throw;
        request();  // the sign-in ended: the password is asked here, on the window's thread
    }
}

// The footer sums are cleared first so a new run never shows the previous result's totals; without
// Sum columns the grid may fetch every row for its footer.
void TFrmRptModal::OpenDataSet() {
    QStringList sumFields;
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i)
        if (DBGrid1->column(i).footer == platform::FooterKind::Sum) sumFields << DBGrid1->column(i).fieldName;
    // The footer of a long result is summed by the server rather than by
    // fetching every row; the grid shows the first packet at once.
    DBGrid1->setFooterSums({});
    DBGrid1->setFooterFetchesAll(sumFields.isEmpty());
    {
        platform::WaitCursor wait;
        cdsQry->close();
        cdsQry->setCommandText(ReportSql);
        cdsQry->open();
    }
    // Formats are reapplied after every open.
    iniColCaption();
    // When the first packet already holds every row, no extra query runs and the grid sums the
    // loaded rows itself.
    if (!sumFields.isEmpty() && cdsQry->hasMoreRows()) {
        try {
            platform::WaitCursor wait;
            // SumSql serves reports whose rows are costly to compute: CGHZ sums plain lines
            // instead of its per-goods subqueries, with the same totals.
            DBGrid1->setFooterSums(ServerSums(SumSql.isEmpty() ? ReportSql : SumSql, sumFields));
        } catch (const std::exception&) {
            // Any failure of the sum query falls back to loading every row so the grid can sum
            // them.
            DBGrid1->setFooterFetchesAll(true);  // a statement the sum cannot wrap: add the rows
            cdsQry->fetchAll();
        }
    }
    DBGrid1->refreshFooter();
}

// E.g. fields {JEA, JEB} give "select sum(T.JEA) as JEA, sum(T.JEB) as JEB from (…) T"; the
// report's ORDER BY stays inside the subquery.
QString TFrmRptModal::FooterSql(const QString& reportSql, const QStringList& fields) {
    QStringList sums;
    for (const QString& f : fields) sums << QStringLiteral("sum(T.%1) as %1").arg(f);
    return QStringLiteral("select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from (") + reportSql +
           QStringLiteral(") T");
}

QHash<QString, double> TFrmRptModal::ServerSums(const QString& reportSql, const QStringList& fields) {
    QHash<QString, double> out;
    if (!TData::instance()) return out;
    TempDataSet tmp;
    tmp->setCommandText(FooterSql(reportSql, fields));
    tmp->open();
    // A result without a row gives 0 for every field.
    for (const QString& f : fields) out.insert(f, tmp->isEmpty() ? 0.0 : tmp->value(f).toDouble());
    return out;
}

// Overrides FormCreate's formats with thousands separators; the SL test comes last, so NSL (tax
// rate) contains "SL" and shows up to three decimals, like quantities.
void TFrmRptModal::iniColCaption() {
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i) {
        GridColumn c = DBGrid1->column(i);
        const QString field = c.fieldName.toUpper();
        if (field.contains(QLatin1String("DJ")) || field.contains(QLatin1String("JE")))
            c.displayFormat = QStringLiteral("#,0.00");
        if (field.contains(QLatin1String("SL"))) c.displayFormat = QStringLiteral("#,0.###");
        DBGrid1->updateColumn(i, c);
    }
}

// Reports without drill-down leave this empty.
void TFrmRptModal::DBGrid1DblClick() {}

void TFrmRptModal::OpenAllRows() {
    // Nothing to do without AllRowsSql, with a closed result or when every row is already loaded.
    if (AllRowsSql.isEmpty() || !cdsQry->isActive() || !cdsQry->hasMoreRows()) return;
    platform::WaitCursor wait;
    cdsQry->close();
    // The command stays AllRowsSql until the next OpenDataSet sets ReportSql again.
    cdsQry->setCommandText(AllRowsSql);
    cdsQry->open();
    cdsQry->fetchAll();
}

QStringList TFrmRptModal::PrintHeading() const {
    const QString filters = HeadingOfRow(m_filters);
    // No filter text gives no heading line.
    return filters.isEmpty() ? QStringList() : QStringList{filters};
}

void TFrmRptModal::btnPrintClick() {
    OpenAllRows();
    printGrid(DBGrid1);
}

void TFrmRptModal::btnExportClick() {
    OpenAllRows();
    DBGrid1->exportWithDialog(platform::reportExportTypes(), windowTitle());
}

void TFrmRptModal::btnExitClick() { closeWindow(); }

void TFrmRptModal::ProcAllDropDown(FilterCombo* combo) {
    // Adding items to an empty editable combo selects the first one, so the typed text is saved
    // and restored around addItems.
    if (combo->count() > 0) return;  // filled once, kept for the life of the window
    const QString name = combo->objectName().toLower();
    QString sql;
    // DeptSubquery starts with a space (" BM C " by default), so "from" needs none.
    if (name == QLatin1String("combdept"))
        sql = QStringLiteral("select MC from") + DeptSubquery() + QStringLiteral(" order by MC");
    else if (name == QLatin1String("combstock"))
        sql = QStringLiteral("select MC from ") + WarehouseSubquery() + QStringLiteral(" order by MC ");
    else if (name == QLatin1String("combemp"))
        sql = StaffNamesSql();
    else if (name == QLatin1String("combitem"))
        sql = QStringLiteral("select PM from HP order by PM");
    else if (name == QLatin1String("combitemtype"))
        sql = QStringLiteral(" select TypeName from Pub_ItemType order by TypeName ");
    else if (name == QLatin1String("combvendor"))
        sql = QStringLiteral("select MC from GYS  order by MC");
    else if (name == QLatin1String("combvipcardid"))
        sql = QStringLiteral("select VIPCardID from VIP order by VIPCardID");
    else if (name == QLatin1String("combvipname"))
        sql = QStringLiteral("select VIPName from VIP order by VIPName");
    // A combo whose name matches none of these gets no list.
    if (sql.isEmpty() || !TData::instance()) return;
    QStringList items;
    SqlToStrings(items, sql, *TData::instance()->Tmp);
    const QString text = combo->currentText();
    combo->addItems(items);
    combo->setEditText(text);
}

void TFrmRptModal::ProcAllButtonClick(platform::DBButtonEdit* edit) {
    TSearchItemTypeFrm picker(this);
    picker.SetTreeKind(QStringLiteral("depart"));
    picker.setWindowTitle(QStringLiteral("选择部门"));
    if (picker.exec() != QDialog::Accepted) return;  // the previous choice stays, shown and applied
    // Cleared before the new choice, so choosing "全部" or an empty name leaves no department
    // restriction.
    DeptCondition.clear();
    edit->setToolTip(picker.FNodeKey);
    edit->setText(picker.FNodeText);
    const QString text = edit->text().trimmed();
    if (!text.isEmpty() && text != QStringLiteral("全部")) SetDeptCondition(picker.FNodeKey);
}

void TFrmRptModal::SetDeptCondition(const QString& deptId) {
    DeptCondition.clear();
    // Without an id or a rights object the report is not restricted.
    if (deptId.isEmpty() || !FunctionRight()) return;
    bool ok = false;
    deptId.toLongLong(&ok);
    // An id that is not an integer leaves the condition empty.
    if (!ok) return;
    const QStringList ids =
        FunctionRight()->DeptSubtree(deptId, QStringLiteral("ID"), QStringLiteral("select ID, ParentCode from BM"));
    // E.g. IDs {3, 7, 9} give " and C.ID in (3,7,9)"; the report's SQL must name the department
    // table C.
    if (!ids.isEmpty())
        DeptCondition = QStringLiteral(" and C.ID in (") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
}

QString TFrmRptModal::FilterValue(const QComboBox* combo) {
    const QString text = combo ? combo->currentText().trimmed() : QString();
    // A null combo, blank text or "所有" all mean no filter.
    return text == QStringLiteral("所有") ? QString() : text;
}

QString TFrmRptModal::FilterFragment(const QString& prefix, const QComboBox* combo) {
    const QString value = FilterValue(combo);
    // E.g. " and K.MC =" with a vendor chosen gives the prefix followed by the quoted name.
    return value.isEmpty() ? QString() : prefix + QuotedStr(value);
}

QString TFrmRptModal::JetDate(const QDate& date) {
    return QLatin1Char('#') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('#');
}

// Without the "#" delimiters; callers add them around the value.
QString TFrmRptModal::DateA() const { return dtpRqa->date().toString(QStringLiteral("yyyy-MM-dd")); }
QString TFrmRptModal::DateB() const { return dtpRqb->date().toString(QStringLiteral("yyyy-MM-dd")); }

QString TFrmRptModal::WarehouseSubquery() {
    TSystemFunctionRight* r = FunctionRight();
    // Without a rights subquery, the whole table aliased C, matching DeptCondition's alias.
    return r && !r->WarehouseSubquery.isEmpty() ? r->WarehouseSubquery : QStringLiteral(" CK C ");
}

QString TFrmRptModal::DeptSubquery() {
    TSystemFunctionRight* r = FunctionRight();
    return r && !r->DeptSubquery.isEmpty() ? r->DeptSubquery : QStringLiteral(" BM C ");
}

QString TFrmRptModal::StaffNamesSql() {
    TSystemFunctionRight* r = FunctionRight();
    return r && !r->StaffNamesSql.isEmpty() ? r->StaffNamesSql : QStringLiteral("select XM from YG order by XM");
}

int TFrmRptModal::AuditNum() {
    TSystemFunctionRight* r = FunctionRight();
    // A positive level from the rights object wins; otherwise CompanyInfo's fAuditNum is read.
    if (r && r->AuditNum > 0) return r->AuditNum;
    return static_cast<int>(VarToIntDef(GetSqlValue(QStringLiteral("select fAuditNum from CompanyInfo"))));
}

bool TFrmRptModal::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a row does what a double click does.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only keypad is allowed as a modifier, so Shift+Enter or Ctrl+Enter pass on to the base.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            runGuarded([this] { DBGrid1DblClick(); });
            return true;
        }
    }
    return TFrmBase::eventFilter(watched, event);
}
