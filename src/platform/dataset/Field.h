#pragma once
// A field of a client data set: its definition (name, type, size, labels,
// formats, flags and hooks) and access to its value in the current record.

#include "FieldType.h"

#include <QString>
#include <QVariant>
#include <functional>

namespace platform {

class ClientDataSet;
class Field;

// Hook that replaces the shown text; `value` is the stored value of the record
// being shown (not necessarily the current one), `displayText` tells a display
// (true) from an edit text (false).
using FieldGetTextHook = std::function<QString(const Field& field, const QVariant& value, bool displayText)>;
// Hook that turns a typed text into a value (call field.setValue yourself).
using FieldSetTextHook = std::function<void(Field& field, const QString& text)>;
// Called after the field's value changed in the current record.
using FieldChangeHook = std::function<void(Field& field)>;
// Called before a new value is stored; throw to refuse it.
using FieldValidateHook = std::function<void(Field& field, const QVariant& newValue)>;

// What a data set is told about a field before it opens (declared fields) or
// learns from the server (the rest). Empty attributes are filled from the server.
struct FieldDef {
    FieldDef() = default;
    FieldDef(const QString& name, FieldType type = FieldType::Unknown, int size = 0, FieldKind kind = FieldKind::Data,
             const QString& displayLabel = QString())
        : name(name), type(type), size(size), kind(kind), displayLabel(displayLabel) {}

    QString name;
    FieldType type = FieldType::Unknown;
    int size = 0;  // declared size of text fields (characters), 0 = none
    FieldKind kind = FieldKind::Data;
    QString displayLabel;   // empty: the name
    QString displayFormat;  // numbers: "#,0.###", "#,0.00"; dates: "yyyy-mm-dd"
    QString editFormat;
    bool readOnly = false;
    bool required = false;
    bool visible = true;
    int displayWidth = 0;  // characters, 0 = from size/type
    // Hooks given to the field when it is created.
    FieldGetTextHook onGetText;
    FieldSetTextHook onSetText;
    FieldChangeHook onChange;
    FieldValidateHook onValidate;
};

// Fields live as long as their data set; reopening keeps a field object (with
// its settings and hooks) when the new rows still have a column of that name.

class Field {
public:
    using GetTextHook = FieldGetTextHook;
    using SetTextHook = FieldSetTextHook;
    using ChangeHook = FieldChangeHook;
    using ValidateHook = FieldValidateHook;

    Field(ClientDataSet* dataSet, const FieldDef& def, int index);

    ClientDataSet* dataSet() const { return m_dataSet; }
    int index() const { return m_index; }  // position in the data set's field list

    // Definition.
    QString fieldName() const { return m_def.name; }
    FieldType dataType() const { return m_def.type; }
    // An integer column that turns out to carry fractions (an expression typed
    // by its first value) becomes a float column.
    void promoteToFloat() { m_def.type = FieldType::Float; }
    FieldKind fieldKind() const { return m_def.kind; }
    bool isCalculated() const { return m_def.kind == FieldKind::Calculated; }
    int size() const { return m_def.size; }
    QString displayLabel() const { return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel; }
    void setDisplayLabel(const QString& label) { m_def.displayLabel = label; }
    QString displayFormat() const { return m_def.displayFormat; }
    void setDisplayFormat(const QString& format) { m_def.displayFormat = format; }
    QString editFormat() const { return m_def.editFormat; }
    void setEditFormat(const QString& format) { m_def.editFormat = format; }
    bool isReadOnly() const { return m_def.readOnly; }
    void setReadOnly(bool on) { m_def.readOnly = on; }
    bool isRequired() const { return m_def.required; }
    void setRequired(bool on) { m_def.required = on; }
    bool isVisible() const { return m_def.visible; }
    void setVisible(bool on) { m_def.visible = on; }
    int displayWidth() const;
    void setDisplayWidth(int chars) { m_def.displayWidth = chars; }
    bool isNumeric() const { return shopdesk::isNumeric(m_def.type); }
    bool isText() const { return shopdesk::isText(m_def.type); }
    Qt::Alignment alignment() const;  // numbers right, others left
    // Base table and column of a data column (from the server), empty for expressions.
    QString originTable() const { return m_originTable; }
    QString originColumn() const { return m_originColumn; }
    const FieldDef& definition() const { return m_def; }

    // Hooks.
    GetTextHook onGetText;
    SetTextHook onSetText;
    ChangeHook onChange;
    ValidateHook onValidate;

    // Value in the current record (the record being edited, or the record being
    // calculated while calculated fields are computed). Null is an invalid QVariant.
    QVariant value() const;
    void setValue(const QVariant& value);  // throws DataSetError when refused
    void clear() { setValue(QVariant()); }
    bool isNull() const;
    QVariant oldValue() const;  // value as loaded / last applied

    QString asString() const;  // null -> ""
    int asInteger() const;     // null -> 0
    qint64 asLargeInt() const;
    double asFloat() const;  // null -> 0
    bool asBoolean() const;  // null -> false
    QDate asDate() const;
    QDateTime asDateTime() const;
    void setAsString(const QString& v) { setValue(v); }
    void setAsInteger(qint64 v) { setValue(v); }
    void setAsFloat(double v) { setValue(v); }
    void setAsBoolean(bool v) { setValue(v); }

    // Texts of the current record: through onGetText when set, else formatted
    // with the display (edit) format.
    QString displayText() const { return textFor(value(), true); }
    QString editText() const { return textFor(value(), false); }
    // Text of any value of this field (what a grid shows for another row).
    QString textFor(const QVariant& value, bool displayText) const;
    // Parses a typed text into the value (through onSetText when set).
    void setText(const QString& text);

    // Converts a value to this field's type; throws DataSetError for text that is
    // no number / date, or text longer than the declared size.
    QVariant convert(const QVariant& value) const;

private:
    friend class ClientDataSet;
    ClientDataSet* m_dataSet;
    FieldDef m_def;
    int m_index;
    QString m_originTable;
    QString m_originColumn;
};

}  // namespace platform
