/*
 * Navigation window: a left column of page buttons, a stacked set of pages below a title bar, and
 * on each page a grid of items named after menu commands. Clicking or activating an item emits its
 * object name, which itemClicked hands to runMenuCommand with the main window. flatButtonClick
 * shows one page at a time and marks its button; an event filter installed on buttons, items and
 * mail links walks them with the arrow keys. applyRights runs last in the constructor and disables
 * items the signed-in user has no right to.
 */
#include "TfrmMDIClient.h"
#include "TfrmMain.h"
#include "data/CompanySettings.h"

#include "commands/MenuCommands.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "services/DialogService.h"
#include "session/SessionState.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Gives the set of object names applyRights treats as granted for a non-system user.
QSet<QString> GroupRightObjects();

namespace {

// Page buttons are kNarrow wide, and kWide while selected so the chosen one stands out from the
// column.
constexpr int kNarrow = 83;
constexpr int kWide = 107;
constexpr int kButtonHeight = 40;
// Same colour as #1e5aa0 in the style sheets (0x1e = 30, 0x5a = 90, 0xa0 = 160), so painted and
// styled focus frames match.
const QColor kFocusColor(30, 90, 160);
// The focused page button shows a frame of its own (the style sheets hide the
// style's focus rectangle).
const QString kButtonFocus = QStringLiteral("QToolButton:focus { border: 2px dashed #1e5aa0; }");

// A focused link on the contact page shows the same frame as an item.
const QString kLinkFocus = QStringLiteral(
    "QLabel { border: 2px solid transparent; border-radius: 4px; padding: 2px; }"
    "QLabel:focus { border-color: #1e5aa0; background: rgba(30, 90, 160, 30); }");

// Only the contact page's mail labels get a "url" property, so this tells them apart from other
// labels.
bool isLink(const QObject* w) { return w->property("url").isValid(); }

// Company name, contact, address, postcode, telephone, fax and e-mail from
// the company record; empty texts where it has none (or cannot be read).
QStringList companyContact() {
    // Seven slots in the order of the select list and of the contact labels; the seventh,
    // fHomePage, is the one shown as a mail link.
    QStringList details(7);
    // Without Data every entry stays empty and the page shows its fill-in note.
    if (Data == nullptr) return details;
    // Data->Tmp is a shared dataset, so it is closed before its query is replaced and closed again
    // afterwards.
    platform::ClientDataSet* tmp = Data->Tmp;
    try {
        tmp->close();
        tmp->setCommandText(QStringLiteral(
            "select top 1 fCompanyName,fLawMan,fAddress,fPostCode,fWhich,fTel,fHomePage from CompanyInfo"));
        tmp->open();
        // Fields are read by position, so the column order in the query must match the labels;
        // only the first row is used.
        if (!tmp->isEmpty())
            for (int i = 0; i < details.size(); ++i) details[i] = tmp->field(i)->asString().trimmed();
        tmp->close();
    } catch (const std::exception&) {
        tmp->close();  // the page then says that nothing is filled in
    }
    return details;
}

// The keypad modifier is masked out so keypad Enter counts; any other modifier, such as
// Shift+Space, does not.
bool isActivateKey(const QKeyEvent* key) {
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space);
}

// Used to decide which key presses the item filter takes over.
bool isArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Draws a 48×48 rounded tile shaded from a lighter shade at the top to the page colour, with the
// caption's first character in white; an empty caption gives a tile with no letter.
QIcon itemPicture(const QString& caption, const QColor& color) {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color);
    p.fillPath(path, g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, caption.left(1));
    return QIcon(pixmap);
}

}  // namespace

// One grid item. Its object name is the command name carried by clicked(), which the window routes
// to runMenuCommand. Clicking the picture, or Enter/Return/Space while the item has focus, emits
// it.
TFrameBase::TFrameBase(const QString& name, const QString& caption, const QColor& color, QWidget* parent)
    : QWidget(parent) {
    setObjectName(name);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    m_picture = new QToolButton(this);
    m_picture->setObjectName(name + QStringLiteral("_Image"));
    m_picture->setIcon(itemPicture(caption, color));
    m_picture->setIconSize(QSize(48, 48));
    m_picture->setAutoRaise(true);
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->setFocusPolicy(Qt::NoFocus);  // the item as a whole takes the focus
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    m_caption = new QLabel(caption, this);
    m_caption->setObjectName(name + QStringLiteral("_Caption"));
    m_caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_caption);
    connect(m_picture, &QToolButton::clicked, this, [this] { emit clicked(objectName()); });
}

