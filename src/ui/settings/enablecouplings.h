#pragma once
// The enable couplings of the settings pages as data. A row names the
// controls it enables and the state of other controls they need, all of it
// at once. A control named by several rows is enabled only when every one
// of them holds. SettingsPages::UpdateEnabling walks the rows, and every
// control a condition reads triggers it.
#include <QList>

namespace kirvo::ui {

// A check box, a radio button or a checkable group box, checked or not.
struct ControlState {
    const char* control;
    bool checked = true;
};

struct EnableCoupling {
    QList<const char*> enable;
    QList<ControlState> when;
};

const QList<EnableCoupling>& EnableCouplings();

// Controls whose actions arrive with their own windows; they stay disabled
// whatever the rows say.
const QList<const char*>& ControlsWithoutAction();

} // namespace kirvo::ui
