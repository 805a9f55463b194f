/*
 * Builds the client's data module: a main connection cn, a report connection CnBb that follows its
 * address, three scratch sets, the shared data sets each with a DataSource, and a pool of
 * temporary sets. The constructor creates the sets, declares field definitions (number formats,
 * calculated fields, display texts), attaches event handlers, and derives edit formats from
 * display formats. It then keeps a copy of each shared set's events, so privateCopy can give a
 * window its own set with the same behaviour. Only after that does the global Data point at the
 * module; the SQL services reach the connection and pool through it.
 */
#include "TData.h"
#include "SqlServices.h"
#include "ValueHelpers.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "dataset/NumberFormat.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"

#include <QHash>

#include <algorithm>

using platform::ClientDataSet;
using platform::DataSource;
using platform::Field;
using platform::FieldDef;
using platform::FieldKind;
using platform::FieldType;

// Assigned at the end of the constructor, and reset by the destructor only while it still points
// to the module being destroyed.
TData* Data = nullptr;

namespace {

// normaliseEditFormats derives edit formats from these by dropping the comma.
const QString kQuantityFormat = QStringLiteral("#,0.###");
const QString kAmountFormat = QStringLiteral("#,0.00");

// Columns shown as quantities or prices, and as amounts.
const QStringList kQuantityColumns{QStringLiteral("SL"),   QStringLiteral("DJ"),    QStringLiteral("CBDJ"),
                                   QStringLiteral("THSL"), QStringLiteral("JJ"),    QStringLiteral("JJJ"),
                                   QStringLiteral("JQJ"),  QStringLiteral("QCJQJ"), QStringLiteral("SX"),
                                   QStringLiteral("XX")};
// A name in both lists would end with the amount format, because declareFields applies this list
// second.
const QStringList kAmountColumns{QStringLiteral("JE"),   QStringLiteral("YFJE"), QStringLiteral("YSJE"),
                                 QStringLiteral("FKJE"), QStringLiteral("ZKJE"), QStringLiteral("XSJE"),
                                 QStringLiteral("XFJE"), QStringLiteral("QCJE"), QStringLiteral("QMJE"),
                                 QStringLiteral("YXJE"), QStringLiteral("XYED"), QStringLiteral("JEA"),
                                 QStringLiteral("JEB"),  QStringLiteral("JBGZ")};

// A missing field reads as 0. A set without NSL therefore gets a factor of NSL/100+1 = 1 in the
// percent formulas, but a retail factor of 0.
double num(const ClientDataSet& ds, const char* name) {
    const Field* f = ds.findField(QLatin1String(name));
    return f ? f->asFloat() : 0.0;
}

void setCalc(ClientDataSet& ds, const char* name, const QVariant& value) {
    if (Field* f = ds.findField(QLatin1String(name))) f->setValue(value);
}

FieldDef calcDef(const QString& name, FieldType type, const QString& format = QString(), int size = 0) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.kind = FieldKind::Calculated;
    def.displayFormat = format;
    def.size = size;
    return def;
}

// A declared data column: attributes only; the server gives type and size.
FieldDef& declared(ClientDataSet* ds, const QString& name) {
    // An existing definition is returned, so earlier attributes are kept and no duplicate is
    // added. Otherwise a name-only definition is added, and the stored one is returned for the
    // caller to change.
    if (FieldDef* def = ds->findFieldDef(name)) return *def;
    FieldDef def;
    def.name = name;
    ds->addFieldDef(def);
    return *ds->findFieldDef(name);
}

bool valueIsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Rounds to the nearest integer, so 2.6 gives 3; null or non-numeric text gives 0.
qint64 intOf(const QVariant& v) {
    if (valueIsNull(v)) return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? qint64(std::llround(d)) : 0;
}

// A string is true when it reads "true" in any case or as a nonzero number: "True" and "2" are
// true, while "0" and "yes" are false.
bool boolOf(const QVariant& v) {
    if (valueIsNull(v)) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.toString().toDouble() != 0;
    return v.toDouble() != 0;
}