// Returns the label text, which for report items is the link markup set by TFrameReport.
QString TFrameBase::caption() const { return m_caption->text(); }

// Disabled items get a grey caption; this is how applyRights' disabling shows.
void TFrameBase::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        m_caption->setStyleSheet(isEnabled() ? QStringLiteral("color: black;") : QStringLiteral("color: gray;"));
}

// Arrow keys never arrive here while the window's event filter is installed, since the filter
// consumes them.
void TFrameBase::keyPressEvent(QKeyEvent* event) {
    if (isActivateKey(event)) {
        event->accept();
        emit clicked(objectName());
        return;
    }
    QWidget::keyPressEvent(event);
}

// The focus frame is painted here because the picture button takes no focus; focusInEvent and
// focusOutEvent call update so it appears and disappears.
void TFrameBase::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (!hasFocus()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = kFocusColor;
    fill.setAlpha(30);
    p.setBrush(fill);
    p.setPen(QPen(kFocusColor, 2));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
}

void TFrameBase::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void TFrameBase::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// Item whose caption is a clickable link. With report true only the link emits clicked, the
// picture does not; with false both do. addItem always passes true.
TFrameReport::TFrameReport(const QString& name, const QString& caption, const QColor& color, bool report,
                           QWidget* parent)
    : TFrameBase(name, caption, color, parent) {
    // The caption is HTML-escaped before it goes into the link markup.
    m_caption->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(caption.toHtmlEscaped()));
    m_caption->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_caption->setFocusPolicy(Qt::NoFocus);  // Enter on the item follows the link
    m_caption->setCursor(Qt::PointingHandCursor);
    if (report) {
        disconnect(m_picture, &QToolButton::clicked, this, nullptr);
        connect(m_caption, &QLabel::linkActivated, this, [this] { emit clicked(objectName()); });
    } else {
        connect(m_caption, &QLabel::linkActivated, this, [this] { emit clicked(objectName()); });
    }
}

