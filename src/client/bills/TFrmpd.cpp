/*
 * The stock adjustment and stock take window, built on TfrmStockBill and running on the shared
 * data module's KCPDZB/KCPD data sets. SetBillKind picks the kind and sets the window title, and
 * IsStockTake reads that title back, so every stock-take behaviour hangs on SetBillKind("KCPD")
 * having run. For a stock take, the line hooks keep a book quantity in F1 beside the counted SL:
 * FillLine, LoadStock and ReadBookQuantities fill it from the ledger, MxBeforePost keeps an
 * unentered count empty, and MxBeforeApplyUpdates refuses to save uncounted or duplicated goods.
 */
#include "TFrmpd.h"

#include "BillKinds.h"

#include "BillLines.h"
#include "BillRefusal.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "dataset/RowWalk.h"
#include "services/DialogService.h"
#include "widgets/DataGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSet>

using platform::ClientDataSet;

namespace {

// The layout TfrmStockBill builds from: the warehouse label, cost price (JJ) as the line price,
// the kind stored in the bill type, and a book quantity column.
TfrmStockBill::Layout stockBill() {
    TfrmStockBill::Layout l;
    l.warehouseLabel = QStringLiteral("盘点仓");
    l.priceField = QStringLiteral("JJ");
    l.priceTitle = QStringLiteral("成本价");
    l.kindInBillType = true;
    l.bookQuantity = true;
    return l;
}

}  // namespace

TFrmpd::TFrmpd(QWidget* parent)
    : TfrmStockBill(shopdesk::billKind("KCPD"), stockBill(), Data->sKcpdzb, Data->sKcpd, parent) {
    setObjectName(QStringLiteral("Frmpd"));
    setWindowTitle(QStringLiteral("盘盈盘亏调整单"));
    // With only the constructor's title "盘盈盘亏调整单", IsStockTake is false until SetBillKind("KCPD")
    // renames the window.
    FBillKind = QStringLiteral("KCPD");
    aLoadStock =
        makeAction("aLoadStock", QStringLiteral("载入库存(&K)"), QKeySequence(Qt::Key_F8), [this] { LoadStock(); });
    aLoadStock->setToolTip(QStringLiteral("载入库存 (F8)：本仓库有库存的货品，盘点数量待录入"));
    PopupOpt->addAction(aLoadStock);
}

// Both columns are first reset to the adjustment look (F1 hidden, SL titled "数量") and only then
// changed for KCPD. That way a switch from stock take to adjustment hides the book column again.
void TFrmpd::SetBillKind(const QString& kind) {
    TfrmStockBill::SetBillKind(kind);
    const int book = DBGrid1->findColumn(QStringLiteral("F1"));
    const int counted = DBGrid1->findColumn(QStringLiteral("SL"));
    auto show = [&](bool on, const QString& title) {
        platform::GridColumn c = DBGrid1->column(book);
        c.visible = on;
        DBGrid1->updateColumn(book, c);
        c = DBGrid1->column(counted);
        c.title = title;
        DBGrid1->updateColumn(counted, c);
    };
    show(false, QStringLiteral("数量"));
    aLoadStock->setEnabled(kind == QLatin1String("KCPD"));
    if (kind == QLatin1String("KCTZ")) {
        setWindowTitle(QStringLiteral("库存调整单"));
        // The header's first label is read from the layout cell at row 0, column 0; it is only
        // relabelled if that cell holds a QLabel.
        if (auto* label = qobject_cast<QLabel*>(Panel3Layout->itemAtPosition(0, 0)->widget()))
            label->setText(QStringLiteral("仓  库"));
    } else if (kind == QLatin1String("KCPD")) {
        setWindowTitle(QStringLiteral("盘点单"));
        show(true, QStringLiteral("盘点数量"));
    }
}

// The stock take is known only by the exact title SetBillKind gives it, so changing that text
// changes every stock-take check.
bool TFrmpd::IsStockTake() const { return windowTitle() == QStringLiteral("盘点单"); }

