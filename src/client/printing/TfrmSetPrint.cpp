/*
 * The print designer for one data source: a two-page dialog whose first page lists the layouts
 * saved for the caller and previews, prints, adds, copies, deletes or opens them, and whose second
 * page edits one layout. Layouts are read and written through m_store, built from the caller's
 * name and the root directory. Opening a layout puts it in m_loaded and its name in m_editing and
 * fills every editor widget through loadEditor; saving and previewing rebuild a layout from the
 * widgets through editedLayout, starting from m_loaded so fields without widgets keep their loaded
 * values. The default layout chosen in the combo is written to the store only when the dialog
 * closes, in done().
 */
#include "TfrmSetPrint.h"

#include "ColorButton.h"
#include "ColumnsTab.h"
#include "GridPartEditor.h"
#include "RichPartEditor.h"
#include "TfrmInputString.h"
#include "TrptSetPrint.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"
#include "widgets/WaitCursor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace printing {

namespace {

// The auto-margin box's label, extended while several columns disable the box.
const QString kAutoMargins = u"自动调整左右边距"_s;

// With auto-default off, focusing a button does not make it take Enter; only a button set as
// default does.
QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QSpinBox* spin(QWidget* parent, const QString& name, int low, int high) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(low, high);
    return s;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

void message(const QString& text, const QString& caption) {
    platform::DialogService::ask(text, caption, platform::MsgIcon::Information, platform::Ok);
}

}  // namespace

// m_store is built from m_source.callerName after the move, so m_source must be declared before
// m_store in the class.
TfrmSetPrint::TfrmSetPrint(PrintSource source, QWidget* parent, const QString& root)
    : QDialog(parent), m_source(std::move(source)), m_store(m_source.callerName, root) {
    setObjectName(u"frmSetPrint"_s);
    setWindowTitle(u"资料打印"_s);
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(u"pcPages"_s);
    // Page 0 is the list and page 1 the editor; editLayout, backToList and keyPressEvent switch on
    // these indexes.
    m_pages->addWidget(buildListPage());
    m_pages->addWidget(buildEditorPage());
    layout->addWidget(m_pages);

    // Printers, shown without a trailing " on <port>".
    const QString current = QPrinterInfo::defaultPrinterName();
    // This runs after the pages are built because m_printer is created in buildListPage.
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        // The shown text drops everything from " on " to the end, e.g. "Printer on COM1" shows as
        // "Printer", while the item data keeps the full name that printLayout passes on.
        m_printer->addItem(QString(name).remove(QRegularExpression(u" on .*$"_s)), name);
        if (name == current) m_printer->setCurrentIndex(m_printer->count() - 1);
    }

    const QStringList names = m_store.names();
    m_list->addItems(names);
    // Entry 0 of the default combo is blank and means no default layout; deleteLayout never
    // removes it.
    m_default->addItem(QString());
    m_default->addItems(names);
    const QString def = m_store.defaultLayout();
    // A saved default missing from the list gives findText -1, leaving no entry selected, as an
    // empty default does.
    m_default->setCurrentIndex(def.isEmpty() ? -1 : m_default->findText(def));
    if (!names.isEmpty()) {
        m_list->setCurrentRow(0);
        m_list->setFocus();
    }
    updateButtons();
    // With no layouts, focus starts on the add button, as the others are disabled.
    if (names.isEmpty()) m_btnAdd->setFocus();
    resize(760, 560);
}

TfrmSetPrint::~TfrmSetPrint() = default;

void TfrmSetPrint::showFor(QWidget* caller, platform::DataGrid* grid) {
    // The designer lives on the stack and runs modally; done() has saved the default choice before
    // exec returns.
    TfrmSetPrint designer(PrintSource::fromGrid(caller, grid), caller);
    designer.exec();
}

