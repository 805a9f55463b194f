// Opening a stored bill from a report row's type name: which data set is
// loaded and which registered bill window shows it, read-only on its own.

#include "ListFixture.h"

#include "bills/BillWindows.h"
#include "bills/OpenBillByType.h"
#include "bills/TfrmComDj.h"

#include "BillKinds.h"
#include "dataset/DataSource.h"

#include <QPointer>
#include <functional>

namespace {

// A bill window that only records how it was asked to show, and the bill its
// header source stood on then.
class Shown : public TfrmComDj {
public:
    Shown(const QString& name, QStringList* log, const std::function<QString()>* bill)
        : TfrmComDj(shopdesk::billKind("CGSH")), m_name(name), m_log(log), m_bill(bill) {}
    // Overriding exec means no modal loop runs. It logs a line such as "TfrmPurIn V single
    // CS2025030001": V for view mode (otherwise ?), " single" when FSingleBill is set, and the
    // bill text only while the fixture's function is set.
    int exec() override {
        m_log->append(QStringLiteral("%1 %2%3%4")
                          .arg(m_name, FOpenMode == BillOpenMode::View ? QStringLiteral("V") : QStringLiteral("?"),
                               FSingleBill ? QStringLiteral(" single") : QString(),
                               *m_bill ? QStringLiteral(" ") + (*m_bill)() : QString()));
        return 0;
    }

private:
    QString m_name;
    QStringList* m_log;
    // This points at the fixture's function, so a test can swap what is read between cases without
    // building the window again.
    const std::function<QString()>* m_bill;
};

// The window classes whose factory and opener entries are replaced for the length of each test.
const char* const kClasses[] = {"TfrmSalOunt", "TfrmSalIn",   "TfrmXssk",    "TfrmPurIn",     "TfrmPurOut",
                                "TfrmCgfk",    "TfrmStockLl", "TfrmStockTl", "TfrmProductIn", "TFrmpd",
                                "TfrmStockdb", "TfrmQtkcbd",  "TfrmFykz",    "TfrmQtsr",      "TfrmLsOut"};

class OpenBill : public ListFixture {
protected:
    void SetUp() override {
        ListFixture::SetUp();
        for (const char* c : kClasses) {
            const QString name = QLatin1String(c);
            // replace returns the entry it displaced. It is kept at the same index as its class in
            // kClasses, so TearDown can put each entry back.
            factories << commands::registry().billWindows.replace(
                name,
                [this, name](const BillWindowRequest&) -> TfrmComDj* { return new Shown(name, &shown, &billShown); });
            // The opener entry is cleared for the test, so only the registered factory remains for
            // each class.
            openers << commands::registry().billOpeners.replace(name, {});
        }
    }
    void TearDown() override {
        // Restores every displaced factory and opener in the same index order in which they were
        // saved.
        for (int i = 0; i < int(std::size(kClasses)); ++i) {
            commands::registry().billWindows.replace(QLatin1String(kClasses[i]), factories[i]);
            commands::registry().billOpeners.replace(QLatin1String(kClasses[i]), openers[i]);
        }
        ListFixture::TearDown();
    }
    QStringList shown;
    std::function<QString()> billShown;  // the bill behind the kind's header source while shown
    QList<BillWindowFactory> factories;
    QList<BillWindowOpener> openers;
};

}  // namespace

