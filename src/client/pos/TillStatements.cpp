/*
 * Builds the SQL text for the till's header, lines and goods lookup. Sale IDs are inserted as
 * plain numbers, and the typed code is quoted with QuotedStr.
 */
#include "TillStatements.h"

#include "data/SqlServices.h"

QString TillHeaderSql(qint64 id) {
    return QStringLiteral(
               " select Z.*,V.VIPName,K.BH as aKHBH, K.MC as aKHMC,C.MC as aCKMC  from LSKDZB Z,KH K,CK C,VIP V, "
               "Z left join K on Z.KHID = K.ID,  Z left join V on Z.VIPID=V.ID,  Z left outer join C on "
               "Z.CKID = C.ID  where Z.ID=") +
           QString::number(id) + QStringLiteral(" order by Z.DJBH  ");
}

QString TillLinesSql(qint64 id) {
    return QStringLiteral(
               " select M.*,  H.BH as aBH, H.PM as aPM, H.DW as aDW , H.GG as aGG  from LSKD M, HP H, M inner "
               "join H on M.HPID=H.ID  where ZBID = ") +
           QString::number(id) + QStringLiteral(" order by M.HH");
}

// Both columns are indexed, so a scan never reads the whole catalogue.
QString TillGoodsSql(const QString& code) {
    const QString q = QuotedStr(code);
    // The iif ordering puts an item whose code matches ahead of one matched only by bar code, then
    // the lowest ID. top 1 keeps just that row. For example, if the typed value is one item's BH
    // and another item's BARCODE, the BH item is returned.
    return QStringLiteral(" select top 1 ID,BH,PM,GG,DW,JJ,JJJ,JQJ from hp where bh=") + q +
           QStringLiteral(" or BARCODE=") + q + QStringLiteral(" order by iif(bh=") + q + QStringLiteral(",0,1), ID");
}