// Reads the header's warehouse and date at call time, so lines filled before a header change keep
// the old figure until ReadBookQuantities runs.
double TFrmpd::bookQuantity(qint64 goodsId) const {
    const QString date = FZbDataSet->fieldByName(QStringLiteral("RQ"))->asDate().toString(Qt::ISODate);
    const qint64 warehouse = FZbDataSet->fieldByName(QStringLiteral("CKID"))->asLargeInt();
    TempDataSet ds;
    return GetStockQty(goodsId, date, warehouse, *ds);
}

// The base fill runs first, and the book quantity is added on top for stock takes only.
void TFrmpd::FillLine(const QVariantMap& goods) {
    TfrmStockBill::FillLine(goods);
    if (!IsStockTake()) return;
    FMxDataSet->setValue(QStringLiteral("F1"), bookQuantity(goods.value(QStringLiteral("ID")).toLongLong()));
    // a new line's count is what the clerk counts, not a made-up 1
    if (FMxDataSet->state() == platform::DataSetState::Insert) FMxDataSet->setValue(QStringLiteral("SL"), QVariant());
}

// Whether SL is empty is read before the base hook runs and put back afterwards, so an uncounted
// line posts with SL empty and not with a value the base hook set.
void TFrmpd::MxBeforePost(ClientDataSet& ds) {
    const bool uncounted = IsStockTake() && ds.fieldByName(QStringLiteral("SL"))->isNull();
    TfrmStockBill::MxBeforePost(ds);
    if (uncounted) ds.setValue(QStringLiteral("SL"), QVariant());
}

void TFrmpd::sMxDataChange(platform::Field* field) {
    // While LoadStock appends lines, TfrmStockBill's line reaction is skipped and only TfrmComDj's
    // runs, because those lines come with their goods already filled.
    if (m_loadingStock) return TfrmComDj::sMxDataChange(field);
    TfrmStockBill::sMxDataChange(field);
}

// Does nothing outside an editable stock take: not in view mode, and not when the lines grid is
// disabled or read-only. A header without a warehouse is refused with a BillRefusal.
void TFrmpd::LoadStock() {
    if (!IsStockTake() || FOpenMode == BillOpenMode::View || !DBGrid1->isEnabled() || DBGrid1->isReadOnly()) return;
    const qint64 warehouse = FZbDataSet->fieldByName(QStringLiteral("CKID"))->asLargeInt();
    if (warehouse <= 0) throw BillRefusal(QStringLiteral("请先选择盘点仓！"));
    const QString date = FZbDataSet->fieldByName(QStringLiteral("RQ"))->asDate().toString(Qt::ISODate);
    ClientDataSet& d = *FMxDataSet;
    // The open line is finished first, so its goods are posted and counted below and are not
    // loaded a second time.
    FinishOpenLine();
    QSet<qint64> counted;
    {
        platform::RowWalk walk(d);
        // The goods already on a line are collected here, so loading twice adds only what is still
        // missing.
        for (d.first(); !d.eof(); d.next()) counted.insert(d.fieldByName(QStringLiteral("HPID"))->asLargeInt());
    }
    struct Row {
        QVariantMap goods;
        double book;
    };
    QList<Row> rows;
    {
        TempDataSet ds;
        // The book quantity is sum(Flag*SL) of the ledger for this warehouse up to and including
        // the header date. Goods whose sum is 0 are left out, while negative stock is loaded.
        ds->setCommandText(
            QStringLiteral(
                " select H.ID, H.BH, H.PM, H.GG, H.DW, H.JJ, S.QTY from HP H, "
                " (select HPID, sum(Flag*SL) as QTY from Inv_ItemList where CKID = %1 and RQ <= #%2# group by HPID) S "
                " where H.ID = S.HPID and S.QTY <> 0 order by H.BH")
                .arg(warehouse)
                .arg(date));
        ds->open();
        for (ds->first(); !ds->eof(); ds->next()) {
            const qint64 id = ds->value(QStringLiteral("ID")).toLongLong();
            if (counted.contains(id)) continue;
            QVariantMap goods;
            for (const char* name : {"ID", "BH", "PM", "GG", "DW", "JJ"})
                goods.insert(QLatin1String(name), ds->value(QLatin1String(name)));
            // The rows are collected first and appended only after the temporary data set is gone,
            // so the query is not held open while lines are posted.
            rows.append({goods, ds->value(QStringLiteral("QTY")).toDouble()});
        }
    }
    if (rows.isEmpty()) {
        platform::DialogService::inform(QStringLiteral("没有需要载入的库存货品。"), windowTitle(),
                                        platform::MsgIcon::Information);
        return;
    }
    // The flag is restored when the loop ends or throws.
    QScopedValueRollback<bool> loading(m_loadingStock, true);
    for (const Row& r : rows) {
        d.append();
        d.setValue(QStringLiteral("aBH"), r.goods.value(QStringLiteral("BH")));
        // The base FillLine is called, not this class's, so no second ledger query runs per line.
        // F1 comes from the loaded total instead.
        TfrmStockBill::FillLine(r.goods);
        d.setValue(QStringLiteral("F1"), r.book);
        d.setValue(QStringLiteral("SL"), QVariant());
        d.post();
    }
}