QWidget* TfrmSetPrint::buildListPage() {
    auto* page = new QWidget;
    page->setObjectName(u"tsList"_s);
    auto* g = new QGridLayout(page);
    m_list = new QListWidget(page);
    m_list->setObjectName(u"lstReport"_s);
    // The list spans eight rows of the first column, beside the options and the seven buttons in
    // the second.
    g->addWidget(m_list, 0, 0, 8, 1);
    auto* options = new QGridLayout;
    options->addWidget(new QLabel(u"打印机:"_s, page), 0, 0);
    m_printer = new QComboBox(page);
    m_printer->setObjectName(u"cbPrinter"_s);
    options->addWidget(m_printer, 0, 1);
    options->addWidget(new QLabel(u"默认报表:"_s, page), 1, 0);
    m_default = new QComboBox(page);
    m_default->setObjectName(u"cbDefault"_s);
    options->addWidget(m_default, 1, 1);
    options->addWidget(new QLabel(u"份数:"_s, page), 2, 0);
    m_copies = spin(page, u"edtCopies"_s, 1, 100);
    m_copies->setValue(1);
    options->addWidget(m_copies, 2, 1);
    g->addLayout(options, 0, 1);
    m_btnPreview = button(page, u"btnPreview"_s, u"预览(&V)"_s);
    m_btnPreview->setDefault(true);
    m_btnPrint = button(page, u"btnPrint"_s, u"打印(&P)"_s);
    m_btnAdd = button(page, u"btnAdd"_s, u"新增(&A)"_s);
    m_btnSet = button(page, u"btnSet"_s, u"设置(&S)"_s);
    m_btnSaveAs = button(page, u"btnSaveAs"_s, u"另存为 "_s);
    m_btnDelete = button(page, u"btnDelete"_s, u"删除(&D)"_s);
    auto* close = button(page, u"btnClose"_s, u"关闭(&C)"_s);
    int row = 1;
    for (QPushButton* b : {m_btnPreview, m_btnPrint, m_btnAdd, m_btnSet, m_btnSaveAs, m_btnDelete, close})
        g->addWidget(b, row++, 1);
    connect(m_btnPreview, &QPushButton::clicked, this, &TfrmSetPrint::previewLayout);
    connect(m_btnPrint, &QPushButton::clicked, this, &TfrmSetPrint::printLayout);
    connect(m_btnAdd, &QPushButton::clicked, this, &TfrmSetPrint::addLayout);
    connect(m_btnSet, &QPushButton::clicked, this, &TfrmSetPrint::editLayout);
    connect(m_btnSaveAs, &QPushButton::clicked, this, &TfrmSetPrint::saveLayoutAs);
    connect(m_btnDelete, &QPushButton::clicked, this, &TfrmSetPrint::deleteLayout);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click opens the layout in the editor, like the set button.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &TfrmSetPrint::editLayout);
    return page;
}

QWidget* TfrmSetPrint::buildEditorPage() {
    auto* page = new QWidget;
    page->setObjectName(u"tsSetting"_s);
    auto* h = new QHBoxLayout(page);
    auto* left = new QVBoxLayout;
    m_tabs = new QTabWidget(page);
    m_tabs->setObjectName(u"pcMain"_s);
    m_tableTab = new QWidget;
    m_tableTab->setObjectName(u"tsTable"_s);
    auto* tl = new QVBoxLayout(m_tableTab);
    m_tableTabs = new QTabWidget(m_tableTab);
    m_tableTabs->setObjectName(u"pcTable"_s);
    tl->addWidget(m_tableTabs);
    // The prefixes name each editor's widgets; only the page header has a hint, and an empty hint
    // adds no label.
    const struct {
        const char16_t* prefix;
        const char16_t* caption;
        const char16_t* hint;
    } parts[] = {{u"Ym", u"页眉", u"提示: 此区域只会在第一页的页头进行打印。"},
                 {u"Bt", u"标题", u""},
                 {u"Bgbt", u"表头", u""},
                 {u"Bw", u"表尾", u""},
                 {u"Yj", u"页脚", u""}};
    // m_rich is ordered page header, title, table header, table footer, page footer, the order
    // loadEditor and editedLayout use.
    for (int i = 0; i < 5; ++i)
        m_rich[i] = new RichPartEditor(QString::fromUtf16(parts[i].prefix), QString::fromUtf16(parts[i].hint));
    // Tabs follow the printed order top to bottom, so the content and total tabs sit between table
    // header and table footer.
    m_tableTabs->addTab(m_rich[0], QString::fromUtf16(parts[0].caption));
    m_tableTabs->addTab(m_rich[1], QString::fromUtf16(parts[1].caption));
    m_tableTabs->addTab(m_rich[2], QString::fromUtf16(parts[2].caption));
    m_contentTab = buildContentTab();
    m_tableTabs->addTab(m_contentTab, u"内容"_s);
    m_totalTab = buildTotalTab();
    m_tableTabs->addTab(m_totalTab, u"合计"_s);
    m_tableTabs->addTab(m_rich[3], QString::fromUtf16(parts[3].caption));
    m_tableTabs->addTab(m_rich[4], QString::fromUtf16(parts[4].caption));
    m_tabs->addTab(m_tableTab, u"表格"_s);
    m_columnsTab = new ColumnsTab(m_source);
    m_tabs->addTab(m_columnsTab, u"栏目"_s);
    m_paperTab = buildPaperTab();
    m_tabs->addTab(m_paperTab, u"纸张及页码"_s);
    left->addWidget(m_tabs, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* save = button(page, u"btnSave"_s, u"保存(&S)"_s);
    auto* init = button(page, u"btnInit"_s, u"初始化 "_s);
    auto* cancel = button(page, u"btnCancel"_s, u"取消(&C)"_s);
    auto* preview = button(page, u"btnPreviewEdited"_s, u"预览(&V)"_s);
    for (QPushButton* b : {save, init, cancel, preview}) buttons->addWidget(b);
    left->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &TfrmSetPrint::saveEdited);
    connect(init, &QPushButton::clicked, this, &TfrmSetPrint::initialiseEdited);
    connect(cancel, &QPushButton::clicked, this, &TfrmSetPrint::backToList);
    connect(preview, &QPushButton::clicked, this, &TfrmSetPrint::previewEdited);
    h->addLayout(left, 1);
    // Built last because the schematic captures m_tableTab, m_rich and the content and total tabs,
    // which must already exist.
    h->addWidget(buildSchematic());
    return page;
}

