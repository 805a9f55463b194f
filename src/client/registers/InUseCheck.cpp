#include "InUseCheck.h"

#include "data/SqlServices.h"
#include "services/DialogService.h"

#include <QList>

namespace {

struct Use {
    const char* user;       // shown in the message
    const char* table;
    const char* condition;  // "%1" is the id
};

struct Kind {
    const char* kind;
    const char* thing;
    QList<Use> uses;
};

const QList<Kind>& kinds() {
    static const QList<Kind> table{
        {"CK",
         "仓库",
         {{"库存", "HPKC", "CKID = %1 and (QCS <> 0 or JCS <> 0)"},
          {"库存帐", "Inv_ItemList", "CKID = %1"},
          {"采购进货单", "CGSHZB", "CKID = %1"},
          {"采购退货单", "CGTHZB", "CKID = %1"},
          {"销售单", "XSKDZB", "CKID = %1"},
          {"销售退货单", "XSTHZB", "CKID = %1"},
          {"前台销售单", "LSKDZB", "CKID = %1"},
          {"领料单", "LLZB", "CKID = %1"},
          {"退料单", "TLZB", "CKID = %1"},
          {"产品进仓单", "CPJCZB", "CKID = %1"},
          {"库存盘点单", "KCPDZB", "CKID = %1"},
          {"其他库存变动单", "QTKCBDZB", "CKID = %1"},
          {"仓库调拨单", "CKDBZB", "DCCID = %1 or DRCID = %1"}}},
        {"ZH",
         "帐户",
         {{"收付款方式", "SFKFS", "ZHID = %1"},
          {"银行存取款单", "YHCKQK", "ZCZHID = %1 or ZRZHID = %1"},
          {"采购进货单", "CGSHZB", "ZHID = %1"},
          {"采购退货单", "CGTHZB", "ZHID = %1"},
          {"销售单", "XSKDZB", "ZHID = %1"},
          {"销售退货单", "XSTHZB", "ZHID = %1"},
          {"前台销售单", "LSKDZB", "ZHID = %1"},
          {"费用开支单", "FYKZZB", "ZHID = %1"},
          {"其它收入单", "QTSRZB", "ZHID = %1"},
          {"采购付款单", "CGFKZB", "ZHID = %1"},
          {"销售收款单", "XSSKZB", "ZHID = %1"}}},
        {"SFKFS",
         "收付款方式",
         {{"采购进货单", "CGSHZB", "SFKFSID = %1"},
          {"采购退货单", "CGTHZB", "SFKFSID = %1"},
          {"销售单", "XSKDZB", "SFKFSID = %1"},
          {"销售退货单", "XSTHZB", "SFKFSID = %1"},
          {"前台销售单", "LSKDZB", "SFKFSID = %1"},
          {"费用开支单", "FYKZZB", "SFKFSID = %1"},
          {"其它收入单", "QTSRZB", "SFKFSID = %1"},
          {"采购付款单", "CGFKZB", "SFKFSID = %1"},
          {"销售收款单", "XSSKZB", "SFKFSID = %1"}}},
        {"SRZCLB",
         "收入支出类别",
         {{"费用开支单", "FYKZ", "SRZCLBID = %1"}, {"其它收入单", "QTSR", "SRZCLBID = %1"}}},
    };
    return table;
}

}  // namespace

bool RefuseDeleteInUse(const QString& kind, qint64 id) {
    for (const Kind& k : kinds()) {
        if (kind.compare(QLatin1String(k.kind), Qt::CaseInsensitive) != 0) continue;
        for (const Use& u : k.uses) {
            const QString sql = QStringLiteral("select top 1 1 from ") + QLatin1String(u.table) + QStringLiteral(" where ") +
                                QString::fromLatin1(u.condition).arg(id);
            if (!SqlHasRecord(sql)) continue;
            platform::DialogService::ask(QStringLiteral("该%1已被【%2】使用,不能删除！")
                                             .arg(QString::fromUtf8(k.thing), QString::fromUtf8(u.user)),
                                         QStringLiteral("资料删除失败"), platform::MsgIcon::Warning, platform::Ok);
            return true;
        }
        return false;
    }
    return false;
}