// The book quantity belongs to the header's warehouse and date: a change of
// either reads it again for every line, so the posted difference is never
// taken against another warehouse's stock.
void TFrmpd::sZbDataChange(platform::Field* field) {
    TfrmStockBill::sZbDataChange(field);
    // Only a live edit of a stock take's existing header re-reads the book quantities: not while a
    // new header is being set up, and not in browse state. The field name is compared in upper
    // case, so "ckid" counts too.
    if (!field || FNewHeader || !IsStockTake() || FZbDataSet->state() == platform::DataSetState::Browse) return;
    const QString name = field->fieldName().toUpper();
    if (name != QLatin1String("CKID") && name != QLatin1String("RQ")) return;
    ReadBookQuantities();
}

void TFrmpd::ReadBookQuantities() {
    if (!FMxDataSet || !FMxDataSet->isActive()) return;
    // Lines without goods (HPID 0 or below) are left as they are.
    ForEveryLine(*FMxDataSet, [this](ClientDataSet& d) {
        const qint64 goods = d.fieldByName(QStringLiteral("HPID"))->asLargeInt();
        if (goods > 0) d.setValue(QStringLiteral("F1"), bookQuantity(goods));
    });
}

void TFrmpd::MxBeforeApplyUpdates() {
    TfrmStockBill::MxBeforeApplyUpdates();
    if (!IsStockTake()) return;
    ClientDataSet& d = *FMxDataSet;
    // The count n includes lines without goods, so the numbers in the messages match the rows the
    // user sees. Example: goods 17 on rows 2 and 5 gives "第5行与第2行".
    QHash<qint64, int> lineOf;  // goods -> the first line counting it
    platform::RowWalk walk(d);
    int n = 0;
    for (d.first(); !d.eof(); d.next()) {
        ++n;
        const qint64 goods = d.fieldByName(QStringLiteral("HPID"))->asLargeInt();
        if (goods <= 0) continue;
        // An empty count stops the save at the first such line, before the duplicate check for
        // that line.
        if (d.fieldByName(QStringLiteral("SL"))->isNull())
            throw BillRefusal(
                QStringLiteral("第%1行（%2）未录入盘点数量！").arg(n).arg(d.value(QStringLiteral("aBH")).toString()));
        const auto first = lineOf.constFind(goods);
        if (first != lineOf.constEnd())
            throw BillRefusal(QStringLiteral("第%1行与第%2行是同一货品（%3），盘点时每种货品只能录入一行，请合并数量！")
                                  .arg(n)
                                  .arg(*first)
                                  .arg(d.value(QStringLiteral("aBH")).toString()));
        lineOf.insert(goods, n);
    }
}
