#pragma once
// The record editor: a modal window in which one row of a shared data set is
// added or changed. It checks the required fields, normalises numbers, gives
// a new row the next ID, refuses a duplicate key and sends each save at once.

#include "TFrmBase.h"

#include "dataset/DataSetEvents.h"

#include <QPointer>
#include <QVariant>
#include <QVector>
#include <functional>

class QFormLayout;
class QPushButton;
class QTabWidget;
class QWidget;

namespace platform {
class ClientDataSet;
class DataSource;
class DBEdit;
class Field;
}  // namespace platform

class TfrmComEdit : public TFrmBase {
    Q_OBJECT
public:
    explicit TfrmComEdit(QWidget* parent = nullptr);
    ~TfrmComEdit() override;

    // Components.
    QWidget* RzPanelClient;
    QTabWidget* RzPageClient;
    QWidget* TabSheet_JBXX;         // "基本信息"
    QFormLayout* JBXXLayout;        // where a concrete editor puts its controls
    platform::DBEdit* RzDBEdit_ID;  // its data source names the data set edited
    QWidget* RzPanelLeft;
    QPushButton* btnPrior_New;
    QPushButton* btnNext_New;
    QPushButton* btnInsert_New;
    QPushButton* btnOk_New;
    QPushButton* btnCancel_New;

    // Fields.
    platform::DataSetEvents FSavedEvents;
    QString strDuplicateValue;                // "【label】|query"
    QString FEditMode = QStringLiteral("M");  // "I", "A" or "M"
    platform::ClientDataSet* FEditDataSet = nullptr;
    QString strMustFields;
    bool FAutoNewID = false;
    QVector<QVariant> FOldValues;
    QString FLastID;

    // Virtual operations.
    void FormShow() override;
    virtual void btnInsert_NewClick();
    virtual void btnOk_NewClick();
    virtual void btnCancel_NewClick();
    bool FormKeyDown(QKeyEvent* event) override;  // true: the key was used
    void FormClose() override;
    // Esc and the close box: typed changes are offered for saving first.
    bool FormCloseQuery() override;
    virtual void dsOnNewRecord(platform::ClientDataSet& dataSet);
    virtual void dsAfterInsert(platform::ClientDataSet& dataSet);
    virtual void dsBeforeEdit(platform::ClientDataSet& dataSet);
    virtual void dsBeforePost(platform::ClientDataSet& dataSet);
    virtual void dsAfterPost(platform::ClientDataSet& dataSet);
    virtual void dsBeforeScroll(platform::ClientDataSet& dataSet);
    virtual void dsAfterScroll(platform::ClientDataSet& dataSet);
    virtual void dsAfterApplyUpdates();
    virtual void sDataChange(platform::Field* field);
    virtual void MyAfterApplyUpdates();
    virtual QVariant OldValue(const QString& fieldName) const;
    virtual void SetDuplicateValue();

    void btnPrior_NewClick();
    void btnNext_NewClick();

    // Asks whether unsent changes should be saved; false: stay where you are.
    bool AskSaveChanges();
    // Posts and sends; false when a check or the server refused it.
    bool SaveRecord();
    // The table a new ID is drawn from: the provider name without its first letter.
    QString idTable() const;
    // Works on another data source's data set (a lookup hands its own list
    // over, so that the row added or changed is the row the list shows):
    // every control bound to the editor's own source is bound to `source`.
    void UseDataSource(platform::DataSource* source);
    // The user has typed something not yet saved (new row: anything beyond
    // its defaults).
    bool HasTypedChanges();

    void done(int result) override;

signals:
    // The editor changed base data its owner shows beside the rows (a goods
    // category added from the goods editor): the owner reads it again.
    void referenceDataChanged();

private:
    // The duplicate rule, for a new row and for an existing row whose rule
    // value changed; true when the value is taken (the message is shown).
    bool duplicateRefused();
    void discardChanges();
    void commitTypedText();
    void attachHooks();
    void orderTabs();
    void rememberOldValues();
    bool checkRequiredFields();
    void drawNewId();
    bool isInserting() const;
    // Sends the change log; a new row whose ID another editor took meanwhile
    // draws a fresh ID and is sent again. Returns the number of refused changes.
    int applyWithFreshId();
    QString m_ruleBeforeEdit;  // the duplicate rule as the row's stored values give it
    bool m_savedOnClose = false;
};

// Editors of other windows by class name (the registry's section `editForms`,
// commands/Registry.h), so that a lookup can open the editor of its table
// without depending on its unit. A class nobody registered is an error naming
// it, never a silent null editor.
TfrmComEdit* createEditForm(const QString& className, QWidget* owner);

// Mode text helpers.
inline bool isNewMode(const QString& mode) { return mode == QLatin1String("I") || mode == QLatin1String("A"); }
