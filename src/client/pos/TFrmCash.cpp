/*
 * Takes the payment for one sale in whole cents, so that sums of amounts never drift. m_dueCents
 * and the cents of each TillPayment in m_payments are the state; every widget only shows it
 * through refresh. The caller sets the methods and the amount due before exec. TakeAmount appends
 * one payment for each accepted amount, RemoveLast drops the latest, and accept takes a pending
 * amount before closing. An event filter on the amount box maps Enter, Up/Down, Ctrl+Delete and
 * Ctrl+digit to these calls. ShowSent switches to a mode where the payments can no longer change.
 */
#include "TFrmCash.h"
#include "TillEntry.h"

#include "dataset/NumberFormat.h"
#include "services/DialogService.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using platform::DialogService;

namespace {

// Read-only boxes take no focus, so Tab and Enter-as-Tab skip them.
QLineEdit* amountEdit(QWidget* parent, const char* name, bool readOnly) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    e->setAlignment(Qt::AlignRight);
    e->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    if (readOnly) e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Rounds to the nearest cent, so 0.1 * 100 (10.000000000000002) becomes 10.
qint64 cents(double v) { return std::llround(v * 100); }
double yuan(qint64 c) { return static_cast<double>(c) / 100; }
QString text(qint64 c) { return platform::floatText(yuan(c)); }
QString money(double v) { return QString::number(v, 'f', 2); }

const QString kKeys = QStringLiteral("↑↓或Ctrl+数字 选择付款方式　回车 收下金额　Ctrl+Del 撤销上一笔　Esc 取消");

}  // namespace

