#pragma once
// A small concrete bill of the purchase receipt's kind, configured as a real
// bill configures the framework: grid columns, header controls, the lines'
// query in IniRecord, defaults of a new header and the completion of a line
// from its goods code. Of the kind's required header fields only those with
// a control are checked: here the date, the number and the salesman.

#include "BillKinds.h"
#include "bills/TfrmComDj.h"
#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "session/SessionState.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataControls.h"
#include "widgets/DataGrid.h"

#include <QGridLayout>
#include <QLabel>

class TestBill : public TfrmComDj {
public:
    explicit TestBill(QWidget* parent = nullptr) : TfrmComDj(shopdesk::billKind("CGSH"), parent) {
        setWindowTitle(QStringLiteral("采购收货单"));
        DBNavigator1->setDataSource(Data->sCgshzb);
        DBGrid1->setDataSource(Data->sCgsh);
        QVector<platform::GridColumn> columns;
        for (const auto& [field, title] :
             {std::pair{"HH", "行号"}, std::pair{"aBH", "货品编号"}, std::pair{"aPM", "货品名称"},
              std::pair{"SL", "数量"}, std::pair{"DJ", "单价"}, std::pair{"cJE", "金额"}}) {
            platform::GridColumn c;
            c.fieldName = QString::fromUtf8(field);
            c.title = QString::fromUtf8(title);
            columns.append(c);
        }
        DBGrid1->setColumns(columns);
        auto* ywyLabel = new QLabel(QStringLiteral("业务员"), Panel3);
        YWY = new platform::DBEdit(Panel3);
        YWY->setObjectName(QStringLiteral("DBEditYWY"));
        YWY->setDataSource(Data->sCgshzb);
        YWY->setDataField(QStringLiteral("YWY"));
        auto* bzLabel = new QLabel(QStringLiteral("备注"), Panel3);
        BZ = new platform::DBEdit(Panel3);
        BZ->setObjectName(QStringLiteral("DBEditBZ"));
        BZ->setDataSource(Data->sCgshzb);
        BZ->setDataField(QStringLiteral("BZ"));
        Panel3Layout->addWidget(ywyLabel, 0, 0);
        Panel3Layout->addWidget(YWY, 0, 1);
        Panel3Layout->addWidget(bzLabel, 1, 0);
        Panel3Layout->addWidget(BZ, 1, 1);
    }

    void IniRecord() override {
        const qint64 id =
            FZbDataSet->isEmpty() ? -1 : FZbDataSet->fieldByName(QStringLiteral("ID"))->value().toLongLong();
        FMxDataSet->close();
        FMxDataSet->setCommandText(QStringLiteral("select D.*, H.BH as aBH, H.PM as aPM from CGSH D left join HP H "
                                                  "on D.HPID = H.ID where D.ZBID = %1 order by D.HH%2")
                                       .arg(id)
                                       .arg(breakReload ? QStringLiteral(" no such clause") : QString()));
        TfrmComDj::IniRecord();
    }

    void ZbOnNewRecord(platform::ClientDataSet& ds) override {
        TfrmComDj::ZbOnNewRecord(ds);
        const QString date = BillDateText.isEmpty() ? Data->cn->getServerDate() : BillDateText;
        ds.setValue(QStringLiteral("RQ"), QDate::fromString(date, Qt::ISODate));
        ds.setValue(QStringLiteral("CKID"), 1);
        ds.setValue(QStringLiteral("GYSID"), 1);
        ds.setValue(QStringLiteral("CZY"), LoginUserName);
        ds.setValue(QStringLiteral("DJBH"), MakeBillNo(QStringLiteral("CS"), date, QStringLiteral("CGSH")));
    }

    // A goods code typed or picked completes the line.
    void sMxDataChange(platform::Field* field) override {
        TfrmComDj::sMxDataChange(field);
        if (!field || field->fieldName() != QLatin1String("aBH") || field->asString().isEmpty()) return;
        platform::ClientDataSet* goods = GetTempDataSet();
        goods->setCommandText(QStringLiteral("select ID, PM, JJ from HP where BH = ") + QuotedStr(field->asString()));
        goods->open();
        if (!goods->isEmpty()) {
            FMxDataSet->setValue(QStringLiteral("HPID"), goods->value(QStringLiteral("ID")));
            FMxDataSet->setValue(QStringLiteral("aPM"), goods->value(QStringLiteral("PM")));
            FMxDataSet->setValue(QStringLiteral("DJ"), goods->value(QStringLiteral("JJ")));
        }
        goods->close();
    }

    void TotalField(char kind, platform::Field* field) override {
        totals.append(QString(QLatin1Char(kind)) + (field ? field->fieldName() : QString()));
    }

    platform::DBEdit* YWY;
    platform::DBEdit* BZ;
    QString BillDateText;      // date of new bills; empty: the server's
    bool breakReload = false;  // the lines' query fails (a server gone, say)
    QStringList totals;        // TotalField calls, kind and field
};
