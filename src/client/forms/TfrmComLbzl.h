#pragma once
// The code-and-name register: the register window with an edit button and a
// list item; no behaviour of its own.

#include "TfrmComJbzl.h"

class TfrmComLbzl : public TfrmComJbzl {
    Q_OBJECT
public:
    explicit TfrmComLbzl(QWidget* parent = nullptr);

    QToolButton* ToolButton1;  // " 列表 ", hidden
    QAction* ToolButton2;      // separator
    QAction* N6;               // separator
    QAction* pmnList;          // "资料列表(&I)"
};
