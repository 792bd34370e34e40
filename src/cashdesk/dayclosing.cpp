/*
 * Closes a cash day. It proposes the period since the previous closing, gathers the orders paid in
 * it, sums them into a closing record, saves that record with the history, and then mails and
 * shows or writes the closing report. DayClosing::CloseCashDay drives the sequence. It checks the
 * till, asks for the day and the closer through ClosingForm (whose Confirm checks the day against
 * local or server closings), sums the orders, appends and persists the closing, restarts the
 * numbering when that is set, logs, and calls MailAndReport. The free functions handle periods,
 * per-game and per-staff rows, report variables and mail texts. CashDeskHooks supplies the dialog,
 * server queries, mail, spreadsheet and fiscal calls, and each hook is checked before it is
 * called.
 */
#include "cashdesk/dayclosing.h"

#include "app/access.h"
#include "app/settingsapply.h"
#include "db/dblink.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "net/mail.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace kirvo::cashdesk {

using money::CurrencySuffix;
using money::FormatMoney;
using money::RoundPrice;

namespace {

constexpr int kLogMailSent = 45;
constexpr int kLogMailNoConnection = 46;
constexpr int kLogClosing = 47;
constexpr int kTableClosing = 11;

// Any exception from `f` is swallowed, so a failing hook cannot break off the steps that follow it
// once the closing is recorded.
template <typename F> void Ignoring(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

// `days` minus 24 months, the same day of the month (the last one of a
// shorter month) and the same time of day.
double MinusTwoYears(double days)
{
    const QDateTime t = FromDayNumber(days);
    return ToDayNumber(QDateTime(t.date().addMonths(-24), t.time()));
}

bool InPeriod(double t, double start, bool startExclusive, double end)
{
    // With an exclusive start, an order paid exactly at `start` is left out; the end is always
    // included.
    return (startExclusive ? t > start : t >= start) && t <= end;
}

// A quantity as the reports keep it: shown and read back.
double QuantityAsShown(double q)
{
    // A whole quantity is shown and read back exactly.
    if (q == std::floor(q) && std::fabs(q) < 1e15)
        return q;
    double out = 0;
    // A fractional quantity is rounded through the same text the reports show. If that text does
    // not parse back, the raw value is kept.
    return money::TextToNumber(money::FormatQuantity(q), money::DecimalSeparator(), &out) ? out : q;
}

} // namespace

ClosingProposal ProposeClosing(const records::History& history, int dbMode, double now)
{
    ClosingProposal p;
    // With the server database, start 0 falls into the guard below, so the period becomes the two
    // years before `now`.
    if (dbMode == db::kDbServer) {
        p.start = 0;
        p.day = 0;
    } else if (history.ClosingList.empty()) {
        // For the first closing, the period starts at the pay moment of the first record in
        // OrderHistory, or one day before `now` when there are no records. The day is today's day
        // number.
        p.start = history.OrderHistory.empty() ? now - 1 : history.OrderHistory.front()->DT_Opl;
        p.day = int32_t(std::floor(now));
    } else {
        const records::AListZDen& last = *history.ClosingList.back();
        // After an earlier closing, the period starts at its closing moment and excludes it, so an
        // order paid at that exact moment is not counted twice. The day is the previous day plus
        // one.
        p.start = last.VremZkr;
        p.startExclusive = true;
        p.day = last.KasDen + 1;
    }
    // Any start below 9999, zero included, is replaced by an inclusive window starting two years
    // back.
    if (p.start < 9999) {
        p.start = MinusTwoYears(now);
        p.startExclusive = false;
    }
    return p;
}

std::vector<const records::AListOplIIgri*> PeriodOrders(const records::History& history, double start,
                                                        bool startExclusive, double end)
{
    std::vector<const records::AListOplIIgri*> out;
    for (const auto& r : history.OrderHistory)
        if (InPeriod(r->DT_Opl, start, startExclusive, end))
            out.push_back(r.get());
    // Ordered by pay moment. The sort is stable, so records paid at the same moment keep their
    // order in the history.
    std::stable_sort(out.begin(), out.end(), [](const records::AListOplIIgri* a, const records::AListOplIIgri* b) {
        return a->DT_Opl < b->DT_Opl;
    });
    return out;
}

records::AListZDen SumClosing(const std::vector<const records::AListOplIIgri*>& orders, int32_t kasDen, double start,
                              double end, const QString& closedBy)
{
    records::AListZDen z;
    z.ID = 0;
    z.Zakril = closedBy;
    z.KasDen = kasDen;
    z.VremNach = start;
    z.VremZkr = end;
    for (const records::AListOplIIgri* r : orders) {
        ++z.Chekov;
        // Only records with ID_Adm of 0 or more add to Summa. Every record adds to the check
        // count, the advance, the cash and the till sums. RoundPrice after each addition keeps the
        // running totals at price precision.
        if (r->ID_Adm >= 0)
            z.Summa = RoundPrice(z.Summa + r->Stoim);
        // The money a card's advance paid: in the list prices and the games
        // band, not in the till.
        z.Avans = RoundPrice(z.Avans + AdvancePaid(*r));
        // Cash is taken net of change: 1000 paid with 150 returned adds 850.
        z.Nalich = RoundPrice(z.Nalich + (r->Nalich - r->Sdacha));
        z.SummaZkr = RoundPrice(z.SummaZkr + r->StoimItg);
        // A discounted record counts as one discounted check and one discounted guest.
        if (r->Skidka != 0) {
            ++z.GostSkid;
            ++z.ChekSkid;
            z.SummSkid = RoundPrice(z.SummSkid + r->SumSk);
        }
        // A cash operation with positive cash is a deposit. Otherwise it is a withdrawal, kept as
        // a positive sum: cash of -300 adds 300 to IzyatDn. Cash operations never count as guests.
        if (IsCashOperation(*r)) {
            if (r->Nalich > 0) {
                z.VnesenDn = RoundPrice(z.VnesenDn + r->Nalich);
                ++z.ChekVnes;
            } else {
                z.IzyatDn = RoundPrice(z.IzyatDn - r->Nalich);
                ++z.ChekIzyt;
            }
        } else {
            ++z.Gostey;
        }
    }
    return z;
}

records::AListZDen& CloseBookedDays(records::History& history, double moment, const QString& closedBy)
{
    // Always uses the local-files mode and closes up to `moment`, taking the day and start from
    // the same proposal an interactive closing would use.
    const ClosingProposal p = ProposeClosing(history, db::kDbOwnFiles, moment);
    const std::vector<const records::AListOplIIgri*> orders = PeriodOrders(history, p.start, p.startExclusive, moment);
    records::AListZDen& z = history.appendClosing(SumClosing(orders, p.day, p.start, moment, closedBy));
    // The totals are zeroed and then rebuilt from the records that remain after the new closing.
    history.KassaSumma = 0;
    history.KassaNalich = 0;
    RebuildCashTotals(history, db::kDbOwnFiles);
    return z;
}

std::vector<ClosingGameRow> ClosingGameRows(const std::vector<const records::AListOplIIgri*>& orders)
{
    std::vector<ClosingGameRow> rows;
    for (const records::AListOplIIgri* r : orders) {
        // A withdrawal or deposit is no good sold: the closing counts it in
        // its own sums, and the spreadsheet leaves it out of the goods too.
        if (IsCashOperation(*r))
            continue;
        for (const records::AListKIgri& line : r->PLKIgri) {
            // For example, 3 × 2.50 gives 7.50, and a 10% discount takes off 0.75, which leaves
            // 6.75.
            double a = RoundPrice(double(line.Kol) * line.Stoim);
            if (r->Skidka != 0)
                a = RoundPrice(a - a / 100 * r->Skidka);
            // Rows are grouped by game name only, with a linear search. A new name is appended at
            // the end.
            auto it = std::find_if(rows.begin(), rows.end(),
                                   [&line](const ClosingGameRow& g) { return g.Dat == line.NameIgri; });
            if (it == rows.end()) {
                rows.push_back({line.NameIgri, 0, 0});
                it = rows.end() - 1;
            }
            // The quantity is passed through QuantityAsShown on each addition, so the total
            // matches what the reports show.
            it->KolTU = QuantityAsShown(it->KolTU + line.Kol);
            it->Stoim = RoundPrice(it->Stoim + a);
        }
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const ClosingGameRow& a, const ClosingGameRow& b) { return a.KolTU > b.KolTU; });
    return rows;
}

