#pragma once
// The rows, data sets and variables of the cash desk's reports (both link
// bars: visitors by period, hour, weekday, cash day; the last day and a
// half by hour; by game; by card; the two order lists; the full output with
// each receipt; the event log with photos), the card holder's report, and
// the goods and staff rows of the day closing. The report engine lays the
// result out; the window side shows or prints it.
#include "cashdesk/periods.h"
#include "report/report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace kirvo::records {
struct Settings;
struct AListKlSkid;
} // namespace kirvo::records

namespace kirvo::cashdesk {

// One row of a grouped report.
struct AListDiagr {
    QString Dat;      // label
    int32_t Kol = 0;  // orders
    double KolTU = 0; // quantity of games
    double Stoim = 0; // amount, rounded after each addition
};
using DiagrRows = std::vector<AListDiagr>;

// "05.03.2026 14:30:00": a date and time as a label.
QString DateTimeLabel(double t);

// frxUserDataSet_Diagr: "Naim", "Kol", "KolTU", "CenaS" (with the currency)
// and "Cena".
class DiagrDataSet : public report::ReportDataSet {
public:
    explicit DiagrDataSet(const DiagrRows& rows)
        : rows_(rows)
    {
    }
    int rowCount() const override { return int(rows_.size()); }
    QString value(int row, const QString& field) override;

private:
    const DiagrRows& rows_;
};

// The bars of a grouped report's two charts.
struct ChartSeries {
    QString title;
    QStringList labels;
    QList<double> values;
};
ChartSeries AmountChart(const DiagrRows& rows); // amounts by label
ChartSeries CountChart(const DiagrRows& rows);  // order counts by label

// ---- Rows ----

// Visitors by period: the rows of a grouping code over the period list.
// Only sales count (cash operations are skipped), except for the cash days,
// which list the recorded closings whose cash day lies in the period.
// `total` gets "aa": the rounded sum of the groups (the plain sum of the
// closings for cash days); `advance` the part of the closings' list prices
// that card advances paid (cash days only, 0 otherwise). No rows for an
// empty list.
//  - days: one row per day with sales, "05.03.2026 (чт)"; the first row
//    shows the time of its first sale, and with the period dialog in use
//    the last row the time of its last sale;
//  - weeks and months: one row per calendar week (ISO, Monday to Sunday)
//    or month with sales, first and last rows bounded by the period;
//  - hours: "00" to "23", hours without takings left out unless `showAll`;
//  - weekdays: all seven, Monday first.
DiagrRows VisitorRows(const PeriodList& list, int grouping, const ReportPeriod& period, bool askPeriod, bool showAll,
                      const records::History& history, int dbMode, double* total, double* advance = nullptr);

// The last day and a half by hour: 37 hourly rows, newest first, the first
// ending at the next full hour after `now`. `total` gets the sum.
DiagrRows HourlyRows(const records::History& history, int dbMode, double now, double* total);

// By game: every line of every sale, discounted by its order's percent,
// gathered by game name and sorted by name ignoring case. `quantity` gets
// the total quantity, `total` the sum paid for the sales with lines,
// `advance` the part of their price the cards' advances paid (the rows
// include it, the total does not).
DiagrRows GameRows(const PeriodList& list, double* quantity, double* total, double* advance = nullptr);

// By discount card: one row per sale with a card code.
DiagrRows CardRows(const PeriodList& list, double* total);

// The card holder's report: every order of the list paid with the
// holder's code or (for a holder with a positive ID) by that holder.
DiagrRows CardHolderRows(const PeriodList& list, const QString& kod, int32_t holderId, double* total);

// The day closing's goods: per game name the quantity and the discounted
// amount, the largest quantity first. Withdrawals and deposits are left out
// (the closing counts them apart).
DiagrRows GoodsRowsOf(const PeriodList& list);
// The day closing's staff: per staff name the number of orders and the sum
// of their list prices, the largest sum first.
DiagrRows StaffRowsOf(const PeriodList& list);

// The totals of the two order lists.
struct OrderListTotals {
    int lines = 0; // order lines
    int records = 0;
    double percents = 0;  // the discount percents of the orders with one
    double discounts = 0; // their discount sums
    double advances = 0;
    double prices = 0; // list prices
    double paid = 0;   // final amounts
};
OrderListTotals SumOrderList(const PeriodList& list);
// "kl", "ssk", "ssks", "skl", "sst", "saa", "sks", "st", "av", "aa".
void SetOrderListVariables(report::Report& report, const OrderListTotals& totals);

// frxUserDataSet_Kl: one row per order.
class OrderListDataSet : public report::ReportDataSet {
public:
    explicit OrderListDataSet(const PeriodList& list)
        : list_(list)
    {
    }
    int rowCount() const override { return int(list_.size()); }
    QString value(int row, const QString& field) override;

private:
    const PeriodList& list_;
};

// The full output's sums: everything paid, the cash part (cash less
// change) and the cashless part of the orders paid partly or wholly
// without cash.
struct FullOutputTotals {
    double paid = 0;
    double cash = 0;
    double cashless = 0;
};
FullOutputTotals SumFullOutput(const PeriodList& list);

// The event log.
struct LogRow {
    QString Vremm; // "dd.mm.yyyy  hh:nn:ss"
    QString Compp; // "-"
    QString Opiss; // the action's text and the entry's note
    QString Foto;  // the photo file's path, when it exists
};
// The text number of an action code's description; -1 for none.
int ActionTextNumber(int code);
// The entries of log.k17 (its bytes) in the period; the photo of an entry
// is `photoFolder`/yyyy_mm_dd__hh_nn_ss.jpg when that file exists.
std::vector<LogRow> LogRows(const QByteArray& logFile, const ReportPeriod& period, const QString& photoFolder);

// ---- Reports ----

// What every report is built from.
struct ReportContext {
    const records::Settings* settings = nullptr;
    const records::History* history = nullptr;
    ReportPeriod period;
    double now = 0;      // server time
    double localNow = 0; // local clock (the printing time)
};

// A report ready for the engine: the layout, its variables and its data
// sets, which it owns. `rows` tells whether there is anything to show (a
// report without rows is not shown).
class CashReport {
public:
    report::Report report;
    DiagrRows diagr;
    PeriodList list;
    std::vector<LogRow> log;
    int rows = 0;

