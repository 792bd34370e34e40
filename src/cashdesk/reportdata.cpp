/*
 * Turns the orders paid in a report period into report rows and fills the cash desk's reports with
 * them. A run picks the period (SelectReportPeriod or SelectLogPeriod, which update the shared
 * ReportState), builds the context from that updated state, builds a CashReport and shows it
 * through the run environment's output. Each CashReport owns its order list, its rows and its data
 * sets, and the data sets read those members by reference or pointer, so they live exactly as long
 * as the report. A report with zero rows is never shown and its run returns false.
 */
#include "cashdesk/reportdata.h"

#include "cashdesk/cashbook.h"

#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/codepage.h"
#include "records/datetime.h"
#include "records/settings.h"
#include "report/reportoutput.h"
#include "report/reportreceipt.h"
#include "report/reporttemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <map>

namespace kirvo::cashdesk {

using money::FormatMoney;
using money::RoundPrice;
using records::AListOplIIgri;

namespace {

// The data set name under which BindDiagr binds the row list of every row-based report.
const QString kDiagr = QStringLiteral("frxUserDataSet_Diagr");

// Only records with ID_Adm at 0 or above count as sales; GoodsRowsOf also admits -1, so lower
// codes are never counted as goods.
bool IsSale(const AListOplIIgri& o)
{
    return o.ID_Adm >= 0;
}

// Calendar date of a day number, through the same conversion as every other date here.
QDate DateOf(double t)
{
    return FromDayNumber(t).date();
}

// A quantity as its text shows it, read back (sums of quantities keep the
// three decimals a quantity is shown with).
double QuantityReadBack(double q)
{
    // When the text cannot be read back, the raw sum is kept. Summing through this, 0.1 + 0.2 ends
    // at the value its three-decimal text shows rather than carrying the binary remainder into the
    // next addition.
    double out = 0;
    if (!money::TextToNumber(money::FormatQuantity(q), money::DecimalSeparator(), &out))
        return q;
    return out;
}

// An amount as PriceText writes it in another rounding mode (1: 0.01,
// 2: 0.1): the averages of the order lists.
QString PriceTextInMode(double value, int mode)
{
    // The shared money options are switched for the one PriceText call and put back right after,
    // so every other amount keeps the user's rounding mode.
    money::MoneyOptions& options = money::CurrentMoneyOptions();
    const int kept = options.RoundingMode;
    options.RoundingMode = mode;
    const QString text = money::PriceText(value);
    options.RoundingMode = kept;
    return text;
}

QString ShortWeekday(const QDate& d)
{
    // Qt numbers weekdays 1 (Monday) to 7 (Sunday); the name follows the default locale.
    return QLocale().dayName(d.dayOfWeek(), QLocale::ShortFormat);
}

QString LongWeekday(int dayOfWeek)
{
    return QLocale().dayName(dayOfWeek, QLocale::LongFormat);
}

// Adds a sale to a row.
void AddSale(AListDiagr& row, const AListOplIIgri& o)
{
    // Kol counts orders and Stoim sums what they paid, rounded at each step so the row matches a
    // running total of shown prices.
    ++row.Kol;
    row.Stoim = RoundPrice(row.Stoim + o.StoimItg);
}

// Rows over consecutive sales with the same key; `label` makes a row's
// label from its first and last sale and whether it is the first and the
// last row.
template <typename Key, typename Label> DiagrRows Consecutive(const PeriodList& list, Key key, Label label)
{
    // A group remembers its first and last payment time so the label can show the run's span.
    struct Group {
        AListDiagr row;
        double first = 0, last = 0;
    };
    std::vector<Group> groups;
    bool open = false;
    // The key's own type; `open`, not this default value, marks that no run has started, so a
    // first key equal to the default still opens a row.
    decltype(key(0.0)) current{};
    for (const AListOplIIgri& o : list) {
        if (!IsSale(o))
            continue;
        const auto k = key(o.DT_Opl);
        // A new row starts whenever the key changes, so the rows follow the list's order: a key
        // that comes back after another one opens a second row. With the list oldest first, each
        // key forms one run.
        if (!open || k != current) {
            groups.push_back({});
            groups.back().first = o.DT_Opl;
            current = k;
            open = true;
        }
        AddSale(groups.back().row, o);
        groups.back().last = o.DT_Opl;
    }
    DiagrRows rows;
    for (size_t i = 0; i < groups.size(); ++i) {
        // First and last flags let a label use the period's own bounds at the two ends instead of
        // whole calendar spans; with no sales there are no groups and no rows.
        groups[i].row.Dat = label(groups[i].first, groups[i].last, i == 0, i + 1 == groups.size());
        rows.push_back(groups[i].row);
    }
    return rows;
}

} // namespace

// Date and time down to seconds, used for row labels and the period ends.
QString DateTimeLabel(double t)
{
    return FromDayNumber(t).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A row outside the list or an unknown field gives an empty text; "CenaS" is the amount with the
// currency suffix, "Cena" the bare amount, "Naim" the row label.
QString DiagrDataSet::value(int row, const QString& field)
{
    if (row < 0 || row >= int(rows_.size()))
        return {};
    const AListDiagr& r = rows_[size_t(row)];
    if (field == QLatin1String("Naim"))
        return r.Dat;
    if (field == QLatin1String("Kol"))
        return QString::number(r.Kol);
    if (field == QLatin1String("KolTU"))
        return money::FormatQuantity(r.KolTU);
    if (field == QLatin1String("CenaS"))
        return FormatMoney(r.Stoim) + money::CurrencySuffix();
    if (field == QLatin1String("Cena"))
        return FormatMoney(r.Stoim);
    return {};
}

ChartSeries AmountChart(const DiagrRows& rows)
{
    // One series per row, labelled by the row text; this one plots the amounts, CountChart the
    // order counts.
    ChartSeries s{GetTextN(47), {}, {}};
    for (const AListDiagr& r : rows) {
        s.labels << r.Dat;
        s.values << r.Stoim;
    }
    return s;
}

ChartSeries CountChart(const DiagrRows& rows)
{
    // Same labels as AmountChart, values are the number of orders per row.
    ChartSeries s{GetTextN(45), {}, {}};
    for (const AListDiagr& r : rows) {
        s.labels << r.Dat;
        s.values << r.Kol;
    }
    return s;
}

// The advance is reset first and only the closings grouping sets it. An empty list returns no rows
// and a zero total for every grouping, closings included, although those rows come from the
// history.
DiagrRows VisitorRows(const PeriodList& list, int grouping, const ReportPeriod& period, bool askPeriod, bool showAll,
                      const records::History& history, int dbMode, double* total, double* advance)
{
    DiagrRows rows;
    double sum = 0;
    if (advance)
        *advance = 0;
    if (list.empty()) {
        if (total)
            *total = 0;
        return rows;
    }
    switch (grouping) {
    case GroupWeeks:
        // A calendar week is its ISO year and number: the same number a
        // year apart is another week.
        rows = Consecutive(
            list,
            [](double t) {
                // ISO year and week packed into one key: week 1 of 2025 gives 202501, so week 1 of
                // another year is a different key.
                int year = 0;
                const int week = DateOf(t).weekNumber(&year);
                return year * 100 + week;
            },
            [&](double first, double, bool isFirst, bool isLast) {
                const QDate d = DateOf(first);
                // Back to Monday: a Thursday (day 4) moves three days back, a Monday stays.
                const QDate monday = d.addDays(1 - d.dayOfWeek());
                const QString from = isFirst ? DateTimeLabel(period.start) : FormatDate(ToDayNumber(monday));
                const QString to = isLast ? DateTimeLabel(period.end) : FormatDate(ToDayNumber(monday.addDays(6)));
                return from + QStringLiteral(" - ") + to;
            });
        break;
    case GroupMonths:
        // Year and month packed as year * 100 + month, e.g. March 2024 gives 202403.
        rows = Consecutive(
            list,
            [](double t) {
                const QDate d = DateOf(t);
                return d.year() * 100 + d.month();
            },
            [&](double first, double, bool isFirst, bool isLast) {
                const QDate d = DateOf(first);
                // The month runs from its 1st to the 1st plus daysInMonth - 1, e.g. February 2024
                // ends on the 29th; the outer rows use the period's bounds instead.
                const QDate start(d.year(), d.month(), 1);
                const QString from = isFirst ? DateTimeLabel(period.start) : FormatDate(ToDayNumber(start));
                const QString to
                    = isLast ? DateTimeLabel(period.end) : FormatDate(ToDayNumber(start.addDays(d.daysInMonth() - 1)));
                return from + QStringLiteral(" - ") + to;
            });
        break;
    case GroupClosings:
        // In database mode 2 no closings are listed and the total is 0. Each closing whose cash
        // day falls between the start's day and the end's day, both included, becomes a row with
        // its receipt count as Kol and its sum as amount; the early return skips the rounded row
        // sum below.
        if (dbMode != 2) {
            // Cash days are whole days: the time fields are off for this
            // choice, so the times they still hold do not cut the first day.
            const double firstDay = std::floor(period.start);
            const double lastDay = std::floor(period.end);
            for (const auto& z : history.ClosingList) {
                if (z->KasDen < firstDay || z->KasDen > lastDay)
                    continue;
                rows.push_back({FormatDate(z->KasDen), z->Chekov, 0, z->Summa});
                sum += z->Summa; // the plain sum of the closings
                if (advance)
                    *advance = RoundPrice(*advance + z->Avans);
            }
        }
        if (total)
            *total = sum;
        return rows;
    case GroupHours: {
        // All 24 hours exist first, labelled "00" to "23", and each sale goes to the hour of its
        // payment time.
        rows.resize(24);
        for (int h = 0; h < 24; ++h)
            rows[size_t(h)].Dat = QStringLiteral("%1").arg(h, 2, 10, QLatin1Char('0'));
        for (const AListOplIIgri& o : list)
            if (IsSale(o))
                AddSale(rows[size_t(FromDayNumber(o.DT_Opl).time().hour())], o);
        // Without "show all", hours whose amount is 0 or less are dropped, also those with only
        // zero-priced sales.
        if (!showAll)
            rows.erase(std::remove_if(rows.begin(), rows.end(), [](const AListDiagr& r) { return r.Stoim <= 0; }),
                       rows.end());
        break;
    }
    case GroupWeekdays: {
        // Seven rows, Monday to Sunday, kept even when empty: showAll has no effect here.
        rows.resize(7);
        for (int d = 1; d <= 7; ++d)
            rows[size_t(d - 1)].Dat = LongWeekday(d);
        for (const AListOplIIgri& o : list)
            if (IsSale(o))
                AddSale(rows[size_t(DateOf(o.DT_Opl).dayOfWeek() - 1)], o);
        break;
    }
    default: // days
        // Rows per calendar day (Julian day number). The first row shows the time of its first
        // sale; when the period was asked for, the last row shows the time of its last sale, and a
        // single row that is both gets the last sale's time.
        rows = Consecutive(
            list, [](double t) { return DateOf(t).toJulianDay(); },
            [&](double first, double last, bool isFirst, bool isLast) {
                QString label = FormatDate(first);
                if (isLast && askPeriod)
                    label = DateTimeLabel(last);
                else if (isFirst)
                    label = DateTimeLabel(first);
                return label + QStringLiteral(" (") + ShortWeekday(DateOf(first)) + QLatin1Char(')');
            });
        break;
    }
    // The total is the rounded sum of the rows, whichever grouping made them.
    for (const AListDiagr& r : rows)
        sum = RoundPrice(sum + r.Stoim);
    if (total)
        *total = sum;
    return rows;
}

DiagrRows HourlyRows(const records::History& history, int dbMode, double now, double* total)
{
    // The orders of the last two days, enough for the 37 hourly rows below.
    const PeriodList list = LoadPeriodList(history, {now - 2, now}, dbMode);
    // Hours counted on the wall clock (a clock without time zone), so each
    // bound is the same day number as an order paid on that full hour.
    const QDateTime n = FromDayNumber(now);
    const QDateTime h = QDateTime(n.date(), QTime(n.time().hour(), 0), Qt::UTC).addSecs(3600);
    // Row bounds step back a whole hour at a time on the UTC value, which has no daylight-saving
    // jumps, and are then read as the same date and time on the day-number clock.
    auto hourStart = [&](int hoursBack) {
        const QDateTime t = h.addSecs(-3600 * qint64(hoursBack));
        return ToDayNumber(QDateTime(t.date(), t.time()));
    };
    // Row i covers from h - (i + 1) hours up to, but not including, h - i hours, newest first. At
    // 14:25, h is 15:00: row 0 is 14:00 to 15:00 and row 36 is 02:00 to 03:00 of the day before.
    DiagrRows rows(37);
    double sum = 0;
    for (int i = 0; i < 37; ++i) {
        const double end = hourStart(i);
        const double start = hourStart(i + 1);
        AListDiagr& r = rows[size_t(i)];
        // A row is labelled by the hour it starts.
        r.Dat = h.addSecs(-3600 * qint64(i + 1)).toString(QStringLiteral("dd.MM  hh:mm"));
        for (const AListOplIIgri& o : list)
            if (IsSale(o) && o.DT_Opl >= start && o.DT_Opl < end)
                AddSale(r, o);
        sum = RoundPrice(sum + r.Stoim);
    }
    if (total)
        *total = sum;
    return rows;
}

namespace {

// Gathers the discounted lines of `list` by game name.
// `sales`: which records count.
DiagrRows GatherLines(const PeriodList& list, bool (*sales)(const AListOplIIgri&), double* quantity, double* total,
                      double* advance = nullptr)
{
    // Rows are kept in first-seen order of the game name, with the map pointing at a name's row.
    // KolTU holds the quantity; Kol stays 0.
    DiagrRows rows;
    std::map<QString, size_t> byName;
    double q = 0, t = 0, av = 0;
    for (const AListOplIIgri& o : list) {
        if (!sales(o))
            continue;
        for (const records::AListKIgri& line : o.PLKIgri) {
            // A line's amount is quantity times price, less the order's discount percent: 2 x 150
            // = 300 at 10 % gives 300 - 30 = 270.
            double a = RoundPrice(line.Kol * line.Stoim);
            if (o.Skidka != 0)
                a = RoundPrice(a - a / 100 * o.Skidka);
            auto it = byName.find(line.NameIgri);
            if (it == byName.end()) {
                byName.emplace(line.NameIgri, rows.size());
                rows.push_back({line.NameIgri, 0, double(line.Kol), a});
            } else {
                AListDiagr& r = rows[it->second];
                r.KolTU = QuantityReadBack(r.KolTU + line.Kol);
                r.Stoim = RoundPrice(r.Stoim + a);
            }
            q = QuantityReadBack(q + line.Kol);
        }
        // The total and advance come from the order as a whole (paid amount, card advance), not
        // from its lines, and only from orders with at least one line.
        if (!o.PLKIgri.empty()) {
            t = RoundPrice(t + o.StoimItg);
            av = RoundPrice(av + AdvancePaid(o));
        }
    }
    if (quantity)
        *quantity = q;
    if (total)
        *total = t;
    if (advance)
        *advance = av;
    return rows;
}

} // namespace

DiagrRows GameRows(const PeriodList& list, double* quantity, double* total, double* advance)
{
    // Sales only, sorted by name ignoring case; the sort is stable, so names differing only in
    // case keep their first-seen order.
    DiagrRows rows = GatherLines(list, IsSale, quantity, total, advance);
    std::stable_sort(rows.begin(), rows.end(), [](const AListDiagr& a, const AListDiagr& b) {
        return a.Dat.compare(b.Dat, Qt::CaseInsensitive) < 0;
    });
    return rows;
}

DiagrRows CardRows(const PeriodList& list, double* total)
{
    // One row per sale that carries a card code, labelled with its payment time and the code.
    DiagrRows rows;
    double sum = 0;
    for (const AListOplIIgri& o : list) {
        if (!IsSale(o) || o.Kod.isEmpty())
            continue;
        rows.push_back({DateTimeLabel(o.DT_Opl) + QStringLiteral("   № ") + o.Kod, 1, 0, RoundPrice(o.StoimItg)});
        sum = RoundPrice(sum + o.StoimItg);
    }
    if (total)
        *total = sum;
    return rows;
}

DiagrRows CardHolderRows(const PeriodList& list, const QString& kod, int32_t holderId, double* total)
{
    DiagrRows rows;
    double sum = 0;
    // A record is taken when it has the given code or, with a positive id, the given holder;
    // either match is enough, and records that are not sales are taken too.
    for (const AListOplIIgri& o : list) {
        const bool byCode = !kod.isEmpty() && o.Kod == kod;
        const bool byHolder = holderId > 0 && o.IDKL == holderId;
        if (!byCode && !byHolder)
            continue;
        rows.push_back({DateTimeLabel(o.DT_Opl), 1, 0, o.StoimItg});
        sum = RoundPrice(sum + o.StoimItg);
    }
    if (total)
        *total = sum;
    return rows;
}

DiagrRows GoodsRowsOf(const PeriodList& list)
{
    // A withdrawal or deposit is no good sold: it has its own rows in the
    // closing.
    DiagrRows rows = GatherLines(
        list, [](const AListOplIIgri& o) { return o.ID_Adm >= -1; }, nullptr, nullptr);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AListDiagr& a, const AListDiagr& b) { return a.KolTU > b.KolTU; });
    return rows;
}

