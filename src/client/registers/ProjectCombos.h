#pragma once
// Combo boxes filled with the option values of a Pub_Project group.

#include <QString>

class QComboBox;

namespace platform {
class ClientDataSet;
}

// Fills an empty combo box (at most one item) with the group's values,
// keeping the text an editable box shows.
void FillProjectItemsOnce(QComboBox* combo, const QString& groupCaption, platform::ClientDataSet& dataSet);
// The option group chosen by the combo box's object name (DW, MZ, XL ...).
void FillProjectCombo(QComboBox* combo, platform::ClientDataSet& dataSet);
