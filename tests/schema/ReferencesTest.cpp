// The table of references covers every column of the account-set tables that
// holds the key of goods, a warehouse, a customer, a vendor, a department, an
// account or a category, and names only columns that exist.

#include "References.h"
#include "schema/TableDefs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace {

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

// (TABLE, COLUMN) of every column of the account-set tables, upper case.
std::set<std::pair<std::string, std::string>> schemaColumns() {
    std::set<std::pair<std::string, std::string>> columns;
    for (const schema::detail::TableDef& t : schema::detail::accountTables()) {
        std::stringstream list(t.columns);
        std::string item;
        while (std::getline(list, item, ',')) {
            std::stringstream words(item);
            std::string name;
            words >> name;
            columns.insert({upper(t.name), upper(name)});
        }
    }
    return columns;
}

std::set<std::pair<std::string, std::string>> referenced() {
    std::set<std::pair<std::string, std::string>> columns;
    for (const shopdesk::ReferenceKind& k : shopdesk::referenceKinds())
        for (const shopdesk::ReferenceColumn& c : k.columns) columns.insert({upper(c.table), upper(c.column)});
    return columns;
}

}  // namespace

TEST(References, EveryReferencingColumnHasAnEntry) {
    // Column names that hold the key of a register row wherever they occur.
    const std::set<std::string> keyNames{"HPID", "CKID", "DCCID",  "DRCID",  "KHID",   "CUSTOMERID", "GYSID",
                                         "BMID", "ZHID", "ZCZHID", "ZRZHID", "HPLBID", "SFKFSID",    "SRZCLBID"};
    const auto known = referenced();
    for (const auto& [table, column] : schemaColumns()) {
        if (!keyNames.count(column)) continue;
        EXPECT_TRUE(known.count({table, column}))
            << table << "." << column << " refers to a register row: add it to the table of references";
    }
}

TEST(References, EntriesNameExistingColumnsAndKindsAreFound) {
    const auto columns = schemaColumns();
    for (const auto& entry : referenced()) {
        EXPECT_TRUE(columns.count(entry)) << entry.first << "." << entry.second << " is no column of the tables";
    }
    ASSERT_NE(shopdesk::referenceKind("dept"), nullptr);
    EXPECT_TRUE(shopdesk::referenceKind("YHZ")->textKey);
    EXPECT_EQ(shopdesk::referenceKind("nosuchkind"), nullptr);
}
