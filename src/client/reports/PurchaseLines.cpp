#include "reports/PurchaseLines.h"

QString PurchaseLinesSql(const QString& auditCondition, const QString& a, const QString& b, const QString& filter) {
    return QStringLiteral(
               " select * from ( select iif(Z.CGLX=1, '现金采购', '挂帐采购') as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, "
               "L.TypeName as HPLBMC, Z.YWY, M.HPID, M.SL as SL1, M.DJ, M.NSL  from CGSHZB Z, CGSH M, GYS K, HP H, "
               "Pub_ItemType L  where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and ") +
           auditCondition + QStringLiteral(" and M.RQ between  #") + a + QStringLiteral("# and #") + b +
           QStringLiteral("# ") + filter + QStringLiteral(" ) m ") + QStringLiteral(" union all ") +
           QStringLiteral(" select * from (") + QStringLiteral(" select '采购退货' as LX, ") +
           QStringLiteral(" M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, -M.SL as SL1, M.DJ, M.NSL ") +
           QStringLiteral(" from CGTHZB Z, CGTH M, GYS K, HP H, Pub_ItemType L ") +
           QStringLiteral(" where Z.ID = M.ZBID and K.ID = Z.GYSID and H.ID = M.HPID and L.ItemType = H.HPLBID and ") +
           auditCondition + QStringLiteral(" and M.RQ between  #") + a + QStringLiteral("# and #") + b +
           QStringLiteral("#  ") + filter + QStringLiteral(" ) m ");
}
