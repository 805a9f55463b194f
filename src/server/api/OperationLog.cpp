/*
 * Inserts AppLog rows naming the user, workstation, operation, date and time, each text cut to its
 * column's width in characters. write runs inside the caller's transaction; record acquires a
 * connection from the account set and commits a transaction of its own. operationForTable maps a
 * written table name to its log line, matching names case-insensitively.
 */
#include "OperationLog.h"
#include "RegisterTables.h"

#include <QDateTime>
#include <QString>

#include "SignIns.h"
#include "accounts/AccountSet.h"
#include "db/DbConnection.h"

namespace server {

namespace {

std::string cut(const std::string& text, int characters) {
    const QString s = QString::fromStdString(text);
    // Cuts by QString length rather than by bytes, so Chinese text keeps whole characters.
    return s.size() <= characters ? text : s.left(characters).toStdString();
}

}  // namespace

void OperationLog::write(DbConnection& db, const SignedInUser& user, const std::string& operation) {
    write(db, user, operation, QDateTime::currentDateTime(), user.workstation);
}

void OperationLog::write(DbConnection& db, const SignedInUser& user, const std::string& operation, const QDateTime& now,
                         const std::string& workstation) {
    auto st = db.prepare("INSERT INTO AppLog(uName, cName, CZ, RQ, SJ) VALUES (?, ?, ?, ?, ?)");
    // Logs the user's name, or the user code when the name is empty.
    st->bind(1, cut(user.userName.empty() ? user.userCode : user.userName, 20))
        .bind(2, cut(workstation, 20))
        .bind(3, cut(operation, kMaxOperation))
        .bind(4, now.date().toString(QStringLiteral("yyyy-MM-dd")).toStdString())
        .bind(5, now.time().toString(QStringLiteral("HH:mm")).toStdString());
    st->step();
}

void OperationLog::record(AccountSet& set, const SignedInUser& user, const std::string& operation) {
    auto lease = set.acquire();
    WriteTransaction tx(lease.db());
    write(lease.db(), user, operation);
    tx.commit();
}

std::string OperationLog::operationForTable(const std::string& table, bool deletes) {
    static const struct {
        const char* table;
        const char* operation;
    } kLogged[] = {
        {"Sys_GroupFuncRight", "修改组权限"}, {"AppGroupMenu", "修改组权限"}, {"AppGroupAction", "修改组权限"},
        {"AppUserGroup", "修改用户组"},       {"AppUser", "修改用户资料"},    {"Sys_FuncItem", "设置多层审核"},
        {"CompanyInfo", "修改企业资料"},
    };
    const QString name = QString::fromStdString(table);
    // The log table is checked first: a delete logs one line and any other write another.
    if (name.compare(QLatin1String("AppLog"), Qt::CaseInsensitive) == 0) return deletes ? "删除日志" : "修改日志";
    for (const auto& l : kLogged)
        if (name.compare(QLatin1String(l.table), Qt::CaseInsensitive) == 0) return l.operation;
    // A statement that deletes register rows (a change log names each row).
    if (const RegisterTable* r = registerTableOf(table); r && deletes) return std::string("删除") + r->caption;
    return {};
}

}  // namespace server
