// The cash operations: withdrawal and deposit with their checks, the
// records they leave and the totals; counting, clearing the cash and the
// history; the totals rebuilt at start; a full disk.
#include "cashdesktestutil.h"
#include "fulldisk.h"
#include "records/recordfile.h"
#include "testutil.h"

#include <gtest/gtest.h>

namespace kirvo::cashdesk {
namespace {

using test::CashStation;
using test::kNoon;

// Tests the cash desk's withdrawal, deposit, count, cash and history clearing, receipt reprint and
// the totals rebuilt at start. Each test uses a fresh CashStation, whose state and hooks the
// CashDesk is built over. A test sets the typed answers, the dialog answers and the settings, then
// calls a click method. It checks the returned result, the history and totals, the recorded
// inputs, messages, log and fiscal output, and what Reread finds when the history is read back as
// at a restart.
struct OperationCase {
    const char* name;
    CashOperation kind;
    const char* typed; // the amount as typed
    bool booked;
    double amount; // the signed amount booked
    double summaAfter;
    double nalichAfter;
};

// The till before each case: 700 taken, 500 of it in cash.
const OperationCase kOperations[] = {
    {"withdraw 300", CashOperation::Withdrawal, "300", true, -300, 400, 200},
    {"withdraw exactly the cash", CashOperation::Withdrawal, "500", true, -500, 200, 0},
    {"withdraw more than the cash", CashOperation::Withdrawal, "500.01", false, 0, 700, 500},
    {"withdraw -50 reads as 50", CashOperation::Withdrawal, "-50", true, -50, 650, 450},
    {"withdraw with a comma", CashOperation::Withdrawal, "12,5", true, -12.5, 687.5, 487.5},
    {"withdraw 0", CashOperation::Withdrawal, "0", false, 0, 700, 500},
    {"withdraw a rounded 0", CashOperation::Withdrawal, "0.004", false, 0, 700, 500},
    {"withdraw letters", CashOperation::Withdrawal, "abc", false, 0, 700, 500},
    {"withdraw nothing typed", CashOperation::Withdrawal, "", false, 0, 700, 500},
    {"deposit 100", CashOperation::Deposit, "100", true, 100, 800, 600},
    {"deposit beyond the till", CashOperation::Deposit, "100000", true, 100000, 100700, 100500},
    {"deposit 0", CashOperation::Deposit, "0", false, 0, 700, 500},
    {"deposit letters", CashOperation::Deposit, "сто", false, 0, 700, 500},
};

TEST(CashOperations, AmountChecksRecordAndTotals)
{
    // Every case builds a fresh station, so neither refusals nor bookings carry over from one case
    // to the next.
    for (const OperationCase& c : kOperations) {
        SCOPED_TRACE(c.name);
        CashStation t;
        t.Sale(kNoon - 0.1, 500, 500, 500);
        t.Sale(kNoon - 0.05, 200, 200, 0); // cashless
        const size_t before = t.st.History.OrderHistory.size();
        CashDesk desk(t.st, t.hooks);
        // The first typed text answers the amount prompt and the second the note. The note's
        // apostrophes and outer blanks are dropped, giving "its the boss".
        t.typed = {QString::fromUtf8(c.typed), QStringLiteral("  it's the boss' ")};
        const bool in = c.kind == CashOperation::Deposit;
        const BookingResult r = in ? desk.Vnesen_DenegSredstvClick() : desk.Izyat_DenegSredstvClick();

        EXPECT_EQ(r.booked, c.booked);
        EXPECT_DOUBLE_EQ(t.st.History.KassaSumma, c.summaAfter);
        EXPECT_DOUBLE_EQ(t.st.History.KassaNalich, c.nalichAfter);
        const QString caption = in ? "text 1063" : "text 1027";
        ASSERT_FALSE(t.inputs.isEmpty());
        // Each recorded input is caption|prompt|default; the amount is asked first, with a default
        // of 0.
        EXPECT_EQ(t.inputs[0], caption + "|text 47: |0");
        // A refused amount shows one message and books nothing. The order counter stays at 12,
        // nothing is logged and no note is asked.
        if (!c.booked) {
            EXPECT_EQ(t.dialogs.messages(), QStringList{in ? "text 1064" : "text 1028"});
            EXPECT_EQ(t.st.History.OrderHistory.size(), before);
            EXPECT_EQ(t.st.Settings.SpinEdit_NomCheta, 12);
            EXPECT_TRUE(t.log.empty());
            EXPECT_EQ(t.inputs.size(), 1) << "no note asked";
            continue;
        }
        EXPECT_TRUE(t.dialogs.messages().isEmpty());
        ASSERT_EQ(t.st.History.OrderHistory.size(), before + 1);
        // A booking asks for the note with an empty default and appends one order record numbered
        // 13.
        EXPECT_EQ(t.inputs[1], caption + "|text 297: |");
        const records::AListOplIIgri& o = *t.st.History.OrderHistory.back();
        EXPECT_EQ(o.ID, 0);
        EXPECT_EQ(o.NChet, 13);
        EXPECT_EQ(o.FIO, caption);
        EXPECT_TRUE(o.Kod.isEmpty() && o.Tel.isEmpty() && o.Email.isEmpty() && o.Naim_Adm.isEmpty());
        EXPECT_EQ(o.IDKL, 0);
        EXPECT_EQ(o.DT_Opl, kNoon);
        EXPECT_DOUBLE_EQ(o.Stoim, c.amount);
        EXPECT_DOUBLE_EQ(o.StoimItg, c.amount);
        EXPECT_DOUBLE_EQ(o.Nalich, c.amount);
        EXPECT_EQ(o.Skidka, 0);
        EXPECT_EQ(o.SumSk, 0);
        EXPECT_EQ(o.Avans, 0);
        EXPECT_EQ(o.Sdacha, 0);
        // ID_Adm is -5 for a deposit and -2 for a withdrawal. Stoim, StoimItg and Nalich all hold
        // the signed amount, which is negative for a withdrawal.
        EXPECT_EQ(o.ID_Adm, in ? -5 : -2);
        EXPECT_EQ(o.Prim, "its the boss");
        // One line item, named by the caption, with a count of 1 and no game time.
        ASSERT_EQ(o.PLKIgri.size(), 1u);
        EXPECT_EQ(o.PLKIgri[0].DT_Zap, kNoon);
        EXPECT_EQ(o.PLKIgri[0].NameIgri, caption);
        EXPECT_EQ(o.PLKIgri[0].VremIgr, 0);
        EXPECT_EQ(o.PLKIgri[0].Kol, 1);
        EXPECT_DOUBLE_EQ(o.PLKIgri[0].Stoim, c.amount);
        ASSERT_EQ(t.log.size(), 1u);
        EXPECT_EQ(t.log[0].action, in ? 92 : 67);
        EXPECT_EQ(t.log[0].table, 15);
        // The printed receipt carries the signed amount, so a withdrawal of 300 shows as -300.
        EXPECT_EQ(t.fiscal, QStringList{QStringLiteral("receipt %1").arg(c.amount)});

        // What a restart reads: the record and the same totals.
        int32_t number = 0;
        // Reread reads the history file as a restart would and also gives the order number stored
        // with it.
        const records::History again = t.Reread(&number);
        EXPECT_EQ(again.OrderHistory.size(), before + 1);
        EXPECT_DOUBLE_EQ(again.KassaSumma, c.summaAfter);
        EXPECT_DOUBLE_EQ(again.KassaNalich, c.nalichAfter);
        EXPECT_EQ(number, 13);
    }
}

TEST(CashOperations, QuestionPadCancelAndNote)
{
    // The confirmation: No ends it before anything is asked.
    {
        CashStation t;
        // With CheckBox_PokPedpr set, a question comes before the amount. A No stops both
        // operations before any input is shown.
        t.st.Settings.CheckBox_PokPedpr = 1;
        t.dialogs.answers = {false};
        CashDesk desk(t.st, t.hooks);
        EXPECT_FALSE(desk.Izyat_DenegSredstvClick().booked);
        EXPECT_EQ(t.dialogs.events, QStringList{"ask:text 1026 ?"});
        EXPECT_TRUE(t.inputs.isEmpty());
        EXPECT_FALSE(desk.Vnesen_DenegSredstvClick().booked);
        EXPECT_EQ(t.dialogs.events.last(), "ask:text 1062 ?");
    }
    // Cancel in the amount ends it silently; Cancel in the note books
    // with an empty note.
    {
        CashStation t;
        CashDesk desk(t.st, t.hooks);
        // With nothing typed, the amount prompt is cancelled: nothing is booked and no message is
        // shown.
        EXPECT_FALSE(desk.Vnesen_DenegSredstvClick().booked);
        EXPECT_TRUE(t.dialogs.events.isEmpty());
        // Only the amount is typed, so the note prompt is cancelled and the booking goes ahead
        // with an empty Prim.
        t.typed = {QStringLiteral("25")};
        EXPECT_TRUE(desk.Vnesen_DenegSredstvClick().booked);
        EXPECT_EQ(t.st.History.OrderHistory.back()->Prim, "");
        EXPECT_EQ(t.st.History.KassaNalich, 25);
    }
    // A touch screen: the amount comes from the numeric pad; leaving it
    // ends the operation.
    {
        CashStation t;
        // With CheckBox_IspSensor set, the amount comes from amountPad, which pops one queued
        // answer per call. The first, nullopt, ends the operation; the second gives 40.
        t.st.Settings.CheckBox_IspSensor = 1;
        std::deque<std::optional<QString>> pad = {std::nullopt, QStringLiteral("40")};
        t.hooks.amountPad = [&pad] {
            auto v = pad.front();
            pad.pop_front();
            return v;
        };
        CashDesk desk(t.st, t.hooks);
        EXPECT_FALSE(desk.Vnesen_DenegSredstvClick().booked);
        t.typed = {QStringLiteral("note")};
        EXPECT_TRUE(desk.Vnesen_DenegSredstvClick().booked);
        EXPECT_EQ(t.st.History.KassaSumma, 40);
        // Only the note went through the text input.
        EXPECT_EQ(t.inputs, QStringList{"text 1063|text 297: |"});
    }
}

TEST(CashOperations, OrderNumberOfABooking)
{
    struct Case {
        int32_t counter;
        int32_t number;
    };
    // The booked number is the counter plus one, so 41 gives 42. The counters 999999, 1000000 and
    // -7 all give 1, and the counter is then set to the number used.
    for (const Case c : {Case{41, 42}, Case{999999, 1}, Case{-7, 1}, Case{1000000, 1}}) {
        CashStation t;
        t.st.Settings.SpinEdit_NomCheta = c.counter;
        t.typed = {QStringLiteral("5"), QString()};
        CashDesk desk(t.st, t.hooks);
        ASSERT_TRUE(desk.Vnesen_DenegSredstvClick().booked);
        EXPECT_EQ(t.st.History.OrderHistory.back()->NChet, c.number) << c.counter;
        EXPECT_EQ(t.st.Settings.SpinEdit_NomCheta, c.number);
    }
}

TEST(CashOperations, FiscalRegistrarInsteadOfTheReceipt)
{
    struct Case {
        CashOperation kind;
        bool failing;
        QString expected;
    };
    // With Check_IspFisReg set, the registrar's cash-in or cash-out takes the place of the
    // receipt. When the registrar throws, nothing is recorded, but the booking and its saved
    // record stand.
    const Case cases[] = {
        {CashOperation::Deposit, false, "in 100"},
        {CashOperation::Withdrawal, false, "out 100"},
        {CashOperation::Deposit, true, ""},
        {CashOperation::Withdrawal, true, ""},
    };
    for (const Case& c : cases) {
        CashStation t;
        t.Sale(kNoon - 0.1, 300, 300, 300);
        t.st.Settings.Check_IspFisReg = 1;
        if (c.failing) {
            // The registrar fails: the booking stands.
            t.hooks.fiscal.FiscalCashIn = [](double) { throw std::runtime_error("paper out"); };
            t.hooks.fiscal.FiscalCashOut = [](double) { throw std::runtime_error("paper out"); };
        }
        CashDesk desk(t.st, t.hooks);
        t.typed = {QStringLiteral("100"), QString()};
        const bool in = c.kind == CashOperation::Deposit;
        EXPECT_TRUE((in ? desk.Vnesen_DenegSredstvClick() : desk.Izyat_DenegSredstvClick()).booked);
        EXPECT_EQ(t.fiscal, c.expected.isEmpty() ? QStringList() : QStringList{c.expected});
        // The till held 300 in cash before the booking, so it now holds 300 plus or minus 100.
        EXPECT_EQ(t.st.History.KassaNalich, in ? 400 : 200);
        // The file holds the sale and the booking.
        EXPECT_EQ(t.Reread().OrderHistory.size(), 2u);
    }
}

TEST(CashOperations, ServerModeKeepsTheRecordInMemoryOnly)
{
    CashStation t;
    t.st.Settings.DbMode = 2;
    CashDesk desk(t.st, t.hooks);
    t.typed = {QStringLiteral("70"), QString()};
    EXPECT_TRUE(desk.Vnesen_DenegSredstvClick().booked);
    EXPECT_EQ(t.st.History.OrderHistory.size(), 1u);
    EXPECT_EQ(t.st.History.KassaSumma, 70);
    // Istr.k17 is the history file in the data folder. With DbMode 2 it is not written, while the
    // history and totals in memory still change.
    EXPECT_FALSE(QFile::exists(QDir(t.st.DataFolder).filePath("Istr.k17")));
}

TEST(CashOperations, CountMessageAndXReport)
{
    CashStation t;
    t.st.Settings.Edit_Dob_DES = QStringLiteral("руб");
    t.Sale(kNoon, 150, 150, 100);
    QStringList boxes;
    // showCount records the caption and text of the count box instead of showing it.
    t.hooks.showCount = [&boxes](const QString& caption, const QString& text) { boxes << caption << text; };
    const QString blanks(15, ' ');
    {
        t.st.Settings.CheckBox_IspSposOpl = 0;
        CashDesk desk(t.st, t.hooks);
        desk.Podsc_KassClick();
        // With CheckBox_IspSposOpl off, only the total shows, 150.00 followed by the unit from
        // Edit_Dob_DES and padded by 15 blanks on each side; no registrar call is made.
        EXPECT_EQ(boxes, (QStringList{"text 125", blanks + "text 124 150.00 руб" + blanks}));
        EXPECT_TRUE(t.fiscal.isEmpty());
    }
    boxes.clear();
    {
        t.st.Settings.CheckBox_IspSposOpl = 1;
        t.st.Settings.Check_IspFisReg = 1;
        CashDesk desk(t.st, t.hooks);
        desk.Podsc_KassClick();
        // With CheckBox_IspSposOpl on, the cash part, 100.00, follows after \r\r in the same
        // padding. The fiscal setting adds one X report.
        EXPECT_EQ(
            boxes,
            (QStringList{"text 125",
                         blanks + "text 124 150.00 руб" + blanks + "\r\r" + blanks + "text 855 100.00 руб" + blanks}));
        EXPECT_EQ(t.fiscal, QStringList{"X"});
    }
}

TEST(CashOperations, ClearCashBehindTheClosingPassword)
{
    struct Case {
        bool guard;
        QString typed;
        bool answer;
        bool cleared;
    };
    // Without the guard only the confirmation decides. With it, the typed password is compared
    // with 1234 before the question.
    const Case cases[] = {
        {false, "", true, true},     {false, "", false, false},   {true, "1234", true, true},
        {true, "9999", true, false}, {true, "12a34", true, true}, // the digits count
    };
    for (const Case& c : cases) {
        CashStation t;
        t.Sale(kNoon, 100, 100, 100);
        t.st.Settings.CheckBox_ParolZakDen = c.guard;
        t.st.Settings.Password_ParolZakDen = QStringLiteral("1234");
        test::TypedPassword password(c.typed);
        t.hooks.prompts = &password;
        t.dialogs.answers = {c.answer};
        CashDesk desk(t.st, t.hooks);
        // Clearing zeros both totals and logs action 48, but keeps the order history.
        EXPECT_EQ(desk.Ochist_KassClick(), c.cleared);
        EXPECT_EQ(t.st.History.KassaSumma, c.cleared ? 0 : 100);
        EXPECT_EQ(t.st.History.KassaNalich, c.cleared ? 0 : 100);
        EXPECT_EQ(t.Logged(48), c.cleared);
        EXPECT_TRUE(t.dialogs.messages().isEmpty()) << "a wrong password ends silently";
        EXPECT_EQ(t.st.History.OrderHistory.size(), 1u);
    }
}

TEST(CashOperations, ClearHistoryKeepsWhatWasBookedWhileAsking)
{
    CashStation t;
    t.Sale(kNoon - 1, 100, 100, 100);
    records::AListZDen z;
    z.KasDen = 45716;
    z.VremZkr = kNoon - 0.5;
    t.st.History.appendClosing(z);
    t.Sale(kNoon - 0.2, 50, 50, 50);
    // A game's payment lands while the question is open.
    t.dialogs.onAsk = [&t] { t.Sale(kNoon, 30, 30, 30, 0, 0, QStringLiteral("Late")); };
    CashDesk desk(t.st, t.hooks);
    // Only records from before the question are removed: Late stays, the closings go, and the
    // totals of 100 + 50 + 30 = 180 are left as they were.
    EXPECT_TRUE(desk.Ochist_IstorClick().booked);
    EXPECT_EQ(t.dialogs.events, QStringList{"ask:text 127"});
    ASSERT_EQ(t.st.History.OrderHistory.size(), 1u);
    EXPECT_EQ(t.st.History.OrderHistory[0]->PLKIgri[0].NameIgri, "Late");
    EXPECT_TRUE(t.st.History.ClosingList.empty());
    EXPECT_EQ(t.st.History.KassaSumma, 180) << "the totals stay";
    EXPECT_TRUE(t.Logged(49));
    // The file now holds the cleared history as well.
    const records::History again = t.Reread();
    EXPECT_EQ(again.OrderHistory.size(), 1u);
    EXPECT_TRUE(again.ClosingList.empty());

    // No: nothing changes.
    t.dialogs.onAsk = nullptr;
    t.dialogs.answers = {false};
    EXPECT_FALSE(desk.Ochist_IstorClick().booked);
    EXPECT_EQ(t.st.History.OrderHistory.size(), 1u);
}

TEST(CashOperations, RebuildCashTotalsAtStart)
{
    struct Case {
        const char* name;
        int dbMode;
        bool orders;
        bool closing;
        double summa;
        double nalich;
    };
    // Stored totals 999/888; sales of 100 (cash 100, change 20) at noon - 1,
    // 200 cashless at the closing's moment, 50 cash after it; withdrawal 30.
    const Case cases[] = {
        {"server database", 2, true, true, 0, 0},
        {"empty history keeps the stored totals", 0, false, false, 999, 888},
        {"no closing: every record", 0, true, false, 320, 120},
        {"after the closing only, the one at its moment excluded", 0, true, true, 20, 20},
    };
    // With no closing, KassaSumma sums StoimItg, 100 + 200 + 50 − 30 = 320, and KassaNalich sums
    // cash less change, (120 − 20) + 0 + 50 − 30 = 120. After the closing at noon − 0.5, only the
    // 50 sale and the −30 withdrawal count, giving 20 and 20.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records::History h;
        h.KassaSumma = 999;
        h.KassaNalich = 888;
        if (c.orders) {
            auto add = [&h](double t, double paid, double cash, double change, int adm) {
                records::AListOplIIgri r;
                r.DT_Opl = t;
                r.StoimItg = paid;
                r.Nalich = cash;
                r.Sdacha = change;
                r.ID_Adm = adm;
                h.appendOrder(r);
            };
            add(kNoon - 1, 100, 120, 20, 0);
            add(kNoon - 0.5, 200, 0, 0, 0);
            add(kNoon - 0.2, 50, 50, 0, 0);
            add(kNoon - 0.1, -30, -30, 0, -2);
        }
        if (c.closing) {
            records::AListZDen z;
            z.VremZkr = kNoon - 0.5;
            h.appendClosing(z);
        }
        // The rebuild overwrites the stored totals in server mode and whenever records exist.
        RebuildCashTotals(h, c.dbMode);
        EXPECT_DOUBLE_EQ(h.KassaSumma, c.summa);
        EXPECT_DOUBLE_EQ(h.KassaNalich, c.nalich);
    }
}

TEST(CashOperations, ClearedCashComesBackAfterARestart)
{
    CashStation t;
    t.Sale(kNoon - 0.1, 100, 100, 100);
    t.typed = {QStringLiteral("40"), QString()};
    CashDesk desk(t.st, t.hooks);
    ASSERT_TRUE(desk.Izyat_DenegSredstvClick().booked);
    // Clearing the cash zeros only the totals in memory; at a restart the rebuild from the records
    // gives 100 − 40 = 60.
    ASSERT_TRUE(desk.Ochist_KassClick());
    EXPECT_EQ(t.st.History.KassaSumma, 0);
    const records::History again = t.Reread();
    EXPECT_EQ(again.KassaSumma, 60);
    EXPECT_EQ(again.KassaNalich, 60);

    // After clearing the history the stored totals stand.
    t.st.History.KassaSumma = 15;
    // With the history cleared there is nothing to rebuild from, so the totals saved with it, 15,
    // are read back.
    ASSERT_TRUE(desk.Ochist_IstorClick().booked);
    EXPECT_EQ(t.Reread().KassaSumma, 15);
}

TEST(CashOperations, FullDiskBooksNothingAndSaysWhy)
{
    kirvo::test::SmallDisk disk;
    CashStation t(disk.path());
    t.Sale(kNoon - 0.1, 500, 500, 500);
    CashDesk desk(t.st, t.hooks);
    QString error;
    // The history is saved while space remains, and its bytes are kept to show that failed
    // bookings leave the file untouched.
    ASSERT_TRUE(desk.SaveHistoryNow(&error)) << error.toStdString();
    const QByteArray before = kirvo::test::ReadFile(QDir(disk.path()).filePath("Istr.k17"));

    // Fill leaves no free space, so every later save fails with the system's error text.
    disk.Fill();
    for (CashOperation kind : {CashOperation::Withdrawal, CashOperation::Deposit}) {
        t.dialogs.events.clear();
        t.log.clear();
        t.typed = {QStringLiteral("100"), QStringLiteral("note")};
        const BookingResult r
            = kind == CashOperation::Deposit ? desk.Vnesen_DenegSredstvClick() : desk.Izyat_DenegSredstvClick();
        EXPECT_FALSE(r.booked);
        EXPECT_TRUE(r.error.contains("No space left on device")) << r.error.toStdString();
        EXPECT_EQ(t.st.History.OrderHistory.size(), 1u);
        EXPECT_EQ(t.st.History.KassaSumma, 500);
        EXPECT_EQ(t.st.History.KassaNalich, 500);
        // The failed save leaves the totals, the order list and the counter at 11 as they were. It
        // logs action 19 rather than 67 or 92, prints nothing and shows one message naming
        // Istr.k17.
        EXPECT_EQ(t.st.Settings.SpinEdit_NomCheta, 11) << "the number is not used up";
        ASSERT_EQ(t.dialogs.messages().size(), 1);
        EXPECT_TRUE(t.dialogs.messages()[0].startsWith("text 66\nIstr.k17: "));
        EXPECT_TRUE(t.Logged(19));
        EXPECT_FALSE(t.Logged(67) || t.Logged(92));
        EXPECT_TRUE(t.fiscal.isEmpty()) << "no receipt for money not booked";
        EXPECT_EQ(kirvo::test::ReadFile(QDir(disk.path()).filePath("Istr.k17")), before);
    }
    // Clearing the history on a full disk keeps it.
    EXPECT_FALSE(desk.Ochist_IstorClick().booked);
    // A failed history clear keeps the sale.
    EXPECT_EQ(t.st.History.OrderHistory.size(), 1u);

    // With space freed, the same withdrawal books, and the file then shows 500 − 100 = 400 in
    // cash.
    disk.Free();
    t.typed = {QStringLiteral("100"), QString()};
    EXPECT_TRUE(desk.Izyat_DenegSredstvClick().booked);
    EXPECT_EQ(t.Reread().KassaNalich, 400);
}

// A sale's receipt that did not print is printed again from the cash desk
// by its number (the newest order's proposed); a number the history does
// not hold is told and prints nothing. The fiscal receipt is not repeated.
TEST(CashOperations, ReceiptPrintedAgainByItsNumber)
{
    CashStation c;
    c.st.Settings.Check_IspFisReg = 1;
    c.Sale(kNoon, 150, 150, 200, 50);
    c.Sale(kNoon, 300, 270, 300, 30);
    c.Sale(kNoon, 450, 450, 450);
    CashDesk desk(c.st, c.hooks);
    // The typed answers serve three calls: " 12 ", trimmed to 12, and then 99 and a word, neither
    // of which is a number the history holds.
    c.typed = {QStringLiteral(" 12 "), QStringLiteral("99"), QStringLiteral("двенадцать")};
    EXPECT_TRUE(desk.Pechat_ChekaClick());
    // The prompt proposes 13, the newest order's number.
    EXPECT_EQ(c.inputs, QStringList{QStringLiteral("Печать чека|Номер чека: |13")});
    // Number 12 is the second sale, and its reprint is recorded as receipt 270.
    EXPECT_EQ(c.fiscal, QStringList{QStringLiteral("receipt 270")});
    // Each wrong number gives a message that contains what was typed, and prints nothing.
    for (const char* wrong : {"99", "двенадцать"}) {
        EXPECT_FALSE(desk.Pechat_ChekaClick()) << wrong;
        ASSERT_FALSE(c.dialogs.messages().isEmpty());
        EXPECT_TRUE(c.dialogs.messages().back().contains(QString::fromUtf8(wrong))) << wrong;
    }
    EXPECT_EQ(c.fiscal.size(), 1);
    // Cancelled: nothing.
    EXPECT_FALSE(desk.Pechat_ChekaClick());
    // With the typed answers used up, the prompt is cancelled and nothing prints.
    EXPECT_EQ(c.fiscal.size(), 1);
}

} // namespace
} // namespace kirvo::cashdesk