std::vector<ClosingStaffRow> ClosingStaffRows(const std::vector<const records::AListOplIIgri*>& orders)
{
    std::vector<ClosingStaffRow> rows;
    for (const records::AListOplIIgri* r : orders) {
        // Orders with no staff name are left out.
        if (r->Naim_Adm.isEmpty())
            continue;
        auto it
            = std::find_if(rows.begin(), rows.end(), [r](const ClosingStaffRow& s) { return s.Naim == r->Naim_Adm; });
        if (it == rows.end()) {
            rows.push_back({r->Naim_Adm, 0, 0, 0});
            it = rows.end() - 1;
        }
        // Kol counts every order, cash operations included, while Klient counts only the others.
        // Cena adds the order's Stoim in both cases. The rows stay in order of first appearance.
        ++it->Kol;
        if (!IsCashOperation(*r))
            ++it->Klient;
        it->Cena = RoundPrice(it->Cena + r->Stoim);
    }
    return rows;
}

// Returns the first closing with that day, or null. The flag is written only when non-null: it is
// set when the previous closing ended exactly at this one's start, matching the exclusive start
// ProposeClosing gave it.
const records::AListZDen* FindClosing(const records::History& history, int32_t day, bool* startExclusive)
{
    const auto& list = history.ClosingList;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i]->KasDen != day)
            continue;
        // A closing that followed another starts just after it.
        if (startExclusive)
            *startExclusive = i > 0 && list[i - 1]->VremZkr == list[i]->VremNach;
        return list[i].get();
    }
    return nullptr;
}

