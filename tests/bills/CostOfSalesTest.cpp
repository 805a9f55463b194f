// What a sale costs: the posting values stock leaving at the moving-average
// cost of the stock on hand (its value over its quantity) and keeps that cost
// on the sale's line, so the stock is valued at cost and a purchase price
// changed later moves no past figure.
//
//   buy 10 x 5.00            stock 10, 50.00    average 5.00
//   sell 5                   stock  5, 25.00    cost 5.00
//   buy 10 x 8.00            stock 15, 105.00   average 7.00
//   sell 5                   stock 10, 70.00    cost 7.00

#include "BillFixture.h"

#include "BillKinds.h"
#include "data/SqlServices.h"
#include "reports/TFrmRPTCkkcHz.h"
#include "reports/TFrmRptXSMLHZ.h"

#include <QDate>

using namespace Qt::StringLiterals;
using platform::ClientDataSet;

namespace {

struct Kind {
    const char* code;    // the bill kind: XSKD
    const char* header;  // XSKDZB
    const char* lines;   // XSKD
    const char* prefix;  // XS
};

constexpr Kind kPurchase{"CGSH", "CGSHZB", "CGSH", "CS"};
constexpr Kind kSale{"XSKD", "XSKDZB", "XSKD", "XS"};
constexpr Kind kRetail{"LSKD", "LSKDZB", "LSKD", "PS"};

}  // namespace

class CostOfSales : public BillFixture {
protected:
    void SetUp() override {
        BillFixture::SetUp();
        m_header = data->tempDataSet();
        m_header->setCommandText(u"select * from CGSHZB where ID = -1"_s);
        m_header->open();
        m_lines = data->tempDataSet();
    }

    // A bill of one line of goods 1 in warehouse 1, saved and (but for the
    // retail sale, which posts when saved) audited; returns its number.
    QString enter(const Kind& kind, double sl, double dj) {
        openOn(kind, -1);
        ClientDataSet& h = *m_header;
        h.append();
        const QString no = MakeBillNo(QLatin1String(kind.prefix), m_date, QLatin1String(kind.code));
        h.setValue(u"DJBH"_s, no);
        h.setValue(u"RQ"_s, QDate::fromString(m_date, Qt::ISODate));
        h.setValue(u"CKID"_s, 1);
        h.setValue(u"YWY"_s, u"张伟"_s);
        h.setValue(u"CZY"_s, u"系统管理员"_s);
        h.setValue(u"uFlag"_s, 0);
        h.post();
        ClientDataSet& d = *m_lines;
        d.append();
        d.setValue(u"HPID"_s, 1);
        d.setValue(u"SL"_s, sl);
        d.setValue(u"DJ"_s, dj);
        d.setValue(u"NSL"_s, 1);
        d.setValue(u"CKID"_s, 1);
        d.post();
        SaveAsItsWindow(tables(kind), *data->cn);
        if (&kind != &kRetail) {
            openOn(kind, h.value(u"ID"_s).toLongLong());
            BillStore(tables(kind)).audit();
        }
        return no;
    }

    double lineCost(const Kind& kind, const QString& no) {
        return scalar(u"select D.CBDJ from %1 D, %2 M where D.ZBID = M.ID and M.DJBH = '%3'"_s.arg(
                          QLatin1String(kind.lines), QLatin1String(kind.header), no))
            .toDouble();
    }
    double ledgerAmount(const QString& no) {
        return scalar(u"select sum(JE * Flag) from Inv_ItemList where DJBH = '%1'"_s.arg(no)).toDouble();
    }
    QStringList report(const QString& sql) {
        QStringList out;
        SqlToStrings(out, sql, *data->Tmp);
        return out;
    }

    QString m_date = u"2026-03-10"_s;

private:
    void openOn(const Kind& kind, qint64 id) {
        m_header->close();
        m_header->setCommandText(u"select * from %1 where ID = %2"_s.arg(QLatin1String(kind.header)).arg(id));
        m_header->open();
        m_lines->close();
        m_lines->setCommandText(
            u"select * from %1 where ZBID = %2 order by HH"_s.arg(QLatin1String(kind.lines)).arg(id));
        m_lines->open();
    }
    BillTables tables(const Kind& kind) { return BillTablesOf(shopdesk::billKind(kind.code), m_header, m_lines); }

    ClientDataSet* m_header = nullptr;
    ClientDataSet* m_lines = nullptr;
};

TEST_F(CostOfSales, SalesCostTheMovingAverageAndALaterPurchasePriceMovesNoPastFigure) {
    for (const Kind* sale : {&kSale, &kRetail}) {
        SCOPED_TRACE(sale->code);
        server->runTool("001", u"delete from Inv_ItemList"_s);
        ExecSql(u"update HP set JJ = 1 where ID = 1"_s);
        enter(kPurchase, 10, 5);
        const QString first = enter(*sale, 5, 9.9);
        m_date = u"2026-03-20"_s;
        enter(kPurchase, 10, 8);
        const QString second = enter(*sale, 5, 9.9);
        m_date = u"2026-03-10"_s;
        EXPECT_DOUBLE_EQ(lineCost(*sale, first), 5);
        EXPECT_DOUBLE_EQ(lineCost(*sale, second), 7);
        EXPECT_DOUBLE_EQ(ledgerAmount(first), -25);
        EXPECT_DOUBLE_EQ(ledgerAmount(second), -35);

        // the stock is valued at cost: 10 left at 7.00
        const QString totals = TFrmRPTCkkcHz::BuildSql(u"2026-03-01"_s, u"2026-03-31"_s, u" CK C "_s, QString());
        const QString stock = u"select SLD & ' ' & JED from ("_s + totals + u") T where ID = 1"_s;
        ASSERT_EQ(report(stock).size(), 1);
        EXPECT_EQ(report(stock).first().split(u' ').first().toDouble(), 10);
        EXPECT_DOUBLE_EQ(report(stock).first().split(u' ').last().toDouble(), 70);

        const QString profit = TFrmRptXSMLHZ::BuildSql(u"2026-03-01"_s, u"2026-03-31"_s, QString());
        const QStringList before = report(stock) + report(profit);
        ExecSql(u"update HP set JJ = 100 where ID = 1"_s);
        EXPECT_EQ(report(stock) + report(profit), before);
        if (sale == &kRetail) {
            EXPECT_EQ(report(profit).size(), 2);  // both days' sales, at their own cost
        }
    }
}
