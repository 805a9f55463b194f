/*
 * Opens a register window modally in its selection mode and turns the choice into a PickedParty.
 * Vendors and customers share one template; staff read the employee register's own flags and name.
 */
#include "BillParties.h"

#include "registers/TfrmCust.h"
#include "registers/TfrmEemployee.h"
#include "registers/TfrmVendCust.h"

namespace {

template <class Register>
PickedParty pickPartner(QWidget* parent) {
    Register picker(parent);
    picker.SetSelectMode(true);
    picker.exec();
    PickedParty p;
    // Chosen needs both the selected flag and a non-empty id; an id text that is not a number
    // gives id 0.
    p.chosen = picker.FSelected && !picker.FSelectID.isEmpty();
    p.id = picker.FSelectID.toLongLong();
    p.name = picker.FSelectName;
    return p;
}

}  // namespace

PickedParty PickVendor(QWidget* parent) { return pickPartner<TfrmVendCust>(parent); }

PickedParty PickCustomer(QWidget* parent) { return pickPartner<TfrmCust>(parent); }

PickedParty PickStaff(QWidget* parent) {
    TfrmEemployee picker(parent);
    picker.SetStaffSelectMode(true);
    picker.exec();
    PickedParty p;
    p.chosen = picker.FStaffSelected;
    p.id = picker.FSelectID.toLongLong();
    p.name = picker.FStaffName;
    return p;
}