DiagrRows StaffRowsOf(const PeriodList& list)
{
    // One row per staff name, counting records and summing their list price Stoim rather than the
    // paid amount; records without a name are skipped and every other record counts, sales or not.
    DiagrRows rows;
    std::map<QString, size_t> byName;
    for (const AListOplIIgri& o : list) {
        if (o.Naim_Adm.isEmpty())
            continue;
        auto it = byName.find(o.Naim_Adm);
        if (it == byName.end()) {
            byName.emplace(o.Naim_Adm, rows.size());
            rows.push_back({o.Naim_Adm, 1, 0, RoundPrice(o.Stoim)});
        } else {
            AListDiagr& r = rows[it->second];
            ++r.Kol;
            r.Stoim = RoundPrice(r.Stoim + o.Stoim);
        }
    }
    // Largest amount first; stable, so equal amounts keep first-seen order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AListDiagr& a, const AListDiagr& b) { return a.Stoim > b.Stoim; });
    return rows;
}

OrderListTotals SumOrderList(const PeriodList& list)
{
    // Every record counts as one record and adds all its lines; the discount percent and amount
    // are summed only where a discount is set.
    OrderListTotals t;
    for (const AListOplIIgri& o : list) {
        t.lines += int(o.PLKIgri.size());
        ++t.records;
        if (o.Skidka != 0) {
            t.percents += o.Skidka;
            t.discounts = RoundPrice(t.discounts + RoundPrice(o.SumSk));
        }
        t.advances = RoundPrice(t.advances + o.Avans);
        t.prices = RoundPrice(t.prices + o.Stoim);
        t.paid = RoundPrice(t.paid + o.StoimItg);
    }
    return t;
}

