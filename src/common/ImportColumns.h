#pragma once
// The goods columns a spreadsheet may fill (system "office", table "hp"), in
// the order of the column map; the first is the key of the import. New account
// sets get them as their column map, and the import template workbook carries
// their captions as its titles.

#include <span>

namespace shopdesk {

struct ImportColumn {
    const char* code;      // column of HP
    const char* name;      // caption, the template's title
    const char* dataType;  // "S" text, "F" number
};

std::span<const ImportColumn> goodsImportColumns();

}  // namespace shopdesk
