#pragma once
// A print layout as its INI file holds it: one section per element of the
// designer, named after the element, with the element's value.

#include "IniFile.h"

#include <QColor>

namespace printing {

struct PrintLayout;

IniFile layoutToIni(const PrintLayout& layout);
// Every element is read; a missing key gives the element's reading default
// (0, false, "0.0"; the print boxes true). Alignment: a file with only the
// left-alignment key keeps the centre or right choice `layout` already had.
// A count of columns or list items beyond what a layout holds (a damaged or
// hand-made file) reads nothing: the answer says which line, and `layout`
// is left as it was. Empty when the file was read.
QString layoutFromIni(const IniFile& ini, PrintLayout& layout);

// The most columns and list items a layout holds (a grid's columns).
inline constexpr int kMaxLayoutItems = 1000;

// Colours as the files keep them: an integer with red in the low byte.
int colorValue(const QColor& color);
QColor colorFromValue(int value);

}  // namespace printing