void SetOrderListVariables(report::Report& report, const OrderListTotals& t)
{
    // At least 1 so an empty list gives averages of 0 instead of a division by zero. Most averages
    // are per line; "skl" is lines per record, e.g. 5 lines over 2 records gives 2.5.
    const double lines = std::max(t.lines, 1);
    const double records = std::max(t.records, 1);
    report.setVariable(QStringLiteral("kl"), QString::number(t.lines));
    // The average discount percent is written with rounding to 0.1, the lines per record with
    // rounding to 0.01.
    report.setVariable(QStringLiteral("ssk"), PriceTextInMode(t.percents / lines, 2));
    report.setVariable(QStringLiteral("ssks"), FormatMoney(t.discounts / lines));
    report.setVariable(QStringLiteral("skl"), PriceTextInMode(lines / records, 1));
    report.setVariable(QStringLiteral("sst"), FormatMoney(t.prices / lines));
    report.setVariable(QStringLiteral("saa"), FormatMoney(t.paid / lines));
    report.setVariable(QStringLiteral("sks"), FormatMoney(t.discounts));
    report.setVariable(QStringLiteral("st"), FormatMoney(t.prices));
    report.setVariable(QStringLiteral("av"), FormatMoney(t.advances));
    report.setVariable(QStringLiteral("aa"), FormatMoney(t.paid));
}