// Display-text hook of a coded column; the edit text stays the stored value.
platform::FieldGetTextHook codeText(std::function<QString(const QVariant&)> map) {
    // The edit text (display false) is the raw value: empty for null, floatText for a double, True
    // or False for a bool. Only the display text goes through map.
    return [map](const Field& f, const QVariant& v, bool display) -> QString {
        if (!display) {
            if (valueIsNull(v)) return {};
            if (v.typeId() == QMetaType::Double) return platform::floatText(v.toDouble());
            if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
            return v.toString();
        }
        return map(v);
    };
}

platform::FieldGetTextHook boolText(const QString& yes, const QString& no) {
    return codeText([yes, no](const QVariant& v) { return boolOf(v) ? yes : no; });
}

// Any other code, and null because intOf gives 0 for it, shows an empty text.
QString goodsKindText(const QVariant& v) {
    switch (intOf(v)) {
    case 1: return QStringLiteral("库存商品");
    case 2: return QStringLiteral("服务/劳务");
    case 3: return QStringLiteral("其它收入");
    case 4: return QStringLiteral("其它支出");
    case 5: return QStringLiteral("折扣");
    default: return {};
    }
}

void openWhenClosed(ClientDataSet* ds) {
    if (!ds->isActive()) ds->open();
}

}  // namespace

TData::TData(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("Data"));
    cn = std::make_unique<platform::ServerConnection>();
    CnBb = std::make_unique<platform::ServerConnection>();
    // The report connection goes to the same server as the main one.
    CnBb->followAddressOf(cn.get());
    createDataSets();
    declareFields();
    attachBehaviour();
    normaliseEditFormats();
    // m_ownEvents runs parallel to m_shared: entry i holds set i's events as they stood after
    // attachBehaviour.
    for (ClientDataSet* ds : m_shared) m_ownEvents.push_back(ds->events());
    // Assigned last, so any call made during construction that goes through Data does not see this
    // module.
    Data = this;
}

TData::~TData() {
    if (Data == this) Data = nullptr;
    // data sets and sources go before the connections they use
    const auto kids = children();
    for (QObject* child : kids) delete child;
}

TData* TData::instance() { return Data; }

