#pragma once
// What the signed-in cashier may do at the till beyond selling, and the
// supervisor's approval of an action the cashier lacks: the items of the
// till's rights object for the user's group (SYS holds every one), the
// company's lowest free line discount and its rule for selling beyond
// stock. An approval is asked for on the spot and issued by the server,
// which checks the supervisor's password and right; the till sends it with
// the sale's payment (or delete), where the server judges the sale again.

#include <QJsonArray>
#include <QString>
#include <QStringList>

class QWidget;

class TillPermits {
public:
    // Selling beyond the stock on hand of the till's warehouse.
    enum class StockRule { Warn = 0, Refuse = 1, Allow = 2 };

    // Reads the user's till items and the company's settings; with `items`
    // (the till items kept for a till signed in offline) only the settings.
    void Load(const QString* items = nullptr);
    // The signed-in user's group's till items as stored on the server.
    static QString ReadItems(const QString& group);
    // The read of the company's settings (kept for a till started offline).
    static QString CompanySql();
    bool Holds(const char* action) const;
    // Whether the signed-in user sees every cashier's sales in the retail
    // list: SYS, a user who does not sell, or a cashier holding 全部销售.
    static bool SeesAllSales();
    double MinDiscount() const { return m_minDiscount; }
    StockRule Stock() const { return m_stock; }

    // True when the cashier holds `action`, or a supervisor approved it now
    // for sale `saleNo` (goods `goods`, 0 for the whole sale); the approval's
    // id is added to `approvals`. Otherwise the cashier was told why and
    // false comes back. `what` names the action for the cashier ("改价 101001").
    bool Permit(const char* action, const QString& what, const QString& saleNo, qint64 goods, QJsonArray& approvals,
                QWidget* parent) const;

    // The cashier's word for an action ("改价").
    static QString ActionName(const char* action);

private:
    QStringList m_items;
    bool m_all = false;
    double m_minDiscount = 1;
    StockRule m_stock = StockRule::Warn;
};
