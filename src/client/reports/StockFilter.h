#pragma once
// The filter of the stock ledgers over warehouse, goods and goods category,
// in the fixed order of their combo boxes (aliases C warehouse, A goods,
// L category).

#include <QString>

class QComboBox;

QString StockFilterFragment(const QComboBox* stock, const QComboBox* item, const QComboBox* itemType);
// The category and its direct sub-categories; a name that is not a category
// matches nothing.
QString ItemTypeFragment(const QString& typeName);
