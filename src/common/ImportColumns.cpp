/*
 * Holds the fixed goods import columns, with BH first, in one static table.
 */
#include "ImportColumns.h"

namespace shopdesk {

namespace {

constexpr ImportColumn kGoodsImport[] = {
    {"BH", "货品编号", "S"},  {"PM", "货品名称", "S"},    {"GG", "规格", "S"},         {"DW", "单位", "S"},
    {"S1", "助记码", "S"},    {"BARCODE", "条形码", "S"}, {"HPLBID", "类别代码", "F"}, {"JJ", "采购价格", "F"},
    {"JJJ", "销售价格", "F"}, {"JQJ", "零售价格", "F"},   {"SX", "最低库存", "F"},     {"XX", "最高库存", "F"},
};

}  // namespace

// The span views the static table, so it stays valid for the program's whole run.
std::span<const ImportColumn> goodsImportColumns() { return kGoodsImport; }

}  // namespace shopdesk
