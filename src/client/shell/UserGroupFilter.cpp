/*
 * Decides which user groups the signed-in user may assign to others. A group qualifies only when
 * it has no menu, and no usable action, beyond those of the signer's own group. GroupsToHandOut
 * reads every group name and keeps the ones MayHandOutGroup accepts.
 */
#include "UserGroupFilter.h"

#include "data/SqlServices.h"
#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "dataset/Field.h"
#include "session/SessionState.h"

bool MayHandOutGroup(const QString& group) {
    // An exact match on "SYS" may hand out every group, and no query runs.
    if (LoginUserCode == QLatin1String("SYS")) return true;
    // The signer's group is read from AppUser by LoginUserID on each call.
    const QString mine = GetSqlValue(QStringLiteral("select gName from AppUser where ID=%1").arg(LoginUserID)).toString();
    const QString g = QuotedStr(group), m = QuotedStr(mine);
    // A menu of the group that the signer's group lacks.
    if (GetSqlValue(QStringLiteral("select count(*) from AppGroupMenu where gName = ") + g +
                    QStringLiteral(" and mName not in (select mName from AppGroupMenu where gName = ") + m +
                    QStringLiteral(")"))
            .toInt() != 0)
        return false;
    // Actions the group may use that the signer's group may not.
    const QString actions =
        QStringLiteral("select count(*) from AppAction where mName in (select mName from AppGroupMenu where gname = ") + g +
        QStringLiteral(") and mName+aName not in (select mName+aName from AppGroupAction where gname = ") + g +
        QStringLiteral(") and mName+aName not in (select mName+aName from appaction where mname in "
                       "(select mname from appgroupMenu where gname=") +
        m + QStringLiteral(") and mName+aName not in (select mName+aName from AppGroupAction where gName=") + m +
        QStringLiteral("))");
    return GetSqlValue(actions).toInt() == 0;
}

QStringList GroupsToHandOut(QString* firstGroup) {
    QStringList all;
    // Uses the shared Data->Tmpl dataset. It is closed and its command replaced, so whatever it
    // held before is gone.
    platform::ClientDataSet& list = *Data->Tmpl;
    list.close();
    list.setCommandText(QStringLiteral("select gName from AppUserGroup"));
    list.open();
    for (list.first(); !list.eof(); list.next()) all << list.field(0)->asString();
    list.close();
    // firstGroup receives the first group read, whether or not that group passes; when no groups
    // are read it gets an empty string.
    if (firstGroup) *firstGroup = all.value(0);
    QStringList passing;
    // Each group costs up to three more queries through MayHandOutGroup.
    for (const QString& g : all)
        if (MayHandOutGroup(g)) passing << g;
    return passing;
}
