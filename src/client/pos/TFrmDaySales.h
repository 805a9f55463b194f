#pragma once
// "当日销售": this till's paid sales of the day (number, the temporary number
// a sale sold offline had, time, total), the
// latest first. Enter on a row reprints its receipt and leaves the list
// open for the next; Esc closes.

#include "forms/TFrmGridList.h"

#include <QDateTime>
#include <QVector>

#include <functional>

class TFrmDaySales : public TFrmGridList {
    Q_OBJECT
public:
    explicit TFrmDaySales(QWidget* parent = nullptr);

    platform::ClientDataSet* cdsSales;
    // Called with the chosen sale's ID (ShowRows: the ID given with it).
    std::function<void(qint64)> FOnReprint;

    // Reads the sales of `sql`, then runs the dialog (also when there are none).
    int Show(const QString& sql);
    // The same over sales the till lists itself (offline: its own).
    struct Row {
        qint64 id = 0;
        QString billNo, offlineNo;
        QDateTime time;
        double total = 0;
    };
    int ShowRows(const QVector<Row>& rows);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
