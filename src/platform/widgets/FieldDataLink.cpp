/*
 * Keeps a data-aware control in step with one field of a data source's data set. connectSource
 * turns the source's signals into refresh (show the record again) or updateRecord (write the
 * pending value). The m_modified flag decides whether a coming post asks for that write. Writes
 * first go through edit(), which puts the data set into edit state, and then apply the change.
 * Errors appear in the error box and leave the control marked modified.
 */
#include "FieldDataLink.h"

#include "dataset/ClientDataSet.h"
#include "dataset/DataSetErrors.h"
#include "dataset/DataSource.h"
#include "dataset/EditState.h"
#include "dataset/Field.h"
#include "services/DialogService.h"

namespace platform {

// The link is a member of its control, so it takes no QObject parent.
FieldDataLink::FieldDataLink(QObject*) : QObject(nullptr) {}

void FieldDataLink::setDataSource(DataSource* source) {
    m_source = source;
    connectSource();
    m_modified = false;
    emit refresh();
}

void FieldDataLink::setFieldName(const QString& name) {
    m_fieldName = name;
    m_modified = false;
    emit refresh();
}

void FieldDataLink::connectSource() {
    // Drops the earlier connections first, so after a change of source the old one no longer
    // drives refresh.
    for (const auto& c : m_connections) disconnect(c);
    m_connections.clear();
    if (!m_source) return;
    auto again = [this] {
        // While the data set is still editing, a pending change survives the refresh; otherwise it
        // is dropped in favour of the stored value.
        if (!isEditing()) m_modified = false;
        emit refresh();
    };
    m_connections << connect(m_source, &DataSource::dataSetChanged, this, again);
    m_connections << connect(m_source, &DataSource::scrolled, this, again);
    m_connections << connect(m_source, &DataSource::stateChanged, this, again);
    m_connections << connect(m_source, &DataSource::recordChanged, this, [this](Field* f) {
        // A null field means the whole record changed. A change to this field clears the pending
        // flag, because the stored value now wins.
        if (!f || f == field()) {
            if (f) m_modified = false;
            emit refresh();
        }
    });
    m_connections << connect(m_source, &DataSource::updateRecordRequested, this, [this] {
        // Only a control holding an unwritten change is asked to write before the post.
        if (m_modified) emit updateRecord();
    });
}

DataSource* FieldDataLink::dataSource() const { return m_source.data(); }

ClientDataSet* FieldDataLink::dataSet() const { return m_source ? m_source->dataSet() : nullptr; }

Field* FieldDataLink::field() const {
    ClientDataSet* ds = dataSet();
    return ds && ds->isActive() && !m_fieldName.isEmpty() ? ds->findField(m_fieldName) : nullptr;
}

bool FieldDataLink::isActive() const { return field() != nullptr; }

bool FieldDataLink::canModify() const {
    Field* f = field();
    return f && !m_readOnly && !f->isReadOnly() && !f->isCalculated() && !dataSet()->isReadOnly();
}

bool FieldDataLink::isEditing() const { return platform::isEditing(dataSet()); }

bool FieldDataLink::edit() {
    if (!canModify()) return false;
    if (isEditing()) return true;
    // No row to change: a control's text changing (a combo box being filled)
    // must not append a blank row behind the window's back.
    if (dataSet()->isEmpty()) return false;
    try {
        dataSet()->edit();
        return true;
    } catch (const DataSetError& e) {
        DialogService::instance().error(e.message());
    } catch (const AbortOperation&) {}
    return false;
}

bool FieldDataLink::write(const std::function<void(Field&)>& apply) {
    Field* f = field();
    if (!f || !edit()) return false;
    try {
        m_modified = false;  // the change notification that follows shows the stored value
        apply(*f);
        return true;
    } catch (const DataSetError& e) {
        // The flag is restored so the refused value stays pending and is asked for again on the
        // next post.
        m_modified = true;
        DialogService::instance().error(e.message());
    } catch (const AbortOperation&) {
        m_modified = true;
    }
    return false;
}

bool FieldDataLink::write(const QVariant& value) {
    return write([&value](Field& f) { f.setValue(value); });
}

}  // namespace platform
