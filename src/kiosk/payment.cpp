#include "kiosk/payment.h"

#include "kiosk/gamesession.h"

#include "cards/discount.h"
#include "db/dblink.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "net/mail.h"
#include "records/actionlog.h"
#include "records/datetime.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace kirvo::kiosk {

using money::ParseAmount;
using money::PriceText;
using money::RoundPrice;
using money::ToDecimalPoint;

int32_t NextOrderNumber(int32_t& counter)
{
    if (counter < 0 || counter > 999999)
        counter = 0;
    if (counter == 999999)
        counter = 0;
    return ++counter;
}

// ---------------------------------------------------------------------------
// The card terminal

namespace {

constexpr int kTerminalLogAction = 86;
constexpr int kTerminalLogTable = 9;

bool PreparationFailed(int code)
{
    return code >= -9999 && code <= -1 && code != -5;
}

bool AuthorisationRefused(int code)
{
    return code < 0 && !(code >= -10999 && code <= -10000);
}

QString DeclineText(int code, const QString& description, const QString& prompt)
{
    QStringList said;
    for (const QString& part : {description.trimmed(), prompt.trimmed()})
        if (!part.isEmpty())
            said << part;
    QString text = QStringLiteral("Оплата нет");
    if (!said.isEmpty())
        text += QStringLiteral(": ") + said.join(QStringLiteral(" - "));
    return text + QStringLiteral(" (код %1)").arg(code);
}

} // namespace

CardCharge ChargeCard(const CardTerminalUse& use, double sum)
{
    CardCharge c;
    const auto log = [&use](const QString& note) {
        if (use.logAction)
            use.logAction(kTerminalLogAction, kTerminalLogTable, 0, note);
        else
            records::LogAction(kTerminalLogAction, kTerminalLogTable, 0, note);
    };
    if (!use.terminal) {
        // No driver: the card cannot be charged, so nothing may be booked
        // as paid by card.
        c.message = GetTextN(1188);
        log(c.message);
        return c;
    }
    PaymentTerminal& t = *use.terminal;
    const int prepared = t.PrepareOnLineAuthorization(0);
    const QString said = t.ResultDescription() + QStringLiteral(" - ") + t.ResultPrompt();
    log(said);
    if (PreparationFailed(prepared)) {
        c.message = GetTextN(1190) + QStringLiteral(": ") + said;
        return c;
    }
    const int authorised = t.OnLineAuthorization(use.currency, sum);
    if (AuthorisationRefused(authorised)) {
        // The terminal says why it declined (no funds, wrong PIN, no link
        // to the bank): the operator needs that to tell the visitor, and
        // the log keeps it for the day's reconciliation.
        c.message = DeclineText(authorised, t.ResultDescription(), t.ResultPrompt());
        log(c.message);
        return c;
    }
    c.approved = true;
    return c;
}

// ---------------------------------------------------------------------------
// The payment method dialog

namespace {

// The amount a field stands for while the fields follow each other: what
// holds no number counts as nothing.
double FieldAmount(const QString& text)
{
    const double v = ParseAmount(text);
    return v < 0 ? 0.0 : RoundPrice(v);
}

QString AmountText(double v)
{
    return ToDecimalPoint(PriceText(v));
}

} // namespace

PaymentMethodForm::PaymentMethodForm(double amount, CardTerminalUse terminal)
    : amount_(amount)
    , terminal_(std::move(terminal))
    , summa_(money::FormatMoney(amount))
{
}

void PaymentMethodForm::SetCash(const QString& text)
{
    cash_ = text;
    CashChanged();
}

void PaymentMethodForm::SetCashless(const QString& text)
{
    cashless_ = text;
    CashlessChanged();
}

void PaymentMethodForm::CashChanged()
{
    const double diff = amount_ - FieldAmount(cash_);
    if (active_ == Field::Cash)
        SetCashless(diff > 0 ? AmountText(diff) : QString());
    ChangeFollows();
}

void PaymentMethodForm::CashlessChanged()
{
    const double diff = amount_ - FieldAmount(cashless_);
    if (active_ == Field::Cashless)
        SetCash(diff > 0 ? AmountText(diff) : QString());
    ChangeFollows();
}

// The change is what both fields together hold above the amount: 100 in
// cash and 179 by card for 270 leave 9 to give back, even when the card part
// was typed without the cash field following it. Only cash gives change: a
// card part above the amount (refused at paying) adds nothing to it.
void PaymentMethodForm::ChangeFollows()
{
    const double byCard = std::min(FieldAmount(cashless_), amount_);
    const double over = RoundPrice(FieldAmount(cash_) + byCard - amount_);
    change_ = over > 0 ? AmountText(over) : QString();
}

void PaymentMethodForm::AllCash()
{
    SetCash(AmountText(amount_));
    SetCashless(AmountText(0));
}

