/*
 * Runs the till: it keeps KassaSumma and KassaNalich in the station's history, books withdrawals
 * and deposits as order records, and carries out the count, clear-cash, clear-history and reprint
 * buttons. Every dialog and device is reached through CashDeskHooks, and an empty hook makes its
 * step do nothing or refuse. A booking goes in a fixed order: ask, read the amount, check the till
 * again, take a number, append and add to the totals, save, then print or tell the registrar. A
 * failed save undoes the record, the totals and the number, while errors from the printer or
 * registrar are swallowed and undo nothing.
 */
#include "cashdesk/cashbook.h"

#include "app/access.h"
#include "db/dblink.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "kiosk/payment.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <algorithm>
#include <unordered_set>

namespace kirvo::cashdesk {

using money::FormatMoney;
using money::RoundPrice;

namespace {

// Action log entries of the cash desk.
constexpr int kLogClearCash = 48;
constexpr int kLogClearHistory = 49;
constexpr int kLogWithdrawal = 67;
constexpr int kLogDeposit = 92;
constexpr int kLogSaving = 19;
constexpr int kTableCashOperation = 15;

// Swallows any exception from a hook, so a log, beep or device failure never interrupts a booking
// already made.
template <typename F> void Ignoring(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

const QString kBlanks15 = QString(15, QLatin1Char(' '));

} // namespace

double AdvancePaid(const records::AListOplIIgri& r)
{
    if (IsCashOperation(r))
        return 0;
    // List price 500, discount 50 and 400 paid give 50 from the advance. A rounded leftover below
    // 0.01 counts as 0, so rounding noise never shows as an advance.
    const double part = RoundPrice(r.Stoim - r.SumSk - r.StoimItg);
    return part >= 0.01 ? part : 0.0;
}

records::AListOplIIgri MakeCashOperation(CashOperation kind, double amount, const QString& note, double now,
                                         int32_t orderNumber)
{
    const bool in = kind == CashOperation::Deposit;
    // "Внесение денег в кассу" / "Изъятие денег из кассы"
    const QString name = GetTextN(in ? 1063 : 1027);
    // A withdrawal is stored negative in every amount, so summing StoimItg over the history nets
    // it out of the till; withdrawing 200 adds -200.
    const double signedAmount = in ? amount : -amount;
    records::AListOplIIgri r;
    r.ID = 0;
    r.NChet = orderNumber;
    r.IDKL = 0;
    r.FIO = name;
    r.DT_Opl = now;
    r.Stoim = signedAmount;
    r.StoimItg = signedAmount;
    r.Nalich = signedAmount;
    r.ID_Adm = in ? kDepositAdm : kWithdrawalAdm;
    r.Prim = money::CleanText(note);
    records::AListKIgri line;
    line.DT_Zap = now;
    line.NameIgri = name;
    line.VremIgr = 0;
    line.Kol = 1;
    line.Stoim = signedAmount;
    r.PLKIgri.push_back(std::move(line));
    return r;
}

void AddCashOperation(records::History& history, const records::AListOplIIgri& r)
{
    // Both totals move by StoimItg because a cash operation is all cash, so its total and its cash
    // part are the same.
    history.KassaSumma = RoundPrice(history.KassaSumma + r.StoimItg);
    history.KassaNalich = RoundPrice(history.KassaNalich + r.StoimItg);
}

void RebuildCashTotals(records::History& history, int dbMode)
{
    if (dbMode == db::kDbServer) {
        history.KassaSumma = 0;
        history.KassaNalich = 0;
        return;
    }
    if (history.OrderHistory.empty())
        return;
    // Only records paid after the newest closing count. With no closing, `since` is 0 and every
    // record counts. With a closing at moment 10, orders at 9 and 11 sum only the one at 11.
    const double since = history.ClosingList.empty() ? 0.0 : history.ClosingList.back()->VremZkr;
    double summa = 0;
    double nalich = 0;
    for (const auto& r : history.OrderHistory) {
        if (r->DT_Opl > since) {
            summa = RoundPrice(summa + r->StoimItg);
            // Change given is subtracted: 1000 paid in cash for a 700 order with 300 change adds
            // 700.
            nalich = RoundPrice(nalich + r->Nalich - r->Sdacha);
        }
    }
    history.KassaSumma = summa;
    history.KassaNalich = nalich;
}

records::HistoryOptions HistoryOptionsOf(const records::Settings& s)
{
    records::HistoryOptions o;
    o.DbMode = s.DbMode;
    o.CheckBox_IstorZakz = s.CheckBox_IstorZakz != 0;
    o.SpinEdit_IstorZakz = s.SpinEdit_IstorZakz;
    return o;
}

// ---------------------------------------------------------------------------

CashDesk::CashDesk(app::Station& station, CashDeskHooks hooks)
    : st_(station)
    , hooks_(std::move(hooks))
{
    // Falls back to the station's dialogs, so ShowMsg and Ask still work when the caller passed
    // none.
    if (!hooks_.dialogs)
        hooks_.dialogs = station.dialogs;
}

double CashDesk::Now() const
{
    return hooks_.now ? hooks_.now() : ServerNow();
}

void CashDesk::Log(int action, int table, int id, const QString& note, const QString& context)
{
    Ignoring([&] {
        if (hooks_.logAction)
            hooks_.logAction(action, table, id, note, context);
        else
            records::LogAction(action, table, id, note, context);
    });
}

void CashDesk::ShowMsg(const QString& text)
{
    if (hooks_.dialogs)
        hooks_.dialogs->ShowMsg(text);
}

bool CashDesk::Ask(const QString& text)
{
    // Without dialogs every question counts as No, so a step that needs a confirmation never runs
    // unasked.
    return hooks_.dialogs ? hooks_.dialogs->AskYesNo(text) : false;
}

void CashDesk::Beep()
{
    if (hooks_.beep)
        Ignoring(hooks_.beep);
}

bool CashDesk::PassClosingPassword()
{
    const app::GuardSetting g = app::GuardOf(app::Guard::DayClosing, st_.Settings);
    if (!g.on)
        return true;
    if (!hooks_.prompts)
        return false;
    return !app::AskPassword(g.on, g.password, st_.Settings, *hooks_.prompts);
}

bool CashDesk::SaveHistoryNow(QString* error)
{
    if (hooks_.flushHistoryWriter)
        hooks_.flushHistoryWriter();
    QString why;
    records::HistorySaveResult r = records::HistorySaveResult::Failed;
    // Any exception becomes the reason text, so callers only see false plus why. An empty reason
    // is replaced, so the operator never gets a blank explanation.
    try {
        r = records::SaveHistory(st_.DataFolder, HistoryOptionsOf(st_.Settings), st_.History,
                                 st_.Settings.SpinEdit_NomCheta, &why);
    } catch (const std::exception& e) {
        why = QString::fromLocal8Bit(e.what());
    } catch (...) {
        why = QStringLiteral("unexpected failure");
    }
    if (r == records::HistorySaveResult::Failed) {
        if (error)
            *error = why.isEmpty() ? QStringLiteral("unknown reason") : why;
        return false;
    }
    return true;
}

void CashDesk::TellSaveFailed(const QString& reason)
{
    // "Ошибка сохранения данных. Данные не сохранены."
    const QString text = GetTextN(66) + QLatin1Char('\n') + QString::fromLatin1(records::kHistoryFileName)
        + QStringLiteral(": ") + reason;
    // The log note gets the text on one line, while the message box keeps the line break.
    Log(kLogSaving, 0, 0, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    ShowMsg(text);
}

QString CashDesk::CountText() const
{
    const records::Settings& s = st_.Settings;
    // "Касса составляет"
    QString t = kBlanks15 + GetTextN(124) + QLatin1Char(' ') + FormatMoney(st_.History.KassaSumma) + QLatin1Char(' ')
        + s.Edit_Dob_DES + kBlanks15;
    // The cash line is shown only when payment methods are in use, after two carriage returns.
    if (s.CheckBox_IspSposOpl) {
        // "Наличные"
        t += QStringLiteral("\r\r") + kBlanks15 + GetTextN(855) + QLatin1Char(' ')
            + FormatMoney(st_.History.KassaNalich) + QLatin1Char(' ') + s.Edit_Dob_DES + kBlanks15;
    }
    return t;
}

void CashDesk::Podsc_KassClick()
{
    const QString text = CountText();
    // "Касса"
    if (hooks_.showCount)
        hooks_.showCount(GetTextN(125), text);
    else
        ShowMsg(text);
    if (st_.Settings.Check_IspFisReg && hooks_.fiscal.FiscalXReport)
        Ignoring(hooks_.fiscal.FiscalXReport);
}

bool CashDesk::Ochist_KassClick()
{
    if (!PassClosingPassword())
        return false;
    // "Вы хотите очистить кассу?"
    if (!Ask(GetTextN(126)))
        return false;
    // Only the two totals are zeroed here; the order records stay in the history and nothing is
    // written to disk.
    st_.History.KassaSumma = 0;
    st_.History.KassaNalich = 0;
    Log(kLogClearCash, 0, 0, QString());
    Beep();
    return true;
}

BookingResult CashDesk::Ochist_IstorClick()
{
    BookingResult res;
    if (!PassClosingPassword())
        return res;
    // What the question is about: the orders and closings there now. A
    // sale booked while the question is open is not part of it.
    std::unordered_set<const void*> asked;
    // Records are identified by address through their owning pointers. A record appended while the
    // question is open has an address not in the set, so it stays.
    for (const auto& r : st_.History.OrderHistory)
        asked.insert(r.get());
    for (const auto& z : st_.History.ClosingList)
        asked.insert(z.get());
    // "Вы хотите очистить историю заказов?"
    if (!Ask(GetTextN(127)))
        return res;

    auto split = [&asked](auto& list) {
        std::remove_reference_t<decltype(list)> removed, kept;
        for (auto& p : list)
            (asked.count(p.get()) ? removed : kept).push_back(std::move(p));
        list = std::move(kept);
        return removed;
    };
    auto orders = split(st_.History.OrderHistory);
    auto closings = split(st_.History.ClosingList);

    QString why;
    if (!SaveHistoryNow(&why)) {
        // Back as it was: the removed ones were the older part of each list.
        auto restore = [](auto& list, auto& removed) {
            for (auto& p : list)
                removed.push_back(std::move(p));
            list = std::move(removed);
        };
        restore(st_.History.OrderHistory, orders);
        restore(st_.History.ClosingList, closings);
        TellSaveFailed(why);
        res.error = why;
        return res;
    }
    Log(kLogClearHistory, 0, 0, QString());
    Beep();
    res.booked = true;
    return res;
}

records::AListOplIIgri* CashDesk::BookCashOperation(records::AListOplIIgri r, int32_t numberBefore, QString* error)
{
    records::History& h = st_.History;
    // The totals are remembered before the change, so a failed save restores them exactly instead
    // of subtracting and rounding again.
    const double summaBefore = h.KassaSumma;
    const double nalichBefore = h.KassaNalich;
    records::AListOplIIgri& recorded = h.appendOrder(std::move(r));
    AddCashOperation(h, recorded);
    // In server mode the record stays in memory only and counts as booked without any write.
    if (st_.Settings.DbMode == db::kDbServer)
        return &recorded;
    if (SaveHistoryNow(error))
        return &recorded;
    // Not on disk: the booking is taken back whole.
    const auto it = std::find_if(h.OrderHistory.begin(), h.OrderHistory.end(),
                                 [&recorded](const auto& p) { return p.get() == &recorded; });
    if (it != h.OrderHistory.end())
        h.OrderHistory.erase(it);
    h.KassaSumma = summaBefore;
    h.KassaNalich = nalichBefore;
    // `numberBefore` was taken by the caller before NextOrderNumber advanced the counter, so the
    // unused number is given out again.
    st_.Settings.SpinEdit_NomCheta = numberBefore;
    return nullptr;
}

BookingResult CashDesk::CashOperationClick(CashOperation kind)
{
    BookingResult res;
    const records::Settings& s = st_.Settings;
    const bool in = kind == CashOperation::Deposit;
    // "Вы уверены, что хотите внести / изъять денежные средства ..."
    if (s.CheckBox_PokPedpr && !Ask(GetTextN(in ? 1062 : 1026) + QStringLiteral(" ?")))
        return res;

    const QString caption = GetTextN(in ? 1063 : 1027);
    std::optional<QString> typed;
    // Touch screen stations use the numeric pad and others the text input. With the matching hook
    // missing, `typed` stays empty and the operation ends silently.
    if (s.CheckBox_IspSensor) {
        if (hooks_.amountPad)
            typed = hooks_.amountPad();
    } else if (hooks_.inputText) {
        // "Сумма"
        typed = hooks_.inputText(caption, GetTextN(47) + QStringLiteral(": "), QStringLiteral("0"));
    }
    if (!typed)
        return res;
    const double x = RoundPrice(money::ParseAmount(*typed));
    // "Неверно указана сумма внесения / изъятия"
    const QString wrong = GetTextN(in ? 1064 : 1028);
    // `!(x > 0)` rejects zero, negatives and NaN alike. A withdrawal may not exceed the cash part:
    // with 300 in cash, 300.01 is refused and 300 allowed.
    if (!(x > 0) || (!in && x > st_.History.KassaNalich)) {
        ShowMsg(wrong);
        return res;
    }

    // "Примечание": Cancel gives an empty note.
    QString note;
    if (hooks_.inputText) {
        if (const auto n = hooks_.inputText(caption, GetTextN(297) + QStringLiteral(": "), QString()))
            note = *n;
    }
    // The till may have changed while the note was typed.
    if (!in && x > st_.History.KassaNalich) {
        ShowMsg(wrong);
        return res;
    }

    const int32_t numberBefore = st_.Settings.SpinEdit_NomCheta;
    const int32_t number = kiosk::NextOrderNumber(st_.Settings.SpinEdit_NomCheta);
    QString why;
    records::AListOplIIgri* r = BookCashOperation(MakeCashOperation(kind, x, note, Now(), number), numberBefore, &why);
    if (!r) {
        TellSaveFailed(why);
        res.error = why;
        return res;
    }
    res.booked = true;
    // Logged only once the booking holds, with the record's ID.
    Log(in ? kLogDeposit : kLogWithdrawal, kTableCashOperation, r->ID, QString());

    // The receipt, or the registrar's cash operation; either may fail
    // without undoing the booking.
    const records::AListOplIIgri copy = *r;
    // Without the registrar a paper receipt is printed. With it, the registrar gets only the
    // amount as cash in or cash out.
    if (!s.Check_IspFisReg) {
        if (hooks_.fiscal.printReceipt)
            Ignoring([&] { hooks_.fiscal.printReceipt(copy); });
    } else if (in) {
        if (hooks_.fiscal.FiscalCashIn)
            Ignoring([&] { hooks_.fiscal.FiscalCashIn(x); });
    } else if (hooks_.fiscal.FiscalCashOut) {
        Ignoring([&] { hooks_.fiscal.FiscalCashOut(x); });
    }
    Beep();
    return res;
}

const records::AListOplIIgri* OrderWithReceiptNumber(const records::History& history, int32_t number)
{
    // Numbers come round again after 999999 and after a reset at the
    // closing: the newest is the one the operator means.
    for (auto it = history.OrderHistory.rbegin(); it != history.OrderHistory.rend(); ++it)
        if ((*it)->NChet == number)
            return it->get();
    return nullptr;
}

bool CashDesk::Pechat_ChekaClick()
{
    if (!hooks_.inputText)
        return false;
    const QString caption = QStringLiteral("Печать чека");
    // The newest record's NChet is proposed; an empty history proposes nothing.
    const QString proposed
        = st_.History.OrderHistory.empty() ? QString() : QString::number(st_.History.OrderHistory.back()->NChet);
    const std::optional<QString> typed = hooks_.inputText(caption, QStringLiteral("Номер чека: "), proposed);
    if (!typed)
        return false;
    bool ok = false;
    // Text that is not a number fails toInt, so the not-found message repeats what was typed.
    const int32_t number = typed->trimmed().toInt(&ok);
    const records::AListOplIIgri* order = ok ? OrderWithReceiptNumber(st_.History, number) : nullptr;
    if (!order) {
        ShowMsg(QStringLiteral("Чек № %1 не найден в истории заказов.").arg(typed->trimmed()));
        return false;
    }
    if (!hooks_.fiscal.printReceipt)
        return false;
    // A missing printer hook, or an exception from the printer, returns false with no message and
    // no beep.
    try {
        hooks_.fiscal.printReceipt(*order);
    } catch (...) {
        return false;
    }
    Beep();
    return true;
}

} // namespace kirvo::cashdesk