// No parent widget; m_main is kept only to pass to menu commands. The fixed size splits into a
// 120-pixel left panel plus a 553-pixel title and page area (120 + 553 = 673), and the title's 36
// plus the pages' 412 make 448.
TfrmMDIClient::TfrmMDIClient(QWidget* mainWindow) : QWidget(nullptr), m_main(mainWindow) {
    setObjectName(QStringLiteral("frmMDIClient"));
    setWindowTitle(QStringLiteral("业务导航"));
    setFixedSize(673, 448);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 243, 251));
    setPalette(pal);

    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("PanelLeft"));
    m_left->setGeometry(0, 0, 120, 448);
    m_left->setStyleSheet(QStringLiteral("#PanelLeft { background: #d5e3f3; }"));

    // Frame around the selected button; flatButtonClick places it and lowers it behind the
    // buttons.
    Shape1 = new QFrame(m_left);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setStyleSheet(QStringLiteral("#Shape1 { border: 2px solid #1e5aa0; }"));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("PanelTitle"));
    lblTitle->setGeometry(120, 0, 553, 36);
    lblTitle->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1e5aa0, "
                       "stop:1 #7fb0e6); color: white; font-size: 16px; font-weight: bold; "
                       "padding-left: 12px;"));

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(120, 36, 553, 412);

    // Order must match both the order pages are added and the order list in flatButtonClick, since
    // the page is found by position. FlatBCw shows only when CashManagementUsed() is true;
    // FlatBVIP is always hidden.
    const struct {
        const char* name;
        const char* caption;
        bool visible;
    } buttons[] = {{"FlatBBase", "基本资料", true},
                   {"FlatBPur", "采购管理", true},
                   {"FlatBSale", "库存管理", true},
                   {"FlatBInvend", "销售管理", true},
                   {"FlatBSystem", "系统管理", true},
                   {"FlatBAbout", "联系信息", true},
                   {"FlatBCw", "现金管理", CashManagementUsed()},
                   {"FlatBVIP", "会员管理", false}};
    // Visible buttons stack downward from y = 16 in steps of 52 (40 + 12); a hidden button gets
    // the current top without advancing it, so it shares its slot with the next visible one.
    int top = 16;
    for (const auto& b : buttons) {
        auto* button = new QToolButton(m_left);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setGeometry(8, top, kNarrow, kButtonHeight);
        button->setVisible(b.visible);
        button->setFocusPolicy(Qt::StrongFocus);
        // Lets eventFilter handle Enter, Space and the arrow keys on the button.
        button->installEventFilter(this);
        if (b.visible) top += kButtonHeight + 12;
        connect(button, &QToolButton::clicked, this, [this, button] { flatButtonClick(button); });
        m_buttons << button;
    }

    // One colour per page in button order; the contact page adds no items, so colors[5] is never
    // read.
    const QColor colors[] = {QColor(46, 125, 50), QColor(21, 101, 192), QColor(230, 120, 20), QColor(198, 40, 40),
                             QColor(94, 53, 177), QColor(0, 131, 143),  QColor(109, 76, 65),  QColor(173, 20, 87)};
    // addItem reads m_pageColor, so each page's colour must be set before its items are added.
    QWidget* page = addPage(QStringLiteral("基本资料"));
    m_pageColor = colors[0];
    // The index places the item on a four-column grid: 0–3 fill the first row, 4–7 the second, 8
    // the third.
    addItem(page, 0, "mnuGys", QStringLiteral("供应商资料"), false);
    addItem(page, 1, "mnuHplb", QStringLiteral("货品类别"), false);
    addItem(page, 2, "mnuHp", QStringLiteral("货品资料"), false);
    addItem(page, 3, "mnuBm", QStringLiteral("部门资料"), false);
    addItem(page, 4, "mnuCk", QStringLiteral("仓库资料"), false);
    addItem(page, 5, "mnuYg", QStringLiteral("员工资料"), false);
    // Added but hidden, so they neither show nor count as reachable for the keyboard.
    addItem(page, 6, "mnuZh", QStringLiteral("帐户资料"), false, false);
    addItem(page, 7, "mnuSrzclb", QStringLiteral("收入支出类别"), false, false);
    addItem(page, 8, "mnuSfkfs", QStringLiteral("收付款方式"), false, false);

    page = addPage(QStringLiteral("采购管理"));
    m_pageColor = colors[1];
    addItem(page, 0, "mnuCgsh", QStringLiteral("采购入库单"), false);
    // Reports start at index 4, so they sit in the second row even when the first row is short.
    addItem(page, 4, "mnuBbHpCgHz", QStringLiteral("货品采购汇总表"), true);
    addItem(page, 5, "mnuBbHpCgMx", QStringLiteral("采购明细表"), true);
    addItem(page, 6, "mnu_CG_Static_Month", QStringLiteral("月采购分析"), true);

    page = addPage(QStringLiteral("库存管理"));
    m_pageColor = colors[2];
    addItem(page, 0, "mnuKcpd", QStringLiteral("盘点单"), false);
    addItem(page, 1, "mnuKctz", QStringLiteral("库存调整单"), false);
    addItem(page, 2, "mnuCkdb", QStringLiteral("仓库调拨单"), false);
    addItem(page, 4, "mnuBbCkkcHz", QStringLiteral("库存总帐"), true);
    addItem(page, 5, "mnuBbCkkcMx", QStringLiteral("库存明细表"), true);
    addItem(page, 6, "mnuBbCkbj", QStringLiteral("库存报警明细表"), true);

    page = addPage(QStringLiteral("销售管理"));
    m_pageColor = colors[3];
    addItem(page, 0, "mnuLl", QStringLiteral("前台销售"), false);
    addItem(page, 4, "mnuBbHpXsMlHz", QStringLiteral("销售毛利汇总表"), true);
    addItem(page, 5, "mnuBbHpXsMlMx", QStringLiteral("销售毛利明细表"), true);

    page = addPage(QStringLiteral("系统管理"));
    m_pageColor = colors[4];
    addItem(page, 0, "mnuUser", QStringLiteral("用户管理"), false);
    addItem(page, 1, "mnuPassword", QStringLiteral("更换密码"), false);
    addItem(page, 2, "mnuBackup", QStringLiteral("备份数据"), false);
    addItem(page, 3, "mnuRestore", QStringLiteral("恢复数据"), false);
    addItem(page, 4, "mnuPopedom", QStringLiteral("权限设置"), false);
    addItem(page, 5, "mnuAcount", QStringLiteral("帐套管理"), false);
    addItem(page, 6, "mnuSystemSet", QStringLiteral("系统设置"), false);

    page = addPage(QStringLiteral("联系信息"));
    auto* contact = new QVBoxLayout(page);
    contact->setContentsMargins(40, 30, 40, 30);
    // The shop's own contact details, as 系统设置 keeps them (the company record).
    const QStringList details = companyContact();
    static const char* const labels[] = {"企业名称：", "联系人：", "联系地址：", "邮政编码：",
                                         "联系电话：", "传真：",   "电子信箱："};
    // Set when at least one detail is non-empty; empty details get no label.
    bool any = false;
    for (int i = 0; i < details.size(); ++i) {
        if (details.at(i).isEmpty()) continue;
        any = true;
        // Only the seventh entry becomes a mail link; the others are plain text.
        const bool mail = i == details.size() - 1;
        const QString url = QStringLiteral("mailto:") + details.at(i);
        auto* label =
            new QLabel(mail ? QStringLiteral("%1<a href=\"%2\">%3</a>")
                                  .arg(QString::fromUtf8(labels[i]), url.toHtmlEscaped(), details.at(i).toHtmlEscaped())
                            : QString::fromUtf8(labels[i]) + details.at(i),
                       page);
        label->setObjectName(QStringLiteral("lblContact%1").arg(i));
        // Plain text format keeps markup-like characters in the other details shown as typed.
        label->setTextFormat(mail ? Qt::RichText : Qt::PlainText);
        if (mail) {
            // One focus stop a link, walked like the other pages' items; the
            // label's own link walking would add stops of its own and keep
            // Shift+Tab among its links.
            label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            // The label takes focus as a single stop, the url property marks it for isLink, and
            // the filter turns Enter or Space into linkActivated.
            label->setFocusPolicy(Qt::StrongFocus);
            label->setProperty("url", url);
            label->setStyleSheet(kLinkFocus);
            label->installEventFilter(this);
            // link.mid(7) strips the seven characters of "mailto:" so the error names the bare
            // address.
            connect(label, &QLabel::linkActivated, this, [](const QString& link) {
                if (!platform::DialogService::instance().openUrl(link))
                    platform::DialogService::instance().error(
                        QStringLiteral("无法打开邮件程序，请写信到 %1").arg(link.mid(7)));
            });
            // Added to m_items so reachableItems and applyRights include the link.
            m_items << label;
        }
        contact->addWidget(label);
    }
    // All seven details empty (or unreadable) gives only this note.
    if (!any) {
        auto* none = new QLabel(
            QStringLiteral("尚未填写联系信息：请在“文件 > 系统设置”中填写企业的联系人、地址、电话和电子信箱。"), page);
        none->setObjectName(QStringLiteral("lblContactNone"));
        none->setWordWrap(true);
        contact->addWidget(none);
    }
    contact->addStretch();

    page = addPage(QStringLiteral("现金管理"));
    m_pageColor = colors[6];
    addItem(page, 0, "mnuFykz", QStringLiteral("费用开支"), true);
    addItem(page, 1, "mnuQtsr", QStringLiteral("其它收入"), true);
    addItem(page, 2, "mnuYhckqk", QStringLiteral("银行存取款"), true);
    addItem(page, 4, "mnuXjyhBb", QStringLiteral("现金银行总帐"), true);
    addItem(page, 5, "mnuBbSzLsz", QStringLiteral("收入支出流水帐"), true);
    addItem(page, 6, "mnuBbSzHz", QStringLiteral("费用开支及其它收入汇总表"), true);
    addItem(page, 7, "mnuBbSzMx", QStringLiteral("费用开支及其它收入明细表"), true);

    page = addPage(QStringLiteral("会员管理"));
    m_pageColor = colors[7];
    addItem(page, 0, "mnuVIP", QStringLiteral("会员资料"), false);

    // Starts on page 3, the FlatBInvend page; flatButtonClick then marks that button, sets the
    // title and frames it.
    PageControl1->setCurrentIndex(3);
    flatButtonClick(flatButton(QStringLiteral("FlatBInvend")));
    flatButton(QStringLiteral("FlatBInvend"))->setFocus();
    // Runs last because it walks m_items, which is complete only once every page is built.
    applyRights();
}

