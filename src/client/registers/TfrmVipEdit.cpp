/*
 * Edits one member card. Every control is bound to the member source: card number, name, ID
 * number, phone, opening points, nickname, birthday, issue date, card type, face value, discount,
 * address and a not-in-use flag. A new record takes the server's date and starts in use. Before
 * posting, the discount is normalised to a factor or refused, and SetDuplicateValue supplies the
 * check for a card number already on file.
 */
#include "TfrmVipEdit.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/Field.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "widgets/DataControls.h"

#include <QDate>
#include <QFormLayout>

TfrmVipEdit::TfrmVipEdit(QWidget* parent) : TfrmComEdit(parent) {
    setObjectName(QStringLiteral("frmVipEdit"));
    setWindowTitle(QStringLiteral("会员资料"));
    platform::DataSource* src = Data ? Data->sVIP : nullptr;
    RzDBEdit_ID->setDataSource(src);
    RzDBEdit_ID->setDataField(QStringLiteral("ID"));
    RzDBEdit_ID->hide();
    // Names and binds one control, adds it as a row of the basic-info layout, and returns it so it
    // can be stored in its member.
    auto bind = [&](auto* w, const char* name, const char* field, const char* label) {
        w->setObjectName(QLatin1String(name));
        w->setDataSource(src);
        w->setDataField(QLatin1String(field));
        JBXXLayout->addRow(QString::fromUtf8(label), w);
        return w;
    };
    auto edit = [&](const char* name, const char* field, const char* label) {
        return bind(new platform::DBEdit(TabSheet_JBXX), name, field, label);
    };
    edVIPCardID = edit("edVIPCardID", "VIPCardID", "卡号编码");
    edVIPName = edit("edVIPName", "VIPName", "名称");
    edS1 = edit("edS1", "S1", "身份证");
    edVIPTelphone = edit("edVIPTelphone", "VIPTelphone", "联系电话");
    ediBPile = edit("ediBPile", "iBPile", "期初积分");
    ednickname = edit("ednickname", "nickname", "昵称");
    eddBirthDay = bind(new platform::DBDateEdit(TabSheet_JBXX), "eddBirthDay", "dBirthDay", "出生日期");
    eddBeginDate = bind(new platform::DBDateEdit(TabSheet_JBXX), "eddBeginDate", "dBeginDate", "办卡日期");
    cbCardType = new platform::DBComboBox(TabSheet_JBXX);
    cbCardType->addItems({QStringLiteral("面值卡"), QStringLiteral("积分卡"), QStringLiteral("折扣卡")});
    bind(cbCardType, "cbCardType", "cCardType", "卡面类型");
    ediCardMoney = edit("ediCardMoney", "iCardMoney", "卡面面值");
    ediDiscount = edit("ediDiscount", "iDiscount", "折扣");
    edVIPAdress = edit("edVIPAdress", "VIPAdress", "联系地址");
    cbIsClose = new platform::DBCheckBox(TabSheet_JBXX);
    cbIsClose->setText(QStringLiteral("非使用中"));
    // The label is empty because the check box carries its own caption.
    bind(cbIsClose, "cbIsClose", "IsClose", "");
}

void TfrmVipEdit::FormShow() {
    FAutoNewID = true;
    strMustFields = QStringLiteral("VIPCardID;VIPName");
    TfrmComEdit::FormShow();
    if (FEditDataSet)
        for (const auto& [field, label] : {std::pair{"VIPCardID", "卡号编码"}, {"VIPName", "名称"}})
            if (platform::Field* f = FEditDataSet->findField(QLatin1String(field)))
                f->setDisplayLabel(QString::fromUtf8(label));
    edVIPCardID->setFocus();
}

void TfrmVipEdit::dsOnNewRecord(platform::ClientDataSet& ds) {
    TfrmComEdit::dsOnNewRecord(ds);
    // The card is issued on the server's day, whatever the workstation's clock says.
    if (platform::ServerConnection* cn = ds.connection())
        ds.setValue(QStringLiteral("dBeginDate"), QDate::fromString(cn->getServerDate(), QStringLiteral("yyyy-MM-dd")));
    // A new card starts in use.
    ds.setValue(QStringLiteral("IsClose"), false);
}

void TfrmVipEdit::SetDuplicateValue() {
    // The caption before the bar names the field; the query after it returns a row when another
    // card has the same number.
    strDuplicateValue = QStringLiteral("【卡号编码】|select VIPCardID from VIP where  VIPCardID= ") +
                        QuotedStr(FEditDataSet->value(QStringLiteral("VIPCardID")).toString());
}

void TfrmVipEdit::dsBeforePost(platform::ClientDataSet& ds) {
    if (platform::Field* f = ds.findField(QStringLiteral("iDiscount")); f && !f->isNull()) {
        const double d = f->asFloat();
        // For example, 95 becomes 0.95 and 100 becomes empty (no discount); exactly 1 skips this
        // branch and is handled by the last one.
        if (d > 1 && d <= 100) {
            f->setValue(d >= 100 ? QVariant() : QVariant(d / 100));
        } else if (d < 0 || d > 100) {
            platform::DialogService::inform(
                QStringLiteral(
                    "折扣须为 0 到 1 之间的系数（0.95 即九五折）或 1 到 100 之间的百分数（95），请重新输入！"),
                windowTitle(), platform::MsgIcon::Warning);
            ediDiscount->setFocus();
            throw platform::AbortOperation();
        } else if (d == 0 || d == 1) {
            f->setValue(QVariant());  // no discount
        }
    }
    // The base checks run only after the discount has been accepted.
    TfrmComEdit::dsBeforePost(ds);
}