ClosingReport MakeClosingReport(const records::History& history, const records::AListZDen& closing, bool startExclusive,
                                bool staffInUse, int dbMode)
{
    ClosingReport rep;
    rep.closing = closing;
    // The server database holds no orders of this station.
    if (dbMode != db::kDbServer)
        rep.orders = PeriodOrders(history, closing.VremNach, startExclusive, closing.VremZkr);
    rep.games = ClosingGameRows(rep.orders);
    if (staffInUse)
        rep.staff = ClosingStaffRows(rep.orders);
    return rep;
}

QList<QPair<QString, QString>> ClosingReportVariables(const records::AListZDen& z)
{
    auto moment = [](double t) { return FormatTime(t) + QStringLiteral("  ") + DateInWords(FromDayNumber(t).date()); };
    QString datZ;
    // DatZ gets a period only when VremNach is above 40000; otherwise it stays empty.
    if (z.VremNach > 40000)
        datZ = moment(z.VremNach) + QStringLiteral(" - ") + moment(z.VremZkr);
    const auto n = [](int v) { return QString::number(v); };
    // The cashless value is derived as SummaZkr minus Nalich, as on the spreadsheet.
    return {
        {QStringLiteral("KassDen"), GetTextN(502) + QLatin1Char(' ') + FormatDate(z.KasDen)},
        {QStringLiteral("DatZ"), datZ},
        {QStringLiteral("Chekov"), n(z.Chekov)},
        {QStringLiteral("Gostey"), n(z.Gostey)},
        {QStringLiteral("Summa"), FormatMoney(z.Summa)},
        {QStringLiteral("ChekSkid"), n(z.ChekSkid)},
        {QStringLiteral("GostSkid"), n(z.GostSkid)},
        {QStringLiteral("SummSkid"), FormatMoney(z.SummSkid)},
        {QStringLiteral("ChekObsl"), n(z.ChekObsl)},
        {QStringLiteral("GostObsl"), n(z.GostObsl)},
        {QStringLiteral("SummObsl"), FormatMoney(z.SummObsl)},
        {QStringLiteral("ChekVnesen"), n(z.ChekVnes)},
        {QStringLiteral("SummVnesen"), FormatMoney(z.VnesenDn)},
        {QStringLiteral("ChekIzyat"), n(z.ChekIzyt)},
        {QStringLiteral("SummIzyat"), FormatMoney(z.IzyatDn)},
        {QStringLiteral("ZakKs"), z.Zakril},
        {QStringLiteral("ZakKsSum"), FormatMoney(z.SummaZkr)},
        {QStringLiteral("ZakKsSumnn"), FormatMoney(z.Nalich)},
        {QStringLiteral("ZakKsSumbn"), FormatMoney(z.SummaZkr - z.Nalich)},
        {QStringLiteral("ZakKsSumAB"), FormatMoney(z.Avans)},
    };
}

