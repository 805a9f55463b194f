#include "bills/OpenBillByType.h"
#include "bills/BillWindows.h"

#include "BillKinds.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "data/ValueHelpers.h"
#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"
#include "services/DialogService.h"
#include "widgets/WaitCursor.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <span>

using platform::WaitCursor;

namespace {

// Report names that open something other than a bill kind's header.
struct OtherOpener {
    const char* typeName;
    const char* table;   // to tell a deleted row
    const char* window;  // registered window class
};
constexpr OtherOpener kOthers[] = {
    {"帐户转入", "YHCKQK", "TfrmYhckqkCk"},
    {"帐户转出", "YHCKQK", "TfrmYhckqkCk"},
};

bool named(std::span<const char* const> names, const QString& type) {
    for (const char* n : names)
        if (type == QString::fromUtf8(n)) return true;
    return false;
}

// The payment and return histories are lists of payments against one bill
// (the ID is the settled bill's), not bills of their own: they are only loaded.
struct History {
    const char* typeName;
    const char* dataSet;
    const char* query;
};
constexpr History kHistories[] = {
    // what each counting payment settled of the bill (a sale, a receipt of goods)
    {"销售收款过程", "XsSkgc",
     "select Z.DJBH, Z.RQ, Z.JE as ZJE, M.FKJE as BCJE from XSSKZB Z,XSSK M where Z.ID=M.ZBID and M.FKJE <> 0 and "
     "M.S1 = 'XSKD' and Z.uFlag >= (select top 1 fAuditNum from CompanyInfo) and M.DDID = "},
    {"采购付款过程", "CgFkgc",
     "select Z.DJBH, Z.RQ, Z.JE as ZJE, M.FKJE as BCJE from CGFKZB Z, CGFK M where Z.ID=M.ZBID and M.FKJE <> 0 and "
     "M.S1 = 'CGSH' and Z.uFlag >= (select top 1 fAuditNum from CompanyInfo) and M.DDID = "},
};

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

QStringList BillOpenerWindows() {
    QStringList list;
    for (const shopdesk::BillKind& k : shopdesk::billKinds())
        if (*k.window && !list.contains(QLatin1String(k.window))) list << QLatin1String(k.window);
    for (const OtherOpener& o : kOthers)
        if (!list.contains(QLatin1String(o.window))) list << QLatin1String(o.window);
    return list;
}

bool OpenBillByType(const QVariant& typeName, const QVariant& id) {
    const QString type = typeName.toString().trimmed();
    const qint64 key = VarToIntDef(id);
    if (type.isEmpty() || key <= 0) return refuse();

    for (const History& h : kHistories) {
        if (type == QString::fromUtf8(h.typeName)) {
            platform::ClientDataSet* set =
                TData::instance() ? TData::instance()->findDataSet(QLatin1String(h.dataSet)) : nullptr;
            if (set) {
                WaitCursor wait;
                set->close();
                set->setCommandText(QString::fromUtf8(h.query) + QString::number(key));
                set->open();
            }
            return true;
        }
    }

    // A row of a report can outlive its bill (deleted or un-audited and
    // deleted since the report ran): say so rather than show an empty bill.
    auto stored = [key](const char* table) {
        return SqlHasRecord(QStringLiteral("select ID from %1 where ID = %2").arg(QLatin1String(table)).arg(key));
    };
    auto openerOf = [](const char* window) {
        const QString windowClass = QLatin1String(window);
        BillWindowOpener open = commands::registry().billOpeners.value(windowClass);
        if (!open && HasBillWindowClass(windowClass)) open = [windowClass](qint64) { ShowSingleBill(windowClass); };
        return open;
    };

    for (const shopdesk::BillKind& k : shopdesk::billKinds()) {
        const bool inWindow = named(k.typeNames, type);
        if (!inWindow && !named(k.loadTypeNames, type)) continue;
        if (!stored(k.headerTable)) return refuse();
        const bool hasWindow = inWindow && *k.window;
        BillWindowOpener open = hasWindow ? openerOf(k.window) : BillWindowOpener();
        if (hasWindow && !open) return refuse();  // the kind's window is not part of this program
        platform::ClientDataSet* shared = *k.dataSet ? moduleSet(k.dataSet) : nullptr;
        if (shared && open) {
            OwnHeaderSet own(*shared);
            loadInto(own.dataSet(), k.readQuery, key);
            open(key);
            return true;
        }
        if (shared) loadInto(*shared, k.readQuery, key);  // a kind without window: loaded only
        if (open) open(key);
        return true;
    }
    for (const OtherOpener& o : kOthers) {
        if (type != QString::fromUtf8(o.typeName)) continue;
        if (!stored(o.table)) return refuse();
        BillWindowOpener open = openerOf(o.window);
        if (!open) return refuse();
        open(key);
        return true;
    }
    return refuse();
}
