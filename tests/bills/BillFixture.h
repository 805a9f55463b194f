#pragma once
// A real server with the demo account set and the shared data module, plus
// helpers that enter purchase receipts the way the bill window does: header
// and lines in the module's client data sets.

#include "../data/DataFixture.h"
#include "bills/BillStore.h"
#include "pos/TillSaleRequest.h"

#include <sqlite3.h>
#include <QDir>
#include <QStringList>
#include <vector>

// A bill saved as its window saves it: a retail sale paid by the till's call
// (the server writes it), any other kind by the store's batch.
inline void SaveAsItsWindow(const BillTables& t, platform::ServerConnection& cn) {
    BillStore store(t);
    if (std::string_view(t.kind->code) != "LSKD") return store.save();
    store.assignHeaderId();
    store.renumberLines();
    store.copyHeaderToLines();
    TillSaleSend send;
    send.pay = true;
    SendTillSale(cn, *t.header, *t.lines, send);
}

struct LineInput {
    int hpid;
    QString code;
    double sl;
    double dj;
};

class BillFixture : public DataFixture {
protected:
    // Lines as the purchase receipt shows them, with the goods code joined.
    static QString purchaseLinesSql(qint64 headerId) {
        return QStringLiteral(
                   "select D.*, H.BH as aBH, H.PM as aPM from CGSH D left join HP H on D.HPID = H.ID "
                   "where D.ZBID = %1 order by D.HH")
            .arg(headerId);
    }

    BillTables purchaseTables(platform::ClientDataSet* header, platform::ClientDataSet* lines) {
        return BillTablesOf(shopdesk::billKind("CGSH"), header, lines);
    }

    // Opens the shared header and line sets on one stored receipt (or none).
    BillTables openPurchase(qint64 id) {
        data->Cgshzb->close();
        data->Cgshzb->setCommandText(QStringLiteral("select * from CGSHZB where ID = %1").arg(id));
        data->Cgshzb->open();
        data->Cgsh->close();
        data->Cgsh->setCommandText(purchaseLinesSql(id));
        data->Cgsh->open();
        return purchaseTables(data->Cgshzb, data->Cgsh);
    }

    // A new, unsaved receipt with its number drawn; returns the number.
    QString enterPurchase(const BillTables& t, const QString& date, const std::vector<LineInput>& lines) {
        platform::ClientDataSet& h = *t.header;
        h.append();
        const QString no = MakeBillNo(QStringLiteral("CS"), date, QStringLiteral("CGSH"));
        h.setValue(QStringLiteral("DJBH"), no);
        h.setValue(QStringLiteral("RQ"), QDate::fromString(date, Qt::ISODate));
        h.setValue(QStringLiteral("CKID"), 1);
        h.setValue(QStringLiteral("GYSID"), 1);
        h.setValue(QStringLiteral("YWY"), QStringLiteral("张伟"));
        h.setValue(QStringLiteral("CZY"), QStringLiteral("系统管理员"));
        h.setValue(QStringLiteral("uFlag"), 0);
        h.post();
        for (const LineInput& l : lines) addLine(*t.lines, l);
        return no;
    }

    static void addLine(platform::ClientDataSet& d, const LineInput& l) {
        d.append();
        d.setValue(QStringLiteral("HPID"), l.hpid);
        d.setValue(QStringLiteral("aBH"), l.code);
        d.setValue(QStringLiteral("SL"), l.sl);
        d.setValue(QStringLiteral("DJ"), l.dj);
        d.setValue(QStringLiteral("NSL"), 0);
        d.post();
    }

    // Makes the database refuse every insert into table (a disk or rule
    // failure as the server would meet it), or lifts that again.
    void refuseInserts(const QString& table, bool on = true) {
        sqlite3* db = nullptr;
        const QString file = QDir(server->dataRoot()).filePath(QStringLiteral("data/001/ZrData.mdb"));
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        const QString sql = on ? QStringLiteral(
                                     "CREATE TRIGGER refuse_%1 BEFORE INSERT ON %1 "
                                     "BEGIN SELECT RAISE(ABORT, '%1 closed'); END")
                                     .arg(table)
                               : QStringLiteral("DROP TRIGGER refuse_%1").arg(table);
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    int count(const QString& sql) { return scalar(sql).toInt(); }
    int ledgerRows(const QString& billNo) {
        return count(QStringLiteral("select count(*) from Inv_ItemList where DJBH = '%1'").arg(billNo));
    }
};
