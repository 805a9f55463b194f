#pragma once
// Links a client data set to views and data-aware controls. The data set
// notifies every data source attached to it; controls listen to the signals.

#include <QObject>
#include <QPointer>

namespace platform {

class ClientDataSet;
class Field;

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr);
    explicit DataSource(ClientDataSet* dataSet, QObject* parent = nullptr);
    ~DataSource() override;

    ClientDataSet* dataSet() const;
    void setDataSet(ClientDataSet* dataSet);

    // Controls put the data set into edit state when the user starts typing
    // (default on); edit() does that for them.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }
    // Puts an active data set in browse state into edit state when autoEdit is
    // on; true when the data set is (now) in edit or insert state.
    bool edit();

    // A disabled source passes no notifications on.
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on);

signals:
    // The rows or fields changed as a whole: opened, closed, refreshed, sorted,
    // filtered, rows inserted or deleted, controls enabled again. Views re-read.
    void dataSetChanged();
    // Rows first..last (0-based view positions) were fetched and appended at the end.
    void rowsAppended(int first, int last);
    // The current record moved to another row.
    void scrolled();
    // A value of the current record changed; field is null when the whole
    // record changed (post, cancel, recalculation).
    void recordChanged(platform::Field* field);
    // The state (inactive, browse, edit, insert) changed.
    void stateChanged();
    // Sent before a post: controls write their pending text into their fields.
    void updateRecordRequested();

private:
    friend class ClientDataSet;
    QPointer<ClientDataSet> m_dataSet;
    bool m_enabled = true;
    bool m_autoEdit = true;
};

}  // namespace platform
