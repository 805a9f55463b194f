#include "TempDataSet.h"

#include "SqlServices.h"

#include "dataset/ClientDataSet.h"

TempDataSet::TempDataSet() : m_ds(GetTempDataSet()) {}

TempDataSet::~TempDataSet() {
    // a failed close (the connection gone) must not leave a destructor
    try {
        m_ds->close();
    } catch (...) {}
}