QWidget* TfrmSetPrint::buildContentTab() {
    auto* w = new QWidget;
    w->setObjectName(u"tsContent"_s);
    auto* g = new QGridLayout(w);
    m_titles =
        new GridPartEditor(u"栏目标题"_s, {u"mmoLm"_s, u"cbLmHx"_s, u"edtLmXj"_s, u"rbLmSx"_s, u"RadioButton2"_s}, w);
    m_body = new GridPartEditor(u"正文"_s, {u"mmoNy"_s, u"cbNyHx"_s, u"edtNyXj"_s, u"rbNySx"_s, u"RadioButton3"_s}, w);
    g->addWidget(m_titles, 0, 0, 1, 4);
    g->addWidget(m_body, 1, 0, 1, 4);
    g->addWidget(new QLabel(u"单行颜色:"_s, w), 2, 0);
    m_odd = new ColorButton(u"pnlOdd"_s, w);
    g->addWidget(m_odd, 2, 1);
    g->addWidget(new QLabel(u"双行颜色:"_s, w), 2, 2);
    m_even = new ColorButton(u"pnlEven"_s, w);
    g->addWidget(m_even, 2, 3);
    m_rowNumbers = check(w, u"cbXh"_s, u"打印序号"_s);
    g->addWidget(m_rowNumbers, 3, 0);
    m_fillRows = check(w, u"cbHh"_s, u"未页空行"_s);
    g->addWidget(m_fillRows, 3, 1);
    g->addWidget(new QLabel(u"分栏:"_s, w), 4, 0);
    m_columns = spin(w, u"edtLmsl"_s, 1, 20);
    g->addWidget(m_columns, 4, 1);
    g->addWidget(new QLabel(u"栏宽:"_s, w), 4, 2);
    m_columnGap = spin(w, u"edtLf"_s, 0, 200);
    g->addWidget(m_columnGap, 4, 3);
    // Changing the column count re-evaluates which margin and gap boxes apply.
    connect(m_columns, &QSpinBox::valueChanged, this, &TfrmSetPrint::updateMarginBoxes);
    return w;
}

QWidget* TfrmSetPrint::buildTotalTab() {
    auto* w = new QWidget;
    w->setObjectName(u"tsTotal"_s);
    auto* g = new QGridLayout(w);
    m_total = new GridPartEditor(u"合计"_s, {u"mmoHj"_s, u"cbHjHx"_s, u"edtHjXj"_s, u"rbHjSx"_s, u"RadioButton4"_s}, w);
    m_subtotal =
        new GridPartEditor(u"页小计"_s, {u"mmoXj"_s, u"cbXjHx"_s, u"edtXjXj"_s, u"rbXjSx"_s, u"RadioButton5"_s}, w);
    g->addWidget(m_total, 0, 0);
    g->addWidget(m_subtotal, 1, 0);
    m_printTotal = check(w, u"cbHj"_s, u"合计"_s);
    m_printSubtotal = check(w, u"cbXj"_s, u"页小计"_s);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_printTotal);
    boxes->addWidget(m_printSubtotal);
    boxes->addStretch();
    g->addLayout(boxes, 2, 0);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(u"合计栏目:"_s, w));
    m_totalList = new QListWidget(w);
    m_totalList->setObjectName(u"TotalList"_s);
    right->addWidget(m_totalList);
    g->addLayout(right, 0, 1, 3, 1);
    return w;
}

