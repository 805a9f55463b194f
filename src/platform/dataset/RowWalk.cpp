#include "RowWalk.h"

#include "ClientDataSet.h"

#include <QtDebug>

#include <exception>

namespace platform {

RowWalk::RowWalk(ClientDataSet& dataSet)
    : m_dataSet(dataSet), m_keep(dataSet.recNo()), m_exceptions(std::uncaught_exceptions()) {
    m_dataSet.disableControls();
}

RowWalk::~RowWalk() {
    // Going back to the row may run the data set's scroll handlers; whatever
    // they throw must not leave the views switched off.
    try {
        const bool unwinding = std::uncaught_exceptions() > m_exceptions;
        const DataSetState state = m_dataSet.state();
        if (unwinding && (state == DataSetState::Edit || state == DataSetState::Insert)) m_dataSet.cancel();
        if (m_keep > 0 && m_dataSet.isActive()) m_dataSet.setRecNo(m_keep);
    } catch (const std::exception& e) {
        qWarning("RowWalk: could not return to row %d: %s", m_keep, e.what());
    }
    m_dataSet.enableControls();
}

}  // namespace platform