void PaymentMethodForm::AllCashless()
{
    SetCashless(AmountText(amount_));
    SetCash(AmountText(0));
}

PaymentMethodForm::PayStep PaymentMethodForm::Pay()
{
    message_.clear();
    if (ParseAmount(cash_) < 0 && ParseAmount(cashless_) < 0)
        return PayStep::NothingEntered;
    const double cash = RoundPrice(ParseAmount(cash_));
    const double cashless = RoundPrice(ParseAmount(cashless_));
    const double change = RoundPrice(std::max(cash, 0.0) + std::max(cashless, 0.0) - amount_);
    // The card is never charged more than the amount: the excess could
    // only come back as cash from the drawer.
    if (cashless > amount_ + 0.005) {
        cashPaid_ = 0;
        changeGiven_ = 0;
        message_ = QStringLiteral("Безналичная часть (%1) больше суммы к оплате (%2). С карты списывается не больше "
                                  "суммы, сдача даётся только с наличных.")
                       .arg(money::FormatMoney(cashless), money::FormatMoney(amount_));
        return PayStep::CashlessOverAmount;
    }
    // An order is recorded as paid in full: what the two fields hold
    // together must cover the amount, or part of it would be booked as
    // taken without being taken. Change is given out of cash only: a card
    // is never charged more than the amount.
    if (std::max(cash, 0.0) + std::max(cashless, 0.0) < amount_ - 0.005) {
        cashPaid_ = 0;
        changeGiven_ = 0;
        return PayStep::NotCovered;
    }
    if (terminal_.inUse && cashless >= 0.01) {
        const CardCharge charge = ChargeCard(terminal_, cashless);
        if (!charge.approved) {
            // The card was not charged: nothing is booked, the operator
            // may take cash or close the dialog.
            message_ = charge.message;
            cashPaid_ = 0;
            changeGiven_ = 0;
            return PayStep::Declined;
        }
    }
    cashPaid_ = cash < 0 ? 0 : cash;
    changeGiven_ = change < 0 ? 0 : change;
    return PayStep::Paid;
}

// ---------------------------------------------------------------------------
// PayForGame

namespace {

// A game's program must name an existing file (the launch follows the same
// rule).
bool ProgramFileMissing(const QString& putExe)
{
    return putExe.isEmpty() || !QFileInfo(putExe).isFile();
}

// Runs a printing or mail step; its failure does not undo the payment.
template <class F> void Ignoring(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    } catch (...) {
    }
}

} // namespace

Payment::Payment(app::Station& station, PaymentHooks hooks)
    : st_(station)
    , hooks_(std::move(hooks))
{
}

double Payment::Now() const
{
    return hooks_.now ? hooks_.now() : ServerNow();
}

