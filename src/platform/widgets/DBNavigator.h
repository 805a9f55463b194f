#pragma once
// A navigator over a data source: first, prior, next, last. Bill windows keep
// it hidden and use it to name their master data set.

#include <QWidget>

namespace platform {

class DataSource;
class ClientDataSet;

class DBNavigator : public QWidget {
public:
    explicit DBNavigator(QWidget* parent = nullptr);
    void setDataSource(DataSource* source) { m_source = source; }
    DataSource* dataSource() const { return m_source; }
    ClientDataSet* dataSet() const;

private:
    DataSource* m_source = nullptr;
};

}  // namespace platform
