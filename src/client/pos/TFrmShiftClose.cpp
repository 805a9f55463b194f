/*
 * Closes a cashier's shift after a count of the drawer. There is one box per cash denomination and
 * one per payment method after the first; the first method's figure is the cash total counted by
 * denomination. Each keystroke runs recount, which passes the current counts to m_shift.Count and
 * redraws the table of expected, counted and difference. XReport prints these figures and changes
 * nothing. ZReport checks the boxes and asks for confirmation, then replaces m_shift with what
 * TillShift::Close returns, sets m_closed so that later recounts no longer overwrite the figures,
 * prints and closes the dialog.
 */
#include "TFrmShiftClose.h"

#include "TillEntry.h"
#include "TillReceipts.h"

#include "dataset/NumberFormat.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using platform::DialogService;

namespace {

QString amount(double v) { return platform::formatNumber(QStringLiteral("#,0.00"), v); }

// Examples: 20 gives "20元", 0.5 gives "5角" and 0.05 gives "5分".
QString denominationText(double d) {
    if (d >= 1) return QStringLiteral("%1元").arg(d, 0, 'f', 0);
    if (d >= 0.1) return QStringLiteral("%1角").arg(std::lround(d * 10));
    return QStringLiteral("%1分").arg(std::lround(d * 100));
}

// This rounds to the fen, so sums such as 3 × 0.1 show and compare as 0.30.
double cents(double v) { return std::round(v * 100) / 100; }

}  // namespace

const QVector<double>& TFrmShiftClose::Denominations() {
    // down to the fen: a till that takes fen balances to the fen
    static const QVector<double> kYuan{100, 50, 20, 10, 5, 1, 0.5, 0.1, 0.05, 0.02, 0.01};
    return kYuan;
}

