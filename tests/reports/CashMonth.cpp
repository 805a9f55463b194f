/*
 * Seeds the cash reports' month of money movements in one call: each statement in kMoney is
 * decoded from UTF-8 into a QStringList, and the whole list goes to the test server's tool under
 * "001". The list has to keep each bill header before its detail lines (QTSRZB before QTSR, FYKZZB
 * before FYKZ). The first two statements update accounts 1 and 2, so those rows must already exist
 * in the fixture underneath; the third inserts account 3 itself.
 */
#include "CashMonth.h"

#include "TestServer.h"

#include <QStringList>

namespace {

// The amounts the header calls paid are the XFJE values: 200 of a JE of 300 in February, and 0 of
// 90 for the credit purchase. The FYKZ lines of each expense add up to its header's JE (50 + 25 =
// 75). Only the 03-22 expense has uFlag 0, and the April row falls outside a March period.
const char* const kMoney[] = {
    "update ZH set QCJE = 1000 where ID = 1",
    "update ZH set QCJE = 5000 where ID = 2",
    "insert into ZH(ID, MC, YHL, KHYH, YHZH, QCJE, QMJE) values (3, '备用金', 0, '', '', 300, 0)",
    "insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,CGLX,SFKFSID,ZHID,XFJE,JE,CZY,uFlag) values "
    "(2025020101,'CS2025020101',#2025-02-20#,1,1,1,1,1,200,300,'SYS',1)",
    "insert into QTSRZB(ID,DJBH,RQ,SFKFSID,ZHID,JE,CZY,uFlag) values "
    "(2025020001,'SR2025020001',#2025-02-28#,2,2,80,'SYS',1)",
    "insert into QTSR(ZBID,HH,RQ,SRZCLBID,ZY,JE) values (2025020001,1,#2025-02-28#,3,'二月',80)",
    "insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,CGLX,SFKFSID,ZHID,XFJE,JE,CZY,uFlag) values "
    "(2025030101,'CS2025030101',#2025-03-02#,1,1,1,1,1,150,150,'SYS',1)",
    "insert into CGSHZB(ID,DJBH,RQ,GYSID,CKID,CGLX,SFKFSID,ZHID,XFJE,JE,CZY,uFlag) values "
    "(2025030102,'CS2025030102',#2025-03-03#,1,1,2,1,1,0,90,'SYS',1)",
    "insert into CGFKZB(ID,DJBH,RQ,GYSID,FKLX,SFKFSID,ZHID,YFJE,FKJE,JE,CZY,uFlag) values "
    "(2025030001,'CF2025030001',#2025-03-05#,1,1,2,2,120,120,120,'SYS',1)",
    "insert into CGFKZB(ID,DJBH,RQ,GYSID,FKLX,SFKFSID,ZHID,YFJE,FKJE,JE,CZY,uFlag) values "
    "(2025030002,'CF2025030002',#2025-03-06#,1,1,2,2,0,0,0,'SYS',1)",
    "insert into XSKDZB(ID,DJBH,RQ,KHID,CKID,XSLX,SFKFSID,ZHID,XSJE,JE,CZY,uFlag) values "
    "(2025030101,'XS2025030101',#2025-03-08#,1,1,1,1,1,260,260,'SYS',1)",
    "insert into XSSKZB(ID,DJBH,RQ,KHID,FKLX,SFKFSID,ZHID,YFJE,FKJE,JE,CZY,uFlag) values "
    "(2025030102,'XS2025030102',#2025-03-10#,1,1,2,2,500,500,500,'SYS',1)",
    "insert into XSTHZB(ID,DJBH,RQ,KHID,CKID,THLX,SFKFSID,ZHID,XSJE,JE,CZY,uFlag) values "
    "(2025030001,'XT2025030001',#2025-03-12#,1,1,1,1,1,50,50,'SYS',1)",
    "insert into CGTHZB(ID,DJBH,RQ,GYSID,CKID,THLX,SFKFSID,ZHID,XFJE,JE,CZY,uFlag) values "
    "(2025030101,'CT2025030101',#2025-03-14#,1,1,1,1,1,30,30,'SYS',1)",
    "insert into FYKZZB(ID,DJBH,RQ,SFKFSID,ZHID,JE,CZY,uFlag) values "
    "(2025030001,'KZ2025030001',#2025-03-15#,1,1,75,'SYS',1)",
    "insert into FYKZ(ZBID,HH,RQ,SRZCLBID,ZY,JE) values (2025030001,1,#2025-03-15#,1,'房租',50)",
    "insert into FYKZ(ZBID,HH,RQ,SRZCLBID,ZY,JE) values (2025030001,2,#2025-03-15#,2,'文具',25)",
    "insert into QTSRZB(ID,DJBH,RQ,SFKFSID,ZHID,JE,CZY,uFlag) values "
    "(2025030001,'SR2025030001',#2025-03-18#,2,2,40,'SYS',1)",
    "insert into QTSR(ZBID,HH,RQ,SRZCLBID,ZY,JE) values (2025030001,1,#2025-03-18#,3,'废品',40)",
    "insert into YHCKQK(ID,RQ,JSR,ZCZHID,ZRZHID,PH,JE,BZ,CZY) values (1,#2025-03-20#,'张伟',1,2,'',100,'存款','SYS')",
    "insert into FYKZZB(ID,DJBH,RQ,SFKFSID,ZHID,JE,CZY,uFlag) values "
    "(2025030002,'KZ2025030002',#2025-03-22#,1,1,60,'SYS',0)",
    "insert into FYKZ(ZBID,HH,RQ,SRZCLBID,ZY,JE) values (2025030002,1,#2025-03-22#,1,'水费',60)",
    "insert into FYKZZB(ID,DJBH,RQ,SFKFSID,ZHID,JE,CZY,uFlag) values "
    "(2025040001,'KZ2025040001',#2025-04-02#,1,1,10,'SYS',1)",
    "insert into FYKZ(ZBID,HH,RQ,SRZCLBID,ZY,JE) values (2025040001,1,#2025-04-02#,2,'邮费',10)",
};

}  // namespace

// Any statement that fails is reported by runTool, which the fixture's SetUp wraps in
// ASSERT_NO_THROW.
void addCashMonth(TestServer& server) {
    QStringList statements;
    // The literals hold Chinese names and notes, so they are decoded as UTF-8 rather than Latin-1.
    for (const char* sql : kMoney) statements << QString::fromUtf8(sql);
    server.runTool("001", statements);
}
