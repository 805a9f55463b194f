#pragma once
// A window's hold on a shared data set's event record. On creation the
// data set's handlers are saved; the window then installs its own hooks (and
// may track connections to the data set's data sources). On release the
// hooks go and the handlers come back.
//
// Windows stacked on one data set (a register, its editor, a picker the
// editor opens) each hold a scope. Released last-in first-out, each gives
// back what it found. Released out of order (a window below closes first),
// the scope hands its saved record to the scope above it, so that the record
// that finally comes back is the one from before the first window came.

#include "DataSetEvents.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>

namespace platform {

class ClientDataSet;

class DataSetEventScope {
public:
    explicit DataSetEventScope(ClientDataSet& dataSet);
    ~DataSetEventScope();
    DataSetEventScope(const DataSetEventScope&) = delete;
    DataSetEventScope& operator=(const DataSetEventScope&) = delete;

    ClientDataSet* dataSet() const { return m_dataSet; }
    // The handlers as they were when the scope was taken.
    const DataSetEvents& saved() const { return m_saved; }
    // A connection the window made for the time of the scope (to a data source's signals).
    void track(const QMetaObject::Connection& connection) { m_connections << connection; }
    // Gives the handlers back and drops the tracked connections; idempotent.
    void release();
    bool isReleased() const { return m_released; }

private:
    QPointer<ClientDataSet> m_dataSet;
    DataSetEvents m_saved;
    QList<QMetaObject::Connection> m_connections;
    bool m_released = false;
};

}  // namespace platform