bool Payment::PayForGame(const records::AListIgri& game, double& amountDue, double gameStartTime)
{
    lastOrder_ = nullptr;
    CashPaid = 0;
    ChangeGiven = 0;
    if (amountDue <= 0)
        return true;
    records::Settings& s = st_.Settings;
    const double price = amountDue;
    double due = amountDue;

    // The card step. The discount rules write the holder's percent while
    // they work it out; a payment that does not go through leaves the
    // holder as it was.
    cards::CardDiscount card;
    records::AListOplIIgri prepared;
    int touchedRow = -1;
    uint8_t percentBefore = 0;
    const auto undoCard = [&] {
        if (touchedRow >= 0 && touchedRow < s.CardHolderList.size())
            s.CardHolderList[touchedRow].Skidka = percentBefore;
    };
    if (s.CheckBox_IspDK) {
        const auto dialog = [&](records::AListOplIIgri& order) {
            const bool accepted = hooks_.cardDialog ? hooks_.cardDialog(order) : false;
            for (int i = 0; i < s.CardHolderList.size() && accepted && !order.Kod.isEmpty(); ++i) {
                if (s.CardHolderList[i].Kod == order.Kod) {
                    touchedRow = i;
                    percentBefore = s.CardHolderList[i].Skidka;
                    break;
                }
            }
            return accepted;
        };
        card = cards::ApplyCardDiscount(due, s.CardHolderList, s.NarSkidList, cards::DiscountOptions::From(s), prepared,
                                        dialog);
        if (card.refused) {
            undoCard();
            return false;
        }
        if (card.holder >= 0)
            due = card.toPay;
    }

    // The payment method.
    const bool handOver = s.DbMode == db::kDbServer && s.Check_RabAntiKafe && s.CheckBox_IspDK;
    if (s.CheckBox_IspSposOpl && due >= 0.01 && !handOver) {
        CashPaid = due;
        CardTerminalUse terminal;
        terminal.inUse = s.Check_IspPayCARD != 0;
        terminal.currency = s.Edit_KodVal;
        terminal.terminal = hooks_.terminal;
        if (hooks_.logAction)
            terminal.logAction = hooks_.logAction;
        PaymentMethodForm form(due, terminal);
        if (!hooks_.paymentMethodDialog || !hooks_.paymentMethodDialog(form)) {
            CashPaid = 0;
            undoCard();
            return false;
        }
        CashPaid = form.CashPaid();
        ChangeGiven = form.ChangeGiven();
    }

    if (ProgramFileMissing(game.PutEXE)) {
        CashPaid = 0;
        ChangeGiven = 0;
        undoCard();
        return false;
    }

    // The order and its one line.
    records::AListOplIIgri order;
    order.ID = 0;
    order.NChet = NextOrderNumber(s.SpinEdit_NomCheta);
    const records::AListKlSkid* holder = card.holder >= 0 ? &s.CardHolderList[card.holder] : nullptr;
    if (holder) {
        order.Kod = holder->Kod;
        order.IDKL = holder->ID;
        order.FIO = money::CleanText(holder->FIO);
        order.Tel = money::CleanText(holder->Tel);
        order.Email = money::CleanText(holder->Email);
    }
    order.DT_Opl = Now();
    order.Stoim = price;
    order.Skidka = card.percent;
    order.SumSk = card.discount;
    order.Avans = s.Check_RabAntiKafe ? 0.0 : card.newAdvance;
    order.StoimItg = due;
    order.Nalich = CashPaid >= 0.01 ? RoundPrice(CashPaid) : 0.0;
    order.Sdacha = ChangeGiven;
    order.ID_Adm = st_.CurrentOperator.ID;
    order.Naim_Adm = st_.CurrentOperator.Naim;
    records::AListKIgri line;
    line.DT_Zap = gameStartTime > 9999 ? gameStartTime : order.DT_Opl;
    line.NameIgri = game.Name;
    line.VremIgr = 0;
    line.Kol = 1;
    line.Stoim = price;
    order.PLKIgri.push_back(std::move(line));
    records::AListOplIIgri& recorded = st_.History.appendOrder(std::move(order));
    lastOrder_ = &recorded;

    // The card holder's counters.
    if (card.holder >= 0) {
        cards::BookCardPayment(s.CardHolderList[card.holder], due, card.discount, card.newAdvance);
        if (hooks_.cardHolderBooked)
            hooks_.cardHolderBooked(card.holder);
    }

    // The cash counters.
    st_.History.KassaSumma = RoundPrice(st_.History.KassaSumma + due);
    st_.History.KassaNalich = RoundPrice(st_.History.KassaNalich + CashPaid - ChangeGiven);
    amountDue = due;

    // Receipts and the mail go out only once the order and its receipt
    // number are on disk: a receipt for an order that a crash could still
    // lose would leave the takings on paper and not in the history, and
    // the next sale would reuse its number. The window does not wait: the
    // receipts follow when the writer says so.
    const bool fiscal = s.Check_IspFisReg != 0;
    const bool paper = s.SpinEdit_KolCopChek > 0;
    if (hooks_.recordOrder) {
        std::weak_ptr<int> alive = alive_;
        hooks_.recordOrder([this, alive, order = recorded, fiscal, paper] {
            if (alive.lock())
                IssueReceipts(order, fiscal, paper);
        });
    } else {
        IssueReceipts(recorded, fiscal, paper);
    }

    ChangeGiven = 0;
    CashPaid = 0;
    return true;
}

void Payment::IssueReceipts(const records::AListOplIIgri& order, bool fiscal, bool paper)
{
    // A failure here does not undo the payment.
    const records::Settings& s = st_.Settings;
    if (fiscal && hooks_.printFiscalReceipt)
        Ignoring([&] { hooks_.printFiscalReceipt(order); });
    if (paper && hooks_.printReceipt)
        Ignoring([&] { hooks_.printReceipt(order); });

    // The mail to the card holder.
    QString body;
    if (s.Check_OtprEmailVV && net::MailSettingsComplete(s) && hooks_.buildMailBody)
        Ignoring([&] { body = hooks_.buildMailBody(order); });
    if (const std::optional<net::MailNotice> n = net::PlayedGameMail(st_.Settings, body, order.Email);
        n && hooks_.sendMail)
        Ignoring([&] { hooks_.sendMail(n->subject, n->body, n->to); });
}

void ConnectPayment(GameSession& session, Payment& payment)
{
    GameSession* s = &session;
    Payment* p = &payment;
    session.hooks().pay = [s, p] {
        const records::AListIgri* g = s->CurrentGame();
        // The game left the catalogue meanwhile: there is nothing to name
        // on the order.
        if (!g)
            return s->AmountDue <= 0;
        return p->PayForGame(*g, s->AmountDue, s->GameStartTime);
    };
    // The order goes to the session's background writer; its receipts
    // follow once it is on disk.
    payment.hooks().recordOrder = [s](std::function<void()> then) { s->SaveHistory(std::move(then)); };
}

} // namespace kirvo::kiosk
