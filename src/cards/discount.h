#pragma once
// The discount rules of a payment: the percent a holder gets (fixed or
// progressive by the threshold table), the discount, the advance that pays
// first, and the holder's counters booked after the order is recorded.
//
// Every step rounds with RoundPrice exactly where the rules say so; nothing
// else is rounded.
#include "records/history.h"
#include "records/settings.h"

#include <QList>
#include <QString>
#include <functional>

namespace kirvo::cards {

// The settings the discount rules read.
struct DiscountOptions {
    bool cardsInUse = false;         // CheckBox_IspDK
    bool progressive = false;        // RadioBox_SkidDK = 1
    bool playOnlyWithCard = false;   // Check_IgrpoDK
    bool refuseBelowAdvance = false; // Check_ZapIgrMenAvans
    // Payments are handed to the sibling program: Check_RabAntiKafe with
    // DbMode 2. The advance then stays untouched here.
    bool handOver = false;
    bool payBeforeGame = false; // Radio_ProizvOpl = 1

    static DiscountOptions From(const records::Settings& s);
};

// The percent of a holder with counter `summa`: with the progressive kind,
// the percent of the last row (in table order) whose sum lies strictly
// below `summa`; else, and when no row qualifies, `own`.
uint8_t CardPercent(uint8_t own, double summa, const QList<records::AListNarSkid>& table, bool progressive);

// What the card step of a payment decided.
struct CardDiscount {
    bool refused = false;  // the payment ends without an order
    int holder = -1;       // row of the register, -1 without a holder
    uint8_t percent = 0;   // p
    double discount = 0;   // D
    double toPay = 0;      // A'
    double newAdvance = 0; // the holder's balance after this payment
};

// Step 5 for a holder that was found: writes the percent into the holder's
// Skidka and works out D, A' and the new balance from the amount due.
CardDiscount DiscountForHolder(records::AListKlSkid& holder, double amountDue,
                               const QList<records::AListNarSkid>& table, const DiscountOptions& o);

// The card entry dialog in its payment use, as ApplyCardDiscount runs it:
// given the order record in preparation (which the dialog fills), returns
// whether it was confirmed; the code entered is in order.Kod afterwards
// (empty when cancelled).
using CardDialogRunner = std::function<bool(records::AListOplIIgri& order)>;

// The card step of a payment for amount due `amountDue`. Runs only with
// cards in use and an amount above 0 (else the amount is passed through
// untouched and no dialog is shown). `order` is cleared, gets the amount as
// its final amount and is filled by the dialog. The holder is looked up in
// `holders` by the exact code; its Skidka becomes the percent.
CardDiscount ApplyCardDiscount(double amountDue, QList<records::AListKlSkid>& holders,
                               const QList<records::AListNarSkid>& table, const DiscountOptions& o,
                               records::AListOplIIgri& order, const CardDialogRunner& runDialog);

// Books a recorded payment on the holder: the new balance; what was paid
// (`paid`, A') counts toward UtogSm and Summa, the discount toward SmSkid.
// The part paid from the advance counts toward neither.
void BookCardPayment(records::AListKlSkid& holder, double paid, double discount, double newAdvance);

} // namespace kirvo::cards
