#pragma once
// Recalling a held sale ("取单"): the held sales of every till, and those a
// till took and left unpaid ("已取出"); Enter, a double click or OK choose
// one, Esc cancels. An empty list is a cancel.

#include "forms/TFrmGridList.h"

class QPushButton;

class TFrmQd : public TFrmGridList {
    Q_OBJECT
public:
    explicit TFrmQd(QWidget* parent = nullptr);

    platform::ClientDataSet* cdsHeld;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    qint64 FChosenID = 0;
    QString FChosenMark;  // its BillType: "1" held, "2" taken to a till and left unpaid

    // Reads the held sales; runs the dialog only when there are some.
    int exec() override;
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
