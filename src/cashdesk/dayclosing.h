#pragma once
// The day closing: the sums of everything booked since the previous
// closing in one closing record filed under a cash day, the totals set
// back, the order numbering restarted when set, the action log, the
// summary mail, the closing report (report engine or spreadsheet) and the
// fiscal Z report; closing at switch-off; an old closing shown again.
//
// The order of the writes keeps the money whole across a crash or a full
// disk: the closing record and the cleared totals are one write of the
// order history (both live in Istr.k17), so a restart sees either the open
// day with its totals or the closed day with the totals of what came after
// it, never both or neither. Only once that write has succeeded does
// anything else happen (settings, log, mail, report, registrar); when it
// fails nothing is recorded, the totals stay and the operator is told why.
#include "cashdesk/cashbook.h"
#include "records/history.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace kirvo::db {
class DbLink;
}

namespace kirvo::cashdesk {

// This station's number in the shared tables.
inline constexpr int kStationNumber = 0;

// The proposal of the closing dialog: the start of the period and the cash
// day. A period that follows a recorded closing starts just after that
// closing's moment (a record paid at that very moment belongs to the
// closed day), as the totals at start count only later records.
struct ClosingProposal {
    double start = 0;            // S
    bool startExclusive = false; // records at exactly `start` are not in the period
    int32_t day = 0;             // D
};
ClosingProposal ProposeClosing(const records::History& history, int dbMode, double now);

// The records of the period, ascending by payment time (records paid at
// the same moment in list order): start < (or <=) DT_Opl <= end.
std::vector<const records::AListOplIIgri*> PeriodOrders(const records::History& history, double start,
                                                        bool startExclusive, double end);

// The sums of a closing over `orders`; ID 0, KasDen, VremNach, VremZkr and
// Zakril as given. Every sum rounded after each addition.
records::AListZDen SumClosing(const std::vector<const records::AListOplIIgri*>& orders, int32_t kasDen, double start,
                              double end, const QString& closedBy);

// A closing of everything booked up to `moment` by the rules of the
// closing itself (the period and cash day the closing dialog would
// propose then, the same sums), without dialog, log, mail, report or
// registrar; the totals are rebuilt after it. For a history made outside
// the cash desk: the demo club's closed days.
records::AListZDen& CloseBookedDays(records::History& history, double moment, const QString& closedBy);

// One row of the games band: a game with its quantity and its amount
// after the discount.
struct ClosingGameRow {
    QString Dat;      // game name
    double KolTU = 0; // quantity
    double Stoim = 0; // amount
};
// Gathered by exact name, largest quantity first (equal ones in order of
// appearance).
std::vector<ClosingGameRow> ClosingGameRows(const std::vector<const records::AListOplIIgri*>& orders);

// One row of the staff band.
struct ClosingStaffRow {
    QString Naim;    // staff member's name
    int Kol = 0;     // records
    int Klient = 0;  // of them sales (guests)
    double Cena = 0; // sum of their list prices
};
// The records that carry a staff name, gathered by that exact name in
// order of appearance.
std::vector<ClosingStaffRow> ClosingStaffRows(const std::vector<const records::AListOplIIgri*>& orders);

// The first recorded closing of cash day `day`, or null. `startExclusive`
// (may be null) tells whether its period starts just after the closing
// before it, so that a record paid at that moment is not counted twice.
const records::AListZDen* FindClosing(const records::History& history, int32_t day, bool* startExclusive);

// What the closing report, the spreadsheet and the mail are made from.
struct ClosingReport {
    records::AListZDen closing;
    std::vector<const records::AListOplIIgri*> orders; // the period list
    std::vector<ClosingGameRow> games;
    std::vector<ClosingStaffRow> staff; // empty unless staff identification is in use
    bool copy = false;                  // an old closing shown again
};
ClosingReport MakeClosingReport(const records::History& history, const records::AListZDen& closing, bool startExclusive,
                                bool staffInUse, int dbMode);

// The report engine's variables of the closing report (name, value as
// text; quoting is the report's business).
QList<QPair<QString, QString>> ClosingReportVariables(const records::AListZDen& z);

// The mail: subject, the engine mode's summary, the spreadsheet mode's
// short body.
QString ClosingMailSubject(int32_t kasDen);
QString ClosingSummaryBody(const records::AListZDen& z);
QString ClosingSpreadsheetMailBody(const records::AListZDen& z);
// The report address when the closing mail is to go out: the option on,
// the address trimmed longer than 5 characters and not the sample one;
// else empty.
QString ClosingMailAddress(const records::Settings& s);

// The closing dialog (AForm13) without its window: the staff name and the
// cash day, checked against the recorded closings when confirmed.
class ClosingForm {
public:
    ClosingForm(CashDesk& desk, int32_t proposedDay)
        : desk_(desk)
        , day_(proposedDay)
        , proposed_(proposedDay)
    {
    }

    enum class Verdict {
        Confirmed,
        DayClosed,  // text 509: this cash day is closed already
        DayBefore,  // text 510: a later cash day is closed already
        NoName,     // text 499
        NotChecked, // the database could not answer (text 335 and why)
    };
    enum class Focus { None, Date, Name };

    int32_t proposedDay() const { return proposed_; }
    // Button_OK with the date's whole day number and the name as typed.
    // The message of a refusal is shown; the dialog stays open then.
    Verdict Confirm(int32_t day, const QString& name);

    bool confirmed() const { return confirmed_; }
    int32_t day() const { return day_; }
    const QString& name() const { return name_; }
    Focus focus() const { return focus_; }

private:
    CashDesk& desk_;
    int32_t day_;
    int32_t proposed_;
    QString name_;
    bool confirmed_ = false;
    Focus focus_ = Focus::None;
};

// The server-mode hooks of the closing through `link` (which must outlive
// them): the connection check and the two bound ZAKDEN queries.
void UseServerClosings(CashDeskHooks& hooks, db::DbLink& link);

enum class ClosingMode { Interactive, SwitchOff };

struct ClosingResult {
    enum class Outcome {
        Closed,
        EmptyTill, // text 21 shown
        Cancelled, // the dialog was cancelled
        NoName,    // text 499 shown
        NotSaved,  // the history could not be written; shown with the reason
    };
    Outcome outcome = Outcome::Cancelled;
    QString error;
    bool closed() const { return outcome == Outcome::Closed; }
};

class DayClosing {
public:
    explicit DayClosing(CashDesk& desk)
        : desk_(desk)
    {
    }

    // Zakrit_KassaClick and the home menu's item: password, question 497,
    // then the closing. Nothing happens without a Yes.
    ClosingResult Zakrit_KassaClick();

    // The closing itself.
    ClosingResult CloseCashDay(ClosingMode mode);

    // The switch-off of the home menu: true when the station may be
    // switched off now (the setting is off, or the closing succeeded).
    // Every refusal has been told to the operator, or chosen by him.
    bool CloseAtSwitchOff();

    // Button_PokZDClick: the first closing of cash day `day`; its report is
    // produced as a copy (engine or spreadsheet). Nullopt with text 513
    // shown when there is none (always in DbMode 2).
    std::optional<ClosingReport> ShowOldClosing(int32_t day);

private:
    void MailAndReport(const ClosingReport& report, ClosingMode mode);

    CashDesk& desk_;
};

} // namespace kirvo::cashdesk
