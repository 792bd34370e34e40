#pragma once
// The threshold table of the progressive discount on the discount card tab
// (ListView_DKS with Calc_SkidNarDK1 and SpinEdit_SkidNarDK2), without its
// widgets: adding, editing and deleting rows with their checks and texts.
#include "records/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kirvo {
class Dialogs;
}

namespace kirvo::cards {

// The two column texts of a row: the sum through FormatMoney and the
// percent as a whole number.
QStringList ThresholdRowTexts(const records::AListNarSkid& row);

// The outcome of a button of the table.
struct TableEditResult {
    bool done = false; // the table changed (the settings were marked changed)
    int selected = -1; // the row to select afterwards; -1 none
    QString focus;     // the control that gets the focus, empty for none
};

class ThresholdEditor {
public:
    // `settingsChanged` runs whenever the table changed (the station saves
    // the settings file there).
    ThresholdEditor(QList<records::AListNarSkid>& rows, Dialogs& dialogs, std::function<void()> settingsChanged = {});

    // Add: the whole parts of the sum and percent fields; a sum already in
    // the table gives text 464 and the focus to the sum field. The new row
    // is appended, the table sorted by sum and the new row selected.
    TableEditResult Add(double sumField, double percentField);
    // Edit: the selected row (the first when none) takes both values in
    // place, unless another row has that sum (text 464). The last row is
    // selected afterwards.
    TableEditResult Edit(int selected, double sumField, double percentField);
    // Delete: asks 465 <sum> 466 <percent>% 460; Yes removes the row and
    // selects the row now at that position, or the last one.
    TableEditResult Delete(int selected);

private:
    bool SumUsed(double sum, int skip) const;
    void Changed();

    QList<records::AListNarSkid>& rows_;
    Dialogs& dialogs_;
    std::function<void()> changed_;
};

} // namespace kirvo::cards
