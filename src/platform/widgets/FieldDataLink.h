#pragma once
// Ties one data-aware control to a field of a data source's data set: tells
// the control when to show the current record again and when to write its
// pending value, and puts the data set into edit state when the user types.

#include "dataset/ClientDataSet.h"
#include "dataset/DataSource.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

namespace platform {

class ClientDataSet;
class DataSource;
class Field;

class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* owner);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const;
    void setFieldName(const QString& name);
    QString fieldName() const { return m_fieldName; }

    ClientDataSet* dataSet() const;
    Field* field() const;  // null when the data set is closed or lacks the field
    bool isActive() const;
    // The user may change the value: active, field present, neither read-only,
    // and the control not made read-only by its window.
    bool canModify() const;
    // The control's own read-only setting: kept whatever the data set's state.
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    bool isEditing() const;  // the data set is in edit or insert state
    // Puts the data set into edit state (from browse); false when not allowed.
    bool edit();
    // Writes through `apply`; an error is shown in the error box and false
    // returned (the control keeps its text).
    bool write(const std::function<void(Field&)>& apply);
    bool write(const QVariant& value);

    // The control has a change not yet written.
    bool isModified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }

signals:
    // Show the current record again (moved, changed, opened, state changed).
    void refresh();
    // Write the pending value now (a post is about to happen).
    void updateRecord();

private:
    void connectSource();
    QPointer<DataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    bool m_readOnly = false;
    QList<QMetaObject::Connection> m_connections;
};

}  // namespace platform
