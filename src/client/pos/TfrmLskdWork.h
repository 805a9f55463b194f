#pragma once
// The retail sales list ("POS单总表"): the sale opens read-only in the retail
// window; a sale on hold can be deleted here, a paid one never (a return
// takes it back). A retail sale has no audit: a paid sale is listed as
// audited, one on hold (or taken to a till) as not.

#include "bills/TfrmComDclbzb.h"

class TfrmLskdWork : public TfrmComDclbzb {
    Q_OBJECT
public:
    explicit TfrmLskdWork(QWidget* parent = nullptr);
    void FormCreate() override;
    void TabStatusChange(int index) override;
    void SetButton() override;
    void dsAfterScroll(platform::ClientDataSet& dataSet) override;
    void DeleteCurrentRow() override;

private:
    bool paidRow() const;
};
