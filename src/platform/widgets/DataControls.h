#pragma once
// Data-aware controls. Each shows a field of the current record of its data
// source; typing puts the data set into edit state; leaving the control (or a
// post of the data set) writes the field; a closed data set, a read-only data
// set or a read-only field makes the control read-only.

#include "FieldDataLink.h"
#include "LookupEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

class QButtonGroup;
class QStandardItemModel;

namespace platform {

#define SHOPDESK_DATA_CONTROL                                                \
public:                                                                      \
    void setDataSource(DataSource* source) { m_link.setDataSource(source); } \
    DataSource* dataSource() const { return m_link.dataSource(); }           \
    void setDataField(const QString& name) { m_link.setFieldName(name); }    \
    QString dataField() const { return m_link.fieldName(); }                 \
    Field* field() const { return m_link.field(); }                          \
    FieldDataLink& link() { return m_link; }                                 \
                                                                             \
private:                                                                     \
    FieldDataLink m_link{this};

class DBEdit : public QLineEdit {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBEdit(QWidget* parent = nullptr);
    // Read-only stays read-only: the data set's state no longer decides it.
    void setReadOnly(bool on) {
        m_link.setReadOnly(on);
        load();
    }
    // Writes a pending change now; false when the field refused it.
    bool commit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void load();
};

// An edit with an ellipsis button at its right end.
class DBButtonEdit : public DBEdit {
    Q_OBJECT
public:
    explicit DBButtonEdit(QWidget* parent = nullptr);
    QAction* button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    // F4 or Alt+Down presses the button: its dialog is reached by keyboard.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* m_button;
};

class DBMemo : public QPlainTextEdit {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBMemo(QWidget* parent = nullptr);
    // Read-only stays read-only: the data set's state no longer decides it.
    void setReadOnly(bool on) {
        m_link.setReadOnly(on);
        load();
    }
    bool commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    bool m_loading = false;
};

class DBText : public QLabel {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBText(QWidget* parent = nullptr);
};

// A combo box of fixed texts; editable (free text) or a list to choose from.
class DBComboBox : public QComboBox {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    bool commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    bool m_loading = false;
};

// Stores the key of the chosen row of a list data set; shows its list field.
class DBLookupComboBox : public QComboBox {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    // `columns` are the drop-down's columns (titles and widths in characters);
    // empty shows the list field alone.
    void setList(ClientDataSet* list, const QString& keyField, const QString& listField,
                 const QVector<LookupColumn>& columns = {});
    // Reads the list data set again.
    void reloadList();
    QVariant keyValue() const;

private:
    void load();
    void chosen(int index);
    QPointer<ClientDataSet> m_list;
    QString m_keyField, m_listField;
    QVector<LookupColumn> m_columns;
    QStandardItemModel* m_model;
    bool m_loading = false;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    QVariant valueChecked = true;
    QVariant valueUnchecked = false;

private:
    void load();
    bool m_loading = false;
};

// Radio buttons for a few values; `values` holds what each item stores (the
// captions themselves when it is empty).
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBRadioGroup(QWidget* parent = nullptr);
    void setItems(const QStringList& captions, const QVariantList& values = {});
    int itemIndex() const;

private:
    void load();
    void chosen(int index);
    QButtonGroup* m_group;
    QStringList m_captions;
    QVariantList m_values;
    bool m_loading = false;
};

class DBDateEdit : public QDateEdit {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    // Read-only stays read-only: the data set's state no longer decides it.
    void setReadOnly(bool on) {
        m_link.setReadOnly(on);
        load();
    }
    bool commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    bool m_loading = false;
};

class DBSpinEdit : public QDoubleSpinBox {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBSpinEdit(QWidget* parent = nullptr);
    // Read-only stays read-only: the data set's state no longer decides it.
    void setReadOnly(bool on) {
        m_link.setReadOnly(on);
        load();
    }
    bool commit();

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void load();
    bool m_loading = false;
};

// A picture stored in a binary field (staff photos).
class DBImage : public QLabel {
    Q_OBJECT
    SHOPDESK_DATA_CONTROL
public:
    explicit DBImage(QWidget* parent = nullptr);
    // Stores image file contents into the field; false when refused.
    bool setImageData(const QByteArray& bytes);

private:
    void load();
};

#undef SHOPDESK_DATA_CONTROL

}  // namespace platform
