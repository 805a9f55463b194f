#pragma once
// Turns a worksheet into the statements of one import, checking every cell
// before anything is sent: a number column takes only numbers, a text only
// fits its column, integers stay whole. Either the whole list is sound or the
// plan names the worksheet row and column that stopped it.
//
// Replacing: "Delete from <table>", then one insert per worksheet row, the
// IDs following the rows (row 2 gets 1) when the table is filled with IDs.
// Keeping (the table's rows are referenced): rows whose key is stored update
// that row by its ID; the others are added with IDs from target.nextId on,
// which the import then numbers from a block drawn from the server's counter.

#include "SheetTable.h"
#include "TTransInfor.h"

#include <QHash>
#include <QJsonArray>
#include <QPair>
#include <functional>

namespace sheetimport {

// What the target column accepts (from the table's field definitions).
struct ColumnRule {
    bool number = false;   // a numeric or boolean column
    bool integer = false;  // whole numbers only
    int size = 0;          // characters of a text column, 0 = no limit
};

struct ImportTarget {
    QString table;
    bool withId = false;               // the id column gets a number
    bool keepRows = false;             // update by key and add, instead of emptying the table
    QHash<QString, qint64> storedIds;  // keepRows: key value -> ID of the stored row
    qint64 nextId = 1;                 // keepRows: the first ID no row uses
    QHash<QString, ColumnRule> rules;  // by column name in upper case; unknown columns go unchecked
};

// One statement of the import: its text with a ? for each value, and the
// values (text, number or null) of its worksheet row, so that the rows of one
// kind share one text the server prepares once.
struct ImportStatement {
    QString sql;
    QJsonArray values;
    int sheetRow = 0;     // the worksheet row it comes from; 0 for the delete
    int expectRows = -1;  // an update of a stored row must change exactly it
    bool newId = false;   // values[0] is the ID of a row the import adds beside the stored ones
    // The statement with its values written in (the statement log's line).
    QString text() const;
};

struct ImportPlan {
    QList<ImportStatement> statements;
    int added = 0, updated = 0;
    // A refused cell: its worksheet row and column and why; empty when sound.
    int refusedRow = 0, refusedColumn = 0;
    QString refusal;
    bool sound() const { return refusal.isEmpty(); }
    // The rows added beside the stored ones take the IDs first, first + 1, ...
    // in worksheet order (a block drawn from the server's counter).
    void numberNewRows(qint64 first);
    qsizetype newIds() const;
};

class SheetImport {
public:
    // The titles of row 1, columns 1 to 60, that are not empty, each with its own column.
    static QList<QPair<QString, int>> titles(const SheetTable& sheet);
    // Each map entry with a Title found in `titles` is mapped to that title's column.
    static void pair(TAryTransInfo& map, const QList<QPair<QString, int>>& titles);
    // The statements for rows 2 .. last, ending at the first row whose key is
    // empty. `progress` (row, last row) may be null; returning false stops the plan.
    static ImportPlan plan(TAryTransInfo map, const SheetTable& sheet, const ImportTarget& target,
                           const std::function<bool(int, int)>& progress = {});
    // "第 7 行第 H 列（采购价格）" for messages.
    static QString cellName(int row, int column, const QString& caption);
};

}  // namespace sheetimport
