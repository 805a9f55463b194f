/*
 * Sets up the member register on the shared partner register. It supplies table VIP, the member
 * source and its columns, a list ordered by card number and three views on IsClose. Member names
 * come from VIPName, and the editor opened is the member editor. FormCreate runs the partner
 * setup, then hides the status tabs.
 */
#include "TfrmVip.h"

#include "TfrmVipEdit.h"
#include "forms/GridColumns.h"

#include "data/TData.h"
#include "widgets/DataGrid.h"

#include <QTabBar>

TfrmVip::TfrmVip(QWidget* parent) : TPartnerRegister(parent) {
    setObjectName(QStringLiteral("frmVip"));
    setWindowTitle(QStringLiteral("会员资料"));
    strTableName = QStringLiteral("VIP");
    FRightsObject = QStringLiteral("mnuVIP");  // its pickers add, change and delete with this right only
    if (Data) DBGrid1->setDataSource(Data->sVIP);
    DBGrid1->setColumns(gridColumns({{"VIPCardID", "编号"},
                                     {"VIPName", "名称"},
                                     {"VIPTelphone", "电话"},
                                     {"dBeginDate", "发卡日期"},
                                     {"iBPile", "结转积分"},
                                     {"Pile", "剩余积分"},
                                     {"cCardType", "卡片类型"},
                                     {"iDiscount", "折扣"},
                                     {"nickname", "昵称"},
                                     {"IsClose", "停用"}}));
    // %1 takes the chosen view's condition, or nothing for the third view.
    FListSql = QStringLiteral("select * from VIP %1 order by VIPCardID");
    // In order, the views show cards in use, closed cards, and every card.
    FViewConditions = {QStringLiteral("where not IsClose"), QStringLiteral("where IsClose"), QString()};
    // VIPName is the column that holds the member's name.
    FNameField = QStringLiteral("VIPName");
    FEditorFactory = [](QWidget* owner) -> TfrmComEdit* { return new TfrmVipEdit(owner); };
}

void TfrmVip::FormCreate() {
    TPartnerRegister::FormCreate();
    // The tabs are hidden only after the base FormCreate has run.
    TabStatus->hide();
}
