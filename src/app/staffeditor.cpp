/*
 * Edits the staff list that is held by reference. Add and Edit clean the name and keep only the
 * password's digits, and they reject empty or clashing values with a message through Dialogs. Each
 * call returns a StaffEditResult that tells the window what to select and whether to clear the
 * fields. Delete asks first, and SortByColumn reorders the list in place.
 */
#include "app/staffeditor.h"

#include "app/digits.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"

#include <algorithm>

namespace kirvo::app {

QString MaskedPassword(const QString& password)
{
    // One U+25CF dot per character, so a stored password of four digits shows as four dots.
    return QString(password.size(), QChar(0x25CF));
}

QStringList StaffRowTexts(const QList<records::AListAdm>& staff, int row)
{
    if (row < 0 || row >= staff.size())
        return {};
    return {QString::number(row + 1), staff[row].Naim, MaskedPassword(staff[row].Parol)};
}

StaffEditor::StaffEditor(QList<records::AListAdm>& staff, Dialogs& dialogs)
    : staff_(staff)
    , dialogs_(dialogs)
{
}

QString StaffEditor::Clash(const QString& name, const QString& digits, int skip, bool withPassword) const
{
    for (int i = 0; i < staff_.size(); ++i) {
        if (i == skip)
            continue;
        const records::AListAdm& a = staff_[i];
        // A member clashes when its name matches ignoring case, or when its password digits equal
        // the new ones; for example, "Anna" and "ANNA" clash even with different passwords.
        if (a.Naim.compare(name, Qt::CaseInsensitive) != 0 && DigitsOnly(a.Parol) != digits)
            continue;
        if (!withPassword)
            return GetTextN(114) + QStringLiteral(" - ") + a.Naim + QStringLiteral(" - ") + GetTextN(115);
        // The other member's password stays hidden in the message too.
        return GetTextN(114) + QLatin1Char(' ') + a.Naim + QStringLiteral(" - ") + MaskedPassword(a.Parol)
            + QLatin1Char(' ') + GetTextN(115);
    }
    return {};
}

StaffEditResult StaffEditor::Add(const QString& name, const QString& password)
{
    const QString n = money::CleanText(name);
    const QString p = DigitsOnly(password);
    if (n.isEmpty() || p.isEmpty()) {
        dialogs_.ShowMsg(GetTextN(112));
        return {};
    }
    // A skip of -1 checks every member, since the new one is not in the list yet.
    const QString clash = Clash(n, p, -1, false);
    if (!clash.isEmpty()) {
        dialogs_.ShowMsg(clash);
        return {};
    }
    records::AListAdm a;
    a.ID = 0;
    a.Naim = n;
    a.Parol = p;
    a.Izm = true;
    staff_.append(a);
    // The new member is last, so that row is selected and both fields are cleared.
    return {true, int(staff_.size()) - 1, true};
}

StaffEditResult StaffEditor::Edit(int selected, const QString& name, const QString& password)
{
    // Any out-of-range selection, including -1, falls back to Add.
    if (selected < 0 || selected >= staff_.size())
        return Add(name, password);
    const QString n = money::CleanText(name);
    const QString p = DigitsOnly(password);
    if (n.isEmpty() || p.isEmpty()) {
        dialogs_.ShowMsg(GetTextN(112));
        return {false, selected, false};
    }
    // The selected row is skipped so that the member does not clash with itself.
    const QString clash = Clash(n, p, selected, true);
    if (!clash.isEmpty()) {
        dialogs_.ShowMsg(clash);
        return {false, selected, false};
    }
    records::AListAdm& a = staff_[selected];
    a.Naim = n;
    a.Parol = p;
    a.Izm = true;
    return {true, selected, false};
}

StaffEditResult StaffEditor::Delete(int selected)
{
    if (selected < 0 || selected >= staff_.size())
        return {};
    const QString q = GetTextN(495) + QLatin1Char(' ') + staff_[selected].Naim + QStringLiteral(" ?");
    if (!dialogs_.AskYesNo(q))
        return {false, selected, false};
    staff_.removeAt(selected);
    // Deleting index 2 of three rows leaves two rows, so min(2, 1) selects index 1. Deleting the
    // only member selects none.
    const int next = staff_.isEmpty() ? -1 : std::min(selected, int(staff_.size()) - 1);
    return {true, next, false};
}

bool StaffEditor::SortByColumn(int column)
{
    if (column != kStaffColName && column != kStaffColPassword)
        return false;
    if (column == sortColumn_)
        ascending_ = !ascending_;
    else {
        sortColumn_ = column;
        ascending_ = true;
    }
    auto key = [column](const records::AListAdm& a) { return column == kStaffColName ? a.Naim : a.Parol; };
    const bool asc = ascending_;
    // stable_sort keeps rows whose keys are equal, ignoring case, in their previous order.
    std::stable_sort(staff_.begin(), staff_.end(), [&](const records::AListAdm& x, const records::AListAdm& y) {
        const int c = key(x).compare(key(y), Qt::CaseInsensitive);
        return asc ? c < 0 : c > 0;
    });
    return true;
}

} // namespace kirvo::app
