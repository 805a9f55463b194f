/*
 * Loads the signed-in user's till items and the company's discount and stock settings, and gets a
 * supervisor's approval for a right the cashier lacks. Load fills the item list, or marks a SYS
 * user as holding all, and reads CompanyInfo through the shared scratch dataset. Holds and Permit
 * then answer from that state, while SeesAllSales reads the group's items from the server on each
 * call. Permit asks the cashier, then shows the supervisor's sign-in, then calls the server for
 * the approval, in that order.
 */
#include "TillPermits.h"

#include "TFrmSupervisor.h"
#include "TillRights.h"

#include <QLineEdit>

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "net/ServerError.h"
#include "services/DialogService.h"
#include "session/SessionState.h"

#include <QJsonObject>
#include <algorithm>

using platform::DialogService;
namespace t = shopdesk::till;

QString TillPermits::ReadItems(const QString& group) {
    return GetSqlValue(
               QStringLiteral("select FuncItems from Sys_GroupFuncRight where UserGroupNo = %1 and ObjectName = %2")
                   .arg(QuotedStr(group), QuotedStr(QLatin1String(t::kObject))))
        .toString();
}

QString TillPermits::CompanySql() { return QStringLiteral("select top 1 fMinDiscount, fStockMode from CompanyInfo"); }

// Items are reset on every load. A SYS user keeps an empty list, since Holds answers true from
// m_all.
void TillPermits::Load(const QString* items) {
    m_all = session::IsSysUser(LoginUserCode);
    m_items.clear();
    if (!m_all) {
        // Items are stored comma separated; empty ones are dropped and each is trimmed, so "A,
        // B,," gives A and B.
        const QString held = items ? *items : ReadItems(LoginUserGroup);
        for (const QString& item : held.split(QLatin1Char(','), Qt::SkipEmptyParts)) m_items << item.trimmed();
    }
    // The shared scratch dataset is closed first so its statement can be set, and it is left
    // closed afterwards.
    platform::ClientDataSet* tmp = Data->Tmp;
    tmp->close();
    tmp->setCommandText(CompanySql());
    tmp->open();
    // With no CompanyInfo row the previous settings stay; on a first load these are 1 and Warn.
    if (!tmp->isEmpty()) {
        const QVariant lowest = tmp->field(0)->value();
        // A null lowest discount reads as 1.0, the same as the default.
        m_minDiscount = lowest.isNull() ? 1.0 : lowest.toDouble();
        const int rule = tmp->field(1)->value().toInt();
        // Stock mode 1 refuses and 2 allows; any other value, 0 and null included, warns.
        m_stock = rule == 1 ? StockRule::Refuse : rule == 2 ? StockRule::Allow : StockRule::Warn;
    }
    tmp->close();
}

// Compares the trimmed items exactly, with case, against the action's Latin-1 text.
bool TillPermits::Holds(const char* action) const { return m_all || m_items.contains(QLatin1String(action)); }

// Unlike Holds, this needs no Load first, because it reads the group's items from the server on
// every call.
bool TillPermits::SeesAllSales() {
    if (session::IsSysUser(LoginUserCode)) return true;
    const QStringList items = ReadItems(LoginUserGroup).split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto holds = [&items](const char* item) {
        return std::any_of(items.begin(), items.end(),
                           [item](const QString& i) { return i.trimmed() == QLatin1String(item); });
    };
    // A user without the selling item sees all sales. A seller sees all only when also holding the
    // all-sales item, so holding kSell alone gives false.
    return !holds(t::kSell) || holds(t::kAllSales);
}

QString TillPermits::ActionName(const char* action) {
    const QLatin1String a(action);
    if (a == QLatin1String(t::kPriceChange)) return QStringLiteral("改价");
    if (a == QLatin1String(t::kLineDiscount)) return QStringLiteral("单品折扣");
    if (a == QLatin1String(t::kSaleDiscount)) return QStringLiteral("整单折扣");
    if (a == QLatin1String(t::kRefund)) return QStringLiteral("退货");
    if (a == QLatin1String(t::kReturn)) return QStringLiteral("原单退货");
    if (a == QLatin1String(t::kRemoveLine)) return QStringLiteral("删除单品");
    if (a == QLatin1String(t::kRemoveSale)) return QStringLiteral("删除整单");
    if (a == QLatin1String(t::kAllSales)) return QStringLiteral("全部销售");
    // An action with no word here is shown by its own code.
    return QString::fromLatin1(action);
}

bool TillPermits::Permit(const char* action, const QString& what, const QString& saleNo, qint64 goods,
                         QJsonArray& approvals, QWidget* parent) const {
    // A right the cashier holds passes with no dialog and no server call, and adds no approval.
    if (Holds(action)) return true;
    const QString name = ActionName(action);
    if (DialogService::ask(QStringLiteral("您没有%1的权限（%2）。\n是否请主管授权？").arg(name, what),
                           QStringLiteral("主管授权"), platform::MsgIcon::Warning, platform::Yes | platform::No,
                           platform::No) != platform::Yes)
        return false;
    // The supervisor dialog's title names the action and its target, such as "改价 101001".
    // Cancelling it returns false with nothing sent.
    TFrmSupervisor supervisor(name + QLatin1Char(' ') + what, parent);
    if (supervisor.exec() != QDialog::Accepted) return false;
    try {
        // The server receives the supervisor's user and password with the action, the sale number
        // and the goods, and answers with the approval's id.
        const QJsonObject answer = Data->cn->call(QLatin1String(t::kApprovalRoute),
                                                  {{QStringLiteral("user"), supervisor.EditUser->text().trimmed()},
                                                   {QStringLiteral("password"), supervisor.EditPassword->text()},
                                                   {t::kAction, QLatin1String(action)},
                                                   {t::kSale, saleNo},
                                                   {t::kGoods, goods}});
        // Each approval's id is appended, so several approvals on one sale build up in
        // `approvals`.
        approvals.append(answer.value(t::kApproval).toString());
        return true;
    } catch (const platform::ServerError& e) {
        using Code = platform::ServerError::ErrorCode;
        // Throttling, an unknown supervisor and a wrong password get the till's own wording; any
        // other server error shows the server's message.
        const QString why = e.code() == Code::Throttled ? QStringLiteral("密码错误次数太多，请稍后再试！")
                            : e.code() == Code::WrongUser     ? QStringLiteral("没有该主管编号！")
                            : e.code() == Code::WrongPassword ? QStringLiteral("主管密码错误！")
                                                              : e.message();
        DialogService::inform(QStringLiteral("主管授权失败：%1").arg(why), QStringLiteral("主管授权"),
                              platform::MsgIcon::Warning);
        return false;
    }
}
