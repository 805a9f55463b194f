/*
 * Builds the ledger window and loads, formats and totals its grid's data set. The constructor lays
 * out the tool bar, the title line, the header strip, the grid and the hidden totals panel.
 * FormCreate puts sum footers on amount columns. FormShow sizes the window, takes the data set
 * bound to DBGrid1, applies the saved column layout and ends with IniRecord. IniRecord reopens the
 * data set, fetches every row, formats numeric fields, then runs TotalLabels, the virtual
 * SetButton and the footer refresh in that order, so a subclass sets its query before calling it
 * and keeps aDj in step inside SetButton.
 */
#include "reports/TfrmComMx.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/Field.h"
#include "dataset/NumberFormat.h"
#include "net/ServerConnection.h"
#include "printing/TfrmSetPrint.h"
#include "services/DialogService.h"
#include "session/SessionState.h"
#include "tools/TfrmWnl.h"
#include "widgets/DataGrid.h"
#include "widgets/GridColumnChooser.h"
#include "widgets/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::ClientDataSet;
using platform::GridColumn;

namespace {

// Where a user's column layout of a ledger is kept: per window and user.
QString layoutKey(const QObject* window) { return LoginUserCode + QLatin1Char('/') + window->objectName(); }
// The INI file of saved grid layouts, resolved through session::ProgramFile; the user-and-window
// keys of layoutKey keep the entries of different users and ledgers apart inside the one file.
QString layoutFile() { return session::ProgramFile(QStringLiteral("System/GridLayout.ini")); }

const QColor kFixedColor(206, 190, 156);
const QColor kFooterColor(231, 239, 239);
const QColor kEvenRow(239, 251, 255);

}  // namespace

