// The period dialog's rules, the period list, the cash days and the working
// day, and the choice of a report's period with and without the dialog.
#include "cashdesk/periods.h"
#include "records/datetime.h"

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::cashdesk;

namespace {

double At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(hh, mm, ss)));
}

std::string Text(double t)
{
    return FormatDateTime(t).toStdString();
}

records::AListOplIIgri Order(double paid, double amount, int32_t idAdm = 0)
{
    records::AListOplIIgri o;
    o.DT_Opl = paid;
    o.Stoim = o.StoimItg = amount;
    o.ID_Adm = idAdm;
    return o;
}

records::AListZDen Closing(int kasDen, double from, double to)
{
    records::AListZDen z;
    z.KasDen = kasDen;
    z.VremNach = from;
    z.VremZkr = to;
    return z;
}

} // namespace

// The time of day of now is dropped: 14:30 on 05.03 still yields 00:00 to 23:59:59 of that day.
TEST(ReportPeriod, StartsAsTodayToItsLastSecond)
{
    const ReportPeriod p = InitialReportPeriod(At(2026, 3, 5, 14, 30));
    EXPECT_EQ(Text(p.start), "05.03.2026  00:00:00");
    EXPECT_EQ(Text(p.end), "05.03.2026  23:59:59");
    // The end sits 0.00001 of a day before the next midnight, under one second, so it prints as
    // 23:59:59 of the same day instead of 00:00 of the next.
    EXPECT_DOUBLE_EQ(p.end, At(2026, 3, 6) - 0.00001);
}

TEST(PeriodDialog, ReadsDatesAndTimes)
{
    // Each case feeds the date and time texts as the masked fields hold them. The time has no
    // seconds, so every accepted result ends in :00. Blanks inside a time field count as zero
    // digits: " 9:3 " reads the hour " 9" as 09 and the minute "3 " as 30. Hours of 24, minutes of
    // 60, letters, a day February lacks and an empty or blank date are all rejected, while
    // 29.02.2028 passes as a leap day.
    struct Case {
        const char* date;
        const char* time;
        const char* expected; // null: not a valid date-time
    } cases[] = {
        {"05.03.2026", "14:30", "05.03.2026  14:30:00"},
        {"05.03.2026", "", "05.03.2026  00:00:00"},      // empty time
        {"05.03.2026", "  :  ", "05.03.2026  00:00:00"}, // blank mask
        {"05.03.2026", " 9:3 ", "05.03.2026  09:30:00"}, // blanks read as 0
        {"05.03.2026", "24:00", nullptr},
        {"05.03.2026", "12:60", nullptr},
        {"05.03.2026", "ab:cd", nullptr},
        {"31.02.2026", "10:00", nullptr},
        {"  .  .    ", "10:00", nullptr}, // the empty date mask
        {"", "10:00", nullptr},
        {"29.02.2028", "23:59", "29.02.2028  23:59:00"},
    };
    for (const Case& c : cases) {
        const auto t = ParseDialogDateTime(QString::fromUtf8(c.date), QString::fromUtf8(c.time));
        // For an accepted case a failed parse is printed as "invalid", so it shows as a mismatch
        // instead of dereferencing an empty optional.
        if (!c.expected)
            EXPECT_FALSE(t.has_value()) << c.date << " " << c.time;
        else
            EXPECT_EQ(t ? Text(*t) : std::string("invalid"), c.expected) << c.date << " " << c.time;
    }
}

