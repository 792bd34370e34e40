/*
 * Report periods are day numbers whose fraction is the time of day. The period dialog is kept as
 * plain state: it is seeded from the period and the remembered choices in PeriodDialogMemory, and
 * confirm() parses the fields back and updates that memory. SelectReportPeriod runs the dialog
 * through the env callbacks. With cash-day grouping, MapCashDays then widens the whole days to the
 * recorded closings' times, and LoadPeriodList copies the matching orders. In DbMode 2 no list is
 * taken from the history.
 */
#include "cashdesk/periods.h"

#include "records/datetime.h"

#include <algorithm>
#include <cmath>

namespace kirvo::cashdesk {

namespace {

double WholeDay(double t)
{
    return std::floor(t);
}

// "12" -> 12; false for anything but digits.
bool Digits(const QString& text, int* out)
{
    // At most four digits, so toInt cannot overflow and a year stays within 9999; an empty field
    // fails.
    if (text.isEmpty() || text.size() > 4)
        return false;
    for (QChar c : text)
        if (!c.isDigit())
            return false;
    *out = text.toInt();
    return true;
}

} // namespace

ReportPeriod InitialReportPeriod(double now)
{
    const double today = WholeDay(now);
    // Today from midnight to 0.00001 day (about 0.86 s) before the next midnight: now 45000.6
    // gives 45000 to 45000.99999.
    return {today, today + 1 - 0.00001};
}

std::optional<double> ParseDialogDateTime(const QString& date, const QString& time)
{
    const QStringList d = date.trimmed().split(QLatin1Char('.'));
    if (d.size() != 3)
        return std::nullopt;
    int day = 0, month = 0, year = 0;
    if (!Digits(d[0].trimmed(), &day) || !Digits(d[1].trimmed(), &month) || !Digits(d[2].trimmed(), &year))
        return std::nullopt;
    // Only years written with one or two digits get 2000 added: "5.3.24" is 2024, while "0024"
    // stays 24.
    if (d[2].trimmed().size() <= 2)
        year += 2000;
    // QDate rejects impossible dates such as 31.02, so these return nullopt.
    const QDate qd(year, month, day);
    if (!qd.isValid())
        return std::nullopt;

    QString t = time;
    // Blanks of a masked field count as zeros (" 9:05" reads 09:05), and an empty time means
    // midnight.
    t.replace(QLatin1Char(' '), QLatin1Char('0'));
    int hour = 0, minute = 0, second = 0;
    if (!t.isEmpty()) {
        const QStringList parts = t.split(QLatin1Char(':'));
        if (parts.size() < 2 || parts.size() > 3 || !Digits(parts[0], &hour) || !Digits(parts[1], &minute)
            || (parts.size() == 3 && !Digits(parts[2], &second)))
            return std::nullopt;
        if (hour > 23 || minute > 59 || second > 59)
            return std::nullopt;
    }
    // 09:30:00 adds 34200 / 86400 = 0.395833 to the day number.
    return ToDayNumber(qd) + (hour * 3600 + minute * 60 + second) / 86400.0;
}

PeriodDialog::PeriodDialog(PeriodDialogMode mode, const ReportPeriod& period, const PeriodDialogMemory& memory,
                           int dbMode, bool severalStations)
    : mode_(mode)
{
    fromDate = FormatDate(period.start);
    fromTime = FormatTime(period.start);
    toDate = FormatDate(period.end);
    toTime = FormatTime(period.end);
    // The "show all" box appears only when grouping, or in DbMode 2 with several stations.
    showAllVisible_ = mode == PeriodDialogMode::Grouping || (dbMode == 2 && severalStations);
    showAll = memory.showAll;
    // A remembered grouping outside GroupDays..GroupWeekdays falls back to GroupDays.
    const int g = memory.lastGrouping >= GroupDays && memory.lastGrouping <= GroupWeekdays ? memory.lastGrouping
                                                                                           : int(GroupDays);
    selectGrouping(g);
}

void PeriodDialog::selectGrouping(int code)
{
    // One button is ticked, or none when the code is outside 1..6.
    radio.fill(false);
    if (code >= 1 && code <= 6)
        radio[code - 1] = true;
}

bool PeriodDialog::timeFieldsEnabled() const
{
    // The time fields are off while closings grouping is chosen or cash days are ticked.
    if (groupingsVisible() && radio[GroupClosings - 1])
        return false;
    if (cashDaysVisible() && cashDays)
        return false;
    return true;
}

PeriodDialog::Result PeriodDialog::confirm(double now, PeriodDialogMemory& memory) const
{
    Result r;
    const double today = WholeDay(now);
    // An unreadable field does not refuse the dialog: the start falls back to yesterday's midnight
    // and the end to tomorrow's.
    r.period.start = ParseDialogDateTime(fromDate, fromTime).value_or(today - 1);
    r.period.end = ParseDialogDateTime(toDate, toTime).value_or(today + 1);
    if (groupingsVisible()) {
        // Of several ticked buttons the last one wins.
        for (int i = 0; i < 6; ++i)
            if (radio[i])
                r.grouping = i + 1;
        // GroupNone is not remembered, so the memory keeps the previous choice.
        if (r.grouping != GroupNone)
            memory.lastGrouping = r.grouping;
    }
    // Ticked cash days override any radio grouping.
    if (cashDaysVisible() && cashDays)
        r.grouping = GroupCashDays;
    r.showAll = showAll;
    memory.showAll = showAll;
    return r;
}

bool PeriodDialogEnterConfirms(bool ispSensor, bool ekranKL)
{
    // Enter confirms except on a touch screen with the screen keyboard; in that case the time
    // field opens the keyboard instead.
    return !(ispSensor && ekranKL);
}

bool PeriodDialogTimeOpensKeyboard(bool ispSensor, bool ekranKL)
{
    return ispSensor && ekranKL;
}

PeriodList LoadPeriodList(const records::History& history, const ReportPeriod& period, int dbMode)
{
    PeriodList list;
    if (dbMode == 2)
        return list;
    // Both ends are inclusive, and the records are copied.
    for (const auto& order : history.OrderHistory)
        if (order->DT_Opl >= period.start && order->DT_Opl <= period.end)
            list.push_back(*order);
    // The stable sort keeps history order for records paid at the same moment.
    std::stable_sort(list.begin(), list.end(), [](const records::AListOplIIgri& a, const records::AListOplIIgri& b) {
        return a.DT_Opl < b.DT_Opl;
    });
    return list;
}

void MapCashDays(ReportPeriod& period, const records::History& history, int dbMode, double now)
{
    if (dbMode == 2)
        return;
    // The days asked for, taken before the walk changes the period.
    const double startDay = WholeDay(period.start);
    const double endDay = WholeDay(period.end);
    // The start takes the VremNach of the last closing of the start day met before the walk stops.
    // The walk stops at the first closing of the end day, which ends the period at its VremZkr.
    // Asked 10..12 with closings 9.8–10.9 and 11.9–12.9, this gives 9.8..12.9.
    for (const auto& closing : history.ClosingList) {
        if (closing->KasDen == startDay)
            period.start = closing->VremNach;
        if (closing->KasDen == endDay) {
            period.end = closing->VremZkr;
            break;
        }
    }
    // A time below 1 (an unset one) falls back to the 24 hours up to now.
    if (period.start < 1)
        period.start = now - 1;
    if (period.end < 1)
        period.end = now;
    if (period.start >= period.end) {
        period.start = now - 1;
        period.end = now;
    }
    // The start is put back to the midnight of the day in which it falls: 9.8 becomes 9.
    period.start = WholeDay(period.start);
}

ReportPeriod WorkingDayPeriod(int openingHour, int closingHour, double now)
{
    const double today = WholeDay(now);
    // Hours become day fractions: 9 gives 0.375.
    const double open = openingHour / 24.0;
    const double close = closingHour / 24.0;
    ReportPeriod p;
    // On a day shift, the period starts at today's opening once that has passed, else at
    // yesterday's: open 9 at 08:00 gives yesterday 09:00.
    if (openingHour <= closingHour) {
        p.start = now >= today + open ? today + open : today - 1 + open;
    } else if (now <= today + close) {
        p.start = today - 1 + open;
    } else {
        p.start = now > today + open ? today + open : today - 1 + open;
    }
    p.end = now;
    return p;
}

std::optional<PeriodChoice> SelectReportPeriod(bool withGrouping, ReportPeriod& period, PeriodDialogMemory& memory,
                                               const records::History& history, const PeriodChoiceEnv& env)
{
    // env.now overrides the server clock.
    const double now = env.now ? env.now() : ServerNow();
    PeriodChoice choice;
    // Returns false when there is no runner or the dialog is cancelled. A confirmed dialog writes
    // the period, the memory, the grouping and showAll.
    auto runDialog = [&](PeriodDialogMode mode) -> bool {
        PeriodDialog dialog(mode, period, memory, env.dbMode, env.severalStations);
        if (!env.runDialog || !env.runDialog(dialog))
            return false;
        const PeriodDialog::Result r = dialog.confirm(now, memory);
        period = r.period;
        if (env.confirmedPeriod)
            env.confirmedPeriod(period);
        choice.grouping = r.grouping;
        choice.showAll = r.showAll;
        return true;
    };

    // In DbMode 2 no list is loaded. Without asking, the period is the current working day.
    if (env.dbMode == 2) {
        if (env.askPeriod) {
            if (!runDialog(withGrouping ? PeriodDialogMode::Grouping : PeriodDialogMode::Log))
                return std::nullopt;
        } else {
            period = WorkingDayPeriod(env.openingHour, env.closingHour, now);
            if (withGrouping)
                choice.grouping = GroupDays;
        }
        if (env.ensureConnection)
            env.ensureConnection();
        return choice; // no orders in the database: an empty list
    }
    if (env.askPeriod) {
        if (!runDialog(withGrouping ? PeriodDialogMode::Grouping : PeriodDialogMode::Plain))
            return std::nullopt;
        // After the dialog, cash days are mapped only when chosen. Without the dialog, the whole
        // days are always mapped onto closings.
        if (choice.grouping == GroupCashDays)
            MapCashDays(period, history, env.dbMode, now);
    } else {
        MapCashDays(period, history, env.dbMode, now);
        if (withGrouping)
            choice.grouping = GroupDays;
        choice.showAll = memory.showAll;
    }
    choice.list = LoadPeriodList(history, period, env.dbMode);
    return choice;
}

bool SelectLogPeriod(ReportPeriod& period, PeriodDialogMemory& memory, const PeriodChoiceEnv& env)
{
    // The same dialog in Log mode: no grouping result, no cash-day mapping and no list.
    const double now = env.now ? env.now() : ServerNow();
    PeriodDialog dialog(PeriodDialogMode::Log, period, memory, env.dbMode, env.severalStations);
    if (!env.runDialog || !env.runDialog(dialog))
        return false;
    period = dialog.confirm(now, memory).period;
    if (env.confirmedPeriod)
        env.confirmedPeriod(period);
    return true;
}

} // namespace kirvo::cashdesk
