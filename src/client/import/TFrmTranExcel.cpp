/*
 * Dialog that pairs each importable column of one table, loaded from ExportCompTable when shown,
 * with a title of the chosen worksheet, then hands the map and sheet to ImportJob on a background
 * call. The grid's third column holds the pairings; CombTrans, floated over a cell, offers the
 * titles and writes its choice back. ButtonTransClick refuses until ButtonOpenExcelClick has
 * loaded titles. m_busy blocks buttons, grid and pairing keys during an import, and for good when
 * the table has no map.
 */
#include "TFrmTranExcel.h"

#include "ImportJob.h"
#include "ImportTargetLoader.h"
#include "SheetImport.h"
#include "SheetReader.h"
#include "SpreadsheetImport.h"

#include "data/SqlServices.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "session/SessionState.h"
#include "widgets/BackgroundCall.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

using platform::DialogService;
using platform::MsgIcon;
using namespace sheetimport;

namespace {

const QString kHint = QStringLiteral("提示");
// Grid column index of the worksheet title; columns 0 and 1 show the row number and the caption.
constexpr int kTitleColumn = 2;

QString explanation() {
    return QStringLiteral(
        "1．源字段名是本系统中显示的字段名称；\n"
        "2．对应的Excel字段是Excel工作表第一行中的名称；\n"
        "3．点击第三列（或按回车键），在下拉列表中选择与源字段对应的Excel字段；\n"
        "4．没有对应Excel字段的源字段，导入后为空。");
}

// Added to refused and server-rejected imports, but not to a lost connection, where the outcome is
// unknown.
QString unchanged() { return QStringLiteral("没有导入任何数据，原有资料没有改变，请检查EXCEL表格里的数据。"); }

// Keeps the window's buttons off while the import runs, whatever ends it.
class BusyScope {
public:
    // The callback gets true now and false from the destructor; copying is deleted so each call
    // happens once.
    explicit BusyScope(std::function<void(bool)> set) : m_set(std::move(set)) { m_set(true); }
    ~BusyScope() { m_set(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::function<void(bool)> m_set;
};

}  // namespace

TFrmTranExcel::TFrmTranExcel(platform::ServerConnection& connection, const QString& systemName,
                             const QString& tableName, int withId, bool keepRows, QWidget* parent)
    : TFrmBase(parent),
      m_connection(connection),
      m_systemName(systemName),
      m_tableName(tableName),
      m_withId(withId != 0),
      m_keepRows(keepRows) {
    setObjectName(QStringLiteral("FrmTranExcel"));
    setWindowTitle(QStringLiteral("从EXCEL文件导入数据库"));

    // Starts with one placeholder row until loadColumnMap rebuilds the grid when the window is
    // shown.
    StringGrid1 = new QTableWidget(1, 3, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setHorizontalHeaderLabels({QString(), QStringLiteral("源字段名"), QStringLiteral("对应的Excel字段")});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 8);
    StringGrid1->setColumnWidth(0, 29);
    StringGrid1->setColumnWidth(1, 107);
    StringGrid1->setColumnWidth(2, 119);
    // Cells are never typed into. The title column changes only through CombTrans or
    // Delete/Backspace.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setMinimumSize(29 + 107 + 119 + 24, 300);

    // A child of the viewport, so visualRect's cell rectangles place it exactly over a cell.
    CombTrans = new QComboBox(StringGrid1->viewport());
    CombTrans->setObjectName(QStringLiteral("CombTrans"));
    CombTrans->setEditable(false);
    CombTrans->hide();
    // The window base watches every key and focus change of the application,
    // so the list and the grid need no filter of their own.

    GroupBox1 = new QGroupBox(QStringLiteral("说明"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Memo1 = new QPlainTextEdit(explanation(), GroupBox1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    auto* memoLayout = new QVBoxLayout(GroupBox1);
    memoLayout->addWidget(Memo1);

    ButtonOpenExcel = new QPushButton(QStringLiteral("1.选择源Excel文件"), this);
    ButtonOpenExcel->setObjectName(QStringLiteral("ButtonOpenExcel"));
    ButtonTrans = new QPushButton(QStringLiteral("2.导入数据到数据库"), this);
    ButtonTrans->setObjectName(QStringLiteral("ButtonTrans"));
    for (QPushButton* b : {ButtonOpenExcel, ButtonTrans}) b->setAutoDefault(false);
    ProgressBarExport = new QProgressBar(this);
    ProgressBarExport->setObjectName(QStringLiteral("ProgressBarExport"));
    ProgressBarExport->setRange(0, 1);
    ProgressBarExport->setValue(0);

    ExportQuery = new platform::ClientDataSet(this);
    ExportQuery->setObjectName(QStringLiteral("ExportQuery"));
    ExportQuery->setConnection(&m_connection);
    ExportQuery->setProviderName(QStringLiteral("pTmp"));
    ExportQuery->setPacketRecords(-1);

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox1, 1);
    right->addWidget(ButtonOpenExcel);
    right->addWidget(ButtonTrans);
    auto* top = new QHBoxLayout;
    top->addWidget(StringGrid1, 3);
    top->addLayout(right, 2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(ProgressBarExport);
    setTabOrder(StringGrid1, ButtonOpenExcel);
    setTabOrder(ButtonOpenExcel, ButtonTrans);

    connect(ButtonOpenExcel, &QPushButton::clicked, this, platform::guarded([this](bool) { ButtonOpenExcelClick(); }));
    connect(ButtonTrans, &QPushButton::clicked, this, platform::guarded([this](bool) { ButtonTransClick(); }));
    // Any click in the title column opens the list; showTitles rechecks the busy state and the
    // row.
    connect(StringGrid1, &QTableWidget::cellClicked, this, platform::guarded([this](int, int column) {
                if (column == kTitleColumn) showTitles();
            }));
    setFixedSize(sizeHint().expandedTo(QSize(560, 380)));
}

TFrmTranExcel::~TFrmTranExcel() = default;

void TFrmTranExcel::FormShow() {
    TFrmBase::FormShow();
    loadColumnMap();
    StringGrid1->setFocus();
}

// Reads Code, Name and DataType for this table and system in OrderIndex order, so the first entry,
// the import's key field, has the lowest OrderIndex. It then rebuilds the grid with one row per
// entry and an empty title column.
void TFrmTranExcel::loadColumnMap() {
    ExportQuery->close();
    ExportQuery->setCommandText(QStringLiteral("select Code,Name,DataType from ExportCompTable where Type = ") +
                                QuotedStr(m_tableName) + QStringLiteral(" and ZRSystem =") + QuotedStr(m_systemName) +
                                QStringLiteral(" order by OrderIndex"));
    ExportQuery->open();
    m_map.clear();
    for (ExportQuery->first(); !ExportQuery->eof(); ExportQuery->next()) {
        TTransInfor info;
        // Only Code is trimmed. Name stays as stored and is compared as is with the titles when a
        // file loads.
        info.Code = ExportQuery->fieldByName(QStringLiteral("Code"))->asString().trimmed();
        info.Name = ExportQuery->fieldByName(QStringLiteral("Name"))->asString();
        info.DataType = ExportQuery->fieldByName(QStringLiteral("DataType"))->asString();
        m_map.append(info);
    }
    StringGrid1->clearContents();
    // An empty map still keeps one blank row, so setCurrentCell below has a cell.
    StringGrid1->setRowCount(std::max<int>(1, int(m_map.size())));
    for (int r = 0; r < StringGrid1->rowCount(); ++r) {
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (r < m_map.size()) {
                if (c == 0) item->setText(QString::number(r + 1));
                if (c == 1) item->setText(m_map[r].Name);
            }
            StringGrid1->setItem(r, c, item);
        }
    }
    StringGrid1->setCurrentCell(0, kTitleColumn);
    if (m_map.isEmpty()) {
        // An empty map locks the window: setBusy(true) disables both buttons and the grid, then
        // the grid alone is re-enabled. m_busy stays set, so no pairing or import can start.
        setBusy(true);
        StringGrid1->setEnabled(true);
        DialogService::ask(
            QStringLiteral("表“%1”没有可以导入的字段（字段对照表ExportCompTable中没有它的记录），不能导入。")
                .arg(m_tableName),
            kHint, MsgIcon::Warning, platform::Ok);
    }
}

// ---------------------------------------------------------------- pairing

void TFrmTranExcel::showTitles() {
    const int row = StringGrid1->currentRow();
    // Rows past the map, such as the placeholder row of an empty map, never open the list.
    if (m_busy || m_map.isEmpty() || row < 0 || row >= m_map.size() || StringGrid1->currentColumn() != kTitleColumn)
        return;
    const QModelIndex index = StringGrid1->model()->index(row, kTitleColumn);
    const QRect cell = StringGrid1->visualRect(index);
    CombTrans->clear();
    for (const auto& title : m_titles) CombTrans->addItem(title.first);
    // Preselects the cell's title. If the list lacks it, such as a title kept from an earlier
    // file, findText gives -1 and nothing is selected.
    CombTrans->setCurrentIndex(CombTrans->findText(StringGrid1->item(row, kTitleColumn)->text()));
    CombTrans->setGeometry(cell.left(), cell.top() + 1, cell.width(),
                           std::max(cell.height(), CombTrans->sizeHint().height()));
    // The row travels with the list because the grid's current cell may have moved by the time
    // takeTitle runs on focus loss.
    CombTrans->setProperty("row", row);
    CombTrans->show();
    CombTrans->setFocus();
}

// With moveDown, steps to the next row's title cell so repeated Enter walks down the map. The
// visibility test makes the focus-out that follows hiding write nothing, which is how Esc leaves
// the cell unchanged.
void TFrmTranExcel::takeTitle(bool moveDown) {
    if (!CombTrans->isVisible()) return;
    const int row = CombTrans->property("row").toInt();
    if (row >= 0 && row < StringGrid1->rowCount())
        StringGrid1->item(row, kTitleColumn)->setText(CombTrans->currentText());
    hideTitles();
    if (moveDown && row + 1 < StringGrid1->rowCount()) StringGrid1->setCurrentCell(row + 1, kTitleColumn);
}

void TFrmTranExcel::hideTitles() {
    // Focus goes back to the grid only if the list had it, so a click elsewhere keeps its focus.
    const bool had = CombTrans->hasFocus();
    CombTrans->hide();
    if (had) StringGrid1->setFocus();
}

bool TFrmTranExcel::FormKeyDown(QKeyEvent* event) {
    const int key = event->key();
    // Only plain Alt is matched, not Alt with Shift or Ctrl. The key is consumed even when the
    // button is disabled.
    if (event->modifiers() == Qt::AltModifier && (key == Qt::Key_1 || key == Qt::Key_2)) {
        QPushButton* button = key == Qt::Key_1 ? ButtonOpenExcel : ButtonTrans;
        if (button->isEnabled()) button->click();
        return true;
    }
    return false;
}

// Returns true when the key is handled here. On the open list, other keys reach the combo's own
// navigation. On the grid, only unmodified keys in the title column are taken, and only while
// idle, so arrows and Tab keep working.
bool TFrmTranExcel::pairingKey(QObject* receiver, QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (receiver == CombTrans && CombTrans->isVisible()) {
        if (enter)
            takeTitle(true);
        else if (key == Qt::Key_Escape)
            hideTitles();
        else
            return false;
        return true;
    }
    if (receiver == StringGrid1 && StringGrid1->currentColumn() == kTitleColumn && !m_busy &&
        event->modifiers() == Qt::NoModifier) {
        if (enter || key == Qt::Key_F2 || key == Qt::Key_Space) {
            showTitles();
            return true;
        }
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && StringGrid1->currentItem()) {
            StringGrid1->currentItem()->setText(QString());
            return true;
        }
    }
    return false;
}

bool TFrmTranExcel::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses for the list and the grid are tried here. An unhandled one, and every other
    // event, continues to TFrmBase::eventFilter.
    if (event->type() == QEvent::KeyPress && (watched == CombTrans || watched == StringGrid1)) {
        bool used = false;
        platform::guardedCall([&] { used = pairingKey(watched, static_cast<QKeyEvent*>(event)); });
        if (used) return true;
    }
    // The chosen title is written into the cell when the list loses the focus
    // (not when its own drop-down opens).
    if (watched == CombTrans && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        platform::guardedCall([this] { takeTitle(false); });
    return TFrmBase::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the file

void TFrmTranExcel::ButtonOpenExcelClick() {
    // Reading runs in a background call. A SheetReadError is caught inside the worker and shown
    // only after run returns.
    if (m_busy) return;
    DialogService::ask(QStringLiteral("源Excel表格格式请看安装目录下面的《数据导入模板.xlsx》"), kHint,
                       MsgIcon::Information, platform::Ok);
    platform::FileRequest request;
    request.caption = QStringLiteral("打开");
    request.filter = QStringLiteral(
        "Excel 工作表|*.xls;*.xlsx;*.csv|Excel 97-2003 工作簿|*.xls|Excel 工作簿|*.xlsx|"
        "CSV (逗号分隔)|*.csv");
    request.directory = session::ProgramFolder();
    const QString file = DialogService::instance().openFile(request);
    if (file.isEmpty()) return;

    SheetTable sheet;
    std::optional<SheetReadError> failure;
    const bool finished =
        platform::BackgroundCall::run(this, QStringLiteral("正在读取Excel文件…"), [&](platform::BackgroundCall&) {
            try {
                sheet = SheetReader::read(file);
            } catch (const SheetReadError& e) {
                failure = e;
            }
        });
    // When run reports it didn't finish, the earlier sheet, workbook, titles and pairings stay as
    // they were.
    if (!finished) return;
    if (failure) {
        DialogService::instance().error(failure->message());
        return;
    }
    // Sheet, workbook path and titles are replaced only here and together, so they always describe
    // the same file.
    m_sheet = std::move(sheet);
    m_workbook = file;
    m_titles = SheetImport::titles(m_sheet);
    CombTrans->clear();
    for (const auto& title : m_titles) CombTrans->addItem(title.first);
    // A title that is the caption itself (the template's titles are) pairs
    // without being chosen; a pairing already made stays.
    for (int r = 0; r < m_map.size(); ++r) {
        QTableWidgetItem* cell = StringGrid1->item(r, kTitleColumn);
        if (!cell->text().isEmpty()) continue;
        for (const auto& title : m_titles)
            if (title.first == m_map[r].Name) cell->setText(title.first);
    }
    activateWindow();
    StringGrid1->setFocus();
}

// ---------------------------------------------------------------- the import

void TFrmTranExcel::ButtonTransClick() {
    // Refuses while busy or with no map. takeTitle first commits a choice still open in the list.
    // A loaded file and a title for the first (key) field are then required before every row's
    // title goes into m_map for SheetImport::pair.
    if (m_busy || m_map.isEmpty()) return;
    takeTitle(false);
    if (m_titles.isEmpty()) {
        DialogService::ask(QStringLiteral("选择源Excel文件"), kHint, MsgIcon::Information, platform::Ok);
        return;
    }
    if (StringGrid1->item(0, kTitleColumn)->text().isEmpty()) {
        DialogService::ask(QStringLiteral("第一个字段是关键字段，不能为空！"), kHint, MsgIcon::Information,
                           platform::Ok);
        return;
    }
    for (int r = 0; r < m_map.size(); ++r) m_map[r].Title = StringGrid1->item(r, kTitleColumn)->text();
    SheetImport::pair(m_map, m_titles);
    runImport();
}

void TFrmTranExcel::setBusy(bool busy) {
    m_busy = busy;
    ButtonOpenExcel->setEnabled(!busy);
    ButtonTrans->setEnabled(!busy);
    StringGrid1->setEnabled(!busy);
}

// Runs ImportJob on a background call, then reports the outcome, checked in this order: stored, a
// map failure, a lost connection, a server error, a refused plan, and otherwise a cancellation. A
// map failure only shows a warning and leaves the window open. Every other branch except
// cancellation fills the bar, logs the tried statements, shows the message and closes the window.
void TFrmTranExcel::runImport() {
    // Other tables may have come to refer to the rows since the window opened.
    if (!m_keepRows && ImportTargetLoader(m_connection).rowsReferenced(m_tableName)) {
        if (DialogService::ask(keepRowsQuestion(), QStringLiteral("询问"), MsgIcon::Question,
                               platform::Yes | platform::No, platform::No) != platform::Yes)
            return;
        // The choice sticks, so a retry after a map failure doesn't ask again.
        m_keepRows = true;
    }
    // Created after the question, so answering No leaves the window enabled.
    BusyScope busy([this](bool on) { setBusy(on); });
    const int last = std::max(1, m_sheet.rowCount());
    ProgressBarExport->setRange(1, last);
    ProgressBarExport->setValue(1);

    // The worker reaches the bar only by a queued call through QPointer, so a bar already
    // destroyed is skipped.
    QPointer<QProgressBar> bar = ProgressBarExport;
    ImportOutcome outcome;
    platform::BackgroundCall::run(this, QStringLiteral("正在导入数据…"), [&](platform::BackgroundCall& call) {
        // The worker gets its own ServerConnection, following the window's connection address,
        // rather than using m_connection.
        platform::ServerConnection cn;
        cn.followAddressOf(&m_connection);
        ImportJob::Hooks hooks;
        hooks.progress = [&](int row, int rows) {
            if (call.isCancelled()) return false;
            call.setProgress(row, rows);
            // Updates are throttled: for 1000 rows the bar is updated at 64, 128, … 960 and at
            // 1000, which is 16 queued calls instead of 1000.
            if (row % 64 == 0 || row == rows)
                QMetaObject::invokeMethod(
                    bar,
                    [bar, row] {
                        if (bar) bar->setValue(row);
                    },
                    Qt::QueuedConnection);
            return true;
        };
        // Once the rows are on their way the import is not cut short: the
        // server's answer decides what the user is told.
        hooks.sending = [&] {
            call.setLabel(QStringLiteral("正在写入数据库…"));
            call.setProgress(0, 0);
        };
        outcome = ImportJob::run(cn, m_tableName, m_withId, m_keepRows, m_map, m_sheet, hooks);
    });
    const ImportPlan& plan = outcome.plan;
    const bool stored = outcome.stored;
    const auto& serverFailure = outcome.serverFailure;
    const auto& mapFailure = outcome.mapFailure;

    // The log gets every planned statement; below, the list is cut back to the failed one or
    // cleared.
    QStringList tried;
    for (const ImportStatement& s : plan.statements) tried << s.text();
    QString message;
    if (stored) {
        message = QStringLiteral("数据导入成功，请关闭软件，重新登陆系统！");
    } else if (mapFailure) {
        DialogService::ask(mapFailure->message(), kHint, MsgIcon::Warning, platform::Ok);
        return;
    } else if (serverFailure && serverFailure->isTransportError()) {
        // The answer was lost: the server may or may not have committed.
        message =
            QStringLiteral(
                "导入时与服务器的连接中断（%1），不能确定数据是否已经导入，请先查看货品资料，再决定是否重新导入。")
                .arg(serverFailure->message());
    } else if (serverFailure) {
        const int item = outcome.failedStatement;
        if (item >= 0 && item < plan.statements.size()) {
            // With the failure at index 2, statements 0 to 2 stay, with the refused one last.
            tried = tried.mid(0, item + 1);  // the failed one last
            const int row = plan.statements[item].sheetRow;
            const QString reason = serverFailure->code() == platform::ServerError::ErrorCode::RowChanged
                                       ? QStringLiteral("它对应的资料已被其他工作站修改或删除")
                                       : serverFailure->message();
            // A statement with sheetRow 0 or less belongs to no sheet row and is reported as a
            // failure to clear the earlier data.
            message = row > 0 ? QStringLiteral("导入数据出错：第 %1 行不能写入数据库（%2）。\n").arg(row).arg(reason)
                              : QStringLiteral("导入数据出错：不能清除以前的资料（%1）。\n").arg(reason);
        } else {
            message = QStringLiteral("导入数据出错：%1\n").arg(serverFailure->message());
            // Without a usable index the log is still written, but empty.
            tried.clear();
        }
        message += unchanged();
    } else if (!plan.sound()) {
        message = QStringLiteral("导入数据出错：%1。\n").arg(plan.refusal) + unchanged();
    } else {
        // The bar returns to its minimum and the window stays open for another try.
        DialogService::ask(QStringLiteral("导入已取消，原有资料没有改变。"), kHint, MsgIcon::Information, platform::Ok);
        ProgressBarExport->setValue(ProgressBarExport->minimum());
        return;
    }
    ProgressBarExport->setValue(ProgressBarExport->maximum());
    writeStatementLog(tried);
    DialogService::ask(message, kHint, stored ? MsgIcon::Information : MsgIcon::Warning, platform::Ok);
    closeWindow();
}

void TFrmTranExcel::writeStatementLog(const QStringList& statements) {
    // Written to kStatementLog in the workbook's folder, one UTF-8 line per statement ending in
    // CRLF. QSaveFile replaces the old log only on commit; if the file can't be opened, nothing is
    // written.
    const QString path = QFileInfo(m_workbook).absoluteDir().filePath(QLatin1String(kStatementLog));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return;
    for (const QString& s : statements) {
        file.write(s.toUtf8());
        file.write("\r\n");
    }
    file.commit();
}
