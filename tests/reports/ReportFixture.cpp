/*
 * Builds the shared report fixture. After the shell fixture is up, it connects the data, creates
 * the global object, sets AuditNum to 1 and signs in SYS. It then inserts the bills of kBills and,
 * for each audited bill, runs the statement that copies its lines into the Inv_Itemlist ledger,
 * with Flag 1 for stock in and -1 for stock out. The helpers drive any report window: run sets the
 * March 2025 dates and presses find, rows reads cdsQry field by field, and footer reads the grid's
 * footer sum.
 */
#include "ReportFixture.h"

#include "dataset/ClientDataSet.h"
#include "net/ServerConnection.h"
#include "reports/TFrmRptModal.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "widgets/DataGrid.h"

#include <QDateEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Headers and lines of the fixture, then the posting statement of every
// fully audited bill as the bill window runs it.
const char* const kBills[] = {
    "insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,CGLX,JE,CZY,uFlag) values "
    "(2025020001,'CS2025020001',#2025-02-20#,1,1,1,169.5,'SYS',1)",
    "insert into CGSH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025020001,1,#2025-02-20#,1,1,100,1.5,13,'CS2025020001')",
    "insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,CGLX,JE,CZY,uFlag) values "
    "(2025030001,'CS2025030001',#2025-03-05#,1,1,2,174.4,'SYS',1)",
    "insert into CGSH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030001,1,#2025-03-05#,1,1,50,1.6,13,'CS2025030001')",
    "insert into CGSH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030001,2,#2025-03-05#,1,7,20,4.2,0,'CS2025030001')",
    // A draft: neither posted nor counted.
    "insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,CGLX,JE,CZY,uFlag) values "
    "(2025030002,'CS2025030002',#2025-03-06#,2,2,1,280,'SYS',0)",
    "insert into CGSH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030002,1,#2025-03-06#,2,16,10,28,0,'CS2025030002')",
    "insert into CGTHZB(ID,DJBH,RQ,GYSID,CKID,THLX,JE,CZY,uFlag) values "
    "(2025030001,'CT2025030001',#2025-03-10#,1,1,1,18.08,'SYS',1)",
    "insert into CGTH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030001,1,#2025-03-10#,1,1,10,1.6,13,'CT2025030001')",
    "insert into XSKDZB(ID,DJBH,RQ,KHID,CKID,XSLX,JE,CZY,uFlag) values "
    "(2025030001,'XS2025030001',#2025-03-12#,2,1,2,66,'SYS',1)",
    "insert into XSKD(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030001,1,#2025-03-12#,1,1,30,2.2,0,'XS2025030001')",
    "insert into CKDBZB(ID,DJBH,RQ,DCCID,DRCID,JE,CZY,uFlag,DBTYPE) values "
    "(2025030001,'DB2025030001',#2025-03-15#,1,2,21,'SYS',1,'CKDB')",
    "insert into CKDB(ZBID,HH,RQ,DCCID,DRCID,HPID,SL,DJ,DJBH) values "
    "(2025030001,1,#2025-03-15#,1,2,7,5,4.2,'DB2025030001')",
    "insert into KCPDZB(ID,DJBH,RQ,CKID,JE,CZY,uFlag) values (2025030001,'PD2025030001',#2025-03-20#,2,-4.2,'KCPD',1)",
    "insert into KCPD(ZBID,HH,RQ,CKID,HPID,SL,DJ,DJBH) values (2025030001,1,#2025-03-20#,2,7,-1,4.2,'PD2025030001')",
    "insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,CGLX,JE,CZY,uFlag) values "
    "(2025040001,'CS2025040001',#2025-04-02#,2,1,1,4.5,'SYS',1)",
    "insert into CGSH(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025040001,1,#2025-04-02#,1,3,5,0.9,0,'CS2025040001')",
    // Retail: one sale to member V0001 with a 10% discount on one line, one without member.
    "insert into LSKDZB(ID,DJBH,RQ,CKID,JE,CZY,uFlag,VIPID,YWY) values (2025030001,'PS2025030001',#2025-03-25 "
    "10:00:00#,2,24.5,'SYS',0,1,'张伟')",
    "insert into LSKD(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030001,1,#2025-03-25#,2,2,2,10,0.9,'PS2025030001')",
    "insert into LSKD(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030001,2,#2025-03-25#,2,7,1,6.5,1,'PS2025030001')",
    "insert into LSKDZB(ID,DJBH,RQ,CKID,JE,CZY,uFlag,YWY) values (2025030002,'PS2025030002',#2025-03-25 "
    "11:00:00#,2,10,'SYS',0,'张伟')",
    "insert into LSKD(ZBID,HH,RQ,CKID,HPID,SL,DJ,NSL,DJBH) values "
    "(2025030002,1,#2025-03-25#,2,2,1,10,1,'PS2025030002')",
};

// Returns the statement only up to the opening quote of the BillType literal, followed by the
// type, so each caller must go on with the closing quote. It fills thirteen columns, taking the
// party, employee and F1 from the bill header.
QString h13(const char* type) {
    return QStringLiteral(
               " insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CustVendID,Employee,CKID,F1)  "
               "select D.RQ,'") +
           QLatin1String(type);
}
// The same open-ended prefix as h13, for the ten ledger columns without party, employee or F1; the
// transfer and stock-take postings use it.
QString h10(const QString& type) {
    return QStringLiteral(" insert into Inv_Itemlist(RQ,BillType,Flag,DJBH,HPID,HH,SL,DJ,JE,CKID)  select D.RQ,'") +
           type;
}
// Joins header M to lines D and keeps only the lines of one bill number, so a posting touches that
// bill alone.
QString w(const char* number) {
    return QStringLiteral(" where M.ID=D.ZBID   and M.DJBH='") + QLatin1String(number) + u"'"_s;
}

}  // namespace

