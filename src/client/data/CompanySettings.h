#pragma once
// Settings of the company (CompanyInfo) that change what the program offers.

// Whether the shop keeps its money in the system: the cash menu, its
// navigation page and the money registers (accounts, income and expense
// categories, payment methods) are shown. Yes unless the company setting
// "使用现金管理" is off; yes also when it cannot be read.
bool CashManagementUsed();
