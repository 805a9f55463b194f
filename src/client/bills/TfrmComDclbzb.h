#pragma once
// Fourth layer of the bill lists: the banner shown and a footer row summing
// the amount columns. The footer of a long list is summed by the server after
// the first rows are on screen, so a year of bills opens as fast as a day.

#include "TfrmComDczb.h"

class TfrmComDclbzb : public TfrmComDczb {
    Q_OBJECT
public:
    explicit TfrmComDclbzb(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormShow() override;
    void OpenDataSet() override;
    void aSearchExecute() override;
    void aAllExecute() override;
    void LoadEditForm(const QString& mode) override;
    void DeleteCurrentRow() override;

    // Sums the footer now (it otherwise follows the first rows on screen).
    void SumFooter();

private:
    quint64 m_opened = 0;  // the list's openings, so a late sum never lands on a newer list
};
