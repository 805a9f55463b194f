#pragma once
// A till's shift as the server keeps it: opened by a cashier on a named till
// with the float in the drawer, read at any time for what each payment
// method should hold, closed with what was counted. The server works the
// figures out and stores them; the till only asks.

#include <QString>
#include <QVector>

class QJsonObject;

class TillShift {
public:
    struct Method {
        qint64 id = 0;  // SFKFS.ID
        QString name;
        double expected = 0, counted = 0, difference = 0;
    };

    qint64 shift = 0;
    QString till, cashier, opened, closed;
    double cashFloat = 0;
    QVector<Method> methods;  // the cash first

    bool IsClosed() const { return !closed.isEmpty(); }
    // The counted amounts and differences from the amounts `counted` (by
    // method; a method not named is counted as expected).
    void Count(const QVector<QPair<qint64, double>>& counted);

    // This workstation's till: `TillName` in SysConfig.ini, else the
    // computer's host name.
    static QString Name();
    // The signed-in cashier's open shift on `till`; 0 when there is none.
    static qint64 Current(const QString& till);
    // Opens a shift with its float (an open one is kept); its ID.
    static qint64 Open(const QString& till, double cashFloat);
    static TillShift Read(qint64 shift);
    // Stores the counts and closes the shift; the shift as stored.
    static TillShift Close(qint64 shift, const QVector<QPair<qint64, double>>& counted);

private:
    static TillShift fromJson(const QJsonObject& o);
};
