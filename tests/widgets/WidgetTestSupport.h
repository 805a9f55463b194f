#pragma once
// Shared set-up of the widget tests: one QApplication for the whole binary and
// a small in-memory data set of bill lines.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <memory>

class QApplication;

namespace widgettest {

QApplication& app();

struct LineRow {
    int hh;
    QString code;
    QString name;
    double sl;
    double dj;
};

// Fields HH, aBH, aPM (read-only), SL, DJ, JE (= SL * DJ stored); rows posted.
std::unique_ptr<platform::ClientDataSet> makeLines(const QList<LineRow>& rows);
// Goods list: BH, PM, GG.
std::unique_ptr<platform::ClientDataSet> makeGoods();

}  // namespace widgettest