QWidget* TfrmSetPrint::buildPaperTab() {
    auto* w = new QWidget;
    w->setObjectName(u"tsPaper"_s);
    auto* g = new QGridLayout(w);
    g->addWidget(new QLabel(u"纸张:"_s, w), 0, 0);
    m_pageSize = new QComboBox(w);
    m_pageSize->setObjectName(u"cbPageSize"_s);
    m_pageSize->addItems(pageSizeNames());
    g->addWidget(m_pageSize, 0, 1);
    g->addWidget(new QLabel(u"宽(毫米):"_s, w), 1, 0);
    m_pageWidth = spin(w, u"edtPageWidth"_s, 10, 2000);
    g->addWidget(m_pageWidth, 1, 1);
    g->addWidget(new QLabel(u"长(毫米):"_s, w), 1, 2);
    m_pageLength = spin(w, u"edtPageLength"_s, 10, 5000);
    g->addWidget(m_pageLength, 1, 3);
    m_orientation = new QButtonGroup(w);
    auto* portrait = new QRadioButton(u"纵向(&O)"_s, w);
    portrait->setObjectName(u"rbPortrait"_s);
    auto* landscape = new QRadioButton(u"横向(&A)"_s, w);
    landscape->setObjectName(u"rbPortrait1"_s);
    m_orientation->addButton(portrait, 0);
    m_orientation->addButton(landscape, 1);
    g->addWidget(portrait, 2, 0);
    g->addWidget(landscape, 2, 1);
    const QString marginNames[] = {u"edtPageTop"_s, u"edtPageBottom"_s, u"edtPageLeft"_s, u"edtPageRight"_s};
    const QString marginCaptions[] = {u"上边距:"_s, u"下边距:"_s, u"左边距:"_s, u"右边距:"_s};
    for (int i = 0; i < 4; ++i) {
        // Two margins per row: top and bottom on row 3, left and right on row 4, each label in an
        // even column with its box to the right.
        g->addWidget(new QLabel(marginCaptions[i], w), 3 + i / 2, (i % 2) * 2);
        m_margin[i] = spin(w, marginNames[i], 0, 200);
        g->addWidget(m_margin[i], 3 + i / 2, (i % 2) * 2 + 1);
    }
    m_autoMargins = check(w, u"cbBj"_s, kAutoMargins);
    g->addWidget(m_autoMargins, 5, 0, 1, 4);
    connect(m_autoMargins, &QCheckBox::toggled, this, &TfrmSetPrint::updateMarginBoxes);
    // A page size with known dimensions fills and locks the width and length boxes; one without
    // (an invalid QSize) leaves them editable for a custom size.
    connect(m_pageSize, &QComboBox::currentIndexChanged, this, [this](int index) {
        const QSize mm = pageSizeMm(index);
        if (mm.isValid()) {
            m_pageWidth->setValue(mm.width());
            m_pageLength->setValue(mm.height());
        }
        m_pageWidth->setEnabled(!mm.isValid());
        m_pageLength->setEnabled(!mm.isValid());
    });

    g->addWidget(new QLabel(u"页码:"_s, w), 6, 0);
    m_pageNumberFormat = new QComboBox(w);
    m_pageNumberFormat->setObjectName(u"cbYmfs"_s);
    m_pageNumberFormat->addItems(pageNumberFormats());
    g->addWidget(m_pageNumberFormat, 6, 1);
    auto* font = button(w, u"YmdyFont"_s, u"字体"_s);
    connect(font, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, m_pageNumberFont.font(), this);
        // The font dialog changes only the font; the colour in m_pageNumberFont stays as the
        // colour button set it.
        if (ok) m_pageNumberFont = FontChoice::from(f, m_pageNumberFont.color);
    });
    g->addWidget(font, 6, 2);
    m_pageNumberColor = new ColorButton(u"YmdyFontColor"_s, w);
    connect(m_pageNumberColor, &ColorButton::colorChanged, this,
            [this](const QColor& c) { m_pageNumberFont.color = c; });
    g->addWidget(m_pageNumberColor, 6, 3);
    g->addWidget(new QLabel(u"底色:"_s, w), 7, 0);
    m_pageNumberBackground = new ColorButton(u"YmdyColor"_s, w);
    g->addWidget(m_pageNumberBackground, 7, 1);
    m_pageNumberAlign = new QButtonGroup(w);
    auto* aligns = new QHBoxLayout;
    const QString names[] = {u"YmdyLeftAlign"_s, u"YmdyCenterAlign"_s, u"YmdyRightAlign"_s};
    const QString captions[] = {u"左"_s, u"中"_s, u"右"_s};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QToolButton(w);
        b->setObjectName(names[i]);
        b->setText(captions[i]);
        b->setCheckable(true);
        m_pageNumberAlign->addButton(b, i);
        aligns->addWidget(b);
    }
    g->addLayout(aligns, 7, 2, 1, 2);
    g->setRowStretch(8, 1);
    return w;
}

