#pragma once
// Taking the money for one game: the receipt number, the payment method
// rules (cash, cashless, change, the card terminal), and PayForGame, which
// runs the card step, the payment method, records the paid order and books
// the card holder and the cash counters.
//
// The dialogs, the terminal, the printers and the mail are reached through
// hooks, so the rules run (and are tested) without a window.
#include "app/station.h"
#include "records/games.h"
#include "records/history.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kirvo::kiosk {

class GameSession;

// The next receipt number from the counter SpinEdit_NomCheta: a counter
// below 0 or above 999999 is first set to 0; then it grows by one. After
// 999999 comes 1 (receipts show at most six digits).
int32_t NextOrderNumber(int32_t& counter);

// The payment terminal as the payment uses it: a payment is prepared, then
// authorised. Results are the driver's codes (0 success).
class PaymentTerminal {
public:
    virtual ~PaymentTerminal() = default;
    // OperationType := operationType (0 payment), PrepareOnLineAuthorization.
    virtual int PrepareOnLineAuthorization(int operationType) = 0;
    virtual QString ResultDescription() = 0;
    virtual QString ResultPrompt() = 0;
    // Currency := currency, Sum := sum, OnLineAuthorization.
    virtual int OnLineAuthorization(const QString& currency, double sum) = 0;
};

// The card terminal as the payment method dialog reaches it.
struct CardTerminalUse {
    bool inUse = false;                  // Check_IspPayCARD
    QString currency;                    // Edit_KodVal
    PaymentTerminal* terminal = nullptr; // null: no driver on this station
    // Action log (action, table, record id, note); records::LogAction when unset.
    std::function<void(int, int, int, const QString&)> logAction;
};

// What the terminal said about one card payment.
struct CardCharge {
    bool approved = false;
    QString message; // what the dialog shows when it was not approved
};

// Charges `sum` through the terminal. A preparation error (−9999…−1 except
// −5) or an authorisation below 0 outside −10999…−10000 is a refusal; every
// preparation is logged (action 86, table 9) with the terminal's description
// and prompt joined by " - ". A declined authorisation reads "Оплата нет",
// the terminal's reason and its code, and is logged the same way. Without a
// terminal the charge is refused with text 1188.
CardCharge ChargeCard(const CardTerminalUse& use, double sum);

// The rules of the payment method dialog (AForm14): the amount, the cash,
// cashless and change fields as texts, which field the operator works in,
// and the payment itself. The dialog shows the texts and calls these on the
// operator's actions.
class PaymentMethodForm {
public:
    enum class Field { None, Cash, Cashless };

    explicit PaymentMethodForm(double amount, CardTerminalUse terminal = {});

    double amount() const { return amount_; }
    const QString& summaText() const { return summa_; }       // Edit_Summa
    const QString& cashText() const { return cash_; }         // Edit_Nal
    const QString& cashlessText() const { return cashless_; } // Edit_Elektr
    const QString& changeText() const { return change_; }     // Edit_Sdach
    Field active() const { return active_; }

    // A click in a field makes it the one the other follows.
    void Activate(Field f) { active_ = f; }
    // The field's text changed (typed, or from the numeric pad).
    void SetCash(const QString& text);
    void SetCashless(const QString& text);
    // F11: everything in cash; F12: everything cashless.
    void AllCash();
    void AllCashless();

    enum class PayStep {
        NothingEntered, // neither field holds a number: the dialog stays as it is
        NotCovered,     // cash and cashless together are less than the amount: it stays open
        // the cashless part is more than the amount: refused, the dialog
        // stays open with message() (change comes only from cash)
        CashlessOverAmount,
        Declined, // the terminal refused the card: the dialog stays open with message()
        Paid,     // the dialog closes as paid
    };
    // Enter or the pay button.
    PayStep Pay();

    // After Pay: the cash handed over and the change given (never negative).
    double CashPaid() const { return cashPaid_; }
    double ChangeGiven() const { return changeGiven_; }
    // The terminal's message after a refusal.
    const QString& message() const { return message_; }

private:
    void CashChanged();
    void CashlessChanged();
    void ChangeFollows();

