/*
 * Helpers for bill lines: looking goods up by code, the invoice types with their tax rates,
 * walking every line to change it, and the query that loads a bill's lines. ForEveryLine settles
 * any pending edit, walks all rows with an edit and post on each, then starts a fresh empty line
 * again when it cancelled one.
 */
#include "BillLines.h"

#include "data/SqlServices.h"
#include "data/TempDataSet.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "dataset/RowWalk.h"

#include <QStringList>
#include <functional>

using platform::ClientDataSet;
using platform::DataSetState;

QVariantMap GoodsOfCode(const QString& code) {
    QVariantMap goods;
    TempDataSet ds;
    // A scanner gives the bar code, a clerk may type the mnemonic: each is
    // tried after the code itself, as the till does.
    const QString q = QuotedStr(code);
    // Tried in order: code (BH), bar code, then mnemonic (S1). The first rule with a row decides.
    for (const QString& where :
         {QStringLiteral("BH = ") + q, QStringLiteral("BARCODE = ") + q, QStringLiteral("S1 = ") + q}) {
        ds->close();
        // Two rows are enough to tell a single match from a duplicate.
        ds->setCommandText(QStringLiteral("select top 2 * from HP where ") + where + QStringLiteral(" order by ID"));
        ds->open();
        ds->fetchAll();
        if (ds->recordCount() == 0) continue;
        // two goods of one bar code or mnemonic: the picker decides
        if (ds->recordCount() > 1 && !where.startsWith(QLatin1String("BH"))) break;
        ds->first();
        for (int i = 0; i < ds->fieldCount(); ++i)
            goods.insert(ds->field(i)->fieldName().toUpper(), ds->field(i)->value());
        break;
    }
    return goods;
}

QStringList InvoiceTypes() {
    return {QStringLiteral("收据"), QStringLiteral("普通发票"), QStringLiteral("增值税发票")};
}

double InvoiceTaxRate(const QString& invoiceType) {
    static const double rates[] = {0, 3, 17};
    // The rate sits at the type's index in InvoiceTypes. "普通发票" is index 1, giving 3. Any unknown
    // type gives 0.
    const int i = InvoiceTypes().indexOf(invoiceType.trimmed());
    return i >= 0 ? rates[i] : 0;
}

void ForEveryLine(ClientDataSet& lines, const std::function<void(ClientDataSet&)>& change) {
    if (!lines.isActive()) return;
    bool reopenNewLine = false;
    // A pending new line counts as empty when its aBH is blank, or, with no aBH field, when HPID
    // is 0. An empty line is cancelled rather than posted as a line without goods.
    if (lines.state() == DataSetState::Insert) {
        platform::Field* code = lines.findField(QStringLiteral("aBH"));
        platform::Field* goods = lines.findField(QStringLiteral("HPID"));
        const bool empty = (code && code->asString().trimmed().isEmpty()) || (!code && goods && goods->asFloat() == 0);
        // a new line without goods holds nothing yet: it is started again after the walk
        if (empty) {
            lines.cancel();
            reopenNewLine = true;
        } else {
            lines.post();
        }
    } else if (lines.state() == DataSetState::Edit) {
        lines.post();
    }
    // With no rows left to walk, only the cancelled new line is started again.
    if (lines.isEmpty()) {
        if (reopenNewLine) lines.append();
        return;
    }
    {
        platform::RowWalk walk(lines);
        for (lines.first(); !lines.eof(); lines.next()) {
            // Each row is put in edit, changed by the callback and posted before the cursor moves
            // on.
            lines.edit();
            change(lines);
            lines.post();
        }
    }
    if (reopenNewLine) lines.append();
}

void SetOnEveryLine(ClientDataSet& lines, const QString& field, const QVariant& value) {
    // fieldByName is used, so the field must exist on the lines data set.
    ForEveryLine(lines, [&](ClientDataSet& d) { d.fieldByName(field)->setValue(value); });
}

QString LinesQuery(const QString& lineTable, qint64 headerId) {
    return QStringLiteral(
               "select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG from %1 M, HP H, M inner "
               "join H on M.HPID=H.ID where ZBID = %2 order by M.HH")
        .arg(lineTable)
        .arg(headerId);
}