TFrmCash::TFrmCash(QWidget* parent) : TFrmRoot(parent) {
    setObjectName(QStringLiteral("FrmCash"));
    setWindowTitle(QStringLiteral("收银"));
    ListMethods = new QListWidget(this);
    ListMethods->setObjectName(QStringLiteral("ListMethods"));
    ListMethods->setFocusPolicy(Qt::NoFocus);  // chosen from the amount box
    ListMethods->setStyleSheet(QStringLiteral("font-size: 14pt;"));
    ListMethods->setMaximumWidth(180);
    EditYs = amountEdit(this, "EditYs", true);
    EditWf = amountEdit(this, "EditWf", true);
    EditSs = amountEdit(this, "EditSs", false);
    EditZl = amountEdit(this, "EditZl", true);
    EditZl->setText(QStringLiteral("0"));
    EditSs->installEventFilter(this);  // after the dialog's Enter-as-Tab: Enter takes the amount first
    GridPayments = new QTableWidget(0, 4, this);
    GridPayments->setObjectName(QStringLiteral("GridPayments"));
    GridPayments->setHorizontalHeaderLabels(
        {QStringLiteral("付款方式"), QStringLiteral("收款"), QStringLiteral("实收"), QStringLiteral("找零")});
    GridPayments->verticalHeader()->hide();
    GridPayments->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    GridPayments->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridPayments->setFocusPolicy(Qt::NoFocus);
    GridPayments->setMaximumHeight(130);
    LabelHint = new QLabel(kKeys, this);
    LabelHint->setObjectName(QStringLiteral("LabelHint"));
    LabelHint->setWordWrap(true);
    chkPrint = new QCheckBox(QStringLiteral("打印小票"), this);
    chkPrint->setObjectName(QStringLiteral("chkPrint"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("应收"), EditYs);
    form->addRow(QStringLiteral("未付"), EditWf);
    form->addRow(QStringLiteral("实收"), EditSs);
    form->addRow(QStringLiteral("找零"), EditZl);
    auto* methods = new QVBoxLayout;
    methods->addWidget(new QLabel(QStringLiteral("付款方式"), this));
    methods->addWidget(ListMethods);
    auto* top = new QHBoxLayout;
    top->addLayout(methods);
    top->addLayout(form, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(GridPayments);
    layout->addWidget(LabelHint);
    const platform::DialogButtons buttons = till::AddButtons(this, layout);
    buttons.row->insertWidget(0, chkPrint);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    // once nothing is due, Enter after the amount goes to OK, so that a second Enter pays
    setTabOrder(EditSs, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, chkPrint);
    connect(btnOk, &QPushButton::clicked, this, &TFrmCash::accept);
    // Calling this with no methods gives the dialog a cash method even if the caller never sets
    // any, so m_methods is never empty. method() and the Up/Down wrap depend on that.
    SetMethods({}, -1);
}

void TFrmCash::SetMethods(const QVector<TillPaymentMethod>& methods, int cash) {
    m_methods = methods;
    m_cash = cash;
    if (m_methods.isEmpty()) {
        TillPaymentMethod c;
        c.name = QStringLiteral("现金");
        c.cash = true;
        m_methods.append(c);
        m_cash = 0;
    }
    // An index outside the list falls back to the first method.
    if (m_cash < 0 || m_cash >= m_methods.size()) m_cash = 0;
    ListMethods->clear();
    for (int i = 0; i < m_methods.size(); ++i)
        ListMethods->addItem(QStringLiteral("%1  %2").arg(i + 1).arg(m_methods[i].name));
    ChooseMethod(m_cash);
}

void TFrmCash::SetAmountDue(const QString& due) {
    double v = 0;
    // Text that cannot be read leaves v at 0, so the amount due becomes zero.
    till::ReadNumber(due, v);
    m_dueCents = cents(v);
    // A new amount due drops the payments of any earlier sale.
    m_payments.clear();
    EditYs->setText(due);
    refresh();
    EditSs->setText(due);  // as the till's total shows it
    EditSs->selectAll();
    EditSs->setFocus();
}

void TFrmCash::ShowSent(const QVector<TillPayment>& payments) {
    m_payments = payments;
    m_sent = true;
    EditSs->setReadOnly(true);
    ListMethods->setEnabled(false);
    refresh();
    EditSs->clear();
    LabelHint->setText(
        QStringLiteral("上次收款没有收到服务器的应答：按回车再次提交同样的收款（只会保存一次），Esc 取消。"));
    btnOk->setFocus();
}

void TFrmCash::ChooseMethod(int index) {
    // While showing sent payments the selection stays fixed; out-of-range indexes, such as Ctrl+9
    // with fewer methods, are ignored.
    if (m_sent || index < 0 || index >= m_methods.size()) return;
    ListMethods->setCurrentRow(index);
}

TillPaymentMethod TFrmCash::method() const {
    const int row = ListMethods->currentRow();
    // With no row selected this falls back to the method at m_cash.
    return row >= 0 && row < m_methods.size() ? m_methods[row] : m_methods.value(m_cash);
}

qint64 TFrmCash::remainingCents() const {
    qint64 paid = 0;
    // Uses what each payment kept, not what was tendered, so cash change never counts as paid.
    for (const TillPayment& p : m_payments) paid += cents(p.kept);
    return m_dueCents - paid;
}

double TFrmCash::Remaining() const { return yuan(std::max<qint64>(remainingCents(), 0)); }

double TFrmCash::Received() const {
    qint64 c = 0;
    for (const TillPayment& p : m_payments) c += cents(p.tendered);
    return yuan(c);
}

double TFrmCash::Change() const {
    qint64 c = 0;
    for (const TillPayment& p : m_payments) c += cents(p.change);
    return yuan(c);
}

void TFrmCash::refresh() {
    EditWf->setText(text(std::max<qint64>(remainingCents(), 0)));
    EditZl->setText(platform::floatText(Change()));
    GridPayments->setRowCount(int(m_payments.size()));
    for (int r = 0; r < m_payments.size(); ++r) {
        const TillPayment& p = m_payments[r];
        const QStringList cells{p.method.name, money(p.kept), money(p.tendered), money(p.change)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            GridPayments->setItem(r, c, item);
        }
    }
}

void TFrmCash::refuse(const QString& message) {
    DialogService::inform(message, windowTitle(), platform::MsgIcon::Warning);
    EditSs->selectAll();
    EditSs->setFocus();
}

bool TFrmCash::TakeAmount() {
    // In sent mode nothing is added; the result only tells whether the shown payments cover the
    // amount, so Enter can move on to OK.
    if (m_sent) return remainingCents() <= 0;
    if (m_dueCents < 0) {
        // money back (a sale of returned goods): the whole amount by the chosen method
        if (m_payments.isEmpty()) m_payments.append({method(), yuan(m_dueCents), yuan(m_dueCents), 0});
        refresh();
        btnOk->setFocus();
        return true;
    }
    const qint64 due = remainingCents();
    double typed = 0;
    if (!till::ReadNumber(EditSs->text(), typed)) {
        // An empty box when nothing is due counts as success, so Enter passes on to OK.
        if (due <= 0 && EditSs->text().trimmed().isEmpty()) return true;
        refuse(QStringLiteral("请输入实收金额！"));
        return false;
    }
    const qint64 amount = cents(typed);
    if (due <= 0 && amount == 0) return true;
    if (amount <= 0) {
        refuse(QStringLiteral("实收金额必须大于零！"));
        return false;
    }
    if (due <= 0) {
        refuse(QStringLiteral("已经收足，按回车确认收款。"));
        return false;
    }
    const TillPaymentMethod m = method();
    // Example: 30.00 due and 50 typed by card is refused; by cash it keeps 30.00, tenders 50.00
    // and gives 20.00 change.
    if (!m.cash && amount > due) {
        refuse(QStringLiteral("%1最多收%2：只有现金可以找零！").arg(m.name, text(due)));
        return false;
    }
    TillPayment p;
    p.method = m;
    p.tendered = yuan(amount);
    p.kept = yuan(std::min(amount, due));
    p.change = yuan(amount - std::min(amount, due));
    m_payments.append(p);
    refresh();
    ChooseMethod(m_cash);  // the rest is most often cash
    const qint64 left = remainingCents();
    if (left > 0) {
        EditSs->setText(text(left));
        EditSs->selectAll();
        EditSs->setFocus();
    } else {
        btnOk->setFocus();
    }
    return true;
}

void TFrmCash::RemoveLast() {
    if (m_sent || m_payments.isEmpty()) return;
    m_payments.removeLast();
    refresh();
    // The box is refilled with the new remainder, unclamped, ready for the next Enter.
    EditSs->setText(text(remainingCents()));
    EditSs->selectAll();
    EditSs->setFocus();
}

bool TFrmCash::eventFilter(QObject* watched, QEvent* event) {
    if (watched != EditSs || event->type() != QEvent::KeyPress) return TFrmRoot::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier; masking it makes that key count as a plain Enter.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (mods != Qt::NoModifier) break;
        // Enter is always consumed, so it never reaches the dialog's Enter-as-Tab handling. Focus
        // moves to OK only once the amount is covered.
        if (TakeAmount() && remainingCents() <= 0) btnOk->setFocus();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int n = int(m_methods.size());
        // Wraps around both ways: Up from row 0 gives (0 + n − 1) % n, the last row. n is at least
        // 1 because of SetMethods.
        ChooseMethod((ListMethods->currentRow() + (key->key() == Qt::Key_Up ? n - 1 : 1)) % n);
        return true;
    }
    case Qt::Key_Delete:
        if (mods != Qt::ControlModifier) break;
        RemoveLast();
        return true;
    default:
        // Ctrl+1 chooses index 0, the method numbered 1 in the list.
        if (mods == Qt::ControlModifier && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9) {
            ChooseMethod(key->key() - Qt::Key_1);
            return true;
        }
        break;
    }
    return TFrmRoot::eventFilter(watched, event);
}

void TFrmCash::accept() {
    // A negative amount due records its refund here first, since the refund needs no typed amount.
    if (m_dueCents < 0 && !TakeAmount()) return;
    if (remainingCents() > 0) {
        // OK with an amount typed: taken when it covers the rest
        double typed = 0;
        if (!till::ReadNumber(EditSs->text(), typed)) {
            refuse(QStringLiteral("请输入实收金额！"));
            return;
        }
        if (cents(typed) < remainingCents()) {
            refuse(QStringLiteral("实收金额不足！"));
            return;
        }
        if (!TakeAmount()) return;
    }
    TFrmRoot::accept();
}
