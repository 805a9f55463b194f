/*
 * Prepares each list test on top of WindowFixture and undoes it afterwards. SetUp grants the
 * insert, delete, audit, un-audit and print rights, points SHOPDESK_HOME at a temporary folder
 * that has a System subfolder, and fixes the list's today at 14 March 2025. TearDown reverses
 * these steps and destroys any window still open before the base teardown runs. Tests write rows
 * with exec, which runs one SQL statement through the server tool. They write bills with bill,
 * which derives a header and one line from a bill number. numbers reads the DJBH column of a data
 * set back.
 */
#pragma once
// A real server with the demo account set, the shared data module, scripted
// dialogs, the rights object, a program folder of its own (for the settings
// file) and a fixed "today"; helpers that write small bills straight into the
// account set.

#include "../bills/WindowFixture.h"
#include "bills/ListDateRange.h"
#include "rights/TGlobal.h"
#include "rights/TSystemFunctionRight.h"
#include "services/ScriptedDialogService.h"
#include "session/SessionState.h"

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

class ListFixture : public WindowFixture {
protected:
    ListFixture() : WindowFixture("billlists_tests") {}

    void SetUp() override {
        WindowFixture::SetUp();
        FunctionRight()->CanInsert = FunctionRight()->CanDelete = FunctionRight()->CanAudit = true;
        FunctionRight()->CanUnAudit = FunctionRight()->CanPrint = true;
        // The old value is kept so TearDown can put it back once the test's temporary folder is
        // gone.
        previousHome = qgetenv("SHOPDESK_HOME");
        qputenv("SHOPDESK_HOME", home.path().toUtf8());
        QDir(home.path()).mkpath(QStringLiteral("System"));
        ListTodayOverride() = QDate(2025, 3, 14);
    }
    void TearDown() override {
        // deleteLater only queues each deletion. Sending the DeferredDelete events straight away
        // destroys the windows now, while the data module they may still use is alive.
        for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A null date removes the override, so later code reads the real date again.
        ListTodayOverride() = QDate();
        qputenv("SHOPDESK_HOME", previousHome);
        WindowFixture::TearDown();
    }

    QStringList messages() const { return dialogs->messageTexts(); }

    // A throw from the tool fails the current test, and the statement's text is added to the
    // failure message so the failing SQL is named.
    void exec(const QString& sql) { ASSERT_NO_THROW(server->runTool("001", sql)) << sql.toStdString(); }

    void writeSettings(int itemIndex, int day = 0, const QString& dateA = QString(), const QString& dateB = QString()) {
        // DateA and DateB are written only when given, so a test can leave those keys out of
        // CurrentWork entirely rather than store them as empty values.
        QSettings ini(ListSettingsFile(), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("CurrentWork"));
        ini.setValue(QStringLiteral("ItemIndex"), itemIndex);
        ini.setValue(QStringLiteral("Day"), day);
        if (!dateA.isEmpty()) ini.setValue(QStringLiteral("DateA"), dateA);
        if (!dateB.isEmpty()) ini.setValue(QStringLiteral("DateB"), dateB);
    }

    // A header of `table` and one line of `lineTable` (goods 1, 2 at 3.5).
    void bill(const QString& table, const QString& lineTable, const QString& no, const QString& date, int uFlag,
              const QString& czy = QStringLiteral("SYS")) {
        // The ID is the bill number without its two-letter prefix: "CS2025030009" gives
        // 2025030009. The header row and its line both use this ID.
        const qint64 id = no.mid(2).toLongLong();
        const bool transfer = table == QLatin1String("CKDBZB");
        const bool purchase = table == QLatin1String("CGSHZB");
        // A transfer has an out warehouse 1, an in warehouse 2 and the type 'ckdb' instead of one
        // warehouse. A purchase also gets vendor 1.
        QString columns = transfer ? QStringLiteral("DCCID,DRCID,DBTYPE") : QStringLiteral("CKID");
        QString values = transfer ? QStringLiteral("1,2,'ckdb'") : QStringLiteral("1");
        if (purchase) {
            columns += QStringLiteral(",GYSID");
            values += QStringLiteral(",1");
        }
        QString operatorName = czy;
        if (table == QLatin1String("KCPDZB")) {  // a stock bill's kind has its own column
            columns += QStringLiteral(",BillType");
            // For a stock bill the czy argument names the kind rather than the operator, and the
            // operator falls back to SYS.
            values += QStringLiteral(",'%1'").arg(czy);
            operatorName = QStringLiteral("SYS");
        }
        // Every header gets an amount of 7, and the date goes between # marks as a date literal.
        exec(QStringLiteral("insert into %1(ID,DJBH,RQ,%2,JE,CZY,uFlag) values (%3,'%4',#%5#,%6,7,'%7',%8)")
                 .arg(table, columns)
                 .arg(id)
                 .arg(no, date, values, operatorName)
                 .arg(uFlag));
        // The line takes only the first ten characters of the date, so a date given with a time
        // still stores just the day.
        exec(QStringLiteral("insert into %1(ZBID,HH,RQ,HPID,SL,DJ,DJBH) values (%2,1,#%3#,1,2,3.5,'%4')")
                 .arg(lineTable)
                 .arg(id)
                 .arg(date.left(10), no));
    }

    // Every bill number the data set holds, in its order.
    static QStringList numbers(platform::ClientDataSet* ds) {
        QStringList out;
        // Everything is fetched first, so recordCount covers all of the rows rather than only
        // those loaded so far.
        ds->fetchAll();
        for (int row = 0; row < ds->recordCount(); ++row)
            out << ds->valueAt(row, ds->fieldByName(QStringLiteral("DJBH"))->index()).toString();
        return out;
    }

    QTemporaryDir home;
    QByteArray previousHome;
};
