/*
 * Builds a parentless, frameless window for a second screen that mirrors the till's lines and
 * totals. ForTill creates it only when SysConfig enables it, and ties its life to the till. Its
 * table shares the till grid's model, so lines appear without copying. The till then calls
 * ShowTotal while selling and ShowPaid after a payment. ShowOnCustomerScreen picks a screen other
 * than the till's, if there is one.
 */
#include "TillCustomerDisplay.h"

#include "dataset/NumberFormat.h"
#include "session/SysConfig.h"
#include "widgets/DataGrid.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString money(double v) { return platform::formatNumber(QStringLiteral("#,0.00"), v); }

}  // namespace

TillCustomerDisplay* TillCustomerDisplay::ForTill(QWidget* till, platform::DataGrid* grid) {
    // Any value other than exactly "1", missing included, means no display and a null result.
    if (session::ReadSysConfigValue(session::SysConfigPath(), QStringLiteral("CustomerDisplay")) != QLatin1String("1"))
        return nullptr;
    // a window without a parent: a child window would follow the till onto
    // the till's screen; it goes with the till all the same
    auto* display = new TillCustomerDisplay(till, grid);
    // Having no parent, the window is deleted by this connection when the till is destroyed. The
    // connection goes away with the display if the display is deleted first.
    QObject::connect(till, &QObject::destroyed, display, [display] { delete display; });
    return display;
}

QScreen* TillCustomerDisplay::CustomerScreen(const QWidget* till) {
    const QScreen* own = till && till->screen() ? till->screen() : QGuiApplication::primaryScreen();
    for (QScreen* s : QGuiApplication::screens())
        if (s != own) return s;
    return nullptr;
}

TillCustomerDisplay::TillCustomerDisplay(QWidget* till, platform::DataGrid* grid)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_till(till) {
    setObjectName(QStringLiteral("TillCustomerDisplay"));
    setWindowTitle(QStringLiteral("顾客显示"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("background: black; color: white;"));

    // the till's own lines, as its grid shows them: name, quantity, price, amount
    ViewLines = new QTableView(this);
    ViewLines->setObjectName(QStringLiteral("ViewLines"));
    // The grid's own model is shared, so rows added, changed or removed on the till show here at
    // once.
    ViewLines->setModel(grid->model());
    ViewLines->setFocusPolicy(Qt::NoFocus);
    ViewLines->setSelectionMode(QAbstractItemView::NoSelection);
    ViewLines->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ViewLines->verticalHeader()->hide();
    ViewLines->setStyleSheet(QStringLiteral("font-size: 28pt; background: black; color: white;"));
    const QStringList shown{QStringLiteral("aPM"), QStringLiteral("SL"), QStringLiteral("DJ"), QStringLiteral("cJE")};
    // Every column is hidden first, then the four wanted ones are shown. A field the grid does not
    // have stays hidden.
    for (int c = 0; c < grid->model()->columnCount(); ++c) ViewLines->setColumnHidden(c, true);
    for (const QString& field : shown) {
        const int c = grid->findColumn(field);
        if (c >= 0) ViewLines->setColumnHidden(c, false);
    }
    ViewLines->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (const int name = grid->findColumn(QStringLiteral("aPM")); name >= 0)  // the name takes the room left
        ViewLines->horizontalHeader()->setSectionResizeMode(name, QHeaderView::Stretch);
    // the newest line stays in sight
    connect(grid->model(), &QAbstractItemModel::rowsInserted, ViewLines, [this] { ViewLines->scrollToBottom(); });

    LabelTotal = new QLabel(this);
    LabelTotal->setObjectName(QStringLiteral("LabelTotal"));
    LabelTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelTotal->setStyleSheet(QStringLiteral("font-size: 48pt; font-weight: bold; color: yellow;"));
    LabelPaid = new QLabel(this);
    LabelPaid->setObjectName(QStringLiteral("LabelPaid"));
    LabelPaid->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelPaid->setStyleSheet(QStringLiteral("font-size: 40pt; font-weight: bold; color: lime;"));
    // Hidden until ShowPaid.
    LabelPaid->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ViewLines, 1);
    layout->addWidget(LabelTotal);
    layout->addWidget(LabelPaid);
    ShowTotal(0);
}

void TillCustomerDisplay::ShowOnCustomerScreen() {
    QScreen* screen = CustomerScreen(m_till);
    if (!screen) return;  // on the cashier's only screen it would hide the till
    setScreen(screen);
    setGeometry(screen->geometry());
    showFullScreen();
}

void TillCustomerDisplay::ShowTotal(double total) {
    LabelTotal->setText(QStringLiteral("合计：￥") + money(total));
    // The paid figures stay while the model is empty. After a payment the window is emptied and
    // ShowTotal(0) leaves received and change in view. Once the first line of the next sale is in,
    // rowCount is 1 and the next ShowTotal hides them.
    if (ViewLines->model() && ViewLines->model()->rowCount() > 0) LabelPaid->hide();
}

void TillCustomerDisplay::ShowPaid(double total, double received, double change) {
    LabelTotal->setText(QStringLiteral("合计：￥") + money(total));
    LabelPaid->setText(QStringLiteral("实收：￥%1\n找零：￥%2").arg(money(received), money(change)));
    LabelPaid->show();
}
