/*
 * Runs the spreadsheet import for one table. It asks the server whether other records refer to the
 * table's rows and has the user confirm the matching kind of import. It then rejects a blank
 * system or table name and runs TFrmTranExcel modally with that keep-rows choice.
 */
#include "SpreadsheetImport.h"

#include "ImportTargetLoader.h"
#include "TFrmTranExcel.h"

#include "data/TData.h"
#include "services/DialogService.h"

using platform::DialogService;
using platform::MsgIcon;

QString keepRowsQuestion() {
    return QStringLiteral(
        "以前的资料已被单据或库存引用，本次导入不清除以前的资料：关键字段（第一个字段）相同的资料将被更新，"
        "其余的作为新资料加入。继续吗？");
}

void ShowSpreadsheetImport(platform::ServerConnection& connection, const QString& systemName, const QString& tableName,
                           int withId, QWidget* parent) {
    // Rows that bills or the stock ledger refer to are never replaced: the
    // import then updates them by key, and the question says so.
    const bool keepRows =
        !tableName.trimmed().isEmpty() && sheetimport::ImportTargetLoader(connection).rowsReferenced(tableName);
    const QString question = keepRows ? keepRowsQuestion() : QStringLiteral("本次操作将清除以前的资料，继续吗？");
    // The default answer is No, and any answer but Yes cancels.
    if (DialogService::ask(question, QStringLiteral("询问"), MsgIcon::Question, platform::Yes | platform::No,
                           platform::No) != platform::Yes)
        return;
    if (systemName.trimmed().isEmpty()) {
        DialogService::ask(QStringLiteral("导入的系统名称不能为空！"), QStringLiteral("错误"), MsgIcon::Error,
                           platform::Ok);
        return;
    }
    if (tableName.trimmed().isEmpty()) {
        DialogService::ask(QStringLiteral("导入的表名不能为空！"), QStringLiteral("错误"), MsgIcon::Error,
                           platform::Ok);
        return;
    }
    TFrmTranExcel window(connection, systemName, tableName, withId, keepRows, parent);
    window.exec();
}
