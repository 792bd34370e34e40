/*
 * Computes a card holder's discount on a payment and books the payment on the holder.
 * ApplyCardDiscount runs the card dialog through a caller-given runner and finds the holder by the
 * code the dialog put into the order. It then passes to DiscountForHolder, which picks the
 * percent, takes it off the amount and settles the rest against the holder's advance.
 * BookCardPayment later writes the paid amount, the discount and the new advance into the holder
 * and marks it changed. Every intermediate amount goes through RoundPrice.
 */
#include "cards/discount.h"

#include "db/dblink.h"
#include "money/amounts.h"

#include <cmath>

namespace kirvo::cards {

using money::RoundPrice;

DiscountOptions DiscountOptions::From(const records::Settings& s)
{
    DiscountOptions o;
    o.cardsInUse = s.CheckBox_IspDK != 0;
    o.progressive = s.RadioBox_SkidDK == 1;
    o.playOnlyWithCard = s.Check_IgrpoDK != 0;
    o.refuseBelowAdvance = s.Check_ZapIgrMenAvans != 0;
    // Handing over needs both Check_RabAntiKafe and the server database. With it,
    // DiscountForHolder leaves the advance unspent.
    o.handOver = s.Check_RabAntiKafe != 0 && s.DbMode == db::kDbServer;
    o.payBeforeGame = s.Radio_ProizvOpl == 1;
    return o;
}

uint8_t CardPercent(uint8_t own, double summa, const QList<records::AListNarSkid>& table, bool progressive)
{
    uint8_t p = own;
    if (!progressive)
        return p;
    // The last row in list order whose Summa is strictly below the total wins. With rows (1000, 5)
    // and (5000, 10), a total of 3000 gives 5, 6000 gives 10, and exactly 1000 keeps the card's
    // own percent.
    for (const records::AListNarSkid& row : table)
        if (row.Summa < summa)
            p = row.Skidka;
    return p;
}

CardDiscount DiscountForHolder(records::AListKlSkid& holder, double amountDue,
                               const QList<records::AListNarSkid>& table, const DiscountOptions& o)
{
    CardDiscount r;
    double a = amountDue;
    const uint8_t p = CardPercent(holder.Skidka, holder.Summa, table, o.progressive);
    // The holder's stored percent is overwritten with the result.
    holder.Skidka = p;
    r.percent = p;
    if (p > 0) {
        r.discount = RoundPrice(p / 100.0 * a);
        a = RoundPrice(a - r.discount);
    }
    // The advance must exceed the amount still due by at least 0.01.
    if (o.refuseBelowAdvance && RoundPrice(holder.Avans - a) < 0.01) {
        r.refused = true;
        r.toPay = a;
        r.newAdvance = holder.Avans;
        return r;
    }
    if (o.handOver) {
        r.newAdvance = holder.Avans;
    } else {
        // The advance pays first. With 300 due and an advance of 500, toPay is 0 and the advance
        // becomes 200. With an advance of 100, toPay is 200 and the advance becomes 0.
        const double rest = RoundPrice(holder.Avans - a);
        if (rest >= 0.01) {
            a = 0;
            r.newAdvance = rest;
        } else {
            a = RoundPrice(std::fabs(rest));
            r.newAdvance = 0;
        }
    }
    r.toPay = a;
    return r;
}

CardDiscount ApplyCardDiscount(double amountDue, QList<records::AListKlSkid>& holders,
                               const QList<records::AListNarSkid>& table, const DiscountOptions& o,
                               records::AListOplIIgri& order, const CardDialogRunner& runDialog)
{
    CardDiscount r;
    r.toPay = amountDue;
    // No dialog runs when cards are off or the amount is not above 0 (NaN included); the full
    // amount stays due.
    if (!o.cardsInUse || !(amountDue > 0))
        return r;
    order = records::AListOplIIgri();
    order.StoimItg = amountDue;
    // Without a runner the card counts as not presented.
    const bool confirmed = runDialog ? runDialog(order) : false;
    if (!confirmed && o.playOnlyWithCard) {
        r.refused = true;
        return r;
    }
    if (confirmed && !order.Kod.isEmpty()) {
        for (int i = 0; i < holders.size(); ++i) {
            if (holders[i].Kod == order.Kod) {
                r.holder = i;
                break;
            }
        }
    }
    // With no matching holder the full amount stands. It is refused only when a card is required
    // and payment comes before the game.
    if (r.holder < 0) {
        if (o.playOnlyWithCard && o.payBeforeGame)
            r.refused = true;
        return r;
    }
    CardDiscount d = DiscountForHolder(holders[r.holder], amountDue, table, o);
    d.holder = r.holder;
    return d;
}

void BookCardPayment(records::AListKlSkid& holder, double paid, double discount, double newAdvance)
{
    holder.Avans = newAdvance;
    // Summa grows by what was paid, and CardPercent compares this total with the progressive table
    // on the next payment.
    holder.UtogSm = RoundPrice(RoundPrice(paid) + holder.UtogSm);
    holder.SmSkid = RoundPrice(holder.SmSkid + discount);
    holder.Summa = RoundPrice(RoundPrice(paid) + holder.Summa);
    holder.Izm = true;
}

} // namespace kirvo::cards
