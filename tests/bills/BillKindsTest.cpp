// The bill-kind table as the program uses it: every table belongs to one
// kind, every window a kind names is the program's and edits that kind,
// every menu item a kind names does something.

#include "TestRegistry.h"
#include "WindowFixture.h"

#include "BillKinds.h"
#include "bills/BillWindows.h"
#include "bills/TfrmComDj.h"
#include "commands/MenuCommands.h"

#include <QSet>
#include <memory>

namespace {

class BillKinds : public WindowFixture {
protected:
    BillKinds() : WindowFixture("bills_tests") {}
};

// Windows of kinds the table already knows and the program does not build yet.
const QSet<QString> kWindowsToCome{};

}  // namespace

TEST(BillKindTable, EveryTableAndCodeBelongsToOneKind) {
    QSet<QString> codes;
    for (const shopdesk::BillKind& kind : shopdesk::billKinds()) {
        SCOPED_TRACE(kind.code);
        EXPECT_FALSE(codes.contains(QLatin1String(kind.code)));
        codes.insert(QLatin1String(kind.code));
        EXPECT_EQ(shopdesk::billKindOfCode(kind.code), &kind);
        for (const char* table : {kind.headerTable, kind.lineTable, kind.extraTable}) {
            if (*table) {
                EXPECT_EQ(shopdesk::billKindOfTable(table), &kind) << table;
            }
        }
        EXPECT_TRUE(shopdesk::isHeaderTable(kind, QString::fromLatin1(kind.headerTable).toLower().toStdString()));
        if (*kind.referSource) {
            EXPECT_NE(shopdesk::billKindOfCode(kind.referSource), nullptr);
        }
        // a settled kind's payer is a kind whose lines name the bills they settle
        if (*kind.settledBy) {
            const shopdesk::BillKind* payer = shopdesk::billKindOfCode(kind.settledBy);
            ASSERT_NE(payer, nullptr);
            EXPECT_EQ(shopdesk::settlingKind(kind), payer);
            EXPECT_NE(*payer->payerName, '\0');
            EXPECT_NE(*payer->payerPartner, '\0');
            EXPECT_NE(QString::fromLatin1(payer->headerRequired).indexOf(QLatin1String(payer->payerPartner)), -1)
                << "the partner an audit requires";
            EXPECT_TRUE(payer->linesCarrySource);
        }
        // a kind the user edits is granted, numbered and checked
        if (*kind.window) {
            EXPECT_NE(*kind.rightsObject, '\0');
            EXPECT_NE(*kind.prefix, '\0');
            EXPECT_NE(*kind.dataSet, '\0');
            EXPECT_NE(*kind.readQuery, '\0');
        }
    }
}

TEST_F(BillKinds, EveryWindowInTheTableEditsItsKind) {
    for (const shopdesk::BillKind& kind : shopdesk::billKinds()) {
        if (!*kind.window) continue;
        SCOPED_TRACE(kind.code);
        const QString windowClass = QLatin1String(kind.window);
        if (kWindowsToCome.contains(windowClass)) {
            EXPECT_FALSE(HasBillWindowClass(windowClass)) << "built now: take it out of the windows to come";
            continue;
        }
        std::unique_ptr<TfrmComDj> window(CreateBillWindow(windowClass));
        ASSERT_NE(window, nullptr) << kind.window;
        EXPECT_EQ(&window->Kind(), &kind);
    }
}

TEST(BillKindTable, EveryMenuItemInTheTableDoesSomething) {
    fillTestRegistry();
    for (const shopdesk::BillKind& kind : shopdesk::billKinds()) {
        if (!*kind.menu) continue;
        SCOPED_TRACE(kind.menu);
        const QString item = QLatin1String(kind.menu);
        EXPECT_TRUE(commands::menuCommand(item) || commands::isPendingMenuItem(item));
    }
}