// Grouping mode shows the groupings and "show all", Plain only the cash-days box, and Log none,
// except that with dbMode 2 and several stations Log also shows "show all". In every mode the four
// fields start from the period, dates as dd.MM.yyyy and times as HH:mm without seconds.
TEST(PeriodDialog, ModesShowTheirBoxes)
{
    const ReportPeriod p{At(2026, 3, 5, 8, 15), At(2026, 3, 6, 23, 59)};
    // One memory serves every case; nothing here confirms, so no case sees another's choices.
    PeriodDialogMemory memory;
    struct Case {
        PeriodDialogMode mode;
        int dbMode;
        bool several;
        bool groupings, cashDays, showAll;
    } cases[] = {
        {PeriodDialogMode::Grouping, 0, false, true, false, true},
        {PeriodDialogMode::Plain, 0, false, false, true, false},
        {PeriodDialogMode::Log, 0, false, false, false, false},
        {PeriodDialogMode::Log, 2, false, false, false, false},
        {PeriodDialogMode::Log, 2, true, false, false, true},   // several stations on the server
        {PeriodDialogMode::Plain, 0, true, false, true, false}, // own files: the count does not matter
    };
    for (const Case& c : cases) {
        // dbMode and the station flag are passed here; elsewhere the constructor gets only mode,
        // period and memory.
        PeriodDialog d(c.mode, p, memory, c.dbMode, c.several);
        EXPECT_EQ(d.groupingsVisible(), c.groupings);
        EXPECT_EQ(d.cashDaysVisible(), c.cashDays);
        EXPECT_EQ(d.showAllVisible(), c.showAll);
        EXPECT_EQ(d.fromDate, "05.03.2026");
        EXPECT_EQ(d.fromTime, "08:15");
        EXPECT_EQ(d.toDate, "06.03.2026");
        EXPECT_EQ(d.toTime, "23:59");
    }
}

// confirm both returns the choice and writes grouping and "show all" into the memory passed to it;
// a dialog built later from the same memory starts from them.
TEST(PeriodDialog, ConfirmGivesPeriodGroupingAndRemembers)
{
    const double now = At(2026, 3, 10, 12, 0);
    const ReportPeriod p{At(2026, 3, 5, 8, 15), At(2026, 3, 6, 23, 59)};
    PeriodDialogMemory memory;

    PeriodDialog first(PeriodDialogMode::Grouping, p, memory);
    // The radio slots follow the grouping numbers less one: slot 0 is days, and radio[GroupHours -
    // 1] is the hours button.
    EXPECT_TRUE(first.radio[0]) << "days is the first choice";
    EXPECT_TRUE(first.timeFieldsEnabled());
    first.selectGrouping(GroupHours);
    first.showAll = true;
    PeriodDialog::Result r = first.confirm(now, memory);
    EXPECT_EQ(r.grouping, GroupHours);
    EXPECT_TRUE(r.showAll);
    EXPECT_EQ(Text(r.period.start), "05.03.2026  08:15:00");
    // Times come from the HH:mm fields, so the end 23:59 reads as 23:59:00, not the 23:59:59 of
    // the initial period.
    EXPECT_EQ(Text(r.period.end), "06.03.2026  23:59:00");

    // The next dialog starts with the grouping and the box as they were left.
    PeriodDialog second(PeriodDialogMode::Grouping, p, memory);
    EXPECT_TRUE(second.radio[GroupHours - 1]);
    EXPECT_TRUE(second.showAll);

    // Several ticked buttons: the last in order wins.
    second.radio = {true, false, true, false, false, false};
    // Slots 0 and 2 are ticked; the later one, slot 2, is taken and gives months.
    EXPECT_EQ(second.confirm(now, memory).grouping, GroupMonths);

    // Cash days turn the time fields off, in both modes.
    second.selectGrouping(GroupClosings);
    // In Grouping mode choosing cash-day closings greys the time fields; in Plain mode the
    // cash-days box does the same.
    EXPECT_FALSE(second.timeFieldsEnabled());
    PeriodDialog plain(PeriodDialogMode::Plain, p, memory);
    EXPECT_TRUE(plain.timeFieldsEnabled());
    // In Plain mode confirm reports GroupNone unless the cash-days box is ticked, and
    // GroupCashDays when it is.
    EXPECT_EQ(plain.confirm(now, memory).grouping, GroupNone);
    plain.cashDays = true;
    EXPECT_FALSE(plain.timeFieldsEnabled());
    EXPECT_EQ(plain.confirm(now, memory).grouping, GroupCashDays);

    // Double clicks copy one date into the other.
    plain.toDate = "09.03.2026";
    // Double-clicking a date field copies the other field's date into it: the from field takes
    // 09.03 from the to field, and the to field then takes 01.03 back.
    plain.doubleClickFromDate();
    EXPECT_EQ(plain.fromDate, "09.03.2026");
    plain.fromDate = "01.03.2026";
    plain.doubleClickToDate();
    EXPECT_EQ(plain.toDate, "01.03.2026");
}

