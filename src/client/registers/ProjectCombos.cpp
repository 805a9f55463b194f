/*
 * Fills a combo box once with the option values of a project group, chosen by name or from the
 * box's object name.
 */
#include "ProjectCombos.h"

#include "data/SqlServices.h"

#include <QComboBox>
#include <QStringList>

void FillProjectItemsOnce(QComboBox* combo, const QString& groupCaption, platform::ClientDataSet& dataSet) {
    // More than one item means the box was already filled, so calling again adds no duplicates.
    if (!combo || combo->count() > 1) return;
    QStringList items;
    FillProjectItems(items, groupCaption, dataSet);
    const QString text = combo->currentText();
    combo->addItems(items);
    if (combo->isEditable()) combo->setEditText(text);
}

void FillProjectCombo(QComboBox* combo, platform::ClientDataSet& dataSet) {
    if (!combo) return;
    FillProjectItemsOnce(combo, ProjectGroupOfCombo(combo->objectName()), dataSet);
}
