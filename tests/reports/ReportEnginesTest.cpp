// The report windows over the fixture month, against a server keeping the
// account set in SQLite and against one keeping it in PostgreSQL: the same
// fields (names, types, sizes) and the same cells as the grid shows them.

#include "CashMonth.h"
#include "ReportFixture.h"

#include "FieldTypes.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "reports/TFrmRPTCkMx.h"
#include "reports/TFrmRPTCkkcBj.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "reports/TFrmRptCGHZ.h"
#include "reports/TFrmRptCGMX.h"
#include "reports/TFrmRptSzHZ.h"
#include "reports/TFrmRptSzLsz.h"
#include "reports/TFrmRptSzMx.h"
#include "reports/TFrmRptXSMLHZ.h"
#include "reports/TFrmRptXSMLMX.h"
#include "reports/TFrmRptXSVIPMX.h"
#include "reports/TFrmRptXjyhHZ.h"
#include "reports/TFrm_Static_Month.h"

#include <QLineEdit>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Shown = std::vector<std::pair<std::string, std::string>>;

// "name:type(size), ..." and then every row's cells as shown. A number is
// "number": SQLite types a computed one by its first value (a 0 from
// switch(..., 0, ...) makes an integer field), PostgreSQL by the expression;
// the server's corpus tests compare the types of table columns. Rows are
// sorted: rows a report's ORDER BY ties (the two lines of a transfer) come in
// either order; the corpus tests compare the order of sorted results.
std::string shown(TFrmRptModal& report) {
    platform::ClientDataSet* ds = report.cdsQry;
    if (!ds->isActive()) return "(closed)";
    QStringList rows, fields;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const platform::Field* f = ds->field(i);
        const QString type = shopdesk::isNumeric(f->dataType()) && f->dataType() != shopdesk::FieldType::SmallInt
                                 ? u"number"_s
                                 : shopdesk::fieldTypeName(f->dataType());
        fields << u"%1:%2(%3)"_s.arg(f->fieldName(), type).arg(f->size());
    }
    for (ds->first(); !ds->eof(); ds->next()) {
        QStringList cells;
        for (int i = 0; i < ds->fieldCount(); ++i) cells << ds->field(i)->displayText();
        rows << cells.join(u"|"_s);
    }
    rows.sort();
    return (fields.join(u", "_s) + u"\n"_s + rows.join(u"\n"_s)).toStdString();
}

class ReportEnginesTest : public ReportFixture {
protected:
    Shown runAll() {
        Shown out;
        auto take = [&](const char* name, TFrmRptModal& report) {
            run(report);
            out.emplace_back(name, shown(report));
        };
        {
            TFrmRptCGMX r;
            take("purchase detail", r);
        }
        {
            TFrmRptCGHZ r;
            take("purchase summary", r);
        }
        {
            TFrmRptXSMLHZ r;
            take("gross profit summary", r);
        }
        {
            TFrmRptXSMLMX r;
            take("gross profit detail", r);
        }
        {
            TFrmRptXSVIPMX r;
            take("member purchases", r);
        }
        {
            TFrmRPTCkkcHz r;
            take("stock ledger totals", r);
        }
        {
            TFrmRPTCkMx r;
            take("stock detail ledger", r);
        }
        {
            TFrmRPTCkkcBj r;
            take("stock alarm list", r);
        }
        {
            TFrm_Static_Month r({u"月采购分析"_s,
                                 u"( select b.* from cgshzb  a , cgsh b,  CK C  where a.CKID = C.ID and a.id=b.zbid "
                                 u"and a.uflag =1)"_s,
                                 u"hpid"_s, u"物品名称"_s, u"rq"_s, u"sl"_s, u"sl*dj"_s, u"hp"_s, u"id"_s, u"pm"_s});
            r.show();
            r.edtYear->setText(u"2025"_s);
            r.btnFind->click();
            out.emplace_back("monthly analysis", shown(r));
        }
        // The cash reports over a month of money movements.
        addCashMonth(*server);
        {
            TFrmRptXjyhHZ r;
            take("account totals", r);
        }
        {
            TFrmRptSzLsz r;
            take("money journal", r);
        }
        {
            TFrmRptSzHZ r;
            take("income and expense summary", r);
        }
        {
            TFrmRptSzMx r;
            take("income and expense detail", r);
        }
        return out;
    }
};

TEST_F(ReportEnginesTest, PostgresShowsWhatSqliteShows) {
    if (!PgTestSchema::conninfo()) GTEST_SKIP() << "PostgreSQL cases skipped: SHOPDESK_TEST_PG is not set";
    const Shown lite = runAll();
    // The same month again, the account set now kept in PostgreSQL.
    TearDown();
    engine = jetsql::Engine::Postgres;
    SetUp();
    const Shown pg = runAll();
    ASSERT_EQ(pg.size(), lite.size());
    for (std::size_t i = 0; i < lite.size(); ++i) {
        SCOPED_TRACE(lite[i].first);
        EXPECT_NE(lite[i].second.back(), '\n') << "no rows: " << lite[i].second;
        EXPECT_EQ(pg[i].second, lite[i].second);
    }
    EXPECT_TRUE(dialogs->prompts().isEmpty());
}

}  // namespace
