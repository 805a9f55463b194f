#include "BillKinds.h"

#include <cctype>

namespace shopdesk {

namespace {

constexpr BillKind kKinds[] = {
    // code      header      lines     extra   rights        prefix save   audit
    {"CGDD", "CGDDZB", "CGDD", "", "", "", false, false},  // orders: no window makes them yet
    {"XSDD", "XSDDZB", "XSDD", "", "", "", false, false},
    {"CGSH", "CGSHZB", "CGSH", "", "mnuCgsh", "CS", false, true},
    {"CGTH", "CGTHZB", "CGTH", "", "mnuCgth", "CT", false, true},
    {"XSKD", "XSKDZB", "XSKD", "", "mnuXskd", "XS", false, true},
    {"XSTH", "XSTHZB", "XSTH", "", "mnuXsth", "XT", false, true},
    {"LSKD", "LSKDZB", "LSKD", "", "mnuLskd", "PS", true, false},
    {"LL", "LLZB", "LL", "", "mnuLl", "LL", false, true},
    {"TL", "TLZB", "TL", "", "mnuTl", "TL", false, true},
    {"CPJC", "CPJCZB", "CPJC", "", "mnuCpjc", "CJ", false, true},
    {"KCPD", "KCPDZB", "KCPD", "", "mnuKcpd", "PD", false, true},
    {"CKDB", "CKDBZB", "CKDB", "", "mnuCkdb", "DB", false, true},
    {"QTKCBD", "QTKCBDZB", "QTKCBD", "THGC", "mnuQtkcbd", "QB", false, true},
    {"CGFK", "CGFKZB", "CGFK", "", "mnuCgfk", "CF", false, false},
    {"XSSK", "XSSKZB", "XSSK", "", "mnuXssk", "XS", false, false},
    {"FYKZ", "FYKZZB", "FYKZ", "", "mnuFykz", "KZ", false, false},
    {"QTSR", "QTSRZB", "QTSR", "", "mnuQtsr", "SR", false, false},
};

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::span<const BillKind> billKinds() { return kKinds; }

const BillKind* billKindOfTable(std::string_view table) {
    for (const BillKind& k : kKinds)
        if (sameName(table, k.headerTable) || sameName(table, k.lineTable) ||
            (*k.extraTable && sameName(table, k.extraTable)))
            return &k;
    return nullptr;
}

bool isHeaderTable(const BillKind& kind, std::string_view table) { return sameName(table, kind.headerTable); }

}  // namespace shopdesk
