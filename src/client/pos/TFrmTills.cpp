/*
 * Shows the Pos_Till rows in the grid that TFrmGridList builds from the column list, ordered by
 * SYJ. The query is set once in the constructor, and F5 and Refresh both reopen that same set.
 */
#include "TFrmTills.h"

#include "dataset/ClientDataSet.h"
#include "forms/GridColumns.h"

TFrmTills::TFrmTills(QWidget* parent)
    : TFrmGridList(parent, QStringLiteral("cdsTills"),
                   {gridColumn("SYJ", "收银机", 120), gridColumn("LastSeen", "最后联系", 150),
                    gridColumn("UserName", "收银员", 90), gridColumn("Pending", "待上传", 60),
                    gridColumn("Refused", "被拒", 60), gridColumn("LastUpload", "最后上传", 150)},
                   QStringLiteral("F5键刷新 Esc键关闭")) {
    setObjectName(QStringLiteral("FrmTills"));
    setWindowTitle(QStringLiteral("收银机状态"));
    // cdsTills is the grid's own data set, so the command text set on it is what each refresh runs
    // again.
    cdsTills = listData();
    cdsTills->setCommandText(
        QStringLiteral("select SYJ, LastSeen, UserName, Pending, Refused, LastUpload from Pos_Till order by SYJ"));
    refreshOnF5([this] { Refresh(); });
    resize(680, 360);
}

void TFrmTills::Refresh() { reopenKeeping(QStringLiteral("SYJ")); }