// With now at 10.03 12:00, a blank to-date gives the next midnight, 11.03 00:00. An out-of-range
// from-time drops the whole start, valid date included, to the previous midnight, 09.03 00:00.
TEST(PeriodDialog, InvalidFieldsFallBackToYesterdayAndTomorrow)
{
    const double now = At(2026, 3, 10, 12, 0);
    PeriodDialogMemory memory;
    PeriodDialog d(PeriodDialogMode::Plain, {At(2026, 3, 5), At(2026, 3, 6)}, memory);
    d.toDate = "  .  .    ";
    EXPECT_EQ(Text(d.confirm(now, memory).period.end), "11.03.2026  00:00:00");
    d.fromTime = "99:99";
    EXPECT_EQ(Text(d.confirm(now, memory).period.start), "09.03.2026  00:00:00");
}

TEST(PeriodDialog, EnterAndKeyboardFollowTheTouchOptions)
{
    // With the first flag set, setting the second as well both stops Enter from confirming and
    // makes the time field open the keyboard.
    EXPECT_TRUE(PeriodDialogEnterConfirms(false, false));
    EXPECT_TRUE(PeriodDialogEnterConfirms(true, false));
    EXPECT_FALSE(PeriodDialogEnterConfirms(true, true));
    EXPECT_FALSE(PeriodDialogTimeOpensKeyboard(true, false));
    EXPECT_TRUE(PeriodDialogTimeOpensKeyboard(true, true));
}

// LoadPeriodList keeps orders paid from start to end with both moments included: 10:00 and 12:00
// are in, while 23:59:59 the day before and 00:00:01 after are out. It sorts them by payment time
// and copies each order with its game lines.
TEST(PeriodList, BothEndsIncludedSortedAndCopied)
{
    records::History h;
    h.appendOrder(Order(At(2026, 3, 5, 12), 30));
    h.appendOrder(Order(At(2026, 3, 5, 10), 10)); // out of order in the history
    h.appendOrder(Order(At(2026, 3, 4, 23, 59, 59), 5));
    h.appendOrder(Order(At(2026, 3, 5, 11), 20));
    h.appendOrder(Order(At(2026, 3, 6, 0, 0, 1), 40));
    // The second order appended, the one at 10:00, gets a game line; after sorting it comes first,
    // and its line travels with it.
    h.OrderHistory[1]->PLKIgri.push_back({At(2026, 3, 5, 10), "Game", 60, 1, 10});
    const ReportPeriod p{At(2026, 3, 5, 10), At(2026, 3, 5, 12)};

    PeriodList list = LoadPeriodList(h, p, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Stoim, 10);
    EXPECT_EQ(list[1].Stoim, 20);
    EXPECT_EQ(list[2].Stoim, 30);
    ASSERT_EQ(list[0].PLKIgri.size(), 1u);
    // Changing the copy leaves the history's order at 10.
    list[0].Stoim = 99; // a copy: the history stays
    EXPECT_EQ(h.OrderHistory[1]->Stoim, 10);

    // dbMode 2 yields an empty list even for orders inside the period.
    EXPECT_TRUE(LoadPeriodList(h, p, 2).empty()) << "server mode keeps no orders";
    EXPECT_TRUE(LoadPeriodList(h, {At(2026, 3, 7), At(2026, 3, 8)}, 0).empty());
}