TEST_F(OpenBill, TypeNamesLoadTheirKindAndShowItsWindow) {
    // One stored header per kind, each with the columns its query joins on, so that the kind's
    // query finds the row.
    const struct {
        const char* table;
        const char* prefix;
        const char* columns;  // what the kind's query joins on
        const char* values;
    } headers[] = {
        {"XSKDZB", "XS", "KHID,CKID", "1,1"},
        {"XSTHZB", "XT", "KHID,CKID", "1,1"},
        {"XSSKZB", "XS", "KHID,SFKFSID,ZHID", "1,1,1"},
        {"XSDDZB", "XD", "KHID", "1"},
        {"CGSHZB", "CS", "GYSID,CKID", "1,1"},
        {"CGTHZB", "CT", "GYSID,CKID", "1,1"},
        {"CGFKZB", "CF", "GYSID,SFKFSID,ZHID", "1,1,1"},
        {"CGDDZB", "CD", "GYSID", "1"},
        {"LLZB", "LL", "CKID", "1"},
        {"TLZB", "TL", "CKID", "1"},
        {"CPJCZB", "CJ", "CKID", "1"},
        {"KCPDZB", "PD", "CKID", "1"},
        {"CKDBZB", "DB", "DCCID,DRCID", "1,2"},
        {"QTKCBDZB", "QB", "CKID,QTKCBDLXID", "1,2"},
        {"FYKZZB", "KZ", "SFKFSID,ZHID", "1,1"},
        {"QTSRZB", "SR", "SFKFSID,ZHID", "1,1"},
    };
    // Every table gets the same ID, so one id argument reaches each kind. XSKDZB and XSSKZB share
    // the prefix XS and so share a bill number.
    for (const auto& h : headers)
        exec(QStringLiteral("insert into %1(ID,DJBH,RQ,uFlag,%2) values (2025030001,'%3',#2025-03-14#,1,%4)")
                 .arg(QLatin1String(h.table), QLatin1String(h.columns),
                      QLatin1String(h.prefix) + QStringLiteral("2025030001"), QLatin1String(h.values)));

    // Several type names map onto one kind. An empty window means the name only loads the kind's
    // data set.
    const struct {
        const char* type;
        const char* dataSet;
        const char* billNo;
        const char* window;  // "" when the kind is only loaded
    } cases[] = {
        {"销售出库", "Xskdzb", "XS2025030001", "TfrmSalOunt"},
        {"现金销售", "Xskdzb", "XS2025030001", "TfrmSalOunt"},
        {"挂帐销售", "Xskdzb", "XS2025030001", "TfrmSalOunt"},
        {"销售退货", "Xsthzb", "XT2025030001", "TfrmSalIn"},
        {"销售收款", "Xsskzb", "XS2025030001", "TfrmXssk"},
        {"销售订单", "Xsddzb", "XD2025030001", ""},
        {"采购收货", "Cgshzb", "CS2025030001", "TfrmPurIn"},
        {"采购入库", "Cgshzb", "CS2025030001", "TfrmPurIn"},
        {"现金采购", "Cgshzb", "CS2025030001", "TfrmPurIn"},
        {"挂帐采购", "Cgshzb", "CS2025030001", "TfrmPurIn"},
        {"采购退货", "Cgthzb", "CT2025030001", "TfrmPurOut"},
        {"采购付款", "Cgfkzb", "CF2025030001", "TfrmCgfk"},
        {"采购订单", "Cgddzb", "CD2025030001", ""},
        {"领料", "Llzb", "LL2025030001", "TfrmStockLl"},
        {"退料", "Tlzb", "TL2025030001", "TfrmStockTl"},
        {"产品进仓", "Cpjczb", "CJ2025030001", "TfrmProductIn"},
        {"盘亏盘盈", "Kcpdzb", "PD2025030001", "TFrmpd"},
        {"库存调整", "Kcpdzb", "PD2025030001", "TFrmpd"},
        {"仓库调拨", "Ckdbzb", "DB2025030001", "TfrmStockdb"},
        {"仓库调入", "Ckdbzb", "DB2025030001", "TfrmStockdb"},
        {"仓库调出", "Ckdbzb", "DB2025030001", "TfrmStockdb"},
        {"库存变动", "Qtkcbdzb", "QB2025030001", "TfrmQtkcbd"},
        {"其它库存变动-减少", "Qtkcbdzb", "QB2025030001", "TfrmQtkcbd"},
        {"其它库存变动-增加", "Qtkcbdzb", "QB2025030001", "TfrmQtkcbd"},
        {"退还过程", "Qtkcbdzb", "QB2025030001", ""},
        {"费用开支", "Fykzzb", "KZ2025030001", "TfrmFykz"},
        {"其它收入", "Qtsrzb", "SR2025030001", "TfrmQtsr"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        shown.clear();
        platform::ClientDataSet* set = data->findDataSet(QLatin1String(c.dataSet));
        ASSERT_NE(set, nullptr);
        const QList<platform::DataSource*> sources = set->dataSources();
        ASSERT_FALSE(sources.isEmpty());
        // The closure reads the bill through the source's current data set, which shows whether
        // the window gave the source a set of its own. The QPointer makes it return "?" if the
        // source has been destroyed.
        billShown = [source = QPointer<platform::DataSource>(sources.first())] {
            platform::ClientDataSet* ds = source ? source->dataSet() : nullptr;
            return ds && ds->isActive() && ds->recordCount() == 1 ? ds->value(QStringLiteral("DJBH")).toString()
                                                                  : QStringLiteral("?");
        };
        // The set is closed first, so in a case without a window an active set proves that the
        // open loaded it.
        set->close();
        EXPECT_TRUE(OpenBillByType(QString::fromUtf8(c.type), 2025030001));
        if (*c.window) {
            // shown from a data set of its own: the module's set is left as it was
            EXPECT_EQ(shown,
                      QStringList{QLatin1String(c.window) + QStringLiteral(" V single ") + QLatin1String(c.billNo)});
            // After showing, the module's set is still closed and the source points back at it.
            // The window's own set was therefore only temporary.
            EXPECT_FALSE(set->isActive());
            EXPECT_EQ(sources.first()->dataSet(), set);
        } else {
            EXPECT_TRUE(shown.isEmpty());
            ASSERT_TRUE(set->isActive());
            ASSERT_EQ(set->recordCount(), 1);
            EXPECT_EQ(set->value(QStringLiteral("DJBH")).toString(), QLatin1String(c.billNo));
        }
    }
    // Not one dialog appeared across all of the cases above.
    EXPECT_TRUE(dialogs->prompts().isEmpty());

    // a list of the kind open meanwhile keeps its rows, its position and its query
    exec(QStringLiteral(
        "insert into CGSHZB(ID,DJBH,RQ,uFlag,GYSID,CKID) values (2025030002,'CS2025030002',#2025-03-14#,0,1,1)"));
    platform::ClientDataSet* list = data->findDataSet(QStringLiteral("Cgshzb"));
    list->close();
    list->setCommandText(QStringLiteral("select * from CGSHZB order by ID"));
    list->open();
    list->last();
    billShown = [source = QPointer<platform::DataSource>(list->dataSources().value(0))] {
        platform::ClientDataSet* ds = source ? source->dataSet() : nullptr;
        return ds && ds->isActive()
                   ? QStringLiteral("%1 of %2").arg(ds->value(QStringLiteral("DJBH")).toString()).arg(ds->recordCount())
                   : QStringLiteral("?");
    };
    shown.clear();
    EXPECT_TRUE(OpenBillByType(QStringLiteral("采购收货"), 2025030001));
    // The window saw only the one requested bill ("of 1"), while the list kept both rows, its
    // current row and its query text.
    EXPECT_EQ(shown, QStringList{QStringLiteral("TfrmPurIn V single CS2025030001 of 1")});
    EXPECT_EQ(list->recordCount(), 2);
    EXPECT_EQ(list->value(QStringLiteral("DJBH")).toString(), QStringLiteral("CS2025030002"));
    EXPECT_EQ(list->commandText(), QStringLiteral("select * from CGSHZB order by ID"));
    billShown = nullptr;

    // what cannot be opened says so in one box and opens nothing
    shown.clear();
    // A zero, negative or null id is refused with exactly one message box each time.
    for (const QVariant& id : {QVariant(0), QVariant(-3), QVariant()}) {
        dialogs->clear();
        EXPECT_FALSE(OpenBillByType(QStringLiteral("挂帐采购"), id));
        EXPECT_EQ(messages(), QStringList{QStringLiteral("不能打开此单据。")});
    }
    // An empty or unknown type name gives one prompt with the failure caption instead of the
    // message box.
    for (const char* type : {"", "没有的类型"}) {
        dialogs->clear();
        EXPECT_FALSE(OpenBillByType(QString::fromUtf8(type), 2025030001));
        ASSERT_EQ(dialogs->prompts().size(), 1);
        EXPECT_EQ(dialogs->prompts()[0].message.caption, QStringLiteral("操作失败"));
    }
    EXPECT_TRUE(shown.isEmpty());
}

// Every report name of every kind opens a stored bill of that kind: in the
// kind's window, read-only on its own, or (a kind without window) loaded into
// its header set. A kind added to the table is opened without a line here.
TEST_F(OpenBill, EveryKindOpensByEachOfItsTypeNames) {
    // IDs start at 2025040001 and go up by one per kind, so each kind's bill number is distinct,
    // for example a kind with prefix CS gets CS2025040001.
    qint64 id = 2025040001;
    for (const shopdesk::BillKind& kind : shopdesk::billKinds()) {
        // Kinds with no type names at all are skipped.
        if (kind.typeNames.empty() && kind.loadTypeNames.empty()) continue;
        SCOPED_TRACE(kind.code);
        const QString table = QLatin1String(kind.headerTable);
        const QString billNo = QStringLiteral("%1%2").arg(QLatin1String(kind.prefix)).arg(id);
        // the other stock change's query joins its change type
        const bool typed = table == QLatin1String("QTKCBDZB");
        exec(QStringLiteral("insert into %1(ID,DJBH,RQ,uFlag%2) values (%3,'%4',#2025-04-14#,0%5)")
                 .arg(table, typed ? QStringLiteral(",QTKCBDLXID") : QString())
                 .arg(id)
                 .arg(billNo, typed ? QStringLiteral(",1") : QString()));
        platform::ClientDataSet* set = data->findDataSet(QLatin1String(kind.dataSet));
        ASSERT_NE(set, nullptr);
        // Names from typeNames expect the window. A kind whose window string is empty falls
        // through to the loading check, as do names from loadTypeNames.
        auto opens = [&](const char* type, bool inWindow) {
            SCOPED_TRACE(type);
            shown.clear();
            set->close();
            EXPECT_TRUE(OpenBillByType(QString::fromUtf8(type), id));
            if (inWindow && *kind.window) {
                EXPECT_EQ(shown, QStringList{QLatin1String(kind.window) + QStringLiteral(" V single")});
            } else {
                EXPECT_TRUE(shown.isEmpty());
                ASSERT_TRUE(set->isActive());
                EXPECT_EQ(set->value(QStringLiteral("DJBH")).toString(), billNo);
            }
        };
        for (const char* type : kind.typeNames) opens(type, true);
        for (const char* type : kind.loadTypeNames) opens(type, false);
        ++id;
    }
    // The message texts are joined into the failure output, so an unexpected dialog can be read.
    EXPECT_TRUE(dialogs->prompts().isEmpty()) << messages().join(u'\n').toStdString();
}
