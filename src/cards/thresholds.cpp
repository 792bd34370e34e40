/*
 * Keeps the progressive discount's threshold rows in the caller's list and changes them for the
 * table buttons. Each button first cuts the raw field values to whole numbers and checks the sum
 * against the other rows. On success it changes the shared list in place and runs the
 * settings-changed callback once. It returns the row to select and, on a refusal, the control to
 * focus.
 */
#include "cards/thresholds.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"

#include <algorithm>
#include <cmath>

namespace kirvo::cards {

namespace {

constexpr int kTextSumUsed = 464;     // "Данная сумма уже есть в списке."
constexpr int kTextDeleteSum = 465;   // "Удалить сумму"
constexpr int kTextWithPercent = 466; // "со скидкой"
constexpr int kTextFromList = 460;    // "из списка?"
const QString kSumField = QStringLiteral("Calc_SkidNarDK1");

// The whole part of a field's value; what is not a number counts as 0.
double WholePart(double v)
{
    // NaN or infinity becomes 0, so a blank or broken field never reaches the list; 1500.9 gives
    // 1500.
    return std::isfinite(v) ? std::trunc(v) : 0.0;
}

uint8_t PercentOf(double v)
{
    // Clamped after truncation so the uint8_t cast never wraps: 120.7 becomes 100 and -3 becomes
    // 0.
    return uint8_t(std::clamp(WholePart(v), 0.0, 100.0));
}

} // namespace

QStringList ThresholdRowTexts(const records::AListNarSkid& row)
{
    return {money::FormatMoney(row.Summa), QString::number(row.Skidka)};
}

ThresholdEditor::ThresholdEditor(QList<records::AListNarSkid>& rows, Dialogs& dialogs,
                                 std::function<void()> settingsChanged)
    : rows_(rows)
    , dialogs_(dialogs)
    , changed_(std::move(settingsChanged))
{
}

bool ThresholdEditor::SumUsed(double sum, int skip) const
{
    // Exact equality works because both sides are truncated whole values. `skip` leaves out the
    // row being edited, so that row may keep its own sum.
    for (int i = 0; i < rows_.size(); ++i)
        if (i != skip && rows_[i].Summa == sum)
            return true;
    return false;
}

void ThresholdEditor::Changed()
{
    if (changed_)
        changed_();
}

TableEditResult ThresholdEditor::Add(double sumField, double percentField)
{
    const double sum = WholePart(sumField);
    if (SumUsed(sum, -1)) {
        dialogs_.ShowMsg(GetTextN(kTextSumUsed));
        return {false, -1, kSumField};
    }
    records::AListNarSkid row;
    row.N = 0;
    row.Summa = sum;
    row.Skidka = PercentOf(percentField);
    row.Izm = 1;
    rows_.append(row);
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const records::AListNarSkid& a, const records::AListNarSkid& b) { return a.Summa < b.Summa; });
    // The new sum is unique after the duplicate check, so matching it finds the new row. Rows 100
    // and 500 plus a new 300 sort to 100, 300, 500 and select index 1.
    int selected = 0;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].Summa == sum)
            selected = i;
    Changed();
    return {true, selected, {}};
}

TableEditResult ThresholdEditor::Edit(int selected, double sumField, double percentField)
{
    if (rows_.isEmpty())
        return {};
    if (selected < 0 || selected >= rows_.size())
        selected = 0;
    const double sum = WholePart(sumField);
    if (SumUsed(sum, selected)) {
        dialogs_.ShowMsg(GetTextN(kTextSumUsed));
        return {false, selected, kSumField};
    }
    records::AListNarSkid& row = rows_[selected];
    row.Summa = sum;
    row.Skidka = PercentOf(percentField);
    row.Izm = 1;
    Changed();
    return {true, int(rows_.size()) - 1, {}};
}

TableEditResult ThresholdEditor::Delete(int selected)
{
    if (selected < 0 || selected >= rows_.size())
        return {};
    const records::AListNarSkid& row = rows_[selected];
    const QString q = GetTextN(kTextDeleteSum) + QLatin1Char(' ') + money::FormatMoney(row.Summa) + QLatin1Char(' ')
        + GetTextN(kTextWithPercent) + QLatin1Char(' ') + QString::number(row.Skidka) + QStringLiteral("% ")
        + GetTextN(kTextFromList);
    if (!dialogs_.AskYesNo(q))
        return {false, selected, {}};
    rows_.removeAt(selected);
    Changed();
    // Deleting index 2 of three rows selects index 1. Deleting index 0 of three selects the new
    // index 0.
    return {true, rows_.isEmpty() ? -1 : std::min(selected, int(rows_.size()) - 1), {}};
}

} // namespace kirvo::cards
