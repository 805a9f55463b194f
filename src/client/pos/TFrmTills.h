#pragma once
// "收银机状态": the shop's tills as the server last heard of them: when each
// was last in contact and who signed in there, its sales made offline still
// waiting to be sent and those the server refused, and its last upload. F5
// reads them again; Esc closes.

#include "forms/TFrmGridList.h"

class TFrmTills : public TFrmGridList {
    Q_OBJECT
public:
    explicit TFrmTills(QWidget* parent = nullptr);

    platform::ClientDataSet* cdsTills;

    // Reads the tills from the server (the row kept where it still is).
    void Refresh();
};