QWidget* TfrmSetPrint::buildSchematic() {
    auto* frame = new QWidget;
    frame->setObjectName(u"pnlPreview"_s);
    auto* v = new QVBoxLayout(frame);
    v->addWidget(new QLabel(u"预览"_s, frame), 0, Qt::AlignHCenter);
    const struct {
        const char16_t* name;
        const char16_t* caption;
        QWidget* page;
        QWidget* sub;
    } boxes[] = {
        {u"pnlYm", u"  页眉  ", m_tableTab, m_rich[0]},    {u"pnlBt", u"  标题  ", m_tableTab, m_rich[1]},
        {u"pnlBgbt", u"  表头  ", m_tableTab, m_rich[2]},  {u"pnlLm", u"  栏目标题  ", m_tableTab, m_contentTab},
        {u"pnlNy", u"  正文  ", m_tableTab, m_contentTab}, {u"pnlHj", u"  合计  ", m_tableTab, m_totalTab},
        {u"pnlBw", u"  表尾  ", m_tableTab, m_rich[3]},    {u"pnlYj", u"  页脚  ", m_tableTab, m_rich[4]}};
    // Each box is a flat button that jumps to its tab; the body box is 120 pixels high, the others
    // 28.
    for (const auto& b : boxes) {
        auto* box = new QPushButton(QString::fromUtf16(b.caption), frame);
        box->setObjectName(QString::fromUtf16(b.name));
        box->setFlat(true);
        box->setAutoDefault(false);
        box->setMinimumHeight(b.sub == m_contentTab && QString::fromUtf16(b.name) == u"pnlNy"_s ? 120 : 28);
        QWidget* page = b.page;
        QWidget* sub = b.sub;
        // page and sub are copied into the lambda because b belongs to a local array.
        connect(box, &QPushButton::clicked, this, [this, page, sub] { showTab(page, sub); });
        v->addWidget(box);
    }
    v->addStretch();
    frame->setFixedWidth(150);
    return frame;
}

void TfrmSetPrint::showTab(QWidget* page, QWidget* subPage) {
    m_tabs->setCurrentWidget(page);
    // A null sub-page switches only the outer tab.
    if (subPage) m_tableTabs->setCurrentWidget(subPage);
}

// Empty when no row is current, which every list action treats as nothing to do.
QString TfrmSetPrint::currentName() const {
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->text() : QString();
}

void TfrmSetPrint::updateButtons() {
    const bool any = m_list->count() > 0;
    // Every list action except add needs a layout in the list; add stays enabled.
    for (QPushButton* b : {m_btnPreview, m_btnPrint, m_btnSet, m_btnSaveAs, m_btnDelete}) b->setEnabled(any);
}

void TfrmSetPrint::selectName(const QString& name) {
    const auto found = m_list->findItems(name, Qt::MatchExactly);
    // Only an exact match of the whole name selects a row.
    if (!found.isEmpty()) m_list->setCurrentItem(found.first());
}

void TfrmSetPrint::addLayout() {
    // The proposal is the caller's caption followed by the current count, e.g. with two layouts
    // listed, the caption followed by "2".
    const QString name =
        TfrmInputString::ask(this, u"新增"_s, u"报表名称"_s, m_source.callerCaption + QString::number(m_list->count()));
    // Empty means cancelled or left empty; the dialog has already dealt with both.
    if (name.isEmpty()) return;
    // The name is checked against the rules, then for existence, and the file is written before
    // the lists change, so a failed write leaves them as they were.
    if (const QString problem = LayoutStore::nameProblem(name); !problem.isEmpty()) {
        message(problem, u"新增"_s);
        return;
    }
    if (m_store.exists(name)) {
        message(u"此报表名称已存在, 请重新新增."_s, u"新增"_s);
        return;
    }
    // A new layout starts as the default layout built from the source.
    if (!m_store.write(name, defaultLayout(m_source))) {
        platform::DialogService::instance().error(u"报表设置不能保存到 %1。"_s.arg(m_store.fileOf(name)));
        return;
    }
    m_list->addItem(name);
    m_default->addItem(name);
    selectName(name);
    updateButtons();
}