QString OrderListDataSet::value(int row, const QString& field)
{
    if (row < 0 || row >= int(list_.size()))
        return {};
    const AListOplIIgri& o = list_[size_t(row)];
    // Amounts below one cent are left blank instead of showing 0.
    auto atLeastCent = [](double v) { return v >= 0.01 ? FormatMoney(v) : QString(); };
    if (field == QLatin1String("Kod"))
        return o.Kod;
    if (field == QLatin1String("NChet"))
        return money::FormatReceiptNumber(QString::number(o.NChet));
    if (field == QLatin1String("FIO"))
        return o.FIO;
    if (field == QLatin1String("Tel"))
        return o.Tel;
    if (field == QLatin1String("DT_Opl"))
        return DateTimeLabel(o.DT_Opl);
    if (field == QLatin1String("Kol"))
        return QString::number(o.PLKIgri.size());
    // No discount gives blank fields, not a 0 or "0 %".
    if (field == QLatin1String("Skidka"))
        return o.Skidka != 0 ? QString::number(o.Skidka) : QString();
    if (field == QLatin1String("SkidkaP"))
        return o.Skidka != 0
            ? FormatMoney(o.SumSk) + QStringLiteral(" (") + QString::number(o.Skidka) + QStringLiteral("%)")
            : QString();
    if (field == QLatin1String("SumSk"))
        return atLeastCent(o.SumSk);
    if (field == QLatin1String("Nalich"))
        return atLeastCent(o.Nalich);
    if (field == QLatin1String("Stoim"))
        return FormatMoney(o.Stoim);
    if (field == QLatin1String("StoimItg"))
        return FormatMoney(o.StoimItg);
    if (field == QLatin1String("Prim"))
        return o.Prim;
    // The order's game names in line order, comma separated.
    if (field == QLatin1String("NameIgri")) {
        QStringList names;
        for (const records::AListKIgri& line : o.PLKIgri)
            names << line.NameIgri;
        return names.join(QStringLiteral(", "));
    }
    return {};
}

