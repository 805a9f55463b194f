/*
 * Builds the purchase-lines statement as a union all of receipt lines (CGSHZB/CGSH) and return
 * lines (CGTHZB/CGTH), each half wrapped as subquery m with the same eleven columns in the same
 * order.
 */
#include "reports/PurchaseLines.h"

QString PurchaseLinesSql(const QString& auditCondition, const QString& a, const QString& b, const QString& filter) {
    // Both halves use the same audit condition, the line date M.RQ between a and b inclusive
    // inside # delimiters, and `filter` appended as it stands, so it must be empty or begin with
    // and. CGLX=1 labels a receipt 现金采购, any other value 挂帐采购.
    return QStringLiteral(
               " select * from ( select iif(Z.CGLX=1, '现金采购', '挂帐采购') as LX,  M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, "
               "L.TypeName as HPLBMC, Z.YWY, M.HPID, M.SL as SL1, M.DJ, M.NSL  from CGSHZB Z, CGSH M, GYS K, HP H, "
               "Pub_ItemType L, Z inner join M on Z.ID = M.ZBID, Z left join K on K.ID = Z.GYSID, M inner join H on "
               "H.ID = M.HPID, H left join L on L.ItemType = H.HPLBID  where ") +
           auditCondition + QStringLiteral(" and M.RQ between  #") + a + QStringLiteral("# and #") + b +
           QStringLiteral("# ") + filter + QStringLiteral(" ) m ") + QStringLiteral(" union all ") +
           QStringLiteral(" select * from (") + QStringLiteral(" select '采购退货' as LX, ") +
           QStringLiteral(
               " M.ZBID, Z.DJBH, Z.RQ, Z.GYSID, L.TypeName as HPLBMC, Z.YWY, M.HPID, -M.SL as SL1, M.DJ, M.NSL ") +
           QStringLiteral(
               " from CGTHZB Z, CGTH M, GYS K, HP H, Pub_ItemType L, Z inner join M on Z.ID = M.ZBID, Z left "
               "join K on K.ID = Z.GYSID, M inner join H on H.ID = M.HPID, H left join L on L.ItemType = "
               "H.HPLBID ") +
           QStringLiteral(" where ") + auditCondition + QStringLiteral(" and M.RQ between  #") + a +
           QStringLiteral("# and #") + b + QStringLiteral("#  ") + filter + QStringLiteral(" ) m ");
}
