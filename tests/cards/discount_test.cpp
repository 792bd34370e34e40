// The discount rules: percent, discount, advance and booking as one table;
// the card step around them; the threshold table; the counter resets.
#include "cards/discount.h"
#include "cards/resets.h"
#include "cards/thresholds.h"
#include "cardstestutil.h"
#include "i18n/dialogs.h"

#include <gtest/gtest.h>

namespace kirvo::cards {
namespace {

using records::AListKlSkid;
using records::AListNarSkid;
using records::AListOplIIgri;
using test::CardTexts;
using test::Day;

// Two thresholds: a sum above 1000 gives 5 percent, and above 5000 gives 10. Reaching a sum
// exactly is not enough, as the cases below show.
const QList<AListNarSkid> kSteps = {{0, 1000, 5, 0}, {0, 5000, 10, 0}};

// One row of the rules table. For example, "fixed, advance larger" takes 10% of 300, which is 30,
// leaving 270; the 500 advance covers that, so nothing is paid and 230 remains. "rounded discount"
// takes 15% of 333.33, which is 49.9995, rounded to 50, leaving 283.33.
struct DiscountCase {
    const char* name;
    bool progressive;
    QList<AListNarSkid> table;
    uint8_t own;  // the holder's Skidka
    double summa; // the holder's Summa
    double avans; // the holder's Avans
    double due;   // A
    // When the advance does not exceed the discounted amount, the payment is refused: 270 against
    // 270 is refused, 270.01 is allowed and leaves 0.01.
    bool refuseBelowAdvance;
    // When handing over, the advance is not spent: the full 270 is paid and the 500 stays.
    bool handOver;
    // expected
    bool refused;
    uint8_t percent;
    double discount;
    double toPay;
    double balance;
};

// clang-format off
const DiscountCase kDiscountCases[] = {
    // name                         prog  table   own  summa     avans   due     refuse hand  | refused p   D      A'      balance
    {"fixed, advance larger",       false, {},      10, 0,        500,    300,    false, false, false, 10, 30,    0,      230},
    {"fixed, advance smaller",      false, {},      10, 0,        100,    300,    false, false, false, 10, 30,    170,    0},
    {"advance smaller, refused",    false, {},      10, 0,        100,    300,    true,  false, true,  10, 30,    270,    100},
    {"advance equal, refused",      false, {},      10, 0,        270,    300,    true,  false, true,  10, 30,    270,    270},
    {"advance 0.01 more, allowed",  false, {},      10, 0,        270.01, 300,    true,  false, false, 10, 30,    0,      0.01},
    {"advance equal, not refusing", false, {},      10, 0,        270,    300,    false, false, false, 10, 30,    0,      0},
    {"advance 0.01 short",          false, {},      10, 0,        269.99, 300,    false, false, false, 10, 30,    0.01,   0},
    {"no advance, no percent",      false, {},      0,  0,        0,      300,    false, false, false, 0,  0,     300,    0},
    {"rounded discount",            false, {},      15, 0,        0,      333.33, false, false, false, 15, 50,    283.33, 0},
    {"threshold exactly reached",   true,  kSteps,  3,  1000,     0,      100,    false, false, false, 3,  3,     97,     0},
    {"threshold passed by 0.01",    true,  kSteps,  3,  1000.01,  0,      100,    false, false, false, 5,  5,     95,     0},
    {"highest threshold passed",    true,  kSteps,  3,  7000,     0,      100,    false, false, false, 10, 10,    90,     0},
    {"below every threshold",       true,  kSteps,  0,  999,      0,      100,    false, false, false, 0,  0,     100,    0},
    {"progressive, empty table",    true,  {},      7,  7000,     0,      100,    false, false, false, 7,  7,     93,     0},
    {"fixed ignores the table",     false, kSteps,  2,  7000,     0,      100,    false, false, false, 2,  2,     98,     0},
    // A table edited out of order: the last qualifying row in table order wins.
    {"unsorted table",              true,  {{0, 5000, 10, 0}, {0, 1000, 5, 0}}, 0, 7000, 0, 100, false, false, false, 5, 5, 95, 0},
    {"handed over keeps advance",   false, {},      10, 0,        500,    300,    false, true,  false, 10, 30,    270,    500},
};
// clang-format on

TEST(CardDiscountTable, EveryCaseOfTheRules)
{
    // The 0.01 rounding set by CardTexts is what RoundPrice applies in the expectations below.
    CardTexts texts;
    for (const DiscountCase& c : kDiscountCases) {
        SCOPED_TRACE(c.name);
        AListKlSkid h;
        h.Skidka = c.own;
        h.Summa = c.summa;
        h.Avans = c.avans;
        // Nonzero starting totals show that booking adds to them rather than replacing them.
        h.SmSkid = 12.5;
        h.UtogSm = 1000;
        DiscountOptions o;
        o.cardsInUse = true;
        o.progressive = c.progressive;
        o.refuseBelowAdvance = c.refuseBelowAdvance;
        o.handOver = c.handOver;
        // Besides returning the result, DiscountForHolder writes the chosen percent into h.Skidka,
        // even on a refusal.
        const CardDiscount d = DiscountForHolder(h, c.due, c.table, o);
        EXPECT_EQ(d.refused, c.refused);
        EXPECT_EQ(d.percent, c.percent);
        EXPECT_EQ(h.Skidka, c.percent) << "the percent is written to the holder, also on a refusal";
        EXPECT_DOUBLE_EQ(d.discount, c.discount);
        // A refused payment is not booked, so the advance and the sum keep their starting values.
        if (c.refused) {
            EXPECT_DOUBLE_EQ(h.Avans, c.avans);
            EXPECT_DOUBLE_EQ(h.Summa, c.summa);
            continue;
        }
        EXPECT_DOUBLE_EQ(d.toPay, c.toPay);
        EXPECT_DOUBLE_EQ(d.newAdvance, c.balance);

        // Booking adds toPay to Summa and UtogSm, adds the discount to SmSkid, and sets Avans to
        // the new balance. For "fixed, advance smaller", Summa becomes 170, UtogSm 1170 and SmSkid
        // 42.5.
        BookCardPayment(h, d.toPay, d.discount, d.newAdvance);
        EXPECT_DOUBLE_EQ(h.Avans, c.balance);
        // Only what was paid counts; the part paid from the advance does not.
        EXPECT_DOUBLE_EQ(h.Summa, money::RoundPrice(c.summa + c.toPay));
        EXPECT_DOUBLE_EQ(h.UtogSm, money::RoundPrice(1000 + c.toPay));
        EXPECT_DOUBLE_EQ(h.SmSkid, money::RoundPrice(12.5 + c.discount));
    }
}

TEST(CardDiscountTable, BookingRoundsEachStep)
{
    CardTexts texts;
    AListKlSkid h;
    h.Summa = 0.1;
    h.UtogSm = 0.2;
    h.SmSkid = 0.1;
    // Each sum is rounded as it is booked, so 0.1 + 0.2 is stored as 0.3. The advance is replaced
    // by 3, and Izm marks the holder as changed.
    BookCardPayment(h, 0.2, 0.2, 3);
    // 0.1 + 0.2 is 0.30000000000000004 unrounded.
    EXPECT_EQ(h.Summa, 0.3);
    EXPECT_EQ(h.UtogSm, 0.4);
    EXPECT_EQ(h.SmSkid, 0.3);
    EXPECT_EQ(h.Avans, 3);
    EXPECT_TRUE(h.Izm);
}

// The card step around the rules: when the dialog runs, what it returns and
// which holder it finds.
class CardStep : public ::testing::Test {
protected:
    // Holder 0 has code 12345 at 10 percent, and holder 1 has code 1234 at 20 percent, so only an
    // exact match separates them.
    CardStep()
    {
        o.cardsInUse = true;
        AListKlSkid a;
        a.Kod = QStringLiteral("12345");
        a.Skidka = 10;
        a.Avans = 0;
        AListKlSkid b;
        b.Kod = QStringLiteral("1234");
        b.Skidka = 20;
        holders = {a, b};
    }

