#pragma once
// A client data set: rows received from a provider of the application server,
// held and edited locally, with a change log that goes back to the provider.
//
// States: inactive, browse, edit, insert. A cursor moves over the rows of the
// current view (filter and index applied). Rows arrive in packets of
// packetRecords() rows (-1 = all at once); further packets are fetched when the
// cursor or a view reaches the end of the rows fetched so far.

#include "DataSetEvents.h"
#include "Field.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace shopdesk::protocol {
struct ApplyAnswer;
struct ApplyRequest;
struct OpenAnswer;
}  // namespace shopdesk::protocol

namespace platform {

class DataSource;
class ServerConnection;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };

// A named index: fields to sort by and which of them sort descending.
struct IndexDef {
    QString name;
    QString fields;      // "BH;RQ"
    QString descFields;  // subset of fields sorted descending
    bool caseInsensitive = false;
};

// Options of locate().
enum LocateOption { LocateCaseInsensitive = 0x1, LocatePartialKey = 0x2 };

class ClientDataSet : public QObject {
    Q_OBJECT
public:
    struct Row;                             // one record (opaque)
    using Bookmark = std::shared_ptr<Row>;  // null = no bookmark

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // ----- where the rows come from
    ServerConnection* connection() const { return m_connection; }
    void setConnection(ServerConnection* connection) { m_connection = connection; }
    QString providerName() const { return m_providerName; }
    void setProviderName(const QString& name) { m_providerName = name; }
    QString commandText() const { return m_commandText; }
    void setCommandText(const QString& sql) { m_commandText = sql; }
    int packetRecords() const { return m_packetRecords; }
    void setPacketRecords(int rows) { m_packetRecords = rows; }  // -1 or 0: all rows
    // Base table for applying updates; empty lets the server take it from the SQL.
    QString updateTable() const { return m_updateTable; }
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    // A read-only data set refuses insert, edit and delete.
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }

    // ----- open / close
    void open();  // from the provider (or createDataSet() without one)
    // How open() and refresh() wait for the first packet: the runner is given
    // the request and runs it (a report runs it on a worker
    // thread with progress and cancel; a cancelled runner throws
    // AbortOperation and the data set stays closed). None: called in place.
    using OpenRunner = std::function<void(const std::function<void()>& request)>;
    void setOpenRunner(OpenRunner runner) { m_openRunner = std::move(runner); }
    void close();
    void setActive(bool on) { on ? open() : close(); }
    bool isActive() const { return m_state != DataSetState::Inactive; }
    // Opens an empty in-memory data set with the declared fields (no provider).
    void createDataSet();
    // Runs commandText as a statement without rows; returns the rows affected.
    int execute();
    // Reads the rows again (changes must have been applied or cancelled first);
    // stays on the same record when it still exists.
    void refresh();
    DataSetState state() const { return m_state; }

    // ----- fields
    // Declared fields survive close/open; server columns are added at open.
    void addFieldDef(const FieldDef& def);
    void clearFieldDefs();
    FieldDef* findFieldDef(const QString& name);  // a declared field, null when none
    const QVector<FieldDef>& fieldDefs() const { return m_fieldDefs; }
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const;
    Field* findField(const QString& name) const;    // case-insensitive; null when missing
    Field* fieldByName(const QString& name) const;  // throws DataSetError when missing
    QStringList fieldNames() const;
    QVariant value(const QString& fieldName) const { return fieldByName(fieldName)->value(); }
    void setValue(const QString& fieldName, const QVariant& v) { fieldByName(fieldName)->setValue(v); }

    // ----- cursor
    void first();
    void last();  // fetches every remaining packet
    void next();
    void prior();
    void moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    bool isEmpty() const;
    int recordCount() const;  // rows fetched so far that pass the filter
    int recNo() const;        // 1-based position in the view, 0 when empty
    void setRecNo(int recNo);
    bool locate(const QString& fieldNames, const QVariantList& values, int options = 0);
    QVariant lookup(const QString& keyFields, const QVariantList& keyValues, const QString& resultField);
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark& bookmark);  // throws when the row is gone
    bool bookmarkValid(const Bookmark& bookmark) const;

    // Rows of the view without moving the cursor (for grids and sums).
    QVariant valueAt(int row, int fieldIndex) const;  // 0-based row
    QString displayTextAt(int row, int fieldIndex) const;
    // Fetching on demand.
    bool hasMoreRows() const;  // more packets wait on the server
    int fetchMore();           // fetches one packet; returns the rows added to the view
    void fetchAll();

    // ----- editing
    void append();  // new record at the end
    void insert();  // new record before the current one
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode();                               // posts a pending edit or insert
    bool isModified() const { return m_recordModified; }  // the edit buffer changed

    // ----- change log
    int changeCount() const;            // records changed, inserted or deleted since load
    UpdateStatus updateStatus() const;  // of the current record
    // Sends the change log to the provider; returns the number of refused changes.
    // With maxErrors >= 0 and more refusals than that, nothing is stored. Refused
    // changes (or all, when nothing was stored) stay in the change log.
    int applyUpdates(int maxErrors);
    void cancelUpdates();   // throws away every change
    void mergeChangeLog();  // takes the current values as the loaded ones
    // For applying several data sets in one server transaction (/v1/batch):
    // the body of an apply item, and taking its answer afterwards; with
    // `only`, the change of that one row alone.
    // An answer that names a change the request did not hold throws
    // DataSetError and leaves the change log as it was.
    shopdesk::protocol::ApplyRequest applyRequest(int maxErrors, const Bookmark& only = nullptr) const;
    int commitApplyAnswer(const shopdesk::protocol::ApplyAnswer& answer, const Bookmark& only = nullptr);
    // An apply item that inserts every row the data set holds (deleted ones
    // left out), for a writer that first removes the stored rows they replace.
    shopdesk::protocol::ApplyRequest rewriteRequest() const;
    // Whether `row` waits in the change log (changed, inserted or deleted).
    bool isChanged(const Bookmark& row) const;
    void emptyDataSet();  // removes every row (no change log)

    // Computes the calculated fields of every row again (after handlers changed).
    void recalculate();

    // ----- filter
    bool isFiltered() const { return m_filtered; }
    void setFiltered(bool on);  // filters with events().onFilterRecord

    // ----- indexes
    QString indexFieldNames() const { return m_indexFieldNames; }
    void setIndexFieldNames(const QString& fields);  // "A;B" ascending; clears indexName
    QString indexName() const { return m_indexName; }
    void setIndexName(const QString& name);  // one of indexDefs(); clears indexFieldNames
    void addIndex(const IndexDef& index);    // replaces an index of the same name
    void deleteIndex(const QString& name);
    bool hasIndex(const QString& name) const;
    const QVector<IndexDef>& indexDefs() const { return m_indexDefs; }
    // Title-click sort: without an index field list sort ascending on the field;
    // otherwise select the descending index "i" + field (made when missing).
    // Clicks thus alternate. Returns true when the order is now ascending.
    bool toggleSortOn(const QString& fieldName);

    // ----- events and controls
    DataSetEvents& events() { return m_events; }
    const DataSetEvents& events() const { return m_events; }
    void disableControls();
    void enableControls();  // the last enable tells the views to re-read
    bool controlsDisabled() const { return m_disableCount > 0; }
    QList<DataSource*> dataSources() const;

    // Called by Field.
    QVariant currentValue(int fieldIndex) const;
    QVariant currentOldValue(int fieldIndex) const;
    void setCurrentValue(Field* field, const QVariant& value);

