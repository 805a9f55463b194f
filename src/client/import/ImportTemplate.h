#pragma once
// The template workbook "数据导入模板.xlsx" shipped beside the program: one
// sheet whose first row holds the captions of the goods column map, so that
// a filled-in copy pairs every column by its title.

#include <QString>

namespace sheetimport {

inline constexpr const char* kTemplateFileName = "数据导入模板.xlsx";

// Writes the template; false with a reason when the file could not be written.
bool writeImportTemplate(const QString& path, QString* error = nullptr);

}  // namespace sheetimport