    // A dialog that confirms with `code` (or cancels when nullopt).
    CardDialogRunner Dialog(std::optional<QString> code)
    {
        // Counts each showing and keeps the total and name that the dialog was given. A nullopt
        // code cancels; otherwise the code is written into the order and confirmed.
        return [this, code](AListOplIIgri& order) {
            ++shown;
            seenFinal = order.StoimItg;
            seenFio = order.FIO;
            if (!code)
                return false;
            order.Kod = *code;
            return true;
        };
    }

    CardTexts texts;
    DiscountOptions o;
    QList<AListKlSkid> holders;
    AListOplIIgri order;
    int shown = 0;
    double seenFinal = -1;
    QString seenFio = QStringLiteral("unset");
};

TEST_F(CardStep, RunsOnlyWithCardsAndSomethingToPay)
{
    // With cards off, or with nothing to pay, the dialog never appears; the amount passes through
    // and no holder is chosen.
    o.cardsInUse = false;
    CardDiscount d = ApplyCardDiscount(300, holders, {}, o, order, Dialog(QStringLiteral("1234")));
    EXPECT_EQ(shown, 0);
    EXPECT_DOUBLE_EQ(d.toPay, 300);
    EXPECT_EQ(d.holder, -1);
    o.cardsInUse = true;
    d = ApplyCardDiscount(0, holders, {}, o, order, Dialog(QStringLiteral("1234")));
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(d.refused);
}

TEST_F(CardStep, ClearsTheOrderAndFindsTheExactCode)
{
    order.FIO = QStringLiteral("previous visitor");
    // The order's previous name is cleared before the dialog. Code 1234 picks holder 1: 20% of 300
    // is 60, leaving 240.
    const CardDiscount d = ApplyCardDiscount(300, holders, {}, o, order, Dialog(QStringLiteral("1234")));
    EXPECT_EQ(shown, 1);
    EXPECT_DOUBLE_EQ(seenFinal, 300);
    EXPECT_EQ(seenFio, QString()) << "the order in preparation starts empty";
    EXPECT_EQ(d.holder, 1) << "1234 is not a prefix match of 12345";
    EXPECT_EQ(d.percent, 20);
    EXPECT_DOUBLE_EQ(d.discount, 60);
    EXPECT_DOUBLE_EQ(d.toPay, 240);
}

TEST_F(CardStep, RefusalsWithPlayOnlyByCard)
{
    struct Case {
        const char* name;
        bool playOnly;
        bool before;
        std::optional<QString> code;
        bool refused;
    };
    // Without play-only-by-card nothing is refused. With it, a cancel is refused; an unknown or
    // empty code is refused only when paying before the game.
    const Case cases[] = {
        {"cancelled, cards optional", false, true, std::nullopt, false},
        {"cancelled, play only by card", true, false, std::nullopt, true},
        {"unknown code, pay before", true, true, QStringLiteral("999999"), true},
        {"unknown code, pay after", true, false, QStringLiteral("999999"), false},
        {"empty code, pay before", true, true, QString(), true},
        {"unknown code, cards optional", false, true, QStringLiteral("999999"), false},
        {"known code", true, true, QStringLiteral("12345"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o.playOnlyWithCard = c.playOnly;
        o.payBeforeGame = c.before;
        const CardDiscount d = ApplyCardDiscount(300, holders, {}, o, order, Dialog(c.code));
        EXPECT_EQ(d.refused, c.refused);
        // When nothing is refused and no holder is found, the full 300 is due at 0 percent.
        if (!c.refused && d.holder < 0) {
            EXPECT_DOUBLE_EQ(d.toPay, 300);
            EXPECT_EQ(d.percent, 0);
        }
    }
}

TEST(ThresholdTable, AddEditDelete)
{
    CardTexts texts;
    RecordingDialogs dialogs(true);
    QList<AListNarSkid> rows;
    int changed = 0;
    // The callback counts each change that is accepted.
    ThresholdEditor e(rows, dialogs, [&] { ++changed; });

    // Add keeps the whole parts, so 5000.9 at 10.7 becomes 5000 at 10. The rows are sorted by sum,
    // and the new row is selected: 1000 lands at index 0.
    TableEditResult r = e.Add(5000.9, 10.7);
    EXPECT_TRUE(r.done);
    r = e.Add(1000, 5);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.selected, 0) << "the table is sorted and the new row selected";
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].Summa, 1000);
    EXPECT_EQ(rows[1].Summa, 5000) << "the whole part of the sum";
    EXPECT_EQ(rows[1].Skidka, 10) << "the whole part of the percent";
    EXPECT_EQ(rows[1].Izm, 1);
    EXPECT_EQ(rows[1].N, 0);
    EXPECT_EQ(changed, 2);

