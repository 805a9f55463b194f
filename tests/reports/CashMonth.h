#pragma once
// A month of money movements for the cash reports, on top of the report
// fixture, written in one batch by the server's own tool (audited bills are no
// client's to write).
//
// Money accounts: 现金 (1) with 1000 stored as its opening amount, 工商银行
// (2) with 5000, 备用金 (3) with 300 and no movement at all.
// February: 200 paid at a purchase from 现金, 80 other income into 工商银行.
// March (all fully audited unless said):
//   03-02 purchase CS2025030101 paid 150 at once from 现金
//   03-03 purchase CS2025030102 on credit (nothing paid: no movement)
//   03-05 payment CF2025030001 of 120 from 工商银行
//   03-06 payment CF2025030002 of 0 from 工商银行 (still a movement)
//   03-08 sale XS2025030101 with 260 received into 现金
//   03-10 receipt XS2025030102 of 500 into 工商银行
//   03-12 sales return XT2025030001 paying back 50 from 现金
//   03-14 purchase return CT2025030101 bringing back 30 into 现金
//   03-15 expense KZ2025030001 of 75 from 现金: 房租水电 50, 办公费用 25
//   03-18 other income SR2025030001 of 40 into 工商银行: 其它收入 40
//   03-20 transfer of 100 from 现金 to 工商银行
//   03-22 expense KZ2025030002 of 60 from 现金, a draft
// April: expense KZ2025040001 of 10 from 现金.

class TestServer;

void addCashMonth(TestServer& server);
