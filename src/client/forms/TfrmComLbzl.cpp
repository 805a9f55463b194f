#include "TfrmComLbzl.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

TfrmComLbzl::TfrmComLbzl(QWidget* parent) : TfrmComJbzl(parent) {
    setObjectName(QStringLiteral("frmComLbzl"));
    ToolButton1 = new QToolButton(this);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setText(QStringLiteral(" 列表 "));
    // QToolBar::addWidget returns the action that holds the button, so the button is kept off the
    // tool bar by hiding that action rather than the button.
    ToolBar1->addWidget(ToolButton1)->setVisible(false);
    ToolButton2 = ToolBar1->addSeparator();
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    N6 = PopupMenu1->addSeparator();
    N6->setObjectName(QStringLiteral("N6"));
    pmnList = PopupMenu1->addAction(QStringLiteral("资料列表(&I)"));
    pmnList->setObjectName(QStringLiteral("pmnList"));
    pmnList->setCheckable(true);
    pmnList->setChecked(true);
    pmnList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    aModify->setText(QStringLiteral("编辑"));
}