    // 1000.5 cuts to 1000, which already exists, so the row is rejected with text 464 and focus
    // goes to the sum field.
    r = e.Add(1000.5, 7);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.focus, "Calc_SkidNarDK1");
    EXPECT_EQ(dialogs.shown, QStringList{"text 464"});
    EXPECT_EQ(rows.size(), 2);

    // Editing keeps the row in place (no new sort) and selects the last row.
    r = e.Edit(0, 8000, 15);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.selected, 1);
    EXPECT_EQ(rows[0].Summa, 8000);
    EXPECT_EQ(rows[1].Summa, 5000);
    // 5000 belongs to row 1, so the edit is refused and a second message is shown.
    r = e.Edit(0, 5000, 1);
    EXPECT_FALSE(r.done) << "another row has that sum";
    EXPECT_EQ(dialogs.shown.size(), 2);
    r = e.Edit(0, 8000, 16);
    EXPECT_TRUE(r.done) << "its own sum is no clash";
    // Five changes in all: two adds and three accepted edits; the refused edit does not count.
    r = e.Edit(-1, 9000, 3);
    EXPECT_EQ(rows[0].Summa, 9000) << "no selection edits the first row";
    EXPECT_EQ(changed, 5);

    // The sum is shown with two decimals, the percent as a whole number.
    EXPECT_EQ(ThresholdRowTexts(rows[1]), (QStringList{"5000.00", "10"}));

    // The question is built from texts 465, 466 and 460 around the row's sum and percent.
    r = e.Delete(1);
    EXPECT_EQ(dialogs.asked, QStringList{"text 465 5000.00 text 466 10% text 460"});
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.selected, 0) << "the deleted last row leaves the new last row selected";
    // A no answer keeps the row; this editor is built without a change callback.
    RecordingDialogs no(false);
    ThresholdEditor keep(rows, no);
    EXPECT_FALSE(keep.Delete(0).done);
    EXPECT_EQ(rows.size(), 1);
}

