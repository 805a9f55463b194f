#include "ColumnFit.h"

#include <algorithm>

namespace platform {

namespace {

// Every shrinking column capped at `cap` (but not below its floor).
int widthUnderCap(const QVector<ColumnWant>& columns, int cap) {
    int sum = 0;
    for (const ColumnWant& c : columns) sum += c.shrinks ? std::min(c.want, std::max(cap, c.floor)) : c.want;
    return sum;
}

}  // namespace

QVector<int> fitColumnWidths(const QVector<ColumnWant>& columns, int available) {
    QVector<int> widths;
    widths.reserve(columns.size());
    int widest = 0;
    for (const ColumnWant& c : columns)
        if (c.shrinks) widest = std::max(widest, c.want);
    // The largest cap that fits: the wide columns lose width, the narrow keep theirs.
    int cap = widest;
    if (widthUnderCap(columns, widest) > available) {
        int low = 0, high = widest;
        while (low < high) {
            const int mid = (low + high + 1) / 2;
            if (widthUnderCap(columns, mid) <= available)
                low = mid;
            else
                high = mid - 1;
        }
        cap = low;
    }
    for (const ColumnWant& c : columns) widths << (c.shrinks ? std::min(c.want, std::max(cap, c.floor)) : c.want);
    return widths;
}

}  // namespace platform