    double amount_;
    CardTerminalUse terminal_;
    QString summa_, cash_, cashless_, change_;
    // The dialog opens with the focus in the cash field, so what is typed
    // there first is followed by the cashless field: the part not paid in
    // cash is what the card terminal is asked for.
    Field active_ = Field::Cash;
    double cashPaid_ = 0;
    double changeGiven_ = 0;
    QString message_;
};

// What the payment needs from the rest of the program. Every hook may be
// left empty.
struct PaymentHooks {
    // The card entry dialog in its payment use: fills the order in
    // preparation (its code in Kod); true when a card was accepted.
    std::function<bool(records::AListOplIIgri& order)> cardDialog;
    // The payment method dialog (AForm14) over `form`: true when it closed
    // as paid, false when closed without paying (Esc). Unset: closed
    // without paying.
    std::function<bool(PaymentMethodForm& form)> paymentMethodDialog;
    // The card terminal, when the station has one.
    PaymentTerminal* terminal = nullptr;
    // Puts the history with the new order (and the receipt number it
    // took) on disk, and calls `then` on this thread once it is there. No
    // receipt leaves the station before: the fiscal receipt, the paper one
    // and the mail run in `then`. Unset: `then` runs at once.
    std::function<void(std::function<void()> then)> recordOrder;
    // The fiscal receipt and the paper receipt of a recorded order. Failures
    // (exceptions included) do not undo the payment.
    std::function<void(const records::AListOplIIgri&)> printFiscalReceipt;
    std::function<void(const records::AListOplIIgri&)> printReceipt;
    // The mail body of an order (empty: no mail) and the sender.
    std::function<QString(const records::AListOplIIgri&)> buildMailBody;
    std::function<void(const QString& subject, const QString& body, const QString& to)> sendMail;
    // A card holder's counters changed (the register stores them).
    std::function<void(int row)> cardHolderBooked;
    // Action log; records::LogAction when unset.
    std::function<void(int action, int table, int id, const QString& note)> logAction;
    // Current date-time; ServerNow when unset.
    std::function<double()> now;
};

class Payment {
public:
    Payment(app::Station& station, PaymentHooks hooks = {});

    PaymentHooks& hooks() { return hooks_; }

    // Takes the money for `game`. `amountDue` is the price chosen; it
    // becomes the amount finally paid. `gameStartTime` is the start of the
    // game when it runs already (payment after the game), else 0. True when
    // the game may go on: nothing was due, or the order was paid and
    // recorded (lastOrder()). False when cancelled or refused: then the
    // history, the card holders and the counters are as they were.
    // The receipts and the mail of the order follow once recordOrder says
    // the order is on disk (after this returns, when the disk is slow).
    bool PayForGame(const records::AListIgri& game, double& amountDue, double gameStartTime);

    // The order the last PayForGame recorded; null when it recorded none.
    records::AListOplIIgri* lastOrder() const { return lastOrder_; }

    // CashPaid and ChangeGiven live from the payment method dialog to the
    // end of one payment.
    double CashPaid = 0;
    double ChangeGiven = 0;

private:
    double Now() const;
    // The receipts and the mail of `order`, with the choices made when it
    // was paid.
    void IssueReceipts(const records::AListOplIIgri& order, bool fiscal, bool paper);

    app::Station& st_;
    PaymentHooks hooks_;
    records::AListOplIIgri* lastOrder_ = nullptr;
    // Receipts that wait for the disk find out whether the payment still
    // exists.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Makes `payment` the session's payment routine, before or after the game
// as the settings say: the current game, its amount due and, after the
// game, its start time. Only for a station whose payment dialogs exist: a
// session without a payment routine refuses starts that cost money. Both
// must outlive the connection.
void ConnectPayment(GameSession& session, Payment& payment);

} // namespace kirvo::kiosk