QString ClosingMailSubject(int32_t kasDen)
{
    // "Закрытие кассового дня"
    return GetTextN(496) + QLatin1Char(' ') + FormatDate(kasDen);
}

QString ClosingSummaryBody(const records::AListZDen& z)
{
    const auto line
        = [](int text, double v) { return GetTextN(text) + QStringLiteral(" - ") + FormatMoney(v) + CurrencySuffix(); };
    const QStringList lines = {
        line(132, z.Summa),     // "Оплачено"
        line(505, z.SummSkid),  // "Скидки на чек"
        line(506, z.SummObsl),  // "Наценки на чек"
        line(1063, z.VnesenDn), // "Внесение денег в кассу"
        line(1027, z.IzyatDn),  // "Изъятие денег из кассы"
        QString(),
        line(1269, z.SummaZkr),           // "В кассе"
        line(855, z.Nalich),              // "Наличные"
        line(856, z.SummaZkr - z.Nalich), // "Безналичные"
        line(1083, z.Avans),              // "Аванс / Бонус"
        GetTextN(500) + z.Zakril,         // "Закрыл кассу:"
    };
    // Lines are joined with HTML line breaks, and the empty string adds a blank line between the
    // two groups.
    return lines.join(QStringLiteral(" <br>"));
}

QString ClosingSpreadsheetMailBody(const records::AListZDen& z)
{
    const QString br = QStringLiteral(" <br>");
    return ClosingMailSubject(z.KasDen) + br + br + GetTextN(500) + QLatin1Char(' ') + z.Zakril + br + br
        + FormatMoney(z.SummaZkr) + CurrencySuffix();
}

QString ClosingMailAddress(const records::Settings& s)
{
    if (!s.CheckBox_OtprOtchMail)
        return {};
    const QString to = s.Edit_OtprMail.trimmed();
    if (to.size() <= 5)
        return {};
    const QString sample = app::ReservedMailRecipient();
    if (!sample.isEmpty() && to.compare(sample, Qt::CaseInsensitive) == 0)
        return {};
    return to;
}

void UseServerClosings(CashDeskHooks& hooks, db::DbLink& link)
{
    // The hooks keep a raw pointer, so `link` must outlive them.
    db::DbLink* l = &link;
    hooks.ensureConnection = [l] { return l->EnsureConnection(); };
    // Turns a DbResult into an optional, copying the error out when the caller asks for it.
    const auto answer = [](const db::DbResult<int>& r, QString* error) -> std::optional<int> {
        if (!r.ok) {
            if (error)
                *error = r.error;
            return std::nullopt;
        }
        return r.value;
    };
    hooks.serverClosingOn
        = [l, answer](int comp, int day, QString* error) { return answer(l->FindClosingOn(comp, day), error); };
    hooks.serverClosingAfter
        = [l, answer](int comp, int day, QString* error) { return answer(l->FindClosingAfter(comp, day), error); };
}

// ---------------------------------------------------------------------------