FullOutputTotals SumFullOutput(const PeriodList& list)
{
    FullOutputTotals t;
    for (const AListOplIIgri& o : list) {
        // Cash is what was handed over less the change given back. Only the part of a paid amount
        // above that cash counts as cashless: 500 paid with 300 handed over and no change gives
        // 300 cash and 200 cashless.
        const double cash = o.Nalich - o.Sdacha;
        t.paid = RoundPrice(t.paid + o.StoimItg);
        t.cash = RoundPrice(t.cash + cash);
        if (o.StoimItg >= 0.01 && o.StoimItg - cash >= 0.01)
            t.cashless = RoundPrice(t.cashless + (o.StoimItg - cash));
    }
    return t;
}

int ActionTextNumber(int c)
{
    // Log action codes map to text numbers by range offsets, e.g. 1 gives 541 and 53 gives 970;
    // codes not covered, such as 0, 91 or above 105, give -1.
    if (c >= 1 && c <= 52)
        return c + 540;
    if (c >= 53 && c <= 55)
        return c + 917;
    if (c >= 56 && c <= 64)
        return c + 905;
    if (c >= 68 && c <= 70)
        return c + 983;
    if (c >= 73 && c <= 76)
        return c + 1058;
    if (c >= 77 && c <= 82)
        return c + 1088;
    if (c == 83 || c == 84)
        return c + 1091;
    if (c >= 101 && c <= 105)
        return c + 1205;
    switch (c) {
    case 65: return 130;
    case 66: return 1135;
    case 67: return 1027;
    case 71: return 1059;
    case 72: return 1109;
    case 85: return 1182;
    case 86: return 1190;
    case 87: return 1209;
    case 88: return 1221;
    case 89: return 1239;
    case 90: return 1240;
    case 92: return 1061;
    case 93: return 1261;
    case 94: return 1262;
    case 95: return 1265;
    case 96: return 1268;
    case 97: return 1273;
    case 98: return 1274;
    case 99: return 1275;
    case 100: return 1283;
    default: return -1;
    }
}

std::vector<LogRow> LogRows(const QByteArray& logFile, const ReportPeriod& period, const QString& photoFolder)
{
    std::vector<LogRow> rows;
    // Only records whose time lies in the period, both ends included, become rows; the station
    // column always shows "-".
    const records::LogReadResult read = records::ReadLogRecords(logFile);
    const QString dash = QStringLiteral(" - ");
    for (const records::LogRecord& r : read.records) {
        if (r.time < period.start || r.time > period.end)
            continue;
        LogRow row;
        row.Vremm = FormatDateTime(r.time);
        row.Compp = QStringLiteral("-");
        const int number = ActionTextNumber(r.action);
        // An unmapped action gives an empty description, leaving only the note, which is read from
        // code page 1251.
        row.Opiss = number >= 0 ? GetTextN(number) : QString();
        const QString note = records::FromCodePage1251(r.text);
        // Entries without a table code are stored as " - " and their note
        // already; the separator is not doubled.
        if (!note.isEmpty())
            row.Opiss += note.startsWith(dash) ? note : dash + note;
        // The photo is the file named by the record's time stamp with ".jpg" in the photo folder,
        // attached only when that file exists.
        if (!photoFolder.isEmpty()) {
            const QString photo = QDir(photoFolder).filePath(FileStamp(r.time) + QStringLiteral(".jpg"));
            if (QFileInfo::exists(photo))
                row.Foto = photo;
        }
        rows.push_back(row);
    }
    return rows;
}

// ---- Reports ----

