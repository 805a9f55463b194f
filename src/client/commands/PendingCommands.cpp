#include "PendingCommands.h"

namespace commands {

const std::vector<std::pair<QString, QString>>& pendingCommandList() {
    // Take an item out of this list in the change that registers its window.
    static const std::vector<std::pair<QString, QString>> items{
        {QStringLiteral("mnuXjyhBb"), QStringLiteral("现金银行总帐表")},
        {QStringLiteral("mnuBbSzLsz"), QStringLiteral("收入支出流水帐表")},
        {QStringLiteral("mnuBbSzHz"), QStringLiteral("费用开支及其它收入汇总表")},
        {QStringLiteral("mnuBbSzMx"), QStringLiteral("费用开支及其它收入明细表")},
    };
    return items;
}

}  // namespace commands