// The layout as its file holds it; a file that cannot be one is named to
// the user and left alone.
bool TfrmSetPrint::readLayout(const QString& name, PrintLayout& layout) {
    QString problem;
    // The problem text may be empty, and then the failure shows nothing.
    if (m_store.read(name, layout, &problem)) return true;
    if (!problem.isEmpty()) platform::DialogService::instance().error(problem);
    return false;
}

void TfrmSetPrint::editLayout() {
    const QString name = currentName();
    if (name.isEmpty()) return;
    // Starts from the default layout so a missing file still leaves a complete layout to edit.
    PrintLayout layout = defaultLayout(m_source);
    // a file gone meanwhile opens as the default layout; a damaged one not
    if (!readLayout(name, layout) && m_store.exists(name)) return;
    // m_editing names the file saveEdited writes and the title previewEdited shows.
    m_editing = name;
    loadEditor(layout);
    setWindowTitle(u"打印设置 - ["_s + name + u"]"_s);
    m_pages->setCurrentIndex(1);
    // The editor always opens on its first tab.
    m_tabs->setCurrentIndex(0);
}

void TfrmSetPrint::saveLayoutAs() {
    const QString from = currentName();
    if (from.isEmpty()) return;
    // The proposal is the source name; accepting it unchanged fails the existence check below.
    const QString name = TfrmInputString::ask(this, u"另存 "_s + from + u" 为"_s, u"报表名称"_s, from);
    if (name.isEmpty()) return;
    if (const QString problem = LayoutStore::nameProblem(name); !problem.isEmpty()) {
        message(problem, u"另存为"_s);
        return;
    }
    if (m_store.exists(name)) {
        message(u"此报表名称已存在, 请重新另存."_s, u"另存为"_s);
        return;
    }
    // The saved file is what gets copied, so changes not yet saved in the editor are not carried
    // over.
    if (!m_store.copy(from, name)) {
        platform::DialogService::instance().error(u"报表设置不能保存到 %1。"_s.arg(m_store.fileOf(name)));
        return;
    }
    m_list->addItem(name);
    m_default->addItem(name);
    selectName(name);
    updateButtons();
}