// MapCashDays rewrites the period in place through the closings; with dbMode 2 it leaves it alone.
TEST(PeriodList, CashDaysBecomeClosingTimes)
{
    records::History h;
    // Cash day 05.03 closed a period that started on 04.03 at 18:00.
    h.appendClosing(Closing(int(At(2026, 3, 5)), At(2026, 3, 4, 18), At(2026, 3, 5, 22)));
    h.appendClosing(Closing(int(At(2026, 3, 6)), At(2026, 3, 5, 22), At(2026, 3, 6, 21)));
    h.appendClosing(Closing(int(At(2026, 3, 7)), At(2026, 3, 6, 21), At(2026, 3, 8, 1, 30)));
    const double now = At(2026, 3, 10, 12);

    struct Case {
        ReportPeriod in;
        int dbMode;
        const char* start;
        const char* end;
    } cases[] = {
        // Both days closed: from 00:00 of the day the first closing's period
        // started to the last one's closing moment.
        {{At(2026, 3, 5), At(2026, 3, 7, 23, 59)}, 0, "04.03.2026  00:00:00", "08.03.2026  01:30:00"},
        // Neither day closed: the dates stand, the start cut to its day.
        {{At(2026, 3, 1, 9), At(2026, 3, 2, 23)}, 0, "01.03.2026  00:00:00", "02.03.2026  23:00:00"},
        // A reversed period: the last day up to now.
        {{At(2026, 3, 9), At(2026, 3, 8)}, 0, "09.03.2026  00:00:00", "10.03.2026  12:00:00"},
        // Unset ends.
        {{0, 0}, 0, "09.03.2026  00:00:00", "10.03.2026  12:00:00"},
        // Server mode: untouched.
        {{At(2026, 3, 5, 9), At(2026, 3, 7, 9)}, 2, "05.03.2026  09:00:00", "07.03.2026  09:00:00"},
    };
    for (const Case& c : cases) {
        ReportPeriod p = c.in;
        // now, 10.03 12:00, supplies the end for the reversed and the unset cases; 09.03 00:00 is
        // the start in both.
        MapCashDays(p, h, c.dbMode, now);
        EXPECT_EQ(Text(p.start), c.start);
        EXPECT_EQ(Text(p.end), c.end);
    }
}

// WorkingDayPeriod ends at now and starts at the latest opening hour at or before now, which is
// yesterday's when today's has not come yet: 10 to 23 at 09:59 gives 04.03 10:00. In each case
// here the closing hour leaves the start unchanged: 18 to 4 at 12:00 still starts at 04.03 18:00,
// and 0 to 0 at 00:30 starts at that midnight.
TEST(PeriodList, WorkingDayFromTheOpeningHour)
{
    struct Case {
        int open, close;
        double now;
        const char* start;
    } cases[] = {
        {10, 23, At(2026, 3, 5, 12), "05.03.2026  10:00:00"},
        {10, 23, At(2026, 3, 5, 10), "05.03.2026  10:00:00"},
        {10, 23, At(2026, 3, 5, 9, 59), "04.03.2026  10:00:00"},
        // Past midnight (18 to 4): early morning belongs to yesterday's day.
        {18, 4, At(2026, 3, 5, 2), "04.03.2026  18:00:00"},
        {18, 4, At(2026, 3, 5, 4), "04.03.2026  18:00:00"},
        {18, 4, At(2026, 3, 5, 12), "04.03.2026  18:00:00"},
        {18, 4, At(2026, 3, 5, 19), "05.03.2026  18:00:00"},
        {0, 0, At(2026, 3, 5, 0, 30), "05.03.2026  00:00:00"},
    };
    for (const Case& c : cases) {
        const ReportPeriod p = WorkingDayPeriod(c.open, c.close, c.now);
        EXPECT_EQ(Text(p.start), c.start) << c.open << "-" << c.close << " at " << Text(c.now);
        EXPECT_EQ(p.end, c.now);
    }
}

