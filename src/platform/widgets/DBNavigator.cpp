/*
 * Holds a data source and returns its data set, or null without a source.
 */
#include "DBNavigator.h"

#include "dataset/DataSource.h"

namespace platform {

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {}

ClientDataSet* DBNavigator::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

}  // namespace platform
