#pragma once
// Filters of the gross-profit reports over retail sales: warehouse (alias
// CK), goods (H) and goods category (L), in the order of their combo boxes.

#include <QString>

class QComboBox;

QString RetailSalesFilter(const QComboBox* stock, const QComboBox* item, const QComboBox* itemType);