void ReportFixture::SetUp() {
    ShellFixture::SetUp();
    connectData();
    global = std::make_unique<TGlobal>();
    FunctionRight()->AuditNum = 1;
    signIn(QStringLiteral("SYS"), QStringLiteral("系统管理员组"));
    // Headers and lines go in before any posting, since each posting reads them back by bill
    // number.
    for (const char* sql : kBills) exec(QString::fromUtf8(sql));
    // Only the three audited receipts are posted; the draft CS2025030002 (uFlag 0) gets no ledger
    // row.
    for (const char* n : {"CS2025020001", "CS2025030001", "CS2025040001"})
        exec(h13("CS") + u"',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.GYSID,M.YWY,M.CKID,M.CGLX   "_s +
             u" from CGSHZB M,CGSH D    "_s + w(n));
    exec(h13("CT") + u"',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.GYSID,M.YWY,M.CKID,M.THLX"_s +
         u" from CGTHZB M,CGTH D    "_s + w("CT2025030001"));
    exec(h13("XS") + u"',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.KHID,M.YWY,M.CKID,M.XSLX"_s +
         u" from XSKDZB M,XSKD D    "_s + w("XS2025030001"));
    // A transfer posts twice from the same lines: Flag 1 into the receiving warehouse DRCID, then
    // Flag -1 out of the sending one DCCID.
    exec(h10(QStringLiteral("CKDB")) + u"',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.DRCID   "_s +
         u" from CKDBZB M,CKDB D    "_s + w("DB2025030001"));
    exec(h10(QStringLiteral("CKDB")) + u"',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.DCCID   "_s +
         u" from CKDBZB M,CKDB D    "_s + w("DB2025030001"));
    // Stock-take lines with a zero difference are skipped. Here the one line has SL -1, so it
    // posts as a receipt of -1 with Flag 1.
    exec(h10(QStringLiteral("KCPD")) + u"',1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.CKID   "_s +
         u" from KCPDZB M,KCPD D    "_s + w("PD2025030001") + u" and (D.SL) <> 0"_s);
    // Both retail bills post with Flag -1, although their headers carry uFlag 0.
    for (const char* n : {"PS2025030001", "PS2025030002"})
        exec(h13("PS") + u"',-1,M.DJBH,D.HPID,D.HH,D.SL,D.DJ,D.SL*D.DJ,M.KHID,M.YWY,M.CKID,M.XSLX"_s +
             u" from LSKDZB M,LSKD D    "_s + w(n));
    QStringList posted;
    // Bill number, line and warehouse, joined with the & operator, give one string per ledger row
    // for the failure message.
    SqlToStrings(posted, QStringLiteral("select DJBH & ' ' & HH & ' ' & CKID from Inv_ItemList order by DJBH"),
                 *data->Tmp);
    // 12 = 4 receipt lines (1 + 2 + 1) + 1 return + 1 sale + 2 transfer rows + 1 stock take + 3
    // retail lines.
    ASSERT_EQ(posted.size(), 12) << posted.join(QLatin1Char(',')).toStdString();
}

// The fatal assertion returns only from exec, so after a refused statement the caller carries on
// with the test already failed.
void ReportFixture::exec(const QString& sql) { ASSERT_NO_THROW(server->runTool("001", sql)) << sql.toStdString(); }

// The global object is released while the shell fixture is still up, before its teardown runs.
void ReportFixture::TearDown() {
    global.reset();
    ShellFixture::TearDown();
}

// The group is made before signing in and the department scope is applied after, so windows opened
// later see only the shop's warehouse.
void ReportFixture::signInShopUser() {
    makeGroup(QStringLiteral("门店组"), 2, {});
    signIn(QStringLiteral("SHOP"), QStringLiteral("门店组"));
    FunctionRight()->ApplyDeptScope(QStringLiteral("SHOP"), QStringLiteral("门店组"));
}

// Dates are set after show and before the click, so the query always runs over a to b, 1 to 31
// March 2025.
void ReportFixture::run(TFrmRptModal& report) {
    report.show();
    report.dtpRqa->setDate(a);
    report.dtpRqb->setDate(b);
    report.btnFind->click();
}

// An inactive dataset gives an empty list rather than a failure, so a query that never opened
// reads as no rows. Otherwise values are read by field name from the first record to eof, one list
// per record in the order the fields are listed.
QList<QVariantList> ReportFixture::rows(TFrmRptModal& report, const QStringList& fields) {
    QList<QVariantList> out;
    platform::ClientDataSet* ds = report.cdsQry;
    if (!ds->isActive()) return out;
    for (ds->first(); !ds->eof(); ds->next()) {
        QVariantList row;
        for (const QString& f : fields) row << ds->value(f);
        out << row;
    }
    return out;
}

// A field without a grid column gives -99999, a figure no expected total in these tests equals, so
// the comparison fails instead of reading a wrong column.
double ReportFixture::footer(TFrmRptModal& report, const QString& field) {
    const int column = report.DBGrid1->findColumn(field);
    return column < 0 ? -99999 : report.DBGrid1->footerSum(column);
}
