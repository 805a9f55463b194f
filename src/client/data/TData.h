#pragma once
// The shared data module: the connections to the application server, the
// scratch data sets, the pool of temporary data sets and the client data sets
// that several windows share, each with its data source s<Name>.

#include <QObject>
#include <QString>
#include <memory>
#include <vector>

namespace platform {
struct DataSetEvents;
class ClientDataSet;
class DataSource;
class ServerConnection;
}  // namespace platform

// name, provider, packet rows (-1: all rows)
#define SHOPDESK_SHARED_DATA_SETS(X)     \
    X(AppUserGroup, "pAppUserGroup", 50) \
    X(AppUser, "pAppUser", 50)           \
    X(AppLog, "pAppLog", 50)             \
    X(Dq, "pDq", 50)                     \
    X(Kh, "pKh", 50)                     \
    X(Gys, "pGys", 50)                   \
    X(GysHelp, "pGys", 50)               \
    X(Zh, "pZh", 50)                     \
    X(Sfkfs, "pSfkfs", 50)               \
    X(Srzclb, "pSrzclb", 50)             \
    X(SrzclbHelp, "pSrzclb", 50)         \
    X(Hplb, "pHplb", 50)                 \
    X(Hphsff, "pHphsff", 50)             \
    X(Ck, "pCk", 50)                     \
    X(Bm, "pBm", 50)                     \
    X(Yglb, "pYglb", 50)                 \
    X(Yg, "pYg", 50)                     \
    X(Hp, "pHp", 50)                     \
    X(Qtkcbdlx, "pQtkcbdlx", 50)         \
    X(VIP, "pVIP", 50)                   \
    X(CompanyInfo, "pCompanyInfo", 50)   \
    X(Cgddzb, "pCgddzb", 50)             \
    X(Cgdd, "pCgdd", 50)                 \
    X(Cgshzb, "pCgshzb", 50)             \
    X(Cgsh, "pCgsh", 50)                 \
    X(Cgthzb, "pCgthzb", 50)             \
    X(Cgth, "pCgth", 50)                 \
    X(Xsddzb, "pXsddzb", 50)             \
    X(Xskdzb, "pXskdzb", 50)             \
    X(Xskd, "pXskd", 50)                 \
    X(Xsthzb, "pXsthzb", 50)             \
    X(Xsth, "pXsth", 50)                 \
    X(Llzb, "pLlzb", 50)                 \
    X(Ll, "pLl", 50)                     \
    X(Tlzb, "pTlzb", 50)                 \
    X(Tl, "pTl", 50)                     \
    X(Cpjczb, "pCpjczb", 50)             \
    X(Cpjc, "pCpjc", 50)                 \
    X(Kcpdzb, "pKcpdzb", 50)             \
    X(Kcpd, "pKcpd", 50)                 \
    X(Ckdbzb, "pCkdbzb", 50)             \
    X(Ckdb, "pCkdb", 50)                 \
    X(Qtkcbdzb, "pQtkcbdzb", 50)         \
    X(Qtkcbd, "pQtkcbd", 50)             \
    X(Fykzzb, "pFykzzb", 50)             \
    X(Fykz, "pFykz", 50)                 \
    X(Qtsrzb, "pQtsrzb", 50)             \
    X(Qtsr, "pQtsr", 50)                 \
    X(Cgfkzb, "pCgfkzb", 50)             \
    X(Cgfk, "pCgfk", 50)                 \
    X(Xsskzb, "pXsskzb", 50)             \
    X(Xssk, "pXssk", 50)                 \
    X(Lskdzb, "pLskdzb", 50)             \
    X(Lskd, "pLskd", 50)                 \
    X(Yhckqk, "pYhckqk", 50)             \
    X(QProducts, "pPub", 50)             \
    X(XskdHelp, "pXskdHelp", 50)         \
    X(CgshHelp, "pCgshHelp", 50)         \
    X(Thgc, "pThgc", 50)                 \
    X(QtkcbdHpHelp, "pTmp", 50)

class TData : public QObject {
    Q_OBJECT
public:
    explicit TData(QObject* parent = nullptr);
    ~TData() override;

    // The one module of the running program (null before it is created).
    static TData* instance();

    // Connections: cn for all data but the ledgers; CnBb for the report data
    // module, always on cn's host and port.
    std::unique_ptr<platform::ServerConnection> cn;
    std::unique_ptr<platform::ServerConnection> CnBb;

    // The account's number of audit levels (CompanyInfo.fAuditNum) for the
    // audit state texts of bill headers; the rights object sets it.
    int AuditLevels = 1;

    // Scratch data sets for any SQL.
    platform::ClientDataSet* Tmp = nullptr;   // pTmp, all rows
    platform::ClientDataSet* Tmpf = nullptr;  // pTmpf, 50 rows per packet
    platform::ClientDataSet* Tmpl = nullptr;  // pTmpl, 50 rows per packet

#define SHOPDESK_DECLARE_SET(name, provider, packet) \
    platform::ClientDataSet* name = nullptr;         \
    platform::DataSource* s##name = nullptr;
    SHOPDESK_SHARED_DATA_SETS(SHOPDESK_DECLARE_SET)
#undef SHOPDESK_DECLARE_SET

    // Every shared data set (the list above, in order).
    const std::vector<platform::ClientDataSet*>& sharedDataSets() const { return m_shared; }
    platform::ClientDataSet* findDataSet(const QString& name) const;  // Tmp, Hp, Cgsh ... or null

    // A data set of its own for `owner` (deleted with it) that reads what the
    // shared set reads, with the module's field declarations and behaviour:
    // a picker's list whose query, filter, position and opening are nobody
    // else's, so that a register open on the shared set keeps its rows.
    // Its data source is a child of the set.
    platform::DataSource* privateCopy(const platform::ClientDataSet& shared, QObject* owner);

    // The temporary-data-set pool: the first closed one, or a new "TMP<n>".
    platform::ClientDataSet* tempDataSet();
    const std::vector<platform::ClientDataSet*>& pool() const { return m_pool; }

private:
    void createDataSets();
    void declareFields();
    void attachBehaviour();
    void normaliseEditFormats();

    std::vector<platform::ClientDataSet*> m_shared;
    // The module's own handlers of each shared set, before any window hooks it.
    std::vector<platform::DataSetEvents> m_ownEvents;
    std::vector<platform::ClientDataSet*> m_pool;
};

// The module as the rest of the program names it.
extern TData* Data;