void TfrmSetPrint::deleteLayout() {
    const int row = m_list->currentRow();
    if (row < 0) return;
    const QString name = m_list->item(row)->text();
    // No is the default answer, so Enter alone does not delete.
    if (platform::DialogService::ask(u"确定要删除此份报表吗?"_s, u"资料删除"_s, platform::MsgIcon::Question,
                                     platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    // The file is removed first; a failure leaves both lists unchanged.
    if (!m_store.remove(name)) {
        platform::DialogService::instance().error(u"报表文件 %1 不能删除。"_s.arg(m_store.fileOf(name)));
        return;
    }
    delete m_list->takeItem(row);
    const int inDefault = m_default->findText(name);
    // inDefault > 0 skips the blank entry 0 and a name not found (-1); when the deleted layout was
    // the default, the selection falls back to the blank entry.
    if (inDefault > 0) {
        const bool wasDefault = m_default->currentIndex() == inDefault;
        m_default->removeItem(inDefault);
        if (wasDefault) m_default->setCurrentIndex(0);
    }
    // The same row stays selected, or the new last row when the last was deleted: deleting row 4
    // of five selects row 3.
    if (m_list->count() > 0) m_list->setCurrentRow(qMin(row, m_list->count() - 1));
    updateButtons();
}

void TfrmSetPrint::previewLayout() {
    const QString name = currentName();
    if (name.isEmpty()) return;
    PrintLayout layout = defaultLayout(m_source);
    // Unlike editLayout, any read failure stops here, a missing file included.
    if (!readLayout(name, layout)) return;
    platform::WaitCursor wait;
    TrptSetPrint(layout, m_source).preview(name);
}

void TfrmSetPrint::printLayout() {
    const QString name = currentName();
    if (name.isEmpty()) return;
    PrintLayout layout = defaultLayout(m_source);
    if (!readLayout(name, layout)) return;
    // Passes the full printer name kept as item data, not the shortened text shown; a false result
    // is reported as no printer available.
    if (!TrptSetPrint(layout, m_source).print(m_printer->currentData().toString(), m_copies->value()))
        platform::DialogService::instance().error(u"没有可用的打印机，不能打印。"_s);
}

void TfrmSetPrint::loadEditor(const PrintLayout& l) {
    // Keeps the whole layout so editedLayout can carry over the fields this editor has no widget
    // for.
    m_loaded = l;
    const RichPart* parts[] = {&l.pageHeader, &l.title, &l.tableHeader, &l.tableFooter, &l.pageFooter};
    for (int i = 0; i < 5; ++i) m_rich[i]->load(*parts[i]);
    m_titles->load(l.columnTitles);
    m_body->load(l.body);
    m_total->load(l.total);
    m_subtotal->load(l.subtotal);
    m_odd->setColor(l.oddColor);
    m_even->setColor(l.evenColor);
    m_rowNumbers->setChecked(l.rowNumbers);
    // Clamped to the spin box's range of 1 to 20.
    m_columns->setValue(qBound(1, l.columnsPerPage, 20));
    m_columnGap->setValue(l.columnGap);
    m_fillRows->setChecked(l.fillRows);
    m_printTotal->setChecked(l.printTotal);
    m_printSubtotal->setChecked(l.printSubtotal);
    m_totalList->clear();
    // Each total column becomes a checkable item checked as its entry is.
    for (const CheckedEntry& e : l.totalColumns) {
        auto* item = new QListWidgetItem(e.text, m_totalList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(e.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_columnsTab->load(l);
    // Width and length come from the size table when it knows the size, else from the layout's own
    // values.
    m_pageSize->setCurrentIndex(qBound(0, l.pageSize, 5));
    const QSize mm = pageSizeMm(l.pageSize);
    m_pageWidth->setValue(mm.isValid() ? mm.width() : l.pageWidth);
    m_pageLength->setValue(mm.isValid() ? mm.height() : l.pageLength);
    m_pageWidth->setEnabled(!mm.isValid());
    m_pageLength->setEnabled(!mm.isValid());
    m_orientation->button(l.portrait ? 0 : 1)->setChecked(true);
    const int margins[] = {l.marginTop, l.marginBottom, l.marginLeft, l.marginRight};
    for (int i = 0; i < 4; ++i) m_margin[i]->setValue(margins[i]);
    m_autoMargins->setChecked(l.autoMargins);
    const int format = m_pageNumberFormat->findText(l.pageNumberFormat);
    // A saved format missing from the offered list is appended and selected, so it survives
    // editing unchanged.
    if (format < 0) m_pageNumberFormat->addItem(l.pageNumberFormat);
    m_pageNumberFormat->setCurrentIndex(format < 0 ? m_pageNumberFormat->count() - 1 : format);
    m_pageNumberFont = l.pageNumberFont;
    m_pageNumberColor->setColor(l.pageNumberFont.color);
    m_pageNumberBackground->setColor(l.pageNumberBackground);
    // pageNumberAlign must be 0, 1 or 2, the ids of the three buttons.
    m_pageNumberAlign->button(int(l.pageNumberAlign))->setChecked(true);
    // Called outright because setting unchanged values emits no signal, which would leave the
    // enabled states of an earlier layout.
    updateMarginBoxes();
}

PrintLayout TfrmSetPrint::editedLayout() const {
    // Starts from the loaded layout so fields without widgets keep their values.
    PrintLayout l = m_loaded;
    // The grid name always comes from the current source.
    l.gridName = m_source.gridName;
    RichPart* parts[] = {&l.pageHeader, &l.title, &l.tableHeader, &l.tableFooter, &l.pageFooter};
    for (int i = 0; i < 5; ++i) *parts[i] = m_rich[i]->value();
    l.columnTitles = m_titles->value();
    l.body = m_body->value();
    l.total = m_total->value();
    l.subtotal = m_subtotal->value();
    l.oddColor = m_odd->color();
    l.evenColor = m_even->color();
    l.rowNumbers = m_rowNumbers->isChecked();
    l.columnsPerPage = m_columns->value();
    l.columnGap = m_columnGap->value();
    l.fillRows = m_fillRows->isChecked();
    l.printTotal = m_printTotal->isChecked();
    l.printSubtotal = m_printSubtotal->isChecked();
    l.totalColumns.clear();
    for (int i = 0; i < m_totalList->count(); ++i)
        l.totalColumns.append({m_totalList->item(i)->text(), m_totalList->item(i)->checkState() == Qt::Checked});
    m_columnsTab->store(l);
    l.pageSize = m_pageSize->currentIndex();
    l.pageWidth = m_pageWidth->value();
    l.pageLength = m_pageLength->value();
    // Only a checked landscape button (id 1) gives landscape; no checked button counts as
    // portrait.
    l.portrait = m_orientation->checkedId() != 1;
    l.marginTop = m_margin[0]->value();
    l.marginBottom = m_margin[1]->value();
    l.marginLeft = m_margin[2]->value();
    l.marginRight = m_margin[3]->value();
    l.autoMargins = m_autoMargins->isChecked();
    l.pageNumberFormat = m_pageNumberFormat->currentText();
    l.pageNumberFont = m_pageNumberFont;
    l.pageNumberBackground = m_pageNumberBackground->color();
    // With no alignment button checked, -1 becomes 0.
    l.pageNumberAlign = PartAlign(qMax(0, m_pageNumberAlign->checkedId()));
    return l;
}

void TfrmSetPrint::updateMarginBoxes() {
    // Example: two columns enable the gap box and disable auto margins with the longer label,
    // which re-enables the left and right margin boxes even if auto margins stays checked.
    const bool several = m_columns->value() > 1;
    m_columnGap->setEnabled(several);
    m_autoMargins->setEnabled(!several);
    m_autoMargins->setText(several ? kAutoMargins + u" (设置分栏打印不能使用此功能)"_s : kAutoMargins);
    // Auto margins count only while the box is both checked and enabled; only then are the left
    // and right boxes locked.
    const bool automatic = m_autoMargins->isChecked() && m_autoMargins->isEnabled();
    m_margin[2]->setEnabled(!automatic);
    m_margin[3]->setEnabled(!automatic);
}

void TfrmSetPrint::saveEdited() {
    // A width panel still open is confirmed first so that its values reach the layout.
    if (m_columnsTab->widthPanelOpen()) m_columnsTab->confirmWidthPanel();
    // Writes to the layout opened by editLayout; the editor page stays open afterwards.
    if (!m_store.write(m_editing, editedLayout())) {
        platform::DialogService::instance().error(u"报表设置不能保存到 %1。"_s.arg(m_store.fileOf(m_editing)));
        return;
    }
    message(u"已保存对此报表设置的修改。"_s, u"保存设置"_s);
}

void TfrmSetPrint::initialiseEdited() {
    if (platform::DialogService::ask(u"确定初始化此份报表的设置吗?"_s, u"初始化"_s, platform::MsgIcon::Question,
                                     platform::Yes | platform::No, platform::No) != platform::Yes)
        return;
    // Only the widgets and m_loaded change; nothing is written until saved.
    loadEditor(defaultLayout(m_source));
}

void TfrmSetPrint::previewEdited() {
    if (m_columnsTab->widthPanelOpen()) m_columnsTab->confirmWidthPanel();
    platform::WaitCursor wait;
    const TrptSetPrint report(editedLayout(), m_source);
    // The same test as in updateMarginBoxes.
    if (m_autoMargins->isChecked() && m_autoMargins->isEnabled()) {
        // The boxes show the centred margins, cut to whole millimetres.
        const QMarginsF margins = report.plannedMarginsMm();
        // int() truncates, e.g. a planned left margin of 12.7 mm shows as 12; the report was built
        // before this, so the shown value does not change this preview.
        m_margin[2]->setValue(int(margins.left()));
        m_margin[3]->setValue(int(margins.right()));
    }
    // The preview is titled with the name being edited.
    report.preview(m_editing);
}

void TfrmSetPrint::backToList() {
    // Returns without writing; unsaved edits stay only in the widgets, until the next layout is
    // loaded.
    m_pages->setCurrentIndex(0);
    setWindowTitle(u"资料打印"_s);
    m_list->setFocus();
}

void TfrmSetPrint::keyPressEvent(QKeyEvent* event) {
    // On the editor page Escape never closes the dialog: it confirms an open width panel first,
    // else goes back to the list.
    if (event->key() == Qt::Key_Escape && m_pages->currentIndex() == 1) {
        if (m_columnsTab->widthPanelOpen())
            m_columnsTab->confirmWidthPanel();
        else
            backToList();
        return;
    }
    // On the list page, Escape and other keys get the normal dialog handling.
    QDialog::keyPressEvent(event);
}

void TfrmSetPrint::done(int result) {
    // Runs on every close, accepted or rejected; the blank entry or no selection stores an empty
    // name.
    m_store.setDefaultLayout(m_default->currentText());
    QDialog::done(result);
}

}  // namespace printing
