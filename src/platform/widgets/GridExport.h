#pragma once
// Export of a table to a file: spreadsheet workbook (.xlsx), comma-separated
// values, HTML, RTF and tab-separated text. Files are written to a temporary
// file and renamed into place only when complete.

#include <QList>
#include <QString>

namespace platform {

class TableSource;

enum class ExportFormat { Xlsx, Csv, Html, Rtf, Text };

struct ExportFileType {
    QString description;  // shown in the save dialog
    QString pattern;      // "*.XLSX"
    QString extension;    // "xlsx"
    ExportFormat format;
};

// The five types of the register windows, in their dialog order.
QList<ExportFileType> registerExportTypes();
// The six types of the report windows (the workbook appears twice).
QList<ExportFileType> reportExportTypes();
// "desc|pattern|desc|pattern..." for FileRequest::filter.
QString exportFilter(const QList<ExportFileType>& types);

// The file name actually written: the chosen name, with "." + extension
// appended when it does not already end in the extension (any letter case).
// A spreadsheet name ending in ".xls" gets the missing "x" instead.
QString exportFileName(const QString& chosen, const ExportFileType& type);

// Writes the whole table; false with a reason when the file could not be
// written (nothing is left at `path` then, or the old file stays untouched).
bool writeExport(const TableSource& table, ExportFormat format, const QString& path, QString* error = nullptr);

// The export road of the grid windows: "没有数据,不能导出！" when there are no
// rows; the save dialog with the given types and proposed name; the name rule;
// the write, with "生成文件时发生错误，请确保文件路径正确且没被锁定!" when it fails,
// else the message that says where the file is (exportedText).
// Returns the file written, or an empty text.
QString exportWithDialog(const TableSource& table, const QList<ExportFileType>& types, const QString& proposedName);

// "已导出到 /home/…/采购入库单总表.xlsx": the whole path of the file written.
QString exportedText(const QString& path);

inline constexpr const char* kNoDataToExport = "没有数据,不能导出！";
inline constexpr const char* kExportFailed = "生成文件时发生错误，请确保文件路径正确且没被锁定!";

}  // namespace platform
