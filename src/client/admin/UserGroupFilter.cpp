#include "UserGroupFilter.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "session/SessionState.h"

#include <QMap>
#include <QSet>

namespace {

// The rights a group holds as the permission window stores them: each object
// with its items ("Insert", "Delete", "Auditing2" ...).
QMap<QString, QSet<QString>> rightsOf(const QString& group) {
    QMap<QString, QSet<QString>> rights;
    platform::ClientDataSet& list = *Data->Tmpl;
    list.close();
    list.setCommandText(QStringLiteral("select ObjectName, FuncItems from Sys_GroupFuncRight where UserGroupNo = ") +
                        QuotedStr(group));
    list.open();
    for (list.first(); !list.eof(); list.next()) {
        QSet<QString>& items = rights[list.field(0)->asString().trimmed()];
        for (const QString& item : list.field(1)->asString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            items.insert(item.trimmed());
    }
    list.close();
    return rights;
}

// Every object and item of `theirs` is in `mine`.
bool within(const QMap<QString, QSet<QString>>& theirs, const QMap<QString, QSet<QString>>& mine) {
    for (auto it = theirs.cbegin(); it != theirs.cend(); ++it) {
        auto own = mine.constFind(it.key());
        if (own == mine.cend() || !own->contains(it.value())) return false;
    }
    return true;
}

}  // namespace

bool MayHandOutGroup(const QString& group) {
    if (session::IsSysUser(LoginUserCode)) return true;
    QString mine = GetSqlValue(QStringLiteral("select gName from AppUser where ID=%1").arg(LoginUserID)).toString();
    if (mine.isEmpty()) mine = LoginUserGroup;
    if (group == mine) return true;
    // The rights the program checks live in Sys_GroupFuncRight: a group
    // holding more there than the signer's own is never handed out.
    if (!within(rightsOf(group), rightsOf(mine))) return false;
    const QString g = QuotedStr(group), m = QuotedStr(mine);
    // A menu of the group that the signer's group lacks.
    if (GetSqlValue(QStringLiteral("select count(*) from AppGroupMenu where gName = ") + g +
                    QStringLiteral(" and mName not in (select mName from AppGroupMenu where gName = ") + m +
                    QStringLiteral(")"))
            .toInt() != 0)
        return false;
    // Actions the group may use that the signer's group may not.
    const QString actions =
        QStringLiteral("select count(*) from AppAction where mName in (select mName from AppGroupMenu where gname = ") +
        g + QStringLiteral(") and mName+aName not in (select mName+aName from AppGroupAction where gname = ") + g +
        QStringLiteral(
            ") and mName+aName not in (select mName+aName from appaction where mname in "
            "(select mname from appgroupMenu where gname=") +
        m + QStringLiteral(") and mName+aName not in (select mName+aName from AppGroupAction where gName=") + m +
        QStringLiteral("))");
    return GetSqlValue(actions).toInt() == 0;
}

QStringList GroupsToHandOut(QString* firstGroup) {
    QStringList all;
    platform::ClientDataSet& list = *Data->Tmpl;
    list.close();
    list.setCommandText(QStringLiteral("select gName from AppUserGroup"));
    list.open();
    for (list.first(); !list.eof(); list.next()) all << list.field(0)->asString();
    list.close();
    if (firstGroup) *firstGroup = all.value(0);
    QStringList passing;
    for (const QString& g : all)
        if (MayHandOutGroup(g)) passing << g;
    return passing;
}
