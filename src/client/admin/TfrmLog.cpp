/*
 * Log viewer on the shared list form: the grid shows AppLog rows through Data->sAppLog, with new
 * and modify hidden and delete always enabled. Delete opens a centred panel inside the window that
 * asks for a date. Yes asks the server to delete the entries up to that day, reloads the list and
 * reports; No only hides the panel.
 */
#include "TfrmLog.h"

#include "data/TData.h"
#include "dataset/ClientDataSet.h"
#include "forms/GridColumns.h"
#include "net/ServerConnection.h"
#include "services/DialogService.h"
#include "services/ErrorBarrier.h"
#include "widgets/DataGrid.h"
#include "widgets/WaitCursor.h"

#include "Protocol.h"

#include <QAction>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLog::TfrmLog(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(QStringLiteral("操作日志"));
    strTableName = QStringLiteral("AppLog");
    if (Data) DBGrid1->setDataSource(Data->sAppLog);
    DBGrid1->setColumns(
        gridColumns({{"uName", "用户"}, {"cName", "工作站"}, {"CZ", "操作"}, {"RQ", "日期"}, {"SJ", "时间"}}));
    // Only the server writes the log; deleting old lines (the server checks
    // mnuLog and logs it) is offered on the tool bar and Ctrl+Delete.
    aNew->setVisible(false);
    aModify->setVisible(false);
    aDel->setVisible(true);

    // The delete panel floats over the list inside this window rather than as a separate dialog,
    // and it stays hidden until aDelExecute.
    pnlDelete = new QFrame(this);
    pnlDelete->setObjectName(QStringLiteral("pnlDelete"));
    pnlDelete->setFrameShape(QFrame::Panel);
    pnlDelete->setFrameShadow(QFrame::Raised);
    pnlDelete->setAutoFillBackground(true);
    auto* box = new QVBoxLayout(pnlDelete);
    auto* title = new QLabel(QStringLiteral(" 资料删除"), pnlDelete);
    title->setObjectName(QStringLiteral("lblDeleteCaption"));
    box->addWidget(title);
    auto* ask = new QHBoxLayout;
    ask->addWidget(new QLabel(QStringLiteral("确定要删除"), pnlDelete));
    dtpDelete = new QDateEdit(pnlDelete);
    dtpDelete->setObjectName(QStringLiteral("dtpDelete"));
    dtpDelete->setCalendarPopup(true);
    dtpDelete->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ask->addWidget(dtpDelete);
    ask->addWidget(new QLabel(QStringLiteral("及之前的日志资料吗?"), pnlDelete));
    box->addLayout(ask);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnYes = new QPushButton(QStringLiteral("是(&Y)"), pnlDelete);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnNo = new QPushButton(QStringLiteral("否(&N)"), pnlDelete);
    btnNo->setObjectName(QStringLiteral("btnNo"));
    buttons->addWidget(btnYes);
    buttons->addWidget(btnNo);
    box->addLayout(buttons);
    pnlDelete->hide();
    // Wrapped with guarded, so a failing call inside btnYesClick reaches the error box. The
    // success message is then skipped and the panel stays open.
    connect(btnYes, &QPushButton::clicked, this, platform::guarded([this](bool) { btnYesClick(); }));
    connect(btnNo, &QPushButton::clicked, this, [this] {
        pnlDelete->hide();
        DBGrid1->setFocus();
    });
}

void TfrmLog::SetButton() {
    TfrmComJbzl::SetButton();
    aDel->setEnabled(true);  // deleting by date needs no current row
}

void TfrmLog::aDelExecute() {
    // Each opening proposes today. The panel is sized to its contents and centred over this window
    // before it is shown above the grid.
    dtpDelete->setDate(QDate::currentDate());
    pnlDelete->adjustSize();
    pnlDelete->move((width() - pnlDelete->width()) / 2, (height() - pnlDelete->height()) / 2);
    pnlDelete->show();
    pnlDelete->raise();
    dtpDelete->setFocus();
}

void TfrmLog::btnYesClick() {
    // The chosen day goes to the server as yyyy-MM-dd text under "upTo", and the same text appears
    // in the confirmation.
    const QString day = dtpDelete->date().toString(QStringLiteral("yyyy-MM-dd"));
    {
        // The wait cursor lasts only through the call and the reload, and it ends before the
        // message box.
        platform::WaitCursor wait;
        // A failure reaches the error box: the log is never shown as deleted when it was not.
        // The server deletes (with the right mnuLog) and logs the deletion itself.
        Data->cn->call(QLatin1String(shopdesk::protocol::route::DeleteLog), QJsonObject{{QStringLiteral("upTo"), day}});
        // Reloads the grid so the deleted lines are gone before the message shows.
        OpenDataSet();
    }
    platform::DialogService::inform(QStringLiteral("已删除 ") + day + QStringLiteral(" 及之前的日志资料!"),
                                    QStringLiteral("资料删除"), platform::MsgIcon::Information);
    pnlDelete->hide();
    DBGrid1->setFocus();
}