// Pages are named TabSheet1, TabSheet2 and so on by count; pageTitle is what flatButtonClick puts
// in the title bar.
QWidget* TfrmMDIClient::addPage(const QString& title) {
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(PageControl1->count() + 1));
    page->setProperty("pageTitle", title);
    PageControl1->addWidget(page);
    return page;
}

void TfrmMDIClient::addItem(QWidget* page, int index, const char* name, const QString& caption, bool report,
                            bool visible) {
    // report picks a link-captioned item; every report item is built with report true.
    TFrameBase* frame = report ? new TFrameReport(QLatin1String(name), caption, m_pageColor, true, page)
                               : new TFrameBase(QLatin1String(name), caption, m_pageColor, page);
    // Business items in the upper rows, reports below.
    const int col = index % 4;
    const int row = index / 4;
    // Example: index 5 is column 1, row 1, giving a 120×96 item at (150, 144); columns are 130
    // apart and rows 120 apart.
    frame->setGeometry(20 + col * 130, 24 + row * 120, 120, 96);
    frame->setVisible(visible);
    // Clicks go through itemClicked, and the filter gives the item arrow-key movement.
    connect(frame, &TFrameBase::clicked, this, &TfrmMDIClient::itemClicked);
    frame->installEventFilter(this);
    m_items << frame;
}

