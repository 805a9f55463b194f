#pragma once
// Column widths that fit a view: where the view is narrower than the widths
// the columns want, the widest columns that may shrink give way first, none
// below its floor; columns that may not shrink (amounts) keep their width, so
// they stay in view as long as any shrinking can make room.

#include <QVector>

namespace platform {

struct ColumnWant {
    int want = 0;   // the width its title and content take
    int floor = 0;  // the least it may shrink to
    bool shrinks = false;
};

// The widths, in the order given; their sum is at most `available` when the
// floors and the fixed columns allow it.
QVector<int> fitColumnWidths(const QVector<ColumnWant>& columns, int available);

}  // namespace platform
