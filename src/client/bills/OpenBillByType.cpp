#include "bills/OpenBillByType.h"
#include "bills/BillWindows.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "services/DialogService.h"
#include "widgets/WaitCursor.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>

using platform::WaitCursor;

namespace {

struct BillKind {
    QStringList typeNames;
    const char* dataSet;  // header data set of the shared data module; null: none
    const char* table;    // header table, to tell a deleted bill
    const char* query;    // the ID follows
    const char* window;   // registered window class; null: the data set is only loaded
};

const QList<BillKind>& kinds() {
    static const QList<BillKind> k = {
        {{QStringLiteral("销售订单")}, "Xsddzb", "XSDDZB",
         "select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aKHBH, K.MC as aKHMC from XSDDZB Z, KH K, Z left join K on "
         "Z.KHID = K.ID where Z.ID = ",
         nullptr},
        {{QStringLiteral("销售出库"), QStringLiteral("现金销售"), QStringLiteral("挂帐销售")}, "Xskdzb", "XSKDZB",
         "select Z.*, iif(XSLX=1, JE, YSJE) as YSJE1, JE - YSJE1 as MSJE, switch(XSLX=1,'现款', XSLX=2,'挂帐') as aXSLX, "
         "switch(FPLX=1,'收据', FPLX=2,'普通发票',FPLX=3,'增值税发票') as aFPLX, K.BH as aKHBH, K.MC as aKHMC, C.MC as "
         "aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from XSKDZB Z,KH K,CK C, SFKFS S, ZH H, Z left join K on Z.KHID = K.ID, "
         "Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = ",
         "TfrmSalOunt"},
        {{QStringLiteral("销售退货")}, "Xsthzb", "XSTHZB",
         "select Z.*, switch(THLX=1,'退现款给客户', THLX=2,'退款转入客户预收款') as aTHLX, K.BH as aKHBH, K.MC as aKHMC, "
         "C.MC as aCKMC,S.MC as aSFKFSMC, H.MC as aZHMC from XSTHZB Z,KH K,CK C,SFKFS S,ZH H, Z left join K on Z.KHID = "
         "K.ID, Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where "
         "Z.ID = ",
         "TfrmSalIn"},
        {{QStringLiteral("销售收款")}, "Xsskzb", "XSSKZB",
         "select Z.*, switch(FKLX=1,'应收款', FKLX=2,'预收款') as aFKLX, K.BH as aKHBH, K.MC as aKHMC, S.MC as aSFKFSMC, "
         "H.MC as aZHMC from XSSKZB Z, KH K, SFKFS S, ZH H, Z left join K on Z.KHID = K.ID, Z left join S on Z.SFKFSID "
         "= S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = ",
         "TfrmXssk"},
        {{QStringLiteral("采购订单")}, "Cgddzb", "CGDDZB",
         "select Z.*, iif(Z.ZT,'是','否') as aZT, K.BH as aGYSBH, K.MC as aGYSMC from CGDDZB Z, GYS K, Z left join K on "
         "Z.GYSID = K.ID where Z.ID = ",
         nullptr},
        {{QStringLiteral("采购收货"), QStringLiteral("采购入库"), QStringLiteral("现金采购"), QStringLiteral("挂帐采购")},
         "Cgshzb", "CGSHZB",
         "select Z.*, iif(CGLX=1, JE, YFJE) as YFJE1, JE - YFJE1 as MFJE, switch(CGLX=1,'现款', CGLX=2,'挂帐') as aCGLX, "
         "switch(FPLX=1,'收据', FPLX=2,'普通发票', FPLX=3,'增值税发票') as aFPLX, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as "
         "aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGSHZB Z,GYS K,CK C, SFKFS S, ZH H, Z left join K on Z.GYSID = "
         "K.ID, Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where "
         "Z.ID = ",
         "TfrmPurIn"},
        {{QStringLiteral("采购退货")}, "Cgthzb", "CGTHZB",
         "select Z.*, switch(THLX=1,'供应商退现款', THLX=2,'退款转入预付款') as aTHLX, K.BH as aGYSBH, K.MC as aGYSMC, "
         "C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC from CGTHZB Z, GYS K, CK C, SFKFS S, ZH H, Z left join K on "
         "Z.GYSID = K.ID, Z left join C on Z.CKID = C.ID, Z left join S on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = "
         "H.ID where Z.ID = ",
         "TfrmPurOut"},
        {{QStringLiteral("采购付款")}, "Cgfkzb", "CGFKZB",
         "select Z.*, switch(FKLX=1,'应付款', FKLX=2,'预付款') as aFKLX, K.BH as aGYSBH, K.MC as aGYSMC, S.MC as "
         "aSFKFSMC, H.MC as aZHMC from CGFKZB Z, GYS K, SFKFS S, ZH H, Z left join K on Z.GYSID = K.ID, Z left join S "
         "on Z.SFKFSID = S.ID, Z left join H on Z.ZHID = H.ID where Z.ID = ",
         "TfrmCgfk"},
        {{QStringLiteral("领料")}, "Llzb", "LLZB",
         "select Z.*, C.MC as aCKMC from LLZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = ", "TfrmStockLl"},
        {{QStringLiteral("退料")}, "Tlzb", "TLZB",
         "select Z.*, C.MC as aCKMC from TLZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = ", "TfrmStockTl"},
        {{QStringLiteral("产品进仓")}, "Cpjczb", "CPJCZB",
         "select Z.*, C.MC as aCKMC from CPJCZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = ", "TfrmProductIn"},
        {{QStringLiteral("盘亏盘盈"), QStringLiteral("库存调整")}, "Kcpdzb", "KCPDZB",
         "select Z.*, C.MC as aCKMC from KCPDZB Z, CK C, Z left join C on Z.CKID = C.ID where Z.ID = ", "TFrmpd"},
        {{QStringLiteral("仓库调拨"), QStringLiteral("仓库调入"), QStringLiteral("仓库调出")}, "Ckdbzb", "CKDBZB",
         "select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC from CKDBZB Z,CK DC,CK DR, Z left join DC on Z.DCCID = DC.ID, Z "
         "left join DR on Z.DRCID = DR.ID where Z.ID = ",
         "TfrmStockdb"},
        {{QStringLiteral("库存变动"), QStringLiteral("其它库存变动-减少"), QStringLiteral("其它库存变动-增加")},
         "Qtkcbdzb", "QTKCBDZB",
         "select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL,'入库类(增加库存)', '出库类(减少库存)') as aCRLX, "
         "iif(L.THBZ,'需要', '不需要') as aTH from QTKCBDZB Z, CK C, QTKCBDLX L, Z left join C on Z.CKID = C.ID, Z inner "
         "join L on Z.QTKCBDLXID = L.ID where Z.ID = ",
         "TfrmQtkcbd"},
        {{QStringLiteral("退还过程"), QStringLiteral("其它库存变动-退还增加"), QStringLiteral("其它库存变动-退还减少")},
         "Qtkcbdzb", "QTKCBDZB",
         "select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, iif(L.RKL,'入库类(增加库存)', '出库类(减少库存)') as aCRLX, "
         "iif(L.THBZ,'需要', '不需要') as aTH from QTKCBDZB Z, CK C, QTKCBDLX L, Z left join C on Z.CKID = C.ID, Z inner "
         "join L on Z.QTKCBDLXID = L.ID where Z.ID = ",
         nullptr},
        {{QStringLiteral("费用开支")}, "Fykzzb", "FYKZZB",
         "select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from FYKZZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z "
         "left join H on Z.ZHID = H.ID where Z.ID = ",
         "TfrmFykz"},
        {{QStringLiteral("其它收入")}, "Qtsrzb", "QTSRZB",
         "select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC from QTSRZB Z, SFKFS S, ZH H, Z left join S on Z.SFKFSID = S.ID, Z "
         "left join H on Z.ZHID = H.ID where Z.ID = ",
         "TfrmQtsr"},
        {{QStringLiteral("帐户转入"), QStringLiteral("帐户转出")}, nullptr, "YHCKQK", nullptr, "TfrmYhckqkCk"},
        {{QStringLiteral("零售")}, "Lskdzb", "LSKDZB",
         "select Z.*, V.VIPName, K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC from LSKDZB Z, KH K, CK C, VIP V, Z left "
         "join K on Z.KHID = K.ID, Z left join V on Z.VIPID = V.ID, Z left join C on Z.CKID = C.ID where Z.ID = ",
         "TfrmLsOut"},
    };
    return k;
}

// The payment and return histories are lists of payments against one bill
// (the ID is the settled bill's), not bills of their own: they are only loaded.
struct History {
    const char* typeName;
    const char* dataSet;
    const char* query;
};
constexpr History kHistories[] = {
    {"销售收款过程", "XsSkgc",
     "select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from XSSKZB Z,XSSK M where Z.ID=M.ZBID and M.JE <> 0 and M.DDID = "},
    {"采购付款过程", "CgFkgc",
     "select Z.DJBH, Z.RQ, Z.JE as ZJE, M.JE as BCJE from CGFKZB Z, CGFK M where Z.ID=M.ZBID and M.JE <> 0 and M.DDID = "},
};

QHash<QString, BillWindowOpener>& windows() {
    static QHash<QString, BillWindowOpener> w;
    return w;
}

bool refuse() {
    platform::DialogService::inform(QStringLiteral("不能打开此单据。"), QStringLiteral("操作失败"),
                                    platform::MsgIcon::Warning);
    return false;
}

platform::ClientDataSet* moduleSet(const char* dataSetName) {
    return TData::instance() ? TData::instance()->findDataSet(QLatin1String(dataSetName)) : nullptr;
}

// Loads a header data set with the bill of `id`.
void loadInto(platform::ClientDataSet& set, const char* query, qint64 id) {
    WaitCursor wait;
    set.close();
    set.setCommandText(QString::fromUtf8(query) + QString::number(id) + QStringLiteral(" order by Z.DJBH"));
    set.open();
}

// The bill shown from a report row lives in a data set of its own, put behind
// the kind's data sources while its window is shown: a list of the kind that
// is open meanwhile keeps its rows, its position and its query.
class OwnHeaderSet {
public:
    explicit OwnHeaderSet(platform::ClientDataSet& shared) : m_shared(&shared) {
        for (platform::DataSource* s : shared.dataSources()) m_sources << s;
        m_own.setObjectName(shared.objectName());
        m_own.setConnection(shared.connection());
        m_own.setProviderName(shared.providerName());
        m_own.setUpdateTable(shared.updateTable());
        m_own.setPacketRecords(shared.packetRecords());
        for (const platform::FieldDef& def : shared.fieldDefs()) m_own.addFieldDef(def);
        m_own.events().beforeOpen = shared.events().beforeOpen;  // the lookups the module opens with it
        for (const QPointer<platform::DataSource>& s : m_sources) s->setDataSet(&m_own);
    }
    ~OwnHeaderSet() {
        for (const QPointer<platform::DataSource>& s : m_sources)
            if (s) s->setDataSet(m_shared);
    }
    OwnHeaderSet(const OwnHeaderSet&) = delete;
    OwnHeaderSet& operator=(const OwnHeaderSet&) = delete;
    platform::ClientDataSet& dataSet() { return m_own; }

private:
    QPointer<platform::ClientDataSet> m_shared;
    QList<QPointer<platform::DataSource>> m_sources;
    platform::ClientDataSet m_own;
};

}  // namespace

