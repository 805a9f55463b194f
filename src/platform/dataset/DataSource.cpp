/*
 * Binds views and controls to one client data set. setDataSet() registers this source with the
 * data set so it receives the data set's notifications, and the destructor unregisters it. edit()
 * lets a control start editing on the user's behalf.
 */
#include "DataSource.h"
#include "ClientDataSet.h"
#include "EditState.h"

namespace platform {

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(ClientDataSet* dataSet, QObject* parent) : QObject(parent) { setDataSet(dataSet); }

DataSource::~DataSource() {
    if (m_dataSet) m_dataSet->detachSource(this);
}

ClientDataSet* DataSource::dataSet() const { return m_dataSet.data(); }

void DataSource::setDataSet(ClientDataSet* dataSet) {
    // Setting the same data set again does nothing, so there is no second attach and no spurious
    // signals.
    if (m_dataSet == dataSet) return;
    if (m_dataSet) m_dataSet->detachSource(this);
    m_dataSet = dataSet;
    if (dataSet) dataSet->attachSource(this);
    emit dataSetChanged();
    emit stateChanged();
}

bool DataSource::edit() {
    ClientDataSet* ds = m_dataSet.data();
    if (!ds || !ds->isActive()) return false;
    if (ds->state() == DataSetState::Browse && m_autoEdit && !ds->isReadOnly()) ds->edit();
    return isEditing(ds);
}

void DataSource::setEnabled(bool on) {
    if (m_enabled == on) return;
    m_enabled = on;
    if (on) {
        emit dataSetChanged();
        emit stateChanged();
    }
}

}  // namespace platform