void TData::createDataSets() {
    auto make = [this](const QString& name, const QString& provider, int packet) {
        auto* ds = new ClientDataSet(this);
        ds->setObjectName(name);
        ds->setConnection(cn.get());
        ds->setProviderName(provider);
        ds->setPacketRecords(packet);
        return ds;
    };
    Tmp = make(QStringLiteral("Tmp"), QStringLiteral("pTmp"), -1);
    Tmpf = make(QStringLiteral("Tmpf"), QStringLiteral("pTmpf"), 50);
    Tmpl = make(QStringLiteral("Tmpl"), QStringLiteral("pTmpl"), 50);

// For each SHOPDESK_SHARED_DATA_SETS entry, creates a set named as its member, on cn, with a
// source named "s" plus that name. The set is appended to m_shared in list order, which
// m_ownEvents follows.
#define SHOPDESK_CREATE_SET(name, provider, packet)                       \
    name = make(QStringLiteral(#name), QStringLiteral(provider), packet); \
    s##name = new DataSource(name, this);                                 \
    s##name->setObjectName(QStringLiteral("s" #name));                    \
    m_shared.push_back(name);
    SHOPDESK_SHARED_DATA_SETS(SHOPDESK_CREATE_SET)
#undef SHOPDESK_CREATE_SET

    AppUser->setCommandText(QStringLiteral("select * from AppUser"));
    QProducts->setCommandText(QStringLiteral("SELECT BH,PM,GG from Hp order by BH"));
    QtkcbdHpHelp->setCommandText(
        QStringLiteral("select H.BH as aBH, H.PM as aPM, H.DW as aDW from HP H,QTKCBD Q where H.ID=Q.HPID"));
}

// Case-insensitive, with scratch sets searched before shared ones. Pool sets TMP0, TMP1 ... are
// never found, and no match gives null.
ClientDataSet* TData::findDataSet(const QString& name) const {
    for (ClientDataSet* ds : {Tmp, Tmpf, Tmpl})
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0) return ds;
    for (ClientDataSet* ds : m_shared)
        if (ds->objectName().compare(name, Qt::CaseInsensitive) == 0) return ds;
    return nullptr;
}

// The copy takes the shared set's statement, provider, connection and field definitions, so
// formats, display texts and calculated fields carry over. Its events are those saved at
// construction, not the shared set's current ones, and a set outside m_shared gets none. Lookup
// handlers still open the module's own Sfkfs, Ck, Zh and Qtkcbdlx. The source is owned by the
// copy.
DataSource* TData::privateCopy(const ClientDataSet& shared, QObject* owner) {
    auto* ds = new ClientDataSet(owner);
    ds->setObjectName(shared.objectName());
    ds->setConnection(shared.connection());
    ds->setProviderName(shared.providerName());
    ds->setPacketRecords(shared.packetRecords());
    ds->setCommandText(shared.commandText());
    ds->setUpdateTable(shared.updateTable());
    for (const FieldDef& def : shared.fieldDefs()) ds->addFieldDef(def);
    const auto it = std::find(m_shared.begin(), m_shared.end(), &shared);
    if (it != m_shared.end()) ds->events() = m_ownEvents[std::size_t(it - m_shared.begin())];
    auto* source = new DataSource(ds, ds);
    source->setObjectName(QStringLiteral("s") + shared.objectName());
    return source;
}

// A pool set counts as taken only while open. Two calls without an open between them return the
// same set, and closing a set frees it. New sets are named TMP plus the pool size and use Tmp's
// connection.
ClientDataSet* TData::tempDataSet() {
    for (ClientDataSet* ds : m_pool)
        if (!ds->isActive()) return ds;
    auto* ds = new ClientDataSet(this);
    ds->setObjectName(QStringLiteral("TMP%1").arg(m_pool.size()));
    ds->setConnection(Tmp->connection());
    ds->setProviderName(QStringLiteral("pTmp"));
    ds->setPacketRecords(-1);
    m_pool.push_back(ds);
    return ds;
}

void TData::declareFields() {
    // Number formats of the columns every shared set may carry.
    for (ClientDataSet* ds : m_shared) {
        // These four sets get no quantity or amount formats. Every other shared set gets a
        // definition for each listed column, whether or not its statement returns that column.
        if (ds == QProducts || ds == AppUser || ds == AppUserGroup || ds == AppLog) continue;
        for (const QString& c : kQuantityColumns) {
            FieldDef& def = declared(ds, c);
            def.displayFormat = kQuantityFormat;
        }
        for (const QString& c : kAmountColumns) {
            FieldDef& def = declared(ds, c);
            def.displayFormat = kAmountFormat;
        }
    }

    // The goods-code list of the bill grid.
    auto wide = [](const QString& name, int size, const QString& label) {
        FieldDef def;
        def.name = name;
        def.type = FieldType::WideString;
        def.size = size;
        def.displayLabel = label;
        return def;
    };
    QProducts->addFieldDef(wide(QStringLiteral("BH"), 10, QStringLiteral("货品编号")));
    QProducts->addFieldDef(wide(QStringLiteral("PM"), 40, QStringLiteral("货品名称")));
    QProducts->addFieldDef(wide(QStringLiteral("GG"), 50, QStringLiteral("货品规格")));

    // Calculated fields.
    for (ClientDataSet* ds : {Cgdd, Cgth, Xsth, Cgsh, Xskd, Ll, Tl, Cpjc, Kcpd, Ckdb, Qtkcbd, Thgc, Lskd})
        ds->addFieldDef(calcDef(QStringLiteral("cJE"), FieldType::Float, kAmountFormat));
    for (ClientDataSet* ds : {Cgsh, Xskd}) ds->addFieldDef(calcDef(QStringLiteral("cDDBH"), FieldType::String, {}, 20));
    Cgfk->addFieldDef(calcDef(QStringLiteral("aWFJE"), FieldType::Float, kAmountFormat));
    Xssk->addFieldDef(calcDef(QStringLiteral("aWSJE"), FieldType::Float, kAmountFormat));

    // Display texts.
    const auto auditText = codeText([this](const QVariant& v) -> QString {
        // AuditLevels is read through the captured module each time a text is drawn, so a later
        // change to it shows at once.
        if (valueIsNull(v)) return {};
        return AuditStatusText(intOf(v), AuditLevels);
    });
    for (ClientDataSet* ds :
         {Cgshzb, Cgthzb, Xskdzb, Xsthzb, Llzb, Tlzb, Cpjczb, Kcpdzb, Ckdbzb, Qtkcbdzb, Fykzzb, Qtsrzb, Cgfkzb, Xsskzb})
        declared(ds, QStringLiteral("uFlag")).onGetText = auditText;
    const auto percentText = codeText([](const QVariant& v) -> QString {
        if (valueIsNull(v)) return {};
        return platform::floatText(v.toDouble()) + QLatin1Char('%');
    });
    for (ClientDataSet* ds : {Cgdd, Cgsh, Cgth, Xskd, Xsth})
        declared(ds, QStringLiteral("NSL")).onGetText = percentText;
    declared(Zh, QStringLiteral("YHL")).onGetText = boolText(QStringLiteral("银行存款类"), QStringLiteral("现金类"));
    for (ClientDataSet* ds : {Srzclb, SrzclbHelp})
        declared(ds, QStringLiteral("SRL")).onGetText = boolText(QStringLiteral("收入类"), QStringLiteral("支出类"));
    declared(Qtkcbdlx, QStringLiteral("RKL")).onGetText = boolText(QStringLiteral("入库类"), QStringLiteral("出库类"));
    declared(Qtkcbdlx, QStringLiteral("THBZ")).onGetText = boolText(QStringLiteral("需要"), QStringLiteral("不需要"));
    declared(Yg, QStringLiteral("JSFF")).onGetText = codeText([](const QVariant& v) -> QString {
        switch (intOf(v)) {
        case 1: return QStringLiteral("月薪");
        case 2: return QStringLiteral("计件");
        default: return {};
        }
    });
    declared(Hphsff, QStringLiteral("LB")).onGetText = codeText(goodsKindText);
    declared(Hp, QStringLiteral("HPSXID")).onGetText = codeText(goodsKindText);
}

void TData::attachBehaviour() {
    // Header sets open the lookups their windows show.
    for (ClientDataSet* ds : {Cgshzb, Xskdzb, Cgthzb, Xsthzb})
        ds->events().beforeOpen = [this](ClientDataSet&) {
            openWhenClosed(Sfkfs);
            openWhenClosed(Ck);
        };
    for (ClientDataSet* ds : {Cgfkzb, Xsskzb, Fykzzb, Qtsrzb})
        ds->events().beforeOpen = [this](ClientDataSet&) { openWhenClosed(Sfkfs); };
    for (ClientDataSet* ds : {Llzb, Tlzb, Cpjczb, Kcpdzb, Ckdbzb})
        ds->events().beforeOpen = [this](ClientDataSet&) { openWhenClosed(Ck); };
    Qtkcbdzb->events().beforeOpen = [this](ClientDataSet&) {
        openWhenClosed(Ck);
        openWhenClosed(Qtkcbdlx);
    };
    for (ClientDataSet* ds : {Sfkfs, Yhckqk}) ds->events().beforeOpen = [this](ClientDataSet&) { openWhenClosed(Zh); };

    // Line amounts.
    for (ClientDataSet* ds : {Cgdd, Cgth, Xsth})
        ds->events().onCalcFields = [](ClientDataSet& s) {
            // NSL is read as a percent, and the result is not rounded: DJ 10, SL 3 and NSL 13 give
            // 10 x 3 x 1.13 = 33.9.
            setCalc(s, "cJE", num(s, "DJ") * num(s, "SL") * (num(s, "NSL") / 100 + 1));
        };
    // Order number of a line taken from a purchase order; the numbers of the
    // orders already seen are kept (an order's number never changes).
    auto orderNumbers = std::make_shared<QHash<qint64, QString>>();
    for (ClientDataSet* ds : {Cgsh, Xskd})
        ds->events().onCalcFields = [orderNumbers](ClientDataSet& s) {
            setCalc(s, "cJE", num(s, "DJ") * num(s, "SL") * (num(s, "NSL") / 100 + 1));
            Field* ddbh = s.findField(QStringLiteral("cDDBH"));
            Field* ddid = s.findField(QStringLiteral("DDID"));
            if (!ddbh) return;
            const qint64 id = ddid ? intOf(ddid->value()) : 0;
            // A line whose DDID is missing, null or 0 shows no order number.
            if (id == 0) {
                ddbh->setValue(QString());
                return;
            }
            // A number already shown is kept, which skips both the cache and the query.
            if (!ddbh->asString().isEmpty()) return;
            auto it = orderNumbers->constFind(id);
            if (it == orderNumbers->constEnd()) {
                // Read through GetSqlValue, which uses the temporary pool. An id with no order
                // caches the no-row default as text and is not queried again.
                const QString number =
                    GetSqlValue(QStringLiteral("select DJBH from CGDDZB where ID = ") + QString::number(id)).toString();
                it = orderNumbers->insert(id, number);
            }
            ddbh->setValue(*it);
        };
    for (ClientDataSet* ds : {Ll, Tl, Cpjc, Kcpd, Ckdb, Qtkcbd, Thgc})
        ds->events().onCalcFields = [](ClientDataSet& s) { setCalc(s, "cJE", num(s, "DJ") * num(s, "SL")); };
    // NSL is a plain factor here, not a percent: DJ 10, SL 3 and NSL 0.9 give 27.00.
    Lskd->events().onCalcFields = [](ClientDataSet& s) {
        // what the customer pays per line, in cents as the receipt shows it
        setCalc(s, "cJE", RoundCents(num(s, "DJ") * num(s, "SL") * num(s, "NSL")));
    };
    // The unpaid part, so JE 500 with YFJE 200 gives 300; Xssk does the same with YSJE.
    Cgfk->events().onCalcFields = [](ClientDataSet& s) { setCalc(s, "aWFJE", num(s, "JE") - num(s, "YFJE")); };
    Xssk->events().onCalcFields = [](ClientDataSet& s) { setCalc(s, "aWSJE", num(s, "JE") - num(s, "YSJE")); };

    // Refused changes of these sets are shown to the user; they stay in the change log.
    for (ClientDataSet* ds : {Ck, Yg, CompanyInfo})
        ds->events().onReconcileError = [](ClientDataSet&, const platform::UpdateError& e) {
            platform::DialogService::instance().error(e.message);
            return platform::ReconcileAction::Skip;
        };
}

// Numbers edit without thousands separators.
void TData::normaliseEditFormats() {
    // Only definitions with a display format and no edit format change. Declared columns have type
    // Unknown, so a 0 in their format marks them as numeric. "#,0.00" edits as "#0.00". The loop
    // runs on a copy and writes through findFieldDef, and private copies made later inherit the
    // result.
    for (ClientDataSet* ds : m_shared) {
        const QVector<FieldDef> defs = ds->fieldDefs();
        for (const FieldDef& def : defs) {
            if (def.displayFormat.isEmpty() || !def.editFormat.isEmpty()) continue;
            const bool numeric = platform::isNumeric(def.type) ||
                                 (def.type == FieldType::Unknown && def.displayFormat.contains(QLatin1Char('0')));
            if (!numeric) continue;
            FieldDef* d = ds->findFieldDef(def.name);
            d->editFormat = def.displayFormat;
            d->editFormat.remove(QLatin1Char(','));
        }
    }
}
