#include "TFrmpd.h"

#include "BillKinds.h"

#include "BillLines.h"
#include "BillRefusal.h"
#include "BillWindows.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "dataset/RowWalk.h"
#include "widgets/DataGrid.h"

#include <QGridLayout>
#include <QHash>
#include <QLabel>

using platform::ClientDataSet;

namespace {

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
    FBillKind = QStringLiteral("KCPD");
}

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
    if (kind == QLatin1String("KCTZ")) {
        setWindowTitle(QStringLiteral("库存调整单"));
        if (auto* label = qobject_cast<QLabel*>(Panel3Layout->itemAtPosition(0, 0)->widget()))
            label->setText(QStringLiteral("仓  库"));
    } else if (kind == QLatin1String("KCPD")) {
        setWindowTitle(QStringLiteral("盘点单"));
        show(true, QStringLiteral("盘点数量"));
    }
}

bool TFrmpd::IsStockTake() const { return windowTitle() == QStringLiteral("盘点单"); }

double TFrmpd::bookQuantity(qint64 goodsId) const {
    const QString date = FZbDataSet->fieldByName(QStringLiteral("RQ"))->asDate().toString(Qt::ISODate);
    const qint64 warehouse = FZbDataSet->fieldByName(QStringLiteral("CKID"))->asLargeInt();
    ClientDataSet* ds = GetTempDataSet();
    return GetStockQty(goodsId, date, warehouse, *ds);
}

void TFrmpd::FillLine(const QVariantMap& goods) {
    TfrmStockBill::FillLine(goods);
    if (IsStockTake())
        FMxDataSet->setValue(QStringLiteral("F1"), bookQuantity(goods.value(QStringLiteral("ID")).toLongLong()));
}

// The book quantity belongs to the header's warehouse and date: a change of
// either reads it again for every line, so the posted difference is never
// taken against another warehouse's stock.
void TFrmpd::sZbDataChange(platform::Field* field) {
    TfrmStockBill::sZbDataChange(field);
    if (!field || FNewHeader || !IsStockTake() || FZbDataSet->state() == platform::DataSetState::Browse) return;
    const QString name = field->fieldName().toUpper();
    if (name != QLatin1String("CKID") && name != QLatin1String("RQ")) return;
    ReadBookQuantities();
}

void TFrmpd::ReadBookQuantities() {
    if (!FMxDataSet || !FMxDataSet->isActive()) return;
    ForEveryLine(*FMxDataSet, [this](ClientDataSet& d) {
        const qint64 goods = d.fieldByName(QStringLiteral("HPID"))->asLargeInt();
        if (goods > 0) d.setValue(QStringLiteral("F1"), bookQuantity(goods));
    });
}

void TFrmpd::MxBeforeApplyUpdates() {
    TfrmStockBill::MxBeforeApplyUpdates();
    if (!IsStockTake()) return;
    ClientDataSet& d = *FMxDataSet;
    QHash<qint64, int> lineOf;  // goods -> the first line counting it
    platform::RowWalk walk(d);
    int n = 0;
    for (d.first(); !d.eof(); d.next()) {
        ++n;
        const qint64 goods = d.fieldByName(QStringLiteral("HPID"))->asLargeInt();
        if (goods <= 0) continue;
        const auto first = lineOf.constFind(goods);
        if (first != lineOf.constEnd())
            throw BillRefusal(QStringLiteral("第%1行与第%2行是同一货品（%3），盘点时每种货品只能录入一行，请合并数量！")
                                  .arg(n)
                                  .arg(*first)
                                  .arg(d.value(QStringLiteral("aBH")).toString()));
        lineOf.insert(goods, n);
    }
}

SHOPDESK_BILL_WINDOW_FACTORY(TFrmpd, CreateStockBill<TFrmpd>)