// Cards and automatic reset are on, with the two-step table. There are three holders, codes 1000
// to 1002, with percents 5 to 7 and sums 100 to 300; their advance and running totals are the same
// for all three.
class CounterReset : public ::testing::Test {
protected:
    CounterReset()
    {
        s.CheckBox_IspDK = 1;
        s.RadioBox_SkidDK = 1;
        s.CheckBox_SbosAutoNarDK = 1;
        s.NarSkidList = kSteps;
        for (int i = 0; i < 3; ++i) {
            AListKlSkid k;
            k.Kod = QString::number(1000 + i);
            k.Skidka = uint8_t(5 + i);
            k.Summa = 100.0 * (i + 1);
            k.Avans = 50;
            k.SmSkid = 7;
            k.UtogSm = 9;
            s.CardHolderList.append(k);
        }
        env.now = [this] { return now; };
        env.settingsChanged = [this] { ++changed; };
    }

    // A reset zeroes the percent and the sum and keeps the advance, SmSkid and UtogSm.
    void ExpectReset(bool reset)
    {
        for (const AListKlSkid& k : s.CardHolderList) {
            EXPECT_EQ(k.Skidka == 0 && k.Summa == 0, reset);
            EXPECT_EQ(k.Avans, 50) << "the advance is never reset";
            EXPECT_EQ(k.SmSkid, 7);
            EXPECT_EQ(k.UtogSm, 9);
        }
    }

    CardTexts texts;
    records::Settings s;
    ResetEnv env;
    double now = 0;
    int changed = 0;
};