private:
    friend class DataSource;
    struct Impl;
    std::unique_ptr<Impl> d;

    void openInternal(bool keepFields);
    // `answer` null: the declared fields alone.
    void buildFields(const shopdesk::protocol::OpenAnswer* answer);
    void appendRows(const QJsonArray& rows);
    void rebuildView();
    void calculate(Row& row);
    void notifyDataSetChanged();
    void notifyScrolled();
    void notifyRecordChanged(Field* field);
    void notifyStateChanged();
    void notifyRowsAppended(int first, int last);
    void setState(DataSetState s);
    void checkActive() const;
    void checkEditable() const;
    void doScrollTo(int viewIndex);
    bool fetchPacket();
    void postInternal();
    void newRecordOrUndo(int previous);
    Row* currentRow() const;
    void attachSource(DataSource* source);
    void detachSource(DataSource* source);

    ServerConnection* m_connection = nullptr;
    OpenRunner m_openRunner;
    QString m_providerName;
    QString m_commandText;
    QString m_updateTable;
    int m_packetRecords = -1;
    bool m_readOnly = false;
    DataSetState m_state = DataSetState::Inactive;
    bool m_bof = true;
    bool m_eof = true;
    bool m_recordModified = false;
    bool m_filtered = false;
    int m_disableCount = 0;
    QString m_indexFieldNames;
    QString m_indexName;
    QVector<IndexDef> m_indexDefs;
    QVector<FieldDef> m_fieldDefs;
    std::vector<std::unique_ptr<Field>> m_fields;
    DataSetEvents m_events;
    QList<QPointer<DataSource>> m_sources;
};

}  // namespace platform