ClosingForm::Verdict ClosingForm::Confirm(int32_t day, const QString& name)
{
    // Each call resets `confirmed_`, so only the latest check decides.
    day_ = day;
    name_ = name.trimmed();
    confirmed_ = false;
    const app::Station& st = desk_.station();
    const CashDeskHooks& h = desk_.hooks();
    Verdict v = Verdict::Confirmed;
    if (st.Settings.DbMode == db::kDbServer) {
        QString why;
        std::optional<int> on;
        std::optional<int> after;
        // With no connection hook the link counts as up. If connecting fails, `on` stays empty and
        // the day is reported as not checked.
        if (!h.ensureConnection || h.ensureConnection()) {
            on = h.serverClosingOn ? h.serverClosingOn(kStationNumber, day, &why) : std::nullopt;
            // The later-closing query runs only when no closing was found on the day itself.
            if (on && *on <= 0)
                after = h.serverClosingAfter ? h.serverClosingAfter(kStationNumber, day, &why) : std::nullopt;
        }
        if (!on || (*on <= 0 && !after)) {
            // Without the database's answer the day cannot be checked.
            // "Соединение с Базой Данных сервера отсутствует."
            desk_.ShowMsg(why.isEmpty() ? GetTextN(335) : GetTextN(335) + QLatin1Char('\n') + why);
            focus_ = Focus::Date;
            return Verdict::NotChecked;
        }
        // A positive answer means a closing was found.
        if (*on > 0)
            v = Verdict::DayClosed;
        else if (*after > 0)
            v = Verdict::DayBefore;
    } else {
        // Stops at the first closing whose day is equal to or later than `day`. For example, with
        // closings on days 10 and 12, day 11 stops at 12 and gets DayBefore.
        for (const auto& z : st.History.ClosingList) {
            if (z->KasDen == day) {
                v = Verdict::DayClosed;
                break;
            }
            if (z->KasDen > day) {
                v = Verdict::DayBefore;
                break;
            }
        }
    }
    if (v == Verdict::DayClosed || v == Verdict::DayBefore) {
        desk_.ShowMsg(GetTextN(v == Verdict::DayClosed ? 509 : 510));
        focus_ = Focus::Date;
        return v;
    }
    // The name is checked only after the day has passed its checks.
    if (name_.isEmpty()) {
        // "Не введён работник закрывающий кассу."
        desk_.ShowMsg(GetTextN(499));
        focus_ = Focus::Name;
        return Verdict::NoName;
    }
    confirmed_ = true;
    focus_ = Focus::None;
    return Verdict::Confirmed;
}

// ---------------------------------------------------------------------------

ClosingResult DayClosing::Zakrit_KassaClick()
{
    ClosingResult r;
    // A refused password or a refused question returns a default ClosingResult, with no message of
    // its own.
    if (!desk_.PassClosingPassword())
        return r;
    // "Вы уверены, что хотите закрыть кассовый день?"
    if (!desk_.Ask(GetTextN(497)))
        return r;
    return CloseCashDay(ClosingMode::Interactive);
}

bool DayClosing::CloseAtSwitchOff()
{
    // When closing at switch-off is not enabled, switch-off may proceed; otherwise it proceeds
    // only if the day got closed.
    if (!desk_.station().Settings.Check_DelatZKpriViklPC)
        return true;
    return CloseCashDay(ClosingMode::SwitchOff).closed();
}