    // Owned data sets and the receipt the full output embeds.
    std::vector<std::unique_ptr<report::ReportDataSet>> dataSets;
    report::Report receipt;
};

std::unique_ptr<CashReport> BuildVisitorsReport(const ReportContext& ctx, const PeriodChoice& choice);
// Over [now - 2 days, now]; the shared period is not changed.
std::unique_ptr<CashReport> BuildHourlyReport(const ReportContext& ctx);
std::unique_ptr<CashReport> BuildGamesReport(const ReportContext& ctx, PeriodList list);
std::unique_ptr<CashReport> BuildCardsReport(const ReportContext& ctx, PeriodList list);
// "Краткое" (full = false) or "Среднее" (full = true).
std::unique_ptr<CashReport> BuildOrderListReport(const ReportContext& ctx, PeriodList list, bool full);
std::unique_ptr<CashReport> BuildFullOutputReport(const ReportContext& ctx, PeriodList list);
std::unique_ptr<CashReport> BuildLogReport(const ReportContext& ctx, const QByteArray& logFile,
                                           const QString& photoFolder);
std::unique_ptr<CashReport> BuildCardHolderReport(const ReportContext& ctx, PeriodList list, const QString& kod,
                                                  int32_t holderId);

// ---- The link bars ----

enum class CashReportKind {
    Visitors,   // "Посетители по"
    Hourly,     // "Посетителей в час за последние полтора суток"
    Games,      // "По Играм"
    Cards,      // "По Дисконтным Картам"
    Log,        // "Журнал событий"
    ShortList,  // "Краткое (основная информация)"
    MediumList, // "Среднее (полная информация)"
    FullOutput, // "Полное (вывод чеков)"
};

struct CashReportInfo {
    CashReportKind kind;
    const char* key; // a short English name: "visitors", "hourly", ...
    int caption;     // the link's text number
};
const std::vector<CashReportInfo>& CashReportList();
// Whether the link is enabled: the card report with cards in use, the log
// with logging on.
bool CashReportEnabled(CashReportKind kind, const records::Settings& settings);

// What stays from one report to the next for the whole run.
struct ReportState {
    ReportPeriod period;
    PeriodDialogMemory memory;
};

struct ReportRunEnv {
    PeriodChoiceEnv period; // the dialog, the clock, the connection
    QString dataFolder;     // log.k17
    QString photoFolder;    // the photo log
    std::function<double()> localNow;
    // Shows or prints the report (OutputReport).
    std::function<void(report::Report& report)> output;
};

// A link's click: the period, the rows, the report handed to `output` when
// it has rows. False when nothing was shown (cancelled, no rows).
bool RunCashReport(CashReportKind kind, ReportState& state, const records::Settings& settings,
                   const records::History& history, const ReportRunEnv& env);
// The card holder's report (Button_OtchetDK) for a holder with a code.
bool RunCardHolderReport(const QString& kod, int32_t holderId, ReportState& state, const records::Settings& settings,
                         const records::History& history, const ReportRunEnv& env);

} // namespace kirvo::cashdesk