namespace {

std::unique_ptr<CashReport> NewReport(const char* layout)
{
    // A report loaded from the built-in layout of that name; the caller fills its variables and
    // data sets.
    auto r = std::make_unique<CashReport>();
    report::LoadBuiltInReport(QLatin1String(layout), r->report);
    return r;
}

void Common(CashReport& r, const ReportContext& ctx, const ReportPeriod& period)
{
    // Period, settings and both clocks go into the variables every layout shares.
    report::SetCommonReportVariables(r.report, *ctx.settings, period.start, period.end, ctx.now, ctx.localNow);
}

// Called last by each builder, after its variables are set, since it only fills "av" when no
// builder did.
void BindDiagr(CashReport& r)
{
    // The advance line of the layouts, shown only by the reports that set
    // it, reads a value in every one.
    if (!r.report.hasVariable(QStringLiteral("av")))
        r.report.setVariable(QStringLiteral("av"), FormatMoney(0));
    // The report owns the data set in `dataSets`; the count in `rows` decides whether Show shows
    // anything.
    auto ds = std::make_unique<DiagrDataSet>(r.diagr);
    r.report.setDataSet(kDiagr, ds.get());
    r.dataSets.push_back(std::move(ds));
    r.rows = int(r.diagr.size());
}

// The data set of the receipt embedded in the full output: the order of
// the row being laid out.
class EmbeddedReceiptDataSet : public report::ReportDataSet {
public:
    // Set by FullOutputDataSet for each row; with no order the receipt has no rows and no values.
    const AListOplIIgri* order = nullptr;
    int rowCount() const override { return order ? report::ReceiptDataSet(*order).rowCount() : 0; }
    QString value(int row, const QString& field) override
    {
        return order ? report::ReceiptDataSet(*order).value(row, field) : QString();
    }
};

// frxUserDataSet_PolnVivod: "Nom" from 1; each row fills the receipt's
// variables and lines with its order before it is laid out.
class FullOutputDataSet : public report::ReportDataSet {
public:
    // Both references point at objects owned by the same CashReport, so they stay valid as long as
    // the report.
    FullOutputDataSet(CashReport& owner, const records::Settings& settings, EmbeddedReceiptDataSet& receipt)
        : owner_(owner)
        , settings_(settings)
        , receipt_(receipt)
    {
    }
    int rowCount() const override { return int(owner_.list.size()); }
    QString value(int row, const QString& field) override
    {
        if (field == QLatin1String("Nom"))
            return QString::number(row + 1);
        return {};
    }
    void beginRow(int row) override
    {
        // A row outside the list is ignored and the receipt keeps the previous order.
        if (row < 0 || row >= int(owner_.list.size()))
            return;
        const AListOplIIgri& o = owner_.list[size_t(row)];
        // The receipt lines and variables switch to this row's order before the row is laid out.
        receipt_.order = &o;
        report::SetReceiptVariables(owner_.report, o, settings_);
    }

private:
    CashReport& owner_;
    const records::Settings& settings_;
    EmbeddedReceiptDataSet& receipt_;
};

} // namespace

std::unique_ptr<CashReport> BuildVisitorsReport(const ReportContext& ctx, const PeriodChoice& choice)
{
    auto r = NewReport("frxReport1");
    double total = 0, advance = 0;
    r->diagr = VisitorRows(choice.list, choice.grouping, ctx.period, ctx.settings->CheckBox_DiapVrem, choice.showAll,
                           *ctx.history, ctx.settings->DbMode, &total, &advance);
    r->report.title = GetTextN(921) + QLatin1Char(' ');
    Common(*r, ctx, ctx.period);
    // The title's grouping word; days, no grouping and cash days all fall back to text 389.
    static const std::map<int, int> words
        = {{GroupWeeks, 390}, {GroupMonths, 391}, {GroupClosings, 514}, {GroupHours, 1140}, {GroupWeekdays, 1141}};
    const auto word = words.find(choice.grouping);
    r->report.title += GetTextN(word == words.end() ? 389 : word->second);
    r->report.setVariable(QStringLiteral("aa"), FormatMoney(total));
    // Only the closings grouping states the advance under the total, and only from one cent up.
    if (choice.grouping == GroupClosings) {
        r->report.setVariable(QStringLiteral("Nk_kb"), GetTextN(374));
        // The closings' rows are their list prices, which include what the
        // cards' advances paid: that part is stated under the total.
        r->report.setVariable(QStringLiteral("av"), FormatMoney(advance));
        r->report.setVisible(QStringLiteral("Memo_Avans"), advance >= 0.01);
    }
    if (choice.grouping == GroupHours)
        r->report.setVariable(QStringLiteral("Nk_dt"), GetTextN(1138));
    if (choice.grouping == GroupWeekdays)
        r->report.setVariable(QStringLiteral("Nk_dt"), GetTextN(1139));
    BindDiagr(*r);
    return r;
}

std::unique_ptr<CashReport> BuildHourlyReport(const ReportContext& ctx)
{
    auto r = NewReport("frxReport1");
    double total = 0;
    // Always the last two days up to now, whatever period the state holds.
    r->diagr = HourlyRows(*ctx.history, ctx.settings->DbMode, ctx.now, &total);
    r->report.title = GetTextN(923);
    Common(*r, ctx, {ctx.now - 2, ctx.now});
    r->report.setVariable(QStringLiteral("aa"), FormatMoney(total));
    BindDiagr(*r);
    return r;
}

std::unique_ptr<CashReport> BuildGamesReport(const ReportContext& ctx, PeriodList list)
{
    auto r = NewReport("frxReport_poTU");
    double quantity = 0, total = 0, advance = 0;
    // The list moves into the report, so the rows are gathered from the report's own copy.
    r->list = std::move(list);
    r->diagr = GameRows(r->list, &quantity, &total, &advance);
    r->report.title = GetTextN(1163);
    Common(*r, ctx, ctx.period);
    // The total quantity of all lines, written with three decimals.
    r->report.setVariable(QStringLiteral("kl"), money::FormatQuantity(quantity));
    r->report.setVariable(QStringLiteral("aa"), FormatMoney(total));
    // The rows count what the games cost after the discount, the total what
    // was paid: the part the cards' advances paid is the difference, shown
    // on its own line whenever there is one.
    r->report.setVariable(QStringLiteral("av"), FormatMoney(advance));
    r->report.setVisible(QStringLiteral("Memo_Avans"), advance >= 0.01);
    BindDiagr(*r);
    return r;
}