ClosingResult DayClosing::CloseCashDay(ClosingMode mode)
{
    ClosingResult res;
    app::Station& st = desk_.station();
    records::Settings& s = st.Settings;
    records::History& h = st.History;
    const CashDeskHooks& hk = desk_.hooks();

    // An empty till is refused only when that setting is on.
    if (h.KassaSumma == 0 && s.CheckBox_ZaprZakPustKas) {
        // "Извините, но касса пуста."
        desk_.ShowMsg(GetTextN(21));
        res.outcome = ClosingResult::Outcome::EmptyTill;
        return res;
    }

    const double now = desk_.Now();
    // A failed connection attempt is ignored here; the form's Confirm reports it when it queries
    // the server.
    if (s.DbMode == db::kDbServer && hk.ensureConnection)
        Ignoring(hk.ensureConnection);
    const ClosingProposal p = ProposeClosing(h, s.DbMode, now);

    ClosingForm form(desk_, p.day);
    // A missing dialog hook counts as cancelled.
    if (!hk.closingDialog || !hk.closingDialog(form) || !form.confirmed()) {
        res.outcome = ClosingResult::Outcome::Cancelled;
        return res;
    }
    if (form.name().isEmpty()) {
        desk_.ShowMsg(GetTextN(499));
        res.outcome = ClosingResult::Outcome::NoName;
        return res;
    }

    const std::vector<const records::AListOplIIgri*> orders = s.DbMode == db::kDbServer
        ? std::vector<const records::AListOplIIgri*>{}
        : PeriodOrders(h, p.start, p.startExclusive, now);
    // The form supplies the day and the closer. The start and `now` are those proposed before the
    // dialog opened.
    const records::AListZDen z = SumClosing(orders, form.day(), p.start, now, form.name());

    // The closing and the totals that follow it go to disk in one write.
    // The totals after it are those of the records paid after its moment:
    // none, unless a sale was booked while the dialog was open.
    const double summaBefore = h.KassaSumma;
    const double nalichBefore = h.KassaNalich;
    records::AListZDen& recorded = h.appendClosing(z);
    h.KassaSumma = 0;
    h.KassaNalich = 0;
    // In server mode the till totals stay at zero.
    if (s.DbMode != db::kDbServer)
        RebuildCashTotals(h, s.DbMode);
    if (s.DbMode != db::kDbServer) {
        QString why;
        if (!desk_.SaveHistoryNow(&why)) {
            // The closing is removed again and the totals restored, so the history in memory
            // matches what is on disk.
            h.ClosingList.pop_back();
            h.KassaSumma = summaBefore;
            h.KassaNalich = nalichBefore;
            desk_.TellSaveFailed(why);
            res.outcome = ClosingResult::Outcome::NotSaved;
            res.error = why;
            return res;
        }
    }
    // A copy is taken, so later changes to the history do not affect the report.
    const records::AListZDen closing = recorded;
    res.outcome = ClosingResult::Outcome::Closed;
    // "Закрытие Кассы"
    if (hk.statusText)
        Ignoring([&] { hk.statusText(GetTextN(19)); });

    // The numbering starts again from 1 at the next start.
    if (s.Check_NNomChetaZK && s.DbMode != db::kDbServer) {
        // With no saveSettings hook the change counts as saved.
        s.SpinEdit_NNomCheta = 1;
        QString why;
        bool saved = true;
        if (hk.saveSettings) {
            try {
                saved = hk.saveSettings(&why);
            } catch (...) {
                saved = false;
                why = QStringLiteral("unexpected failure");
            }
        }
        if (!saved) {
            // The closing stands; the operator learns that the numbering
            // will not restart.
            // The settings writer names the file with its path; the
            // operator reads the file's name and the reason.
            const QString file = QStringLiteral("Posl.k17: ");
            // Everything up to the file's name is cut from the reason. For example,
            // "/data/Posl.k17: disk full" becomes "disk full".
            const qsizetype at = why.lastIndexOf(file);
            if (at >= 0)
                why = why.mid(at + file.size());
            const QString text = GetTextN(66) + QLatin1Char('\n') + file + why;
            // The log gets the same text on one line, with line breaks replaced by spaces.
            desk_.Log(19, 0, 0, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            desk_.ShowMsg(text);
        }
    }

    desk_.Log(kLogClosing, kTableClosing, closing.ID, QString(), records::LogContextCashDay(closing.KasDen));

    const bool exclusive = p.startExclusive;
    // The report reuses the start rule of the proposal, so it covers the same orders that were
    // summed.
    ClosingReport report = MakeClosingReport(h, closing, exclusive, app::IdentificationInUse(s), s.DbMode);
    MailAndReport(report, mode);

    // The fiscal Z report comes last, and a failure of it cannot undo the closing.
    if (s.Check_IspFisReg && hk.fiscal.FiscalZReport)
        Ignoring(hk.fiscal.FiscalZReport);
    desk_.Beep();
    return res;
}

void DayClosing::MailAndReport(const ClosingReport& report, ClosingMode mode)
{
    records::Settings& s = desk_.station().Settings;
    const CashDeskHooks& hk = desk_.hooks();
    const records::AListZDen& z = report.closing;
    const QString to = ClosingMailAddress(s);
    const QString subject = ClosingMailSubject(z.KasDen);

    // Setting 1 chooses the report engine; any other value chooses the spreadsheet.
    if (s.RadioBox_ZK == 1) {
        // Report engine: the summary mail, then the report on screen.
        if (!to.isEmpty()) {
            // Incomplete mail settings switch mailing off in the settings held in memory, and this
            // closing sends nothing.
            if (!net::MailSettingsComplete(s))
                s.CheckBox_OtprOtchMail = 0;
            else if (hk.sendMail)
                Ignoring([&] { hk.sendMail(subject, ClosingSummaryBody(z), to, QString(), {}); });
        }
        // The report is shown only for an interactive closing, never at switch-off.
        if (mode == ClosingMode::Interactive && hk.showClosingReport)
            Ignoring([&] { hk.showClosingReport(report); });
        return;
    }

    // Spreadsheet: in both modes, then the mail with it attached.
    std::optional<QString> file;
    if (hk.writeSpreadsheet)
        Ignoring([&] { file = hk.writeSpreadsheet(report); });
    // The mail is sent even when no spreadsheet was written; the attachment path is then empty.
    if (to.isEmpty() || !hk.sendMail)
        return;
    // The callback captures the desk pointer and copies of the id, the day and the Summa text, not
    // references to this call's locals.
    CashDesk* desk = &desk_;
    const int32_t id = z.ID;
    const int32_t kasDen = z.KasDen;
    const QString note = FormatMoney(z.Summa);
    Ignoring([&] {
        hk.sendMail(subject, ClosingSpreadsheetMailBody(z), to, file.value_or(QString()),
                    [desk, id, kasDen, note](const net::SendResult& r) {
                        const QString context = records::LogContextCashDay(kasDen);
                        // A sent mail is logged. A missing connection gets its own log entry, and
                        // every failure shows the message.
                        if (r.sent) {
                            desk->Log(kLogMailSent, kTableClosing, id, note, context);
                            return;
                        }
                        if (!r.connected)
                            desk->Log(kLogMailNoConnection, kTableClosing, id, note, context);
                        // "Отсутствует выход в интернет или не верны почтовые настройки"
                        desk->ShowMsg(GetTextN(877));
                    });
    });
}

std::optional<ClosingReport> DayClosing::ShowOldClosing(int32_t day)
{
    app::Station& st = desk_.station();
    const CashDeskHooks& hk = desk_.hooks();
    const records::History& h = st.History;
    // With the server database no closing is looked up here, so the call ends with the not-found
    // message.
    if (st.Settings.DbMode == db::kDbServer) {
        if (hk.ensureConnection)
            Ignoring(hk.ensureConnection);
    } else {
        bool exclusive = false;
        if (const records::AListZDen* found = FindClosing(h, day, &exclusive)) {
            const records::AListZDen& z = *found;
            ClosingReport rep
                = MakeClosingReport(h, z, exclusive, app::IdentificationInUse(st.Settings), st.Settings.DbMode);
            // Marks the report as a copy, which the spreadsheet writer can use for the "_copy"
            // file name.
            rep.copy = true;
            if (st.Settings.RadioBox_ZK == 1) {
                if (hk.showClosingReport)
                    Ignoring([&] { hk.showClosingReport(rep); });
            } else if (hk.writeSpreadsheet) {
                Ignoring([&] { hk.writeSpreadsheet(rep); });
            }
            return rep;
        }
    }
    // "Нет такой кассовой даты в списке закрытых дней."
    desk_.ShowMsg(GetTextN(513));
    return std::nullopt;
}

} // namespace kirvo::cashdesk