// Linear search by object name; returns null for an unknown name, which flatButtonClick accepts.
QToolButton* TfrmMDIClient::flatButton(const QString& name) const {
    for (QToolButton* b : m_buttons)
        if (b->objectName() == name) return b;
    return nullptr;
}

// Returns a copy of the list in the order items were added.
QList<QWidget*> TfrmMDIClient::items() const { return m_items; }

// Every other button is reset to the plain style, trimmed text, narrow width and unchecked; the
// chosen one gets the bold style, padded text, wide width and the check.
void TfrmMDIClient::flatButtonClick(QToolButton* button) {
    if (!button) return;
    for (QToolButton* b : m_buttons) {
        if (b == button) continue;
        b->setStyleSheet(QStringLiteral("QToolButton { background: #e8eef6; border: 1px solid #b8c8dc; } ") +
                         kButtonFocus);
        // Removes the padding added while the button was selected.
        b->setText(b->text().trimmed());
        b->resize(kNarrow, kButtonHeight);
        b->setChecked(false);
    }
    button->setStyleSheet(QStringLiteral("QToolButton { background: white; border: 1px solid #1e5aa0; "
                                         "font-weight: bold; } ") +
                          kButtonFocus);
    // The three-space padding is added only once, so repeated clicks do not grow the text.
    if (!button->text().endsWith(QLatin1String("   "))) button->setText(button->text() + QStringLiteral("   "));
    button->resize(kWide, kButtonHeight);
    button->setChecked(true);
    const QRect g = button->geometry();
    // Example: the first button at (8, 16) widened to 107×40 gives a frame at (4, 12) sized
    // 113×47.
    Shape1->setGeometry(g.x() - 4, g.y() - 4, g.width() + 6, g.height() + 7);
    Shape1->lower();
    static const QStringList order{QStringLiteral("FlatBBase"),   QStringLiteral("FlatBPur"),
                                   QStringLiteral("FlatBSale"),   QStringLiteral("FlatBInvend"),
                                   QStringLiteral("FlatBSystem"), QStringLiteral("FlatBAbout"),
                                   QStringLiteral("FlatBCw"),     QStringLiteral("FlatBVIP")};
    // The page is picked by the button's position in this list; an unknown name leaves the page
    // and title unchanged.
    const int index = int(order.indexOf(button->objectName()));
    if (index >= 0) {
        PageControl1->setCurrentIndex(index);
        lblTitle->setText(PageControl1->widget(index)->property("pageTitle").toString());
    }
}

// The item's object name is the menu command name, run with the main window as its parent.
void TfrmMDIClient::itemClicked(const QString& name) { commands::runMenuCommand(name, m_main); }

// ---------------------------------------------------------------- keyboard

QList<QWidget*> TfrmMDIClient::reachableItems() const {
    // Only items on the page now shown count: frames and mail links that are direct children of
    // it, visible there and enabled, so items disabled by applyRights are skipped.
    QWidget* page = PageControl1->currentWidget();
    QList<QWidget*> list;
    for (QWidget* w : m_items)
        if ((qobject_cast<TFrameBase*>(w) || isLink(w)) && w->parentWidget() == page && w->isVisibleTo(page) &&
            w->isEnabled())
            list << w;
    return list;
}