// Widgets are only built here: the data set is not known until FormShow reads it from DBGrid1, and
// the subclass binds the grid after this constructor has run.
TfrmComMx::TfrmComMx(QWidget* parent) : TFrmBase(parent) {
    setObjectName(QStringLiteral("frmComMx"));
    FOpenMaximized = true;
    setWindowTitle(QStringLiteral("明细"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setStyleSheet(QStringLiteral("TfrmComMx { background: white; }"));

    // Each action below gets a key; the tool bar shows only print, preview and close, so the rest
    // are reached by key alone.
    aPrint = makeAction("aPrint", QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P));
    // The print designer (LoadPrintForm), with a key of its own.
    aPreview = makeAction("aPreview", QStringLiteral("打印预览(&V)"), QKeySequence(Qt::CTRL | Qt::Key_D));
    aExit = makeAction("aExit", QStringLiteral("退出"), QKeySequence(Qt::Key_Escape));
    aClose = makeAction("aClose", QStringLiteral("返回"), QKeySequence());
    aSetColumn = makeAction("aSetColumn", QStringLiteral("栏目布局(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O));
    // Rows keep the order of the ledger's query.
    aSetSort = makeAction("aSetSort", QStringLiteral("数据排序(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+F reaches the same action through FormKeyDown.
    aSearch = makeAction("aSearch", QStringLiteral("查找(&F)"), QKeySequence(Qt::Key_F3));
    aAll = makeAction("aAll", QStringLiteral("全部(&L)"), QKeySequence(Qt::CTRL | Qt::Key_A));
    aCalendar = makeAction("aCalendar", QStringLiteral("万年历(&C)"), QKeySequence());
    // FormShow hides and disables this action when calculatorProgram finds no program.
    aCalculator = makeAction("aCalculator", QStringLiteral("计算器(&A)"), QKeySequence(Qt::Key_F11));
    // Every handler runs through runGuarded; aExit and aClose both end in aExitExecute, so Escape
    // and the 返回 button close the window the same way.
    connect(aPrint, &QAction::triggered, this, [this] { runGuarded([this] { aPrintExecute(); }); });
    connect(aPreview, &QAction::triggered, this, [this] { runGuarded([this] { aPreviewExecute(); }); });
    connect(aExit, &QAction::triggered, this, [this] { runGuarded([this] { aExitExecute(); }); });
    connect(aClose, &QAction::triggered, this, [this] { runGuarded([this] { aExitExecute(); }); });
    connect(aSetColumn, &QAction::triggered, this, [this] { runGuarded([this] { aSetColumnExecute(); }); });
    connect(aSearch, &QAction::triggered, this, [this] { runGuarded([this] { aSearchExecute(); }); });
    connect(aAll, &QAction::triggered, this, [this] { runGuarded([this] { aAllExecute(); }); });
    connect(aCalendar, &QAction::triggered, this, [this] { runGuarded([this] { aCalendarExecute(); }); });
    connect(aCalculator, &QAction::triggered, this, [this] { runGuarded([this] { aCalculatorExecute(); }); });

    ControlBar1 = new QWidget(this);
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ToolBar1 = new QToolBar(ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Adds the action to the tool bar and names and styles the button the tool bar made for it;
    // the cast relies on that widget being a QToolButton.
    const auto button = [this](const char* name, QAction* action) {
        ToolBar1->addAction(action);
        auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(action));
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    btnPrint = button("btnPrint", aPrint);
    // The tool-bar button gets a shorter caption than the action's menu text; the action keeps its
    // own text and shortcut.
    btnPrint->setText(QStringLiteral("打印"));
    btnPreview = button("btnPreview", aPreview);
    btnPreview->setText(QStringLiteral("预览"));
    btnClose = button("btnClose", aClose);
    auto* barLayout = new QHBoxLayout(ControlBar1);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(ToolBar1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // "Title" is a placeholder: FormShow replaces it with the spaced window title only if a
    // subclass has not set its own text by then.
    Label1 = new QLabel(QStringLiteral("Title"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont titleFont = Label1->font();
    titleFont.setPointSize(titleFont.pointSize() + 6);
    titleFont.setBold(true);
    Label1->setFont(titleFont);
    Panel3 = new QWidget(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    m_header = new QHBoxLayout(Panel3);
    m_header->setContentsMargins(4, 2, 4, 2);
    // Read-only with whole-row selection and no sorting by header click, so rows stay in query
    // order, which a running balance depends on.
    DBGrid1 = new platform::DataGrid(Panel1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setTitleSort(false);
    DBGrid1->setRowColors(Qt::white, kEvenRow);
    DBGrid1->setFixedColor(kFixedColor);
    Panel2 = new QWidget(Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    // Hidden, but TotalLabels still fills its labels and total() still returns their sums, so a
    // subclass can read totals without showing them.
    Panel2->hide();
    m_totals = new QHBoxLayout(Panel2);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(Panel3);
    panelLayout->addWidget(DBGrid1, 1);
    panelLayout->addWidget(Panel2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Its items (column layout, sort, find, all) work by their keys alone.

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ControlBar1);
    layout->addWidget(Panel1, 1);
}

TfrmComMx::~TfrmComMx() = default;

// Only a ledger that calls this has aDj; otherwise it stays null and FormKeyDown lets Enter
// through untouched.
void TfrmComMx::makeBillAction() {
    // Enter comes through the key handler: as a shortcut it would take the
    // key from every other control of the window.
    aDj = makeAction("aDj", QStringLiteral("查看单据(&E)"), QKeySequence());
    connect(aDj, &QAction::triggered, this, [this] { runGuarded([this] { aDjExecute(); }); });
    // The double-click goes through trigger only while aDj is enabled, so the state SetButton
    // gives aDj governs both Enter and the mouse.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (aDj->isEnabled()) aDj->trigger();
    });
}

// Pairs are appended left to right with 12 pixels after each; the caller writes the returned value
// label's text itself.
QLabel* TfrmComMx::addValueLabel(const QString& caption, const char* name) {
    auto* label = new QLabel(caption, Panel3);
    auto* value = new QLabel(Panel3);
    value->setObjectName(QLatin1String(name));
    value->setMinimumWidth(120);
    value->setStyleSheet(QStringLiteral("QLabel { border-bottom: 1px solid black; }"));
    m_header->addWidget(label);
    m_header->addWidget(value);
    m_header->addSpacing(12);
    return value;
}

// The label is held by QPointer so a label deleted later turns null and TotalLabels skips its
// text; m_totalValues is a parallel list kept at the same index.
QLabel* TfrmComMx::addTotalLabel(const QString& caption, const char* name, const QString& field) {
    auto* label = new QLabel(caption, Panel2);
    auto* value = new QLabel(Panel2);
    value->setObjectName(QLatin1String(name));
    m_totals->addWidget(label);
    m_totals->addWidget(value);
    m_totalLabels.append({QPointer<QLabel>(value), field});
    m_totalValues.append(0.0);
    return value;
}

// Any column whose field name contains "JE" (case-sensitive), such as JEA or JEB, gets a sum
// footer.
void TfrmComMx::FormCreate() {
    platform::WaitCursor wait;
    // Sums under every amount, "合计" under the first column.
    bool anySum = false;
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i) {
        GridColumn c = DBGrid1->column(i);
        if (!c.fieldName.contains(QLatin1String("JE"))) continue;
        c.footer = platform::FooterKind::Sum;
        DBGrid1->updateColumn(i, c);
        anySum = true;
    }
    // The first column's footer becomes the text label even if that column was itself given a sum
    // above; with no amount column nothing is changed.
    if (anySum && DBGrid1->gridColumnCount() > 0) {
        GridColumn first = DBGrid1->column(0);
        first.footer = platform::FooterKind::Text;
        first.footerText = QStringLiteral("合计");
        DBGrid1->updateColumn(0, first);
    }
    DBGrid1->setFooterColor(kFooterColor);
    QFont f(QStringLiteral("宋体"));
    f.setPointSize(9);
    DBGrid1->horizontalHeader()->setFont(f);
}

void TfrmComMx::FormShow() {
    platform::WaitCursor wait;
    // Five sixths of the free area: 1920×1040 gives 1920−320 by 1040−173, that is 1600×867, with
    // integer division; an empty area falls back to 760×520.
    const QRect area = freeArea();
    if (!area.isEmpty())
        resize(area.width() - area.width() / 6, area.height() - area.height() / 6);
    else
        resize(760, 520);

    // The data set is read from the grid here, so the subclass must have bound DBGrid1 before
    // showing; with none, IniRecord returns at once.
    m_dataSet = DBGrid1->dataSet();
    if (m_dataSet) hookDataSet(*m_dataSet);
    if (Label1->text() == QStringLiteral("Title")) Label1->setText(spacedTitle(windowTitle()));
    {
        // The saved layout is applied before IniRecord loads rows; an empty or missing entry
        // leaves the columns as the subclass built them.
        const QSettings ini(layoutFile(), QSettings::IniFormat);
        const QString layout = ini.value(layoutKey(this)).toString();
        if (!layout.isEmpty()) platform::GridColumnChooser::applyLayout(DBGrid1, layout);
    }

    // Only printing and closing show on the tool bar.
    for (QAction* a : ToolBar1->actions())
        if (QWidget* w = ToolBar1->widgetForAction(a)) w->setVisible(w == btnPrint || w == btnPreview || w == btnClose);
    const bool calculator = !calculatorProgram().isEmpty();
    aCalculator->setVisible(calculator);
    aCalculator->setEnabled(calculator);

    // Loading comes last so the title, layout and action states are settled before the first rows
    // and totals appear.
    IniRecord();
}

// Closing the data set drops its rows; the next show reopens it through IniRecord.
void TfrmComMx::FormClose() {
    TFrmBase::FormClose();  // the data set's handlers come back
    if (m_dataSet) m_dataSet->close();
}

bool TfrmComMx::FormKeyDown(QKeyEvent* event) {
    // The keypad flag is masked out so the keypad's Enter counts the same as Return.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    // Enter is consumed whenever a bill action exists, even while it is disabled, so it never
    // reaches another control of the window.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier && aDj) {
        if (aDj->isEnabled()) aDj->trigger();
        return true;
    }
    if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        aSearch->trigger();
        return true;
    }
    return false;
}

QString TfrmComMx::spacedTitle(const QString& caption) {
    QString out;
    for (const QChar c : caption) out += c + QStringLiteral("  ");
    return out.trimmed();
}

// Closing before opening makes open re-run the current query, so this also serves as the reload
// for 全部.
void TfrmComMx::IniRecord() {
    if (!m_dataSet) return;
    platform::WaitCursor wait;
    m_dataSet->close();
    m_dataSet->open();
    m_dataSet->fetchAll();  // the totals, the footer and a running balance need every row
    // Every numeric field shows grouped with two decimals, for example 1234.5 as 1,234.50.
    for (int i = 0; i < m_dataSet->fieldCount(); ++i)
        if (m_dataSet->field(i)->isNumeric()) m_dataSet->field(i)->setDisplayFormat(QStringLiteral("#,0.00"));
    // The cursor is put on the first row before totals and SetButton run; TotalLabels leaves it
    // there too.
    m_dataSet->first();
    TotalLabels();
    SetButton();
    DBGrid1->refreshFooter();
}

// Sums read each row by index through valueAt rather than moving the cursor; each value is rounded
// to two places by RoundFloat before it is added, and a field the data set lacks sums to 0.
void TfrmComMx::TotalLabels() {
    if (m_totalLabels.isEmpty() || !m_dataSet || !m_dataSet->isActive()) return;
    platform::WaitCursor wait;
    for (int i = 0; i < m_totalLabels.size(); ++i) {
        const QString& fieldName = m_totalLabels[i].second;
        platform::Field* field = m_dataSet->findField(fieldName);
        double sum = 0;
        if (field)
            for (int r = 0; r < m_dataSet->recordCount(); ++r)
                sum += RoundFloat(m_dataSet->valueAt(r, field->index()), 2);
        m_totalValues[i] = sum;
        // The label uses the field's display format, which is #,0.00 after IniRecord; with no
        // field or format floatText writes the sum.
        const QString format = field ? field->displayFormat() : QString();
        if (QLabel* label = m_totalLabels[i].first)
            label->setText(format.isEmpty() ? platform::floatText(sum) : platform::formatNumber(format, sum));
    }
    m_dataSet->first();
}

// Found by pointer with a linear search; a label never added through addTotalLabel gives 0.
double TfrmComMx::total(const QLabel* label) const {
    for (int i = 0; i < m_totalLabels.size(); ++i)
        if (m_totalLabels[i].first == label) return m_totalValues[i];
    return 0.0;
}

// The base enables both; preview follows print, so a subclass that disables aPrint before calling
// this also disables preview.
void TfrmComMx::SetButton() {
    aPrint->setEnabled(true);
    aPreview->setEnabled(aPrint->isEnabled());
}

void TfrmComMx::aPrintExecute() { printGrid(DBGrid1); }

// While the designer is open the Escape key is taken off aExit, the row is bookmarked and the grid
// stops following the cursor; the Restore object puts all three back when this method leaves,
// however it leaves.
void TfrmComMx::aPreviewExecute() {
    platform::WaitCursor wait;
    m_preview = true;
    aExit->setShortcut(QKeySequence());
    ClientDataSet* ds = m_dataSet;
    const ClientDataSet::Bookmark mark = ds && ds->isActive() ? ds->bookmark() : nullptr;
    if (ds) ds->disableControls();
    struct Restore {
        TfrmComMx* w;
        ClientDataSet* ds;
        ClientDataSet::Bookmark mark;
        // The bookmark is checked before use, since the designer may leave it invalid; the grid is
        // reattached after the jump so it repaints once at the saved row.
        ~Restore() {
            // also when the designer fails
            if (ds && mark && ds->bookmarkValid(mark)) ds->gotoBookmark(mark);
            if (ds) ds->enableControls();
            w->aExit->setShortcut(QKeySequence(Qt::Key_Escape));
        }
    } restore{this, ds, mark};
    LoadPrintForm();
}

void TfrmComMx::LoadPrintForm() { printing::TfrmSetPrint::showFor(this, DBGrid1); }

void TfrmComMx::aCalendarExecute() { TfrmWnl::showToday(this); }

QString TfrmComMx::calculatorProgram() {
    for (const char* name : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QLatin1String(name));
        if (!path.isEmpty()) return path;
    }
    return {};
}

// The path is looked up again at each run rather than kept from FormShow.
void TfrmComMx::aCalculatorExecute() {
    const QString program = calculatorProgram();
    if (!program.isEmpty()) platform::DialogService::instance().startProgram(program, {});
}

void TfrmComMx::aExitExecute() { closeWindow(); }

void TfrmComMx::aSearchExecute() { findInGrid(DBGrid1); }

void TfrmComMx::aAllExecute() {
    // Nothing filters a ledger but a filter left on the session's provider:
    // that one is cleared and the rows, totals and balances read again.
    if (m_dataSet && m_dataSet->connection())
        m_dataSet->connection()->setFilter(m_dataSet->providerName().mid(1), QString());
    IniRecord();
}

// The layout is written only when the chooser is accepted, under this user's and window's key, and
// is applied again at the next FormShow.
void TfrmComMx::aSetColumnExecute() {
    platform::GridColumnChooser chooser(DBGrid1, this);
    if (chooser.exec() != QDialog::Accepted) return;
    QSettings ini(layoutFile(), QSettings::IniFormat);
    ini.setValue(layoutKey(this), platform::GridColumnChooser::layoutText(DBGrid1));
}
