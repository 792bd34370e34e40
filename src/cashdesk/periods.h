#pragma once
// The report period: the period dialog's rules (AForm9) without a window,
// the choice of a report's period (the dialog, the working day or the cash
// days) and the period list, the copies of the orders paid in the period.
#include "records/history.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace kirvo::cashdesk {

// PeriodStart / PeriodEnd, shared by every report and the day closing.
struct ReportPeriod {
    double start = 0;
    double end = 0;
};

// The period at program start: today 00:00 to the end of today
// (today + 1 - 0.00001).
ReportPeriod InitialReportPeriod(double now);

// Grouping codes of the dialog's answer.
enum Grouping : int {
    GroupNone = 0,
    GroupDays = 1,
    GroupWeeks = 2,
    GroupMonths = 3,
    GroupClosings = 4, // "кассовым дням": one row per recorded closing
    GroupHours = 5,
    GroupWeekdays = 6,
    GroupCashDays = 10, // plain mode with "Кассовые дни" ticked
};

enum class PeriodDialogMode {
    Grouping, // the grouping radio buttons, "Показать все"
    Plain,    // the "Кассовые дни" box
    Log,      // dates and times only
};

// What the dialog keeps from one use to the next (for the whole run).
struct PeriodDialogMemory {
    int lastGrouping = GroupDays; // the radio button preselected
    bool showAll = false;         // "Показать все"
};

// A date text "dd.mm.yyyy" and a time text "hh:nn" read as a date-time;
// every blank of the time counts as "0" and an empty time is 00:00. Null
// when either is no valid date or time.
std::optional<double> ParseDialogDateTime(const QString& date, const QString& time);

// The period dialog as logic: the fields, boxes and what each action does.
// The window shows these members and calls the actions.
class PeriodDialog {
public:
    // `severalStations`: in server mode, more than one station of this
    // establishment has recorded orders (shows "Показать все" outside the
    // grouping mode too).
    PeriodDialog(PeriodDialogMode mode, const ReportPeriod& period, const PeriodDialogMemory& memory, int dbMode = 0,
                 bool severalStations = false);

    PeriodDialogMode mode() const { return mode_; }
    bool groupingsVisible() const { return mode_ == PeriodDialogMode::Grouping; }
    bool cashDaysVisible() const { return mode_ == PeriodDialogMode::Plain; }
    bool showAllVisible() const { return showAllVisible_; }
    // The time fields are off while the period is given in cash days.
    bool timeFieldsEnabled() const;

    QString fromDate, fromTime, toDate, toTime;
    // RadioBox_TD1 ... RadioBox_TD6 ("дням" ... "дням недели").
    std::array<bool, 6> radio{};
    bool cashDays = false; // CheckBox_TD4
    bool showAll = false;  // CheckBox_PokVseComp

    void selectGrouping(int code); // 1 to 6: that radio button alone
    void doubleClickFromDate() { fromDate = toDate; }
    void doubleClickToDate() { toDate = fromDate; }

    struct Result {
        ReportPeriod period;
        int grouping = GroupNone;
        bool showAll = false;
    };
    // Confirming: the period (an invalid start is yesterday 00:00, an
    // invalid end tomorrow 00:00), the grouping code and the remembered
    // state in `memory`.
    Result confirm(double now, PeriodDialogMemory& memory) const;

private:
    PeriodDialogMode mode_;
    bool showAllVisible_ = false;
};

// Enter confirms the dialog unless both touch options are on (the on-screen
// keyboard then has the Enter key); a click into a time field opens the
// on-screen keyboard when both are on.
bool PeriodDialogEnterConfirms(bool ispSensor, bool ekranKL);
bool PeriodDialogTimeOpensKeyboard(bool ispSensor, bool ekranKL);

// The copies of the orders paid in the period (both ends included), oldest
// first. Empty in server mode: the orders are not kept in the database.
using PeriodList = std::vector<records::AListOplIIgri>;
PeriodList LoadPeriodList(const records::History& history, const ReportPeriod& period, int dbMode);

// A period given in cash days turned into closing times: from the start of
// the closed period of the first day's closing to the closing moment of the
// last day's closing; then an unset or reversed period falls back to the
// last day up to now, and the start is cut to 00:00 of its day.
void MapCashDays(ReportPeriod& period, const records::History& history, int dbMode, double now);

// The current working day from the opening hour to now (hours 0 to 23; a
// closing hour before the opening hour means the day runs past midnight).
ReportPeriod WorkingDayPeriod(int openingHour, int closingHour, double now);

// Choosing a report's period.
struct PeriodChoiceEnv {
    int dbMode = 0;
    bool askPeriod = false;       // CheckBox_DiapVrem
    int openingHour = 10;         // SpinEdit_NachRab
    int closingHour = 23;         // SpinEdit_KonRab
    bool severalStations = false; // server mode: more than one station recorded orders
    std::function<double()> now;
    std::function<void()> ensureConnection; // server mode; may be empty
    // Shows the dialog; true when it was confirmed.
    std::function<bool(PeriodDialog& dialog)> runDialog;
    // May change the period the dialog confirmed before anything is read
    // for it (the records tool ends a whole "to" day at its last
    // millisecond, finer than the dialog's minutes). May be empty.
    std::function<void(ReportPeriod& period)> confirmedPeriod;
};

struct PeriodChoice {
    int grouping = GroupNone;
    bool showAll = false;
    PeriodList list;
};

// SelectReportPeriod: with the grouping dialog for the report by period,
// without for the others. Null when the dialog was cancelled; otherwise
// `period` is the chosen period and the list holds its orders.
std::optional<PeriodChoice> SelectReportPeriod(bool withGrouping, ReportPeriod& period, PeriodDialogMemory& memory,
                                               const records::History& history, const PeriodChoiceEnv& env);

// The period of the event log: the dialog in log mode, always. False when
// cancelled.
bool SelectLogPeriod(ReportPeriod& period, PeriodDialogMemory& memory, const PeriodChoiceEnv& env);

} // namespace kirvo::cashdesk