// The first argument picks the dialog's mode: true gives Grouping, false gives Plain, and false
// with dbMode 2 gives Log.
TEST(PeriodList, SelectReportPeriodWithAndWithoutTheDialog)
{
    records::History h;
    h.appendOrder(Order(At(2026, 3, 5, 12), 30));
    h.appendOrder(Order(At(2026, 3, 6, 12), 40));
    h.appendClosing(Closing(int(At(2026, 3, 5)), At(2026, 3, 5, 9), At(2026, 3, 5, 22)));
    PeriodDialogMemory memory;
    PeriodChoiceEnv env;
    // A fixed now makes the working day and the fallbacks reproducible.
    env.now = [] { return At(2026, 3, 10, 12); };
    int dialogs = 0;
    PeriodDialogMode shownMode = PeriodDialogMode::Log;
    std::function<bool(PeriodDialog&)> answer;
    // Each showing is counted and its mode recorded; the current answer then decides, true
    // confirming and false cancelling.
    env.runDialog = [&](PeriodDialog& d) {
        ++dialogs;
        shownMode = d.mode();
        return answer(d);
    };
    int connections = 0;
    env.ensureConnection = [&] { ++connections; };

    // Without the dialog: the remembered period as cash days, "days".
    ReportPeriod period{At(2026, 3, 5), At(2026, 3, 6, 23, 59)};
    // No dialog runs while askPeriod is unset. The period 05.03 to 06.03 23:59 is mapped through
    // the 05.03 closing, holds both orders and is grouped by days.
    auto choice = SelectReportPeriod(true, period, memory, h, env);
    ASSERT_TRUE(choice);
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(choice->grouping, GroupDays);
    EXPECT_EQ(choice->list.size(), 2u);

    // With it: cancel ends the report; the period stays.
    env.askPeriod = true;
    answer = [](PeriodDialog&) { return false; };
    const ReportPeriod before = period;
    // A cancelled dialog returns no choice and leaves the caller's period as it was.
    EXPECT_FALSE(SelectReportPeriod(true, period, memory, h, env));
    EXPECT_EQ(shownMode, PeriodDialogMode::Grouping);
    EXPECT_EQ(period.start, before.start);

    // Plain mode with cash days: the closing's times.
    answer = [](PeriodDialog& d) {
        d.fromDate = d.toDate = "05.03.2026";
        d.cashDays = true;
        return true;
    };
    choice = SelectReportPeriod(false, period, memory, h, env);
    ASSERT_TRUE(choice);
    EXPECT_EQ(shownMode, PeriodDialogMode::Plain);
    EXPECT_EQ(Text(period.start), "05.03.2026  00:00:00");
    EXPECT_EQ(Text(period.end), "05.03.2026  22:00:00");
    EXPECT_EQ(choice->list.size(), 1u);

    // Server mode: the log-mode dialog, a connection, no orders.
    env.dbMode = 2;
    answer = [](PeriodDialog&) { return true; };
    // With dbMode 2 the Log dialog is shown, ensureConnection runs once and the list is empty, as
    // LoadPeriodList keeps no orders in that mode.
    choice = SelectReportPeriod(false, period, memory, h, env);
    ASSERT_TRUE(choice);
    EXPECT_EQ(shownMode, PeriodDialogMode::Log);
    EXPECT_EQ(connections, 1);
    EXPECT_TRUE(choice->list.empty());
    // ... and without the dialog the working day.
    env.askPeriod = false;
    const int shown = dialogs;
    // Without the dialog in server mode the period becomes the working day, from 10:00 today to
    // now, and runDialog is not called.
    choice = SelectReportPeriod(true, period, memory, h, env);
    ASSERT_TRUE(choice);
    EXPECT_EQ(dialogs, shown);
    EXPECT_EQ(Text(period.start), "10.03.2026  10:00:00");
    EXPECT_EQ(Text(period.end), "10.03.2026  12:00:00");
}