TEST_F(CounterReset, AutomaticResetByMonthOrYear)
{
    struct Case {
        const char* name;
        int period; // 0 month, 1 year
        double last;
        double now;
        bool due;
    };
    // A monthly reset compares the month alone, so March 2023 to March 2024 is not due, while
    // December to January is. A yearly reset compares the year, and a last date of 0 is always
    // due.
    const Case cases[] = {
        {"monthly, same month a year later", 0, Day(2023, 3, 15) + 0.5, Day(2024, 3, 1) + 0.1, false},
        {"monthly, next month", 0, Day(2024, 3, 31) + 0.9, Day(2024, 4, 1) + 0.1, true},
        {"monthly, December to January", 0, Day(2023, 12, 20), Day(2024, 1, 2), true},
        {"monthly, same month", 0, Day(2024, 3, 1), Day(2024, 3, 31) + 0.99, false},
        {"yearly, next year", 1, Day(2023, 12, 31) + 0.99, Day(2024, 1, 1), true},
        {"yearly, same year", 1, Day(2024, 1, 1), Day(2024, 12, 31), false},
        {"never reset before", 1, 0, Day(2024, 6, 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.RadioBox_SbosNarDK = uint8_t(c.period);
        s.LastResetDate = c.last;
        EXPECT_EQ(AutomaticResetDue(s, c.now), c.due);
    }
    s.RadioBox_SbosNarDK = 0;
    s.LastResetDate = Day(2024, 3, 1);
    const double april = Day(2024, 4, 2) + 0.25;
    // Turning off any one of these three settings stops the automatic reset, even in a new month.
    for (auto off : {&records::Settings::CheckBox_IspDK, &records::Settings::RadioBox_SkidDK,
                     &records::Settings::CheckBox_SbosAutoNarDK}) {
        records::Settings t = s;
        t.*off = 0;
        EXPECT_FALSE(AutomaticResetDue(t, april));
    }

    now = april;
    // The reset stores now as the last reset date and reports the settings change once.
    ResetResult r = RunAutomaticReset(s, env);
    EXPECT_TRUE(r.done);
    ExpectReset(true);
    EXPECT_DOUBLE_EQ(s.LastResetDate, april);
    EXPECT_EQ(changed, 1);
    // Once reset this month, the next start does nothing.
    s.CardHolderList[0].Summa = 10;
    // Three days later, still in April, nothing is reset and no change is reported.
    now = april + 3;
    EXPECT_FALSE(RunAutomaticReset(s, env).done);
    EXPECT_EQ(s.CardHolderList[0].Summa, 10);
    EXPECT_EQ(changed, 1);
}

TEST_F(CounterReset, ByHandAsksFirst)
{
    now = Day(2024, 5, 5);
    RecordingDialogs no(false);
    // Question text 461 is asked first; a no leaves every counter untouched.
    EXPECT_FALSE(ResetCountersByHand(s, no, env).done);
    EXPECT_EQ(no.asked, QStringList{"text 461"});
    ExpectReset(false);
    EXPECT_EQ(changed, 0);
    RecordingDialogs yes(true);
    EXPECT_TRUE(ResetCountersByHand(s, yes, env).done);
    ExpectReset(true);
    EXPECT_DOUBLE_EQ(s.LastResetDate, now);
    EXPECT_EQ(changed, 1);
}

TEST_F(CounterReset, ServerModeResetsTheSharedTableToo)
{
    test::FakeCardDatabase database;
    env.db = &database;
    now = Day(2024, 5, 5);
    // Own files: the database is not touched.
    EXPECT_TRUE(ResetCardCounters(s, env).done);
    EXPECT_TRUE(database.calls.isEmpty());

    // With DbMode 2, the connection is ensured and then the shared table is reset.
    s.DbMode = 2;
    ResetResult r = ResetCardCounters(s, env);
    EXPECT_TRUE(r.dbReset);
    EXPECT_EQ(database.calls, (QStringList{"ensure", "reset"}));

    // A lost server: the register is reset all the same.
    database.calls.clear();
    database.connected = false;
    s.CardHolderList[1].Summa = 300;
    // The server cannot be reached: only the ensure call is made and dbReset stays false, yet the
    // local register is still zeroed.
    r = ResetCardCounters(s, env);
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(r.dbReset);
    EXPECT_EQ(database.calls, QStringList{"ensure"});
    ExpectReset(true);
}

} // namespace
} // namespace kirvo::cards
