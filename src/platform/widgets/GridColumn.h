#pragma once
// One column of a data grid.

#include <QString>
#include <Qt>

namespace platform {

enum class FooterKind { None, Sum, Text };

struct GridColumn {
    QString fieldName;
    QString title;  // lines separated by '\n' or '|'; empty: the field's label
    int width = 0;  // pixels; 0: from the field's display width
    bool visible = true;
    bool readOnly = false;
    Qt::Alignment alignment{};  // empty: numbers right, others left
    FooterKind footer = FooterKind::None;
    QString footerText;           // FooterKind::Text
    bool ellipsisButton = false;  // an edit button that raises DataGrid::editButtonClicked
    bool ledger = false;          // amount drawn in ledger boxes
    QString displayFormat;        // overrides the field's display format when set
    bool hideDuplicates = false;  // a value equal to the one in the row above is not repeated
    int sortMarker = 0;           // 1 up (ascending), -1 down (descending), 0 none
};

}  // namespace platform
