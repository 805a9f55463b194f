/*
 * Builds a one-year pivot of any dated source: for each key, twelve monthly amount columns and the
 * year's total, with the key replaced by a display text from a lookup table. The caller supplies
 * every SQL fragment in a MonthAnalysis. The form adds a year box, checks it on search and runs
 * the query built from the fragments and the year.
 */
#include "reports/TFrm_Static_Month.h"

#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// Titles of the twelve amount columns, indexed by month minus one.
const char* const kMonths[] = {"一月", "二月", "三月", "四月", "五月",   "六月",
                               "七月", "八月", "九月", "十月", "十一月", "十二月"};

}  // namespace

TFrm_Static_Month::TFrm_Static_Month(const MonthAnalysis& analysis, QWidget* parent)
    : TFrmRptModal(parent), m_analysis(analysis) {
    setObjectName(QStringLiteral("Frm_Static_Month"));
    setWindowTitle(analysis.caption.isEmpty() ? QStringLiteral("月分析报表") : analysis.caption);
    hideDateRange();
    auto* label = new QLabel(QStringLiteral("年    份："), Panel1);
    // Defaults to the current year and takes at most four characters.
    edtYear = new QLineEdit(QDate::currentDate().toString(QStringLiteral("yyyy")), Panel1);
    edtYear->setObjectName(QStringLiteral("edtYear"));
    edtYear->setMaxLength(4);
    label->setBuddy(edtYear);
    Panel1->layout()->addWidget(label);
    Panel1->layout()->addWidget(edtYear);

    platform::GridColumn key;
    key.fieldName = QStringLiteral("keyid");
    key.title = analysis.keyTitle;
    DBGrid1->addColumn(key);
    for (int m = 1; m <= 12; ++m) {
        platform::GridColumn c;
        c.fieldName = QStringLiteral("Amount%1").arg(m);
        c.title = QStringLiteral("金额|") + QString::fromUtf8(kMonths[m - 1]);
        DBGrid1->addColumn(c);
    }
    platform::GridColumn all;
    all.fieldName = QStringLiteral("AllAmount");
    all.title = QStringLiteral("金额|总金额");
    DBGrid1->addColumn(all);
    resize(950, height());
}

QString TFrm_Static_Month::BuildSql(const MonthAnalysis& a, int year) {
    QString months;
    // For month 3 and date field RQ, each pass adds sum(iif(Month(RQ)=3, quantity, null)) as Qty3,
    // and the same for Amount3. A month with no rows sums only Nulls, so its cell shows empty
    // rather than 0.
    for (int m = 1; m <= 12; ++m) {
        const QString in = QStringLiteral("Month(%1)=%2").arg(a.dateField).arg(m);
        months += QStringLiteral(", sum(iif(%1, %2, null)) as Qty%3, sum(iif(%1, %4, null)) as Amount%3")
                      .arg(in, a.quantity)
                      .arg(m)
                      .arg(a.amount);
    }
    QString columns;
    for (int m = 1; m <= 12; ++m) columns += QStringLiteral(", a.Qty%1, a.Amount%1").arg(m);
    const QString figures = QStringLiteral(" SELECT ") + a.key + QStringLiteral(" as keyid") + months +
                            QStringLiteral(", sum(") + a.amount + QStringLiteral(") as AllAmount FROM ") + a.source +
                            QStringLiteral(" where Year(") + a.dateField + QStringLiteral(") = ") +
                            QString::number(year) + QStringLiteral(" group by ") + a.key;
    // Quantities are selected, but only the amount columns and the total have grid columns. Keys
    // with no lookup row keep a Null display text. The fragments are inserted as they stand.
    return QStringLiteral(" select b.") + a.lookupDisplay + QStringLiteral(" as keyid") + columns +
           QStringLiteral(", a.AllAmount from (") + figures + QStringLiteral(") a left join ") + a.lookupTable +
           QStringLiteral(" b on a.keyid=b.") + a.lookupKey + QStringLiteral(" order by b.") + a.lookupDisplay;
}

void TFrm_Static_Month::btnFindClick() {
    // The year reaches the query only as a checked number.
    const QString text = edtYear->text().trimmed();
    // Only exactly four digits pass; "123" or "12a4" get a warning, and the focus returns to the
    // box.
    if (!QRegularExpression(QStringLiteral("^[0-9]{4}$")).match(text).hasMatch()) {
        platform::DialogService::inform(QStringLiteral("年份输入错误！"), windowTitle(), platform::MsgIcon::Warning);
        edtYear->setFocus();
        return;
    }
    ReportSql = BuildSql(m_analysis, text.toInt());
    OpenDataSet();
    // The key column's width is set after the data set opens.
    platform::GridColumn first = DBGrid1->column(0);
    first.width = 60;
    DBGrid1->updateColumn(0, first);
}

void ShowMonthAnalysis(const QString& caption, const QString& source, const QString& key, const QString& keyTitle,
                       const QString& dateField, const QString& quantity, const QString& amount,
                       const QString& lookupTable, const QString& lookupKey, const QString& lookupDisplay,
                       QWidget* parent) {
    TFrm_Static_Month form(
        {caption, source, key, keyTitle, dateField, quantity, amount, lookupTable, lookupKey, lookupDisplay}, parent);
    // The form lives on the stack, so Qt must not delete it when it closes.
    form.setAttribute(Qt::WA_DeleteOnClose, false);
    form.exec();
}