std::unique_ptr<CashReport> BuildCardsReport(const ReportContext& ctx, PeriodList list)
{
    auto r = NewReport("frxReport1");
    double total = 0;
    r->list = std::move(list);
    // One row per sale paid with a card code; an empty result means the report is not shown.
    r->diagr = CardRows(r->list, &total);
    r->report.title = GetTextN(881);
    Common(*r, ctx, ctx.period);
    r->report.setVariable(QStringLiteral("aa"), FormatMoney(total));
    BindDiagr(*r);
    return r;
}

std::unique_ptr<CashReport> BuildCardHolderReport(const ReportContext& ctx, PeriodList list, const QString& kod,
                                                  int32_t holderId)
{
    auto r = NewReport("frxReport1");
    double total = 0;
    r->list = std::move(list);
    // The title carries the code even when the rows also match the holder id.
    r->diagr = CardHolderRows(r->list, kod, holderId, &total);
    r->report.title = GetTextN(880) + QStringLiteral(" № ") + kod;
    Common(*r, ctx, ctx.period);
    r->report.setVariable(QStringLiteral("aa"), FormatMoney(total));
    BindDiagr(*r);
    return r;
}

std::unique_ptr<CashReport> BuildOrderListReport(const ReportContext& ctx, PeriodList list, bool full)
{
    // "full" chooses the longer layout and its title; both share the data set and the variables.
    auto r = NewReport(full ? "frxReport_KlPoln" : "frxReport_Kl");
    r->list = std::move(list);
    r->report.title = GetTextN(full ? 919 : 918);
    Common(*r, ctx, ctx.period);
    SetOrderListVariables(r->report, SumOrderList(r->list));
    auto ds = std::make_unique<OrderListDataSet>(r->list);
    r->report.setDataSet(QStringLiteral("frxUserDataSet_Kl"), ds.get());
    r->dataSets.push_back(std::move(ds));
    // One row per record, so an empty list is not shown.
    r->rows = int(r->list.size());
    return r;
}

std::unique_ptr<CashReport> BuildFullOutputReport(const ReportContext& ctx, PeriodList list)
{
    auto r = NewReport("frxReport_PolnVivod");
    r->list = std::move(list);
    // The receipt's first page becomes this report's second; without it
    // there is nothing to show.
    if (!report::LoadReportInUse(QLatin1String(report::kReceiptReport), r->receipt)
        || !r->report.embedPage(r->receipt, QStringLiteral("Page1"), QStringLiteral("Page2"))) {
        r->rows = 0;
        return r;
    }
    const FullOutputTotals t = SumFullOutput(r->list);
    r->report.title = GetTextN(227);
    Common(*r, ctx, ctx.period);
    r->report.setVariable(QStringLiteral("aa"), FormatMoney(t.paid));
    // The cash and cashless lines are shown only when payment methods are in use; their values are
    // set either way.
    const bool methods = ctx.settings->CheckBox_IspSposOpl;
    r->report.setVisible(QStringLiteral("Memo_nalnn"), methods);
    r->report.setVisible(QStringLiteral("Memo_beznalbn"), methods);
    r->report.setVariable(QStringLiteral("nn"), FormatMoney(t.cash));
    r->report.setVariable(QStringLiteral("bn"), FormatMoney(t.cashless));
    // The receipt's variables hold the first order until the rows are laid
    // out (each row sets its own).
    if (!r->list.empty())
        report::SetReceiptVariables(r->report, r->list.front(), *ctx.settings);
    // Both data sets are moved into the report; the row set keeps references to the report and to
    // the receipt set.
    auto receipt = std::make_unique<EmbeddedReceiptDataSet>();
    auto rows = std::make_unique<FullOutputDataSet>(*r, *ctx.settings, *receipt);
    r->report.setDataSet(QLatin1String(report::kReceiptDataSet), receipt.get());
    r->report.setDataSet(QStringLiteral("frxUserDataSet_PolnVivod"), rows.get());
    r->dataSets.push_back(std::move(receipt));
    r->dataSets.push_back(std::move(rows));
    r->rows = int(r->list.size());
    return r;
}

std::unique_ptr<CashReport> BuildLogReport(const ReportContext& ctx, const QByteArray& logFile,
                                           const QString& photoFolder)
{
    std::vector<LogRow> rows = LogRows(logFile, ctx.period, photoFolder);
    // The photo layout is chosen as soon as one row has a photo.
    const bool photos = std::any_of(rows.begin(), rows.end(), [](const LogRow& r) { return !r.Foto.isEmpty(); });
    auto r = NewReport(photos ? "frxReportFotoLog" : "frxReportLog");
    r->log = std::move(rows);
    r->report.title = GetTextN(540);
    Common(*r, ctx, ctx.period);
    r->report.setVariable(QStringLiteral("Comp"), GetTextN(676));
    r->report.setVariable(QStringLiteral("Vremm"), GetTextN(653));
    r->report.setVariable(QStringLiteral("Opis"), GetTextN(675));
    r->report.setVariable(QStringLiteral("NFoto"), GetTextN(447));
    // Taken after the rows moved into the report, so the pointer follows the report's own vector.
    const std::vector<LogRow>* log = &r->log;
    auto ds = std::make_unique<report::FunctionDataSet>(int(r->log.size()), [log](int row, const QString& field) {
        if (row < 0 || row >= int(log->size()))
            return QString();
        const LogRow& l = (*log)[size_t(row)];
        if (field == QLatin1String("Vremm"))
            return l.Vremm;
        if (field == QLatin1String("Compp"))
            return l.Compp;
        if (field == QLatin1String("Opiss"))
            return l.Opiss;
        if (field == QLatin1String("Foto"))
            return l.Foto;
        return QString();
    });
    r->report.setDataSet(QStringLiteral("frxUserDataSet_Log"), ds.get());
    r->dataSets.push_back(std::move(ds));
    r->rows = int(r->log.size());
    return r;
}

