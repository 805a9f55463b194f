/*
 * Adds a summing footer to the bill lists. Opening the list clears old totals. If rows remain
 * unfetched, a deferred step asks the server for the column sums by wrapping the list query.
 * Filtered or fully fetched lists sum on the client instead.
 */
#include "TfrmComDclbzb.h"

#include "data/SqlServices.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "widgets/DataGrid.h"

#include <QHash>
#include <QStringList>
#include <QTimer>

using platform::ClientDataSet;

namespace {
// The footer row's background color.
const QColor kFooterColor(231, 239, 239);  // 15724519
}  // namespace

TfrmComDclbzb::TfrmComDclbzb(QWidget* parent) : TfrmComDczb(parent) { setObjectName(QStringLiteral("frmComDclbzb")); }

void TfrmComDclbzb::FormCreate() {
    TfrmComDczb::FormCreate();
    DBGrid1->setSumFooters(QStringLiteral("JE"));
    DBGrid1->setFooterColor(kFooterColor);
}

void TfrmComDclbzb::FormShow() {
    TfrmComDczb::FormShow();
    Panel1->show();
}

void TfrmComDclbzb::OpenDataSet() {
    // This counter identifies the opening, so a deferred sum from an older opening is dropped.
    ++m_opened;
    // Clears the previous list's server totals so they never show beside new rows.
    DBGrid1->setFooterSums({});
    DBGrid1->setFooterFetchesAll(false);
    TfrmComDczb::OpenDataSet();
    // With every row already fetched, the grid can add them itself and no server query is needed.
    if (!FDataSet || !FDataSet->hasMoreRows()) {
        DBGrid1->setFooterFetchesAll(true);
        DBGrid1->refreshFooter();
        return;
    }
    const quint64 opened = m_opened;
    // Deferred to the event loop, so the first rows are painted before the sum query runs.
    QTimer::singleShot(0, this, [this, opened] {
        if (opened == m_opened && !isClosed()) SumFooter();
    });
}

void TfrmComDclbzb::SumFooter() {
    if (!FDataSet || !FDataSet->isActive()) return;
    // the server sums the whole list; a filtered list adds the rows it shows
    if (FDataSet->isFiltered()) DBGrid1->setFooterSums({});
    if (!FDataSet->hasMoreRows() || FDataSet->isFiltered()) {
        DBGrid1->setFooterFetchesAll(true);
        DBGrid1->refreshFooter();
        return;
    }
    QStringList fields;
    // Gathers the fields of the columns whose footer is a sum, for example JE.
    for (int i = 0; i < DBGrid1->gridColumnCount(); ++i)
        if (DBGrid1->column(i).footer == platform::FooterKind::Sum) fields << DBGrid1->column(i).fieldName;
    if (fields.isEmpty()) return;
    QStringList sums;
    for (const QString& f : fields) sums << QStringLiteral("sum(T.%1) as %1").arg(f);
    QString sql = ListSql();
    // ListSql always ends in the order clause, which is cut off before the query becomes a
    // subquery.
    sql.truncate(sql.lastIndexOf(QStringLiteral(" order by ")));
    QHash<QString, double> values;
    try {
        TempDataSet tmp;
        // For JE this gives "select sum(T.JE) as JE from (<list query>) T", one row of totals.
        tmp->setCommandText(QStringLiteral("select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from (") +
                            sql + QStringLiteral(") T"));
        tmp->open();
        for (const QString& f : fields) values.insert(f, tmp->value(f).toDouble());
    } catch (...) {
        // a list the sum cannot wrap: add its rows
        DBGrid1->setFooterFetchesAll(true);
        // Falls back to fetching every row so the grid's own footer sums are complete.
        FDataSet->fetchAll();
        DBGrid1->refreshFooter();
        return;
    }
    DBGrid1->setFooterSums(values);
    DBGrid1->refreshFooter();
}

void TfrmComDclbzb::LoadEditForm(const QString& mode) {
    TfrmComDczb::LoadEditForm(mode);
    SumFooter();  // the bill window may have changed the list's amounts
}

void TfrmComDclbzb::DeleteCurrentRow() {
    // The deleted bill's amount must leave the totals.
    TfrmComDczb::DeleteCurrentRow();
    SumFooter();
}

void TfrmComDclbzb::aAllExecute() {
    TfrmComDczb::aAllExecute();
    SumFooter();
}

void TfrmComDclbzb::aSearchExecute() {
    TfrmComDczb::aSearchExecute();
    // Reruns the scroll handler so dependent state follows the current row after the search.
    if (FDataSet && FDataSet->isActive()) dsAfterScroll(*FDataSet);
}
