#include "PendingCommands.h"

namespace commands {

const std::vector<std::pair<QString, QString>>& pendingCommandList() {
    // Take an item out of this list in the change that registers its window.
    static const std::vector<std::pair<QString, QString>> items{
        {QStringLiteral("mnuDataIn_HP"), QStringLiteral("导入货品资料")},
        {QStringLiteral("mnuBackup"), QStringLiteral("备份数据")},
        {QStringLiteral("mnuRestore"), QStringLiteral("恢复数据")},
        {QStringLiteral("mnuUser"), QStringLiteral("用户管理")},
        {QStringLiteral("mnuPassword"), QStringLiteral("更换密码")},
        {QStringLiteral("mnuAcount"), QStringLiteral("帐套管理")},
        {QStringLiteral("mnuSystemSet"), QStringLiteral("系统设置")},
        {QStringLiteral("mnuBbVIPMX"), QStringLiteral("会员消费明细表")},
        {QStringLiteral("mnuCgsh"), QStringLiteral("采购进货单")},
        {QStringLiteral("mnuBbHpCgHz"), QStringLiteral("货品采购汇总表")},
        {QStringLiteral("mnuBbHpCgMx"), QStringLiteral("货品采购明细表")},
        {QStringLiteral("mnu_CG_Static_Month"), QStringLiteral("月采购分析表")},
        {QStringLiteral("mnuXXKD"), QStringLiteral("前台销售")},
        {QStringLiteral("mnuPOS"), QStringLiteral("POS单查询")},
        {QStringLiteral("mnuBbHpXsMlHz"), QStringLiteral("销售毛利汇总表")},
        {QStringLiteral("mnuBbHpXsMlMx"), QStringLiteral("销售毛利明细表")},
        {QStringLiteral("mnuKcpd"), QStringLiteral("盘点单")},
        {QStringLiteral("mnuCkdb"), QStringLiteral("仓库调拨")},
        {QStringLiteral("mnuKctz"), QStringLiteral("库存调整")},
        {QStringLiteral("mnuBbCkkcHz"), QStringLiteral("库存帐表")},
        {QStringLiteral("mnuBbCkkcMx"), QStringLiteral("仓库明细帐")},
        {QStringLiteral("mnuBbCkbj"), QStringLiteral("库存报警明细表")},
        {QStringLiteral("mnuFykz"), QStringLiteral("费用开支单")},
        {QStringLiteral("mnuQtsr"), QStringLiteral("其它收入单")},
        {QStringLiteral("mnuXjyhBb"), QStringLiteral("现金银行总帐表")},
        {QStringLiteral("mnuBbSzLsz"), QStringLiteral("收入支出流水帐表")},
        {QStringLiteral("mnuBbSzHz"), QStringLiteral("费用开支及其它收入汇总表")},
        {QStringLiteral("mnuBbSzMx"), QStringLiteral("费用开支及其它收入明细表")},
        {QStringLiteral("mnuLog"), QStringLiteral("系统日志")},
    };
    return items;
}

}  // namespace commands
