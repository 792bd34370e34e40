#pragma once
// The staff list of the administrator tab without its widgets: adding,
// editing and deleting staff members with their checks and messages, and
// sorting the list by a column. The window side (ui/staffpage.h) moves the
// two edit fields and the selected row between its controls and this class.
#include "records/settings.h"

#include <QString>
#include <QStringList>

namespace kirvo {
class Dialogs;
}

namespace kirvo::app {

// Columns of ListView4.
enum StaffColumn { kStaffColNumber = 0, kStaffColName = 1, kStaffColPassword = 2 };

// What the list shows in the password column: a password is never shown in
// the clear, one dot per digit.
QString MaskedPassword(const QString& password);
// The three column texts of row `row` (number from 1, name, masked password).
QStringList StaffRowTexts(const QList<records::AListAdm>& staff, int row);

struct StaffEditResult {
    bool done = false;        // the list changed
    int selected = -1;        // the row to select afterwards (-1: none)
    bool clearFields = false; // the two edit fields are emptied
};

class StaffEditor {
public:
    // Messages go to `dialogs` (ShowMsg/AskYesNo); `changed` is called when
    // the settings must be marked changed.
    StaffEditor(QList<records::AListAdm>& staff, Dialogs& dialogs);

    // Button_Adm_Dobav: the cleaned name and the password's digits must both
    // be given (text 112), neither may be used by another member (name
    // without regard to case; text 114 ... 115).
    StaffEditResult Add(const QString& name, const QString& password);
    // Button_Adm_Korrk: the selected member takes the new name and password
    // after the same checks against all other members; no selection: Add.
    StaffEditResult Edit(int selected, const QString& name, const QString& password);
    // Button_Adm_Udal: asks text 495 "Удалить работника <name> ?"; Yes removes
    // the member and selects the row at the same place or the last one.
    StaffEditResult Delete(int selected);

    // A click on column 1 (name) or 2 (password) sorts as text without
    // regard to case; the same column again flips the direction. Other
    // columns do nothing. Returns whether the list was sorted.
    bool SortByColumn(int column);
    int sortColumn() const { return sortColumn_; }
    bool sortAscending() const { return ascending_; }

private:
    // The message for a clash with member `other` (or empty when none);
    // `skip` is a row not checked against.
    QString Clash(const QString& name, const QString& digits, int skip, bool withPassword) const;

    QList<records::AListAdm>& staff_;
    Dialogs& dialogs_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

} // namespace kirvo::app
