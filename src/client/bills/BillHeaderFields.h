#pragma once
// Builds the labelled header controls of a concrete bill in its header panel:
// each control is bound to one field of the header data set and sits beside
// its label on a grid of rows and label/control column pairs. The label's
// text (without blanks and colons) becomes the field's display label, so a
// required field left empty is named as the user sees it.

#include <QString>
#include <QStringList>

class QGridLayout;
class QLabel;
class QWidget;

namespace platform {
class ClientDataSet;
class DataSource;
class DBButtonEdit;
class DBCheckBox;
class DBComboBox;
class DBEdit;
class DBLookupComboBox;
}  // namespace platform

class BillHeaderFields {
public:
    BillHeaderFields(QWidget* panel, QGridLayout* grid, platform::DataSource* source);

    platform::DBEdit* edit(const char* name, const QString& label, const QString& field, int row, int col,
                           int span = 1);
    platform::DBButtonEdit* buttonEdit(const char* name, const QString& label, const QString& field, int row, int col);
    platform::DBComboBox* combo(const char* name, const QString& label, const QString& field, const QStringList& items,
                                int row, int col);
    platform::DBLookupComboBox* lookup(const char* name, const QString& label, const QString& field,
                                       platform::ClientDataSet* list, int row, int col);
    // A yes/no field: the box carries its own caption, in the control's column.
    platform::DBCheckBox* check(const char* name, const QString& label, const QString& field, int row, int col);

private:
    void place(QWidget* control, const QString& label, const QString& field, int row, int col, int span);

    QWidget* m_panel;
    QGridLayout* m_grid;
    platform::DataSource* m_source;
};

// Names a field for messages: its display label now (when the data set is
// open) and whenever the data set is opened again.
void LabelField(platform::ClientDataSet& dataSet, const QString& field, const QString& label);