QWidget* TfrmMDIClient::itemToward(QWidget* from, int key) const {
    // The nearest item that way: Left/Right within the row, Up/Down in the
    // nearest row above or below, the closest column first.
    const QPoint c = from->geometry().center();
    // Returns null when no item lies that way; on equal scores the first one found is kept.
    QWidget* best = nullptr;
    long bestScore = 0;
    for (QWidget* w : reachableItems()) {
        if (w == from) continue;
        const QPoint d = w->geometry().center() - c;
        // Same row means the vertical centres differ by less than half the item height (48 for a
        // 96-pixel item); grid rows are 120 apart, so rows never merge.
        const bool sameRow = qAbs(d.y()) < from->height() / 2;
        long score = -1;
        if (key == Qt::Key_Right && sameRow && d.x() > 0)
            score = d.x();
        else if (key == Qt::Key_Left && sameRow && d.x() < 0)
            score = -d.x();
        else if (key == Qt::Key_Down && d.y() > from->height() / 2)
            score = long(d.y()) * 10000 + qAbs(d.x());
        else if (key == Qt::Key_Up && d.y() < -from->height() / 2)
            score = long(-d.y()) * 10000 + qAbs(d.x());
        if (score >= 0 && (!best || score < bestScore)) {
            best = w;
            bestScore = score;
        }
    }
    return best;
}

QToolButton* TfrmMDIClient::buttonToward(QToolButton* from, int key) const {
    // Only Up and Down move between buttons; any other key yields null.
    const int step = key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0;
    if (step == 0) return nullptr;
    // Hidden or disabled buttons are stepped over; running off either end yields null.
    for (int i = int(m_buttons.indexOf(from)) + step; i >= 0 && i < m_buttons.size(); i += step)
        if (m_buttons[i]->isVisibleTo(m_left) && m_buttons[i]->isEnabled()) return m_buttons[i];
    return nullptr;
}

bool TfrmMDIClient::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are handled here; all other events pass on.
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Any modifier other than keypad lets the key through, so Tab, Shift+Tab and shortcuts keep
    // their usual meaning.
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (!plain) return QWidget::eventFilter(watched, event);
    // Keys on page buttons: Enter or Space select the page, Up/Down move to and select the
    // neighbouring button, Right enters the page.
    if (auto* button = qobject_cast<QToolButton*>(watched); button && m_buttons.contains(button)) {
        if (isActivateKey(key)) {
            flatButtonClick(button);
            return true;
        }
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            // The page follows the button, as the mouse would show it.
            if (QToolButton* next = buttonToward(button, key->key())) {
                flatButtonClick(next);
                next->setFocus(Qt::TabFocusReason);
            }
            // The key is consumed even at either end of the column, so focus never leaves it by Up
            // or Down.
            return true;
        }
        if (key->key() == Qt::Key_Right) {
            // The first item in the order it was added, on the page now shown, which is the
            // checked button's page and not necessarily the focused button's.
            const QList<QWidget*> items = reachableItems();
            if (!items.isEmpty()) items.first()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Enter or Space on a mail link opens it just as a click would; arrow keys on it fall through
    // to the item handling below.
    if (auto* link = qobject_cast<QLabel*>(watched); link && isLink(link) && isActivateKey(key)) {
        emit link->linkActivated(link->property("url").toString());
        return true;
    }
    auto* item = qobject_cast<QWidget*>(watched);
    // Arrow keys on items and links are always consumed, so focus leaves the grid only by Left
    // from the first column or by Tab.
    if (item && (qobject_cast<TFrameBase*>(item) || isLink(item)) && isArrowKey(key->key())) {
        if (QWidget* next = itemToward(item, key->key()))
            next->setFocus(Qt::TabFocusReason);
        else if (key->key() == Qt::Key_Left) {
            // From the first column back to the page's button.
            for (QToolButton* b : m_buttons)
                if (b->isChecked()) b->setFocus(Qt::TabFocusReason);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A system user keeps every item enabled. For other users an item is enabled when its own name, or
// the name menuItemRun maps it to, is in the granted set. Captions are set to black before
// enabling is applied, so disabling still turns them grey through changeEvent.
void TfrmMDIClient::applyRights() {
    const bool sys = session::IsSysUser(LoginUserCode);
    QSet<QString> granted;
    // The granted set is fetched only for users who are not system users.
    if (!sys) granted = GroupRightObjects();
    for (QWidget* item : m_items) {
        if (auto* frame = qobject_cast<TFrameBase*>(item))
            frame->captionLabel()->setStyleSheet(QStringLiteral("color: black;"));
        // an item that opens another item's window follows that item's right
        if (!sys)
            item->setEnabled(granted.contains(item->objectName()) ||
                             granted.contains(commands::menuItemRun(item->objectName())));
    }
}
