/*
 * Registers the register windows with the command registry. Each menu item name maps to a function
 * that shows the matching window as a child, and each editor class name maps to a factory that
 * builds that editor for an owner widget. setupRegisters must run on the registry before those
 * menu names or class names are looked up.
 */
#include "registers/RegistersSetup.h"

#include "commands/MenuWindows.h"
#include "commands/Registry.h"
#include "registers/TDepartFrm.h"
#include "registers/TItemTypeFrm.h"
#include "registers/TPub_ProjectFrm.h"
#include "registers/TfrmArapType.h"
#include "registers/TfrmArapYhck.h"
#include "registers/TfrmArapZcLb.h"
#include "registers/TfrmArapZh.h"
#include "registers/TfrmCustomEdit.h"
#include "registers/TfrmEemployee.h"
#include "registers/TfrmHp.h"
#include "registers/TfrmItemEdit.h"
#include "registers/TfrmSrzclbEdit.h"
#include "registers/TfrmStockCode.h"
#include "registers/TfrmVendCust.h"
#include "registers/TfrmVendCustEdit.h"
#include "registers/TfrmVip.h"
#include "registers/TfrmVipEdit.h"

using namespace Qt::StringLiterals;
using commands::showChild;

namespace {

// One instantiation per editor type gives every entry the same signature: build a T for the owner
// and return it as its TfrmComEdit base.
template <class T>
TfrmComEdit* editorOf(QWidget* owner) {
    return new T(owner);
}

}  // namespace

void setupRegisters(commands::Registry& r) {
    r.menuCommands.add(u"mnuHplb"_s, showChild<TItemTypeFrm>);
    r.menuCommands.add(u"mnuHp"_s, showChild<TfrmHp>);
    r.menuCommands.add(u"mnuGys"_s, showChild<TfrmVendCust>);
    r.menuCommands.add(u"mnuVIP"_s, showChild<TfrmVip>);
    r.menuCommands.add(u"mnuCk"_s, showChild<TfrmStockCode>);
    r.menuCommands.add(u"mnuBm"_s, showChild<TDepartFrm>);
    r.menuCommands.add(u"mnuYg"_s, showChild<TfrmEemployee>);
    r.menuCommands.add(u"mnuProject"_s, showChild<TPub_ProjectFrm>);
    r.menuCommands.add(u"mnuZh"_s, showChild<TfrmArapZh>);
    r.menuCommands.add(u"mnuSfkfs"_s, showChild<TfrmArapType>);
    r.menuCommands.add(u"mnuSrzclb"_s, showChild<TfrmArapZcLb>);
    r.menuCommands.add(u"mnuYhckqk"_s, showChild<TfrmArapYhck>);

    // Keys are class names as text, so a lookup by name finds the editor without knowing its type.
    r.editForms.add(u"TfrmItemEdit"_s, editorOf<TfrmItemEdit>);
    r.editForms.add(u"TfrmVendCustEdit"_s, editorOf<TfrmVendCustEdit>);
    r.editForms.add(u"TfrmCustomEdit"_s, editorOf<TfrmCustomEdit>);
    r.editForms.add(u"TfrmVipEdit"_s, editorOf<TfrmVipEdit>);
    r.editForms.add(u"TfrmSrzclbEdit"_s, editorOf<TfrmSrzclbEdit>);
}