TFrmShiftClose::TFrmShiftClose(const TillShift& shift, TillReceipts* receipts, QWidget* parent)
    : TFrmRoot(parent), m_shift(shift), m_receipts(receipts) {
    setObjectName(QStringLiteral("FrmShiftClose"));
    setWindowTitle(QStringLiteral("交班"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("收银机：%1    收银员：%2    开班：%3    备用金：%4")
                                 .arg(shift.till, shift.cashier, shift.opened, amount(shift.cashFloat)),
                             this);
    layout->addWidget(title);

    auto* middle = new QHBoxLayout;
    auto* count = new QGridLayout;
    count->addWidget(new QLabel(QStringLiteral("面额"), this), 0, 0);
    count->addWidget(new QLabel(QStringLiteral("张数"), this), 0, 1);
    int row = 1;
    for (double d : Denominations()) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("EditCount") + QString::number(d));
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(90);
        connect(e, &QLineEdit::textChanged, this, [this] { recount(); });
        count->addWidget(new QLabel(denominationText(d), this), row, 0);
        count->addWidget(e, row, 1);
        EditCount.append(e);
        ++row;
    }
    LabelCash = new QLabel(this);
    LabelCash->setObjectName(QStringLiteral("LabelCash"));
    LabelCash->setStyleSheet(QStringLiteral("font-weight: bold;"));
    LabelCash->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    count->addWidget(new QLabel(QStringLiteral("现金合计"), this), row, 0);
    count->addWidget(LabelCash, row, 1);
    ++row;
    // the other methods: what their slips add up to, counted blind (the
    // box starts empty, the expected amount is in the table beside it)
    for (int i = 1; i < m_shift.methods.size(); ++i) {
        const TillShift::Method& m = m_shift.methods.at(i);
        auto* e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("EditCounted") + QString::number(m.id));
        e->setAlignment(Qt::AlignRight);
        e->setFixedWidth(90);
        connect(e, &QLineEdit::textChanged, this, [this] { recount(); });
        count->addWidget(new QLabel(m.name + QStringLiteral("："), this), row++, 0);
        // row was already incremented on the line above, so row - 1 is the row of this method's
        // label.
        count->addWidget(e, row - 1, 1);
        EditOther.append(e);
        m_otherIds.append(m.id);
    }
    middle->addLayout(count);

    // The table has one row per method, cash included.
    GridFigures = new QTableWidget(int(m_shift.methods.size()), 4, this);
    GridFigures->setObjectName(QStringLiteral("GridFigures"));
    GridFigures->setHorizontalHeaderLabels(
        {QStringLiteral("付款方式"), QStringLiteral("应收"), QStringLiteral("实点"), QStringLiteral("差额")});
    GridFigures->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridFigures->setFocusPolicy(Qt::NoFocus);
    GridFigures->verticalHeader()->hide();
    GridFigures->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    GridFigures->setMinimumWidth(420);
    middle->addWidget(GridFigures, 1);
    layout->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnX = new QPushButton(QStringLiteral("X报表(&X)"), this);
    btnX->setObjectName(QStringLiteral("btnX"));
    btnZ = new QPushButton(QStringLiteral("交班 Z报表(&Z)"), this);
    btnZ->setObjectName(QStringLiteral("btnZ"));
    btnCancel = new QPushButton(QStringLiteral("关闭"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter on a report button presses it; Cancel never takes Enter
    btnCancel->setAutoDefault(false);
    for (QPushButton* b : {btnX, btnZ, btnCancel}) buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(btnX, &QPushButton::clicked, this, platform::guarded([this](bool) { XReport(); }));
    connect(btnZ, &QPushButton::clicked, this, platform::guarded([this](bool) { ZReport(); }));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget* previous = nullptr;
    // Tab runs down the denomination boxes, then through the other methods' boxes, then across the
    // buttons.
    for (QLineEdit* e : EditCount + EditOther) {
        if (previous) setTabOrder(previous, e);
        previous = e;
    }
    for (QPushButton* b : {btnX, btnZ, btnCancel}) {
        setTabOrder(previous, b);
        previous = b;
    }
    // This fills the table and the cash total before anything is typed.
    recount();
    till::TakeKeyboardWhenShown(this);
    EditCount.first()->setFocus();
}

double TFrmShiftClose::CashCounted() const {
    double sum = 0;
    for (int i = 0; i < EditCount.size(); ++i) {
        double n = 0;
        // Empty or unreadable boxes add nothing. For example, 3 in the 100 box and 4 in the 0.5
        // box give 302.00.
        if (till::ReadNumber(EditCount.at(i)->text(), n)) sum += n * Denominations().at(i);
    }
    return cents(sum);
}

QVector<QPair<qint64, double>> TFrmShiftClose::counted() const {
    QVector<QPair<qint64, double>> out;
    // Cash comes first under methods[0]'s id, then the other methods in the same order as
    // m_otherIds. Unreadable boxes count as 0.
    if (!m_shift.methods.isEmpty()) out.append({m_shift.methods.first().id, CashCounted()});
    for (int i = 0; i < EditOther.size(); ++i) {
        double v = 0;
        out.append({m_otherIds.at(i), till::ReadNumber(EditOther.at(i)->text(), v) ? v : 0});
    }
    return out;
}

void TFrmShiftClose::recount() {
    // Once closed, m_shift holds the figures returned by Close, and typing no longer changes them.
    if (!m_closed) m_shift.Count(counted());
    LabelCash->setText(amount(CashCounted()));
    for (int r = 0; r < m_shift.methods.size(); ++r) {
        const TillShift::Method& m = m_shift.methods.at(r);
        const QStringList cells{m.name, amount(m.expected), amount(m.counted), amount(m.difference)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A difference of half a fen or more is shown in red. Anything smaller is rounding.
            if (c == 3 && std::fabs(m.difference) >= 0.005) item->setForeground(Qt::red);
            GridFigures->setItem(r, c, item);
        }
    }
}

void TFrmShiftClose::XReport() {
    recount();
    m_receipts->PrintShift(m_shift, false);
    // After printing, the window is raised again and the focus returns to the X button.
    activateWindow();
    btnX->setFocus();
}

void TFrmShiftClose::ZReport() {
    // The caller sets FSaleOnScreen before showing the dialog.
    if (FSaleOnScreen) {
        DialogService::inform(QStringLiteral("当前销售单尚未收款，请先收款或挂单！"), windowTitle(),
                              platform::MsgIcon::Warning);
        return;
    }
    for (QLineEdit* e : EditCount + EditOther) {
        double v = 0;
        // Empty boxes are allowed and count as 0. Unreadable or negative counts stop the Z report
        // at that box.
        if (!e->text().trimmed().isEmpty() && (!till::ReadNumber(e->text(), v) || v < 0)) {
            DialogService::inform(QStringLiteral("请输入正确的数目！"), windowTitle(), platform::MsgIcon::Warning);
            e->selectAll();
            e->setFocus();
            return;
        }
    }
    if (DialogService::ask(QStringLiteral("确定要交班吗？交班后本班次结束，下一笔销售需要重新开班。"), windowTitle(),
                           platform::MsgIcon::Question, platform::Yes | platform::No, platform::No) != platform::Yes) {
        activateWindow();
        btnZ->setFocus();
        return;
    }
    // Close gets the shift's id and the final counts, and its result becomes the figures that are
    // printed.
    m_shift = TillShift::Close(m_shift.shift, counted());
    m_closed = true;
    recount();
    m_receipts->PrintShift(m_shift, true);
    accept();
}