BillWindowOpener RegisterBillWindow(const QString& windowClass, BillWindowOpener open) {
    BillWindowOpener previous = windows().value(windowClass);
    if (open) windows().insert(windowClass, std::move(open));
    else windows().remove(windowClass);
    return previous;
}

bool OpenBillByType(const QVariant& typeName, const QVariant& id) {
    const QString type = typeName.toString().trimmed();
    const qint64 key = VarToIntDef(id);
    if (type.isEmpty() || key <= 0) return refuse();

    for (const History& h : kHistories) {
        if (type == QString::fromUtf8(h.typeName)) {
            platform::ClientDataSet* set = TData::instance() ? TData::instance()->findDataSet(QLatin1String(h.dataSet)) : nullptr;
            if (set) {
                WaitCursor wait;
                set->close();
                set->setCommandText(QString::fromUtf8(h.query) + QString::number(key));
                set->open();
            }
            return true;
        }
    }

    for (const BillKind& k : kinds()) {
        if (!k.typeNames.contains(type)) continue;
        // A row of a report can outlive its bill (deleted or un-audited and
        // deleted since the report ran): say so rather than show an empty bill.
        if (!SqlHasRecord(QStringLiteral("select ID from %1 where ID = %2").arg(QLatin1String(k.table)).arg(key)))
            return refuse();
        BillWindowOpener open = k.window ? windows().value(QLatin1String(k.window)) : BillWindowOpener();
        if (k.window && !open && HasBillWindowClass(QLatin1String(k.window))) {
            const QString windowClass = QLatin1String(k.window);
            open = [windowClass](qint64) { ShowSingleBill(windowClass); };
        }
        if (k.window && !open) return refuse();  // the kind's window is not part of this program
        platform::ClientDataSet* shared = k.dataSet ? moduleSet(k.dataSet) : nullptr;
        if (shared && open) {
            OwnHeaderSet own(*shared);
            loadInto(own.dataSet(), k.query, key);
            open(key);
            return true;
        }
        if (shared) loadInto(*shared, k.query, key);  // a kind without window: loaded only
        if (open) open(key);
        return true;
    }
    return refuse();
}