// ---- The link bars ----

const std::vector<CashReportInfo>& CashReportList()
{
    // Each kind with its key and its title text number, the same numbers the builders put in the
    // titles.
    static const std::vector<CashReportInfo> list = {
        {CashReportKind::Visitors, "visitors", 921}, {CashReportKind::Hourly, "hourly", 923},
        {CashReportKind::Games, "games", 1163},      {CashReportKind::Cards, "cards", 881},
        {CashReportKind::Log, "log", 540},           {CashReportKind::ShortList, "short", 918},
        {CashReportKind::MediumList, "medium", 919}, {CashReportKind::FullOutput, "full", 227},
    };
    return list;
}

bool CashReportEnabled(CashReportKind kind, const records::Settings& settings)
{
    // Cards need card use switched on, the log needs log keeping on; every other report is always
    // offered.
    if (kind == CashReportKind::Cards)
        return settings.CheckBox_IspDK;
    if (kind == CashReportKind::Log)
        return settings.CheckBox_VestiLog;
    return true;
}

namespace {

PeriodChoiceEnv WithSettings(PeriodChoiceEnv env, const records::Settings& settings)
{
    // Settings override the database mode, the period question and working hours; the callbacks
    // and the station flag stay as given.
    env.dbMode = settings.DbMode;
    env.askPeriod = settings.CheckBox_DiapVrem;
    env.openingHour = settings.SpinEdit_NachRab;
    env.closingHour = settings.SpinEdit_KonRab;
    return env;
}

ReportContext Context(const ReportState& state, const records::Settings& settings, const records::History& history,
                      const ReportRunEnv& env)
{
    ReportContext ctx;
    ctx.settings = &settings;
    ctx.history = &history;
    // The period is read from the state, so the context has to be built after the period was
    // chosen.
    ctx.period = state.period;
    // The clocks come from the run environment when given, otherwise from the server time and the
    // local system clock.
    ctx.now = env.period.now ? env.period.now() : ServerNow();
    ctx.localNow = env.localNow ? env.localNow() : ToDayNumber(QDateTime::currentDateTime());
    return ctx;
}

bool Show(const std::unique_ptr<CashReport>& r, const ReportRunEnv& env)
{
    // No report or no rows means nothing is shown and the run reports false; with no output
    // callback a report still counts as shown.
    if (!r || r->rows == 0)
        return false;
    if (env.output)
        env.output(r->report);
    return true;
}

} // namespace

bool RunCashReport(CashReportKind kind, ReportState& state, const records::Settings& settings,
                   const records::History& history, const ReportRunEnv& env)
{
    const PeriodChoiceEnv periodEnv = WithSettings(env.period, settings);
    // The hourly report asks for no period.
    if (kind == CashReportKind::Hourly)
        return Show(BuildHourlyReport(Context(state, settings, history, env)), env);
    if (kind == CashReportKind::Log) {
        if (!SelectLogPeriod(state.period, state.memory, periodEnv))
            return false;
        // In database mode 2 the log file is not read: only the connection is checked and nothing
        // is shown.
        if (settings.DbMode == 2) {
            if (periodEnv.ensureConnection)
                periodEnv.ensureConnection();
            return false;
        }
        QFile f(QDir(env.dataFolder).filePath(QStringLiteral("log.k17")));
        // A log file that is missing or cannot be opened reads as empty, which gives no rows and a
        // false result.
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return Show(BuildLogReport(Context(state, settings, history, env), bytes, env.photoFolder), env);
    }
    // Only the visitors report offers the grouping choice; a cancelled dialog or a period without
    // orders ends the run, also for the closings grouping, whose rows come from the history.
    std::optional<PeriodChoice> choice
        = SelectReportPeriod(kind == CashReportKind::Visitors, state.period, state.memory, history, periodEnv);
    if (!choice || choice->list.empty())
        return false;
    const ReportContext ctx = Context(state, settings, history, env);
    switch (kind) {
    case CashReportKind::Visitors: return Show(BuildVisitorsReport(ctx, *choice), env);
    case CashReportKind::Games: return Show(BuildGamesReport(ctx, std::move(choice->list)), env);
    case CashReportKind::Cards: return Show(BuildCardsReport(ctx, std::move(choice->list)), env);
    case CashReportKind::ShortList: return Show(BuildOrderListReport(ctx, std::move(choice->list), false), env);
    case CashReportKind::MediumList: return Show(BuildOrderListReport(ctx, std::move(choice->list), true), env);
    case CashReportKind::FullOutput: return Show(BuildFullOutputReport(ctx, std::move(choice->list)), env);
    default: return false;
    }
}

bool RunCardHolderReport(const QString& kod, int32_t holderId, ReportState& state, const records::Settings& settings,
                         const records::History& history, const ReportRunEnv& env)
{
    // Without a card code there is no report and no dialog is shown.
    if (kod.isEmpty())
        return false;
    std::optional<PeriodChoice> choice
        = SelectReportPeriod(false, state.period, state.memory, history, WithSettings(env.period, settings));
    if (!choice || choice->list.empty())
        return false;
    return Show(BuildCardHolderReport(Context(state, settings, history, env), std::move(choice->list), kod, holderId),
                env);
}

} // namespace kirvo::cashdesk
