/*
 * Builds the shared fixtures of the widget tests: a single process-wide QApplication and two
 * in-memory data sets, each filled through the append, setValue and post cycle and rewound to its
 * first row before it is handed back.
 */
#include "WidgetTestSupport.h"

#include "dataset/Field.h"

#include <QApplication>

namespace widgettest {

using namespace platform;

QApplication& app() {
    // argc and argv are static because QApplication keeps referring to them for its whole life;
    // the instance is made once on the first call and never deleted, so every test shares it.
    static int argc = 1;
    static char name[] = "widgets_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

std::unique_ptr<ClientDataSet> makeLines(const QList<LineRow>& rows) {
    auto ds = std::make_unique<ClientDataSet>();
    // All field definitions are added before createDataSet, and rows are appended only after it.
    ds->addFieldDef({QStringLiteral("HH"), FieldType::Integer});
    ds->addFieldDef({QStringLiteral("aBH"), FieldType::WideString, 14, FieldKind::Data, QStringLiteral("货品编号")});
    FieldDef pm{QStringLiteral("aPM"), FieldType::WideString, 40, FieldKind::Data, QStringLiteral("货品名称")};
    ds->addFieldDef(pm);
    FieldDef sl{QStringLiteral("SL"), FieldType::Float};
    sl.displayFormat = QStringLiteral("#,0.###");
    ds->addFieldDef(sl);
    FieldDef dj{QStringLiteral("DJ"), FieldType::Float};
    dj.displayFormat = QStringLiteral("#,0.###");
    ds->addFieldDef(dj);
    FieldDef je{QStringLiteral("JE"), FieldType::Float};
    je.displayFormat = QStringLiteral("#,0.00");
    ds->addFieldDef(je);
    ds->createDataSet();
    for (const LineRow& r : rows) {
        ds->append();
        ds->setValue(QStringLiteral("HH"), r.hh);
        ds->setValue(QStringLiteral("aBH"), r.code);
        ds->setValue(QStringLiteral("aPM"), r.name);
        ds->setValue(QStringLiteral("SL"), r.sl);
        ds->setValue(QStringLiteral("DJ"), r.dj);
        // JE is computed here and stored, not derived by the data set: a row with SL 2 and DJ 3.5
        // gets JE 7.
        ds->setValue(QStringLiteral("JE"), r.sl * r.dj);
        ds->post();
    }
    // Leaves the cursor on the first row instead of the last one posted.
    ds->first();
    return ds;
}

std::unique_ptr<ClientDataSet> makeGoods() {
    auto ds = std::make_unique<ClientDataSet>();
    ds->addFieldDef({QStringLiteral("BH"), FieldType::WideString, 20});
    ds->addFieldDef({QStringLiteral("PM"), FieldType::WideString, 40});
    ds->addFieldDef({QStringLiteral("GG"), FieldType::WideString, 30});
    ds->createDataSet();
    // Four goods rows, two with codes starting with A and two with B.
    const QList<QStringList> goods = {
        {QStringLiteral("A001"), QStringLiteral("苹果"), QStringLiteral("一级")},
        {QStringLiteral("A002"), QStringLiteral("梨"), QStringLiteral("二级")},
        {QStringLiteral("B010"), QStringLiteral("香蕉"), QStringLiteral("箱")},
        {QStringLiteral("B020"), QStringLiteral("橙子"), QStringLiteral("袋")},
    };
    for (const QStringList& g : goods) {
        ds->append();
        ds->setValue(QStringLiteral("BH"), g[0]);
        ds->setValue(QStringLiteral("PM"), g[1]);
        ds->setValue(QStringLiteral("GG"), g[2]);
        ds->post();
    }
    ds->first();
    return ds;
}

}  // namespace widgettest
