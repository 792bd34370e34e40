// The day closing: the sums over their edge cases, the cash day
// checks, the totals and the order numbering, the action log, the mail and
// the report in both modes, switch-off, an old closing shown again, a full
// disk and a crash at every step.
#include "cashdesktestutil.h"
#include "fulldisk.h"
#include "records/datetime.h"
#include "records/recordfile.h"
#include "testutil.h"

#include <QDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace kirvo::cashdesk {
namespace {

using test::CashStation;
using test::kNoon;

// Whole day number of kNoon (45717.5 truncated), so the day the closing dialog proposes and the
// KasDen it records can be compared with kNoon's own day.
constexpr int32_t kToday = 45717; // 01.03.2025

// One recorded call of the sendMail hook, holding the four strings in the order the hook receives
// them.
struct Sent {
    QString subject, body, to, attachment;
};

// A station set up for closings: the dialog types `kToday` and "Anna".
class Closing : public ::testing::Test {
protected:
    // Only the fixture's own station is armed here; tests that build further stations must call
    // Arm on each, or their hooks stay unset.
    void SetUp() override { Arm(t); }

    // Points the station's hooks at this fixture's members, so every armed station fills the same
    // status, shown, sheets and mails lists; loops that arm a fresh station per case clear the
    // lists they check.
    void Arm(CashStation& s)
    {
        // The name is padded with spaces on purpose: SumsOverTheEdgeCases expects the recorded
        // Zakril without them, so the closing must trim what is typed.
        s.closingInputs = {{kToday, QStringLiteral("  Anna ")}};
        // Keeps every status text in order; SumsOverTheEdgeCases expects exactly one per closing.
        s.hooks.statusText = [this](const QString& text) { status.append(text); };
        // Counts each settings save and fails it with settingsError whenever that string is
        // non-empty, so an empty settingsError means the save worked.
        s.hooks.saveSettings = [this](QString* error) {
            ++settingsSaves;
            if (!settingsError.isEmpty())
                *error = settingsError;
            return settingsError.isEmpty();
        };
        // Report-engine output goes to shown, spreadsheet output to sheets;
        // MailAndReportInBothModes tells the two modes apart by which list grows.
        s.hooks.showClosingReport = [this](const ClosingReport& r) { shown.push_back(r); };
        // Returns a fixed path; spreadsheet-mode mails must carry it as their attachment.
        s.hooks.writeSpreadsheet = [this](const ClosingReport& r) -> std::optional<QString> {
            sheets.push_back(r);
            return QStringLiteral("/tmp/closing.xlsx");
        };
        // Records the mail and calls done at once with mailResult, so the closing sees the send
        // result before CloseCashDay returns.
        s.hooks.sendMail = [this](const QString& subject, const QString& body, const QString& to,
                                  const QString& attachment, std::function<void(const net::SendResult&)> done) {
            mails.push_back({subject, body, to, attachment});
            if (done)
                done(mailResult);
        };
    }

    // Fills in every mail field; leaving one empty, as the host in MailAndReportInBothModes, makes
    // the closing send nothing and turn CheckBox_OtprOtchMail off in memory.
    void MailSettings(records::Settings& s)
    {
        s.CheckBox_OtprOtchMail = 1;
        // Padded with spaces; the mail test expects the recipient trimmed.
        s.Edit_OtprMail = QStringLiteral(" owner@club.example ");
        s.Edit_PNLogin = QStringLiteral("club");
        s.PasswordEdit_PNParol = QStringLiteral("secret");
        s.Edit_PNEmail = QStringLiteral("club@club.example");
        s.Edit_PNHost = QStringLiteral("mail.club.example");
    }

    CashStation t;
    QStringList status;
    int settingsSaves = 0;
    QString settingsError;
    std::vector<ClosingReport> shown;
    std::vector<ClosingReport> sheets;
    std::vector<Sent> mails;
    // Default send result; cases replace it. Per the mail test, false/false is logged as action
    // 46, false/true is not logged, and true/true as 45.
    net::SendResult mailResult{true, true, QString()};
};

// One case of SumsOverTheEdgeCases: the name goes to SCOPED_TRACE, day runs on a fresh station
// before the closing, and expected fields not set by Sums keep their defaults.
struct SumsCase {
    const char* name;
    std::function<void(CashStation&)> day; // what happens before the closing
    records::AListZDen expected;           // counts and sums
};

// Builds an expected closing. ChekSkid and GostSkid get the same value because each Sale here is a
// single receipt counted as one guest.
records::AListZDen Sums(int chekov, int gostey, double summa, double nalich, double summaZkr, int chekSkid,
                        double summSkid, int chekVnes, double vnesen, int chekIzyt, double izyat)
{
    records::AListZDen z;
    z.Chekov = chekov;
    z.Gostey = gostey;
    z.Summa = summa;
    z.Nalich = nalich;
    z.SummaZkr = summaZkr;
    z.ChekSkid = z.GostSkid = chekSkid;
    z.SummSkid = summSkid;
    z.ChekVnes = chekVnes;
    z.VnesenDn = vnesen;
    z.ChekIzyt = chekIzyt;
    z.IzyatDn = izyat;
    return z;
}

// Takes a copy and sets Avans; only the advance case expects a non-zero advance.
records::AListZDen WithAdvance(records::AListZDen z, double avans)
{
    z.Avans = avans;
    return z;
}

// A cash operation booked as the cash desk books it.
void Operation(CashStation& s, CashOperation kind, double x, double at)
{
    // MakeCashOperation builds the record and AddCashOperation applies it to the till totals;
    // appendOrder comes last because it takes r by move.
    records::AListOplIIgri r = MakeCashOperation(kind, x, QString(), at, 0);
    AddCashOperation(s.st.History, r);
    s.st.History.appendOrder(std::move(r));
}

TEST_F(Closing, SumsOverTheEdgeCases)
{
    // Each case's sums are worked out below from the Sale arguments: list price, amount paid, cash
    // handed over, change.
    const SumsCase cases[] = {
        {"first closing with an empty history", [](CashStation&) {}, Sums(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)},
        {"withdrawal 300 and deposit 100",
         [](CashStation& s) {
             // One sale of 1000, then 300 out and 100 in: three receipts but one guest; Nalich and
             // SummaZkr are 1000 - 300 + 100 = 800; Summa stays at the sale's 1000.
             s.Sale(kNoon - 0.3, 1000, 1000, 1000);
             Operation(s, CashOperation::Withdrawal, 300, kNoon - 0.2);
             Operation(s, CashOperation::Deposit, 100, kNoon - 0.1);
         },
         Sums(3, 1, 1000, 800, 800, 0, 0, 1, 100, 1, 300)},
        {"a cashless sale of 500",
         [](CashStation& s) {
             // 500 handed over with 200 change nets 300 in cash; the second sale brings no cash,
             // so Nalich 300 against a Summa and SummaZkr of 800.
             s.Sale(kNoon - 0.3, 300, 300, 500, 200);
             s.Sale(kNoon - 0.2, 500, 500, 0);
         },
         Sums(2, 2, 800, 300, 800, 0, 0, 0, 0, 0, 0)},
        {"a card sale at 10 % with change", [](CashStation& s) { s.Sale(kNoon - 0.2, 200, 180, 200, 20, 10); },
         Sums(1, 1, 200, 180, 180, 1, 20, 0, 0, 0, 0)},
        // 200 at 10 %: 180, of which the card's advance pays 150 and cash
        // 30; then a game of 100 paid wholly from the advance. The till
        // takes 30, the advance 250; the list prices hold both.
        {"card sales paid from the advance",
         [](CashStation& s) {
             // Sale set SumSk to 200 - 30 = 170; the returned reference points into the history,
             // so this sets the stored discount to 20. The advance then paid 150 here and 100 on
             // the next sale: Avans 250.
             s.Sale(kNoon - 0.3, 200, 30, 30, 0, 10).SumSk = 20;
             s.Sale(kNoon - 0.2, 100, 0, 0).SumSk = 0;
         },
         WithAdvance(Sums(2, 2, 300, 30, 30, 1, 20, 0, 0, 0, 0), 250)},
        {"sums stay rounded",
         [](CashStation& s) {
             // Ten sales of 0.1; Sale rounds the totals after each add, so the sums come to
             // exactly 1, which EXPECT_DOUBLE_EQ needs.
             for (int i = 0; i < 10; ++i)
                 s.Sale(kNoon - 0.3 + i * 0.01, 0.1, 0.1, 0.1);
         },
         Sums(10, 10, 1, 1, 1, 0, 0, 0, 0, 0, 0)},
    };
    for (const SumsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh station per case, so no history, closing or counter carries over from the case
        // before.
        CashStation s;
        Arm(s);
        // Turns the fiscal registrar on, which is what makes the closing ask for the Z report
        // checked at the end.
        s.st.Settings.Check_IspFisReg = 1;
        c.day(s);
        const bool empty = s.st.History.OrderHistory.empty();
        // Expected start of the closed period: the first order's payment time, or one day before
        // the clock when there are no orders.
        const double firstPaid = empty ? 0 : s.st.History.OrderHistory.front()->DT_Opl;
        // status is shared by every armed station, so it is cleared before each case.
        status.clear();
        CashDesk desk(s.st, s.hooks);
        DayClosing closing(desk);
        // The button path: it asks its question first, and ScriptedDialogs answers Yes because no
        // answers were queued.
        const ClosingResult r = closing.Zakrit_KassaClick();
        ASSERT_TRUE(r.closed()) << r.error.toStdString();
        EXPECT_EQ(s.dialogs.events.value(0), "ask:text 497");
        EXPECT_EQ(s.proposedDays, std::vector<int32_t>{kToday});
        ASSERT_EQ(s.st.History.ClosingList.size(), 1u);
        const records::AListZDen& z = *s.st.History.ClosingList.back();
        const records::AListZDen& e = c.expected;
        EXPECT_EQ(z.ID, 0);
        EXPECT_EQ(z.KasDen, kToday);
        // Worked case: with an empty history, VremNach is kNoon - 1 = 45716.5.
        EXPECT_EQ(z.VremNach, empty ? kNoon - 1 : firstPaid);
        EXPECT_EQ(z.VremZkr, kNoon);
        EXPECT_EQ(z.Zakril, "Anna");
        EXPECT_EQ(z.Chekov, e.Chekov);
        EXPECT_EQ(z.Gostey, e.Gostey);
        EXPECT_DOUBLE_EQ(z.Summa, e.Summa);
        EXPECT_DOUBLE_EQ(z.Nalich, e.Nalich);
        EXPECT_DOUBLE_EQ(z.SummaZkr, e.SummaZkr);
        EXPECT_EQ(z.ChekSkid, e.ChekSkid);
        EXPECT_EQ(z.GostSkid, e.GostSkid);
        EXPECT_DOUBLE_EQ(z.SummSkid, e.SummSkid);
        EXPECT_EQ(z.ChekVnes, e.ChekVnes);
        EXPECT_DOUBLE_EQ(z.VnesenDn, e.VnesenDn);
        EXPECT_EQ(z.ChekIzyt, e.ChekIzyt);
        EXPECT_DOUBLE_EQ(z.IzyatDn, e.IzyatDn);
        EXPECT_EQ(z.ChekObsl + z.GostObsl, 0);
        EXPECT_DOUBLE_EQ(z.Avans, e.Avans);
        // No Sale here sets these fields, so their sum must stay 0.
        EXPECT_EQ(z.SummObsl + z.CeniK + z.CeniB + z.CeniO, 0);
        // The totals are cleared, the closing is on disk with them.
        EXPECT_EQ(s.st.History.KassaSumma, 0);
        EXPECT_EQ(s.st.History.KassaNalich, 0);
        // Reads the folder back as a restart would; the closing must be stored, and the totals
        // rebuilt from disk must also be 0.
        const records::History again = s.Reread();
        ASSERT_EQ(again.ClosingList.size(), 1u);
        EXPECT_DOUBLE_EQ(again.ClosingList[0]->SummaZkr, e.SummaZkr);
        EXPECT_EQ(again.KassaSumma, 0);
        EXPECT_EQ(again.KassaNalich, 0);
        // Status, log, registrar.
        EXPECT_EQ(status, QStringList{"text 19"});
        ASSERT_TRUE(s.Logged(47));
        // The last log entry must be the closing itself: action 47, table 11, and the closed day
        // formatted dd.MM.yyyy as context.
        const test::LoggedEntry& l = s.log.back();
        EXPECT_EQ(l.action, 47);
        EXPECT_EQ(l.table, 11);
        EXPECT_EQ(l.context, "01.03.2025");
        EXPECT_EQ(s.fiscal, QStringList{"Z"});
    }
}

TEST_F(Closing, TwoClosingsInARowCountTheBoundaryRecordOnce)
{
    t.Sale(kNoon - 0.2, 100, 100, 100);
    // Paid exactly at the clock of the first closing, so the boundary falls right on this sale: it
    // is counted there (100 + 40 = 140).
    t.Sale(kNoon, 40, 40, 40); // paid at the very moment of the first closing
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    EXPECT_DOUBLE_EQ(t.st.History.ClosingList[0]->SummaZkr, 140);

    // Moves the clock past the next sale, so that sale falls after the first closing and before
    // the second.
    t.clock = kNoon + 0.3;
    t.Sale(kNoon + 0.1, 25, 25, 25);
    // Writes the history so Reread sees the closing and the 25; the rebuilt till must leave out
    // the 40 paid at the closing's moment.
    ASSERT_TRUE(desk.SaveHistoryNow(nullptr));
    EXPECT_EQ(t.Reread().KassaSumma, 25) << "a restart counts only what came after the closing";
    t.closingInputs = {{kToday + 1, QStringLiteral("Boris")}};
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    // The second proposal is the day after the last closed day.
    EXPECT_EQ(t.proposedDays, (std::vector<int32_t>{kToday, kToday + 1}));
    const records::AListZDen& second = *t.st.History.ClosingList[1];
    // The second period starts where the first ended (its VremZkr), and only the 25 lies after
    // that point.
    EXPECT_EQ(second.VremNach, kNoon);
    EXPECT_EQ(second.Chekov, 1);
    EXPECT_DOUBLE_EQ(second.SummaZkr, 25) << "the sale at the first closing's moment is not counted again";
}

// A closing filed under a cash day older than the retention (cash days
// lag the calendar) while the orders it covered are young: a restart must
// not bring those orders back into the till, nor the next closing count
// them again.
TEST_F(Closing, RetentionNeverBringsAClosedDayBack)
{
    // Keeps 60 days of history, while the first closing below is filed under kToday - 61, older
    // than that.
    t.st.Settings.SpinEdit_IstorZakz = 60;
    t.closingInputs = {{kToday - 61, QStringLiteral("Anna")}};
    t.Sale(kNoon - 0.3, 300, 300, 300);
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    // The second sale comes after the closing, so only its 200 may be counted again after a
    // restart.
    t.clock = kNoon + 0.1;
    t.Sale(kNoon + 0.05, 200, 200, 200);
    ASSERT_TRUE(desk.SaveHistoryNow(nullptr));

    t.clock = kNoon + 0.2;
    // Reread at kNoon + 0.2 applies the retention; the rebuilt till must hold the 200 alone,
    // without the 300 already closed.
    records::History back = t.Reread();
    EXPECT_DOUBLE_EQ(back.KassaSumma, 200);
    EXPECT_DOUBLE_EQ(back.KassaNalich, 200);

    // The next closing after that restart counts the 200 alone and follows
    // the kept cash day.
    CashStation again(t.st.DataFolder);
    again.st.Settings.SpinEdit_IstorZakz = 60;
    again.clock = kNoon + 0.2;
    again.st.History = std::move(back);
    again.closingInputs = {{kToday, QStringLiteral("Boris")}};
    CashDesk desk2(again.st, again.hooks);
    DayClosing closing2(desk2);
    ASSERT_TRUE(closing2.CloseCashDay(ClosingMode::Interactive).closed());
    // kToday - 60 is the day after the closing filed under kToday - 61, which shows the reread
    // history kept that closing despite the retention.
    EXPECT_EQ(again.proposedDays, (std::vector<int32_t>{kToday - 60}));
    const records::AListZDen& z = *again.st.History.ClosingList.back();
    EXPECT_DOUBLE_EQ(z.SummaZkr, 200);
    EXPECT_EQ(z.Chekov, 1);
}

TEST_F(Closing, SaleBookedWhileTheDialogIsOpenStaysInTheTill)
{
    t.Sale(kNoon - 0.2, 100, 100, 100);
    // Runs before each Confirm, so this sale is paid after the closing took its snapshot but while
    // the clock still reads kNoon.
    t.onClosingDialog = [this] { t.Sale(kNoon + 0.001, 30, 30, 30); };
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    // Only the 100 paid before the dialog is closed; the 30 is left in memory and in the rebuilt
    // till.
    EXPECT_DOUBLE_EQ(t.st.History.ClosingList[0]->SummaZkr, 100);
    EXPECT_EQ(t.st.History.KassaSumma, 30);
    EXPECT_EQ(t.st.History.KassaNalich, 30);
    EXPECT_EQ(t.Reread().KassaSumma, 30);
}

TEST_F(Closing, CashDayChecksOfTheDialog)
{
    // An earlier closing filed five days back; the next proposal must be the day after it, kToday
    // - 4.
    records::AListZDen old;
    old.KasDen = kToday - 5;
    old.VremZkr = kNoon - 5;
    t.st.History.appendClosing(old);
    t.Sale(kNoon - 0.1, 10, 10, 10);
    // Equal to the recorded day, before it, no name, then right.
    t.closingInputs = {{kToday - 5, QStringLiteral("Anna")},
                       {kToday - 6, QStringLiteral("Anna")},
                       {kToday, QStringLiteral("   ")},
                       {kToday, QStringLiteral("Anna")}};
    std::vector<ClosingForm::Focus> focus;
    // Replaces the station's dialog to record where the form puts the focus after each Confirm.
    t.hooks.closingDialog = [this, &focus](ClosingForm& form) {
        t.proposedDays.push_back(form.proposedDay());
        while (!t.closingInputs.empty()) {
            const auto [day, name] = t.closingInputs.front();
            t.closingInputs.pop_front();
            const auto v = form.Confirm(day, name);
            focus.push_back(form.focus());
            if (v == ClosingForm::Verdict::Confirmed)
                return true;
        }
        return false;
    };
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    EXPECT_EQ(t.proposedDays, std::vector<int32_t>{kToday - 4});
    EXPECT_EQ(t.dialogs.messages(), (QStringList{"text 509", "text 510", "text 499"}));
    using F = ClosingForm::Focus;
    // The two refused days put the focus on the date, the blank name puts it on the name, and the
    // accepted input sets no focus.
    EXPECT_EQ(focus, (std::vector<F>{F::Date, F::Date, F::Name, F::None}));
    EXPECT_EQ(t.st.History.ClosingList.back()->KasDen, kToday);

    // Cancel: nothing recorded, no message.
    t.dialogs.events.clear();
    t.log.clear();
    t.Sale(kNoon + 0.01, 10, 10, 10);
    // Cancelling keeps the new 10 in the till and adds no closing, message or log entry.
    EXPECT_EQ(closing.CloseCashDay(ClosingMode::Interactive).outcome, ClosingResult::Outcome::Cancelled);
    EXPECT_EQ(t.st.History.ClosingList.size(), 2u);
    EXPECT_EQ(t.st.History.KassaSumma, 10);
    EXPECT_TRUE(t.dialogs.events.isEmpty());
    EXPECT_TRUE(t.log.empty());
}

TEST_F(Closing, PasswordAndQuestionGuardTheButton)
{
    t.Sale(kNoon - 0.1, 10, 10, 10);
    t.st.Settings.CheckBox_ParolZakDen = 1;
    t.st.Settings.Password_ParolZakDen = QStringLiteral("77");
    // Typed "78" against the stored "77", so the first click is turned away before any dialog
    // event.
    test::TypedPassword password(QStringLiteral("78"));
    t.hooks.prompts = &password;
    {
        CashDesk desk(t.st, t.hooks);
        DayClosing closing(desk);
        EXPECT_FALSE(closing.Zakrit_KassaClick().closed());
        EXPECT_TRUE(t.dialogs.events.isEmpty());
    }
    password.typed = QStringLiteral("77");
    // Right password, but the question is answered No: only the question is recorded and the
    // closing dialog never opens.
    t.dialogs.answers = {false};
    {
        CashDesk desk(t.st, t.hooks);
        DayClosing closing(desk);
        EXPECT_FALSE(closing.Zakrit_KassaClick().closed());
        EXPECT_EQ(t.dialogs.events, QStringList{"ask:text 497"});
        EXPECT_TRUE(t.proposedDays.empty());
        // The queued answers have run out, so this click's question gets Yes and the closing goes
        // through.
        EXPECT_TRUE(closing.Zakrit_KassaClick().closed());
    }
}

TEST_F(Closing, EmptyTillAndSwitchOff)
{
    struct Case {
        const char* name;
        bool atSwitchOff;
        bool protect;
        double till;
        bool cancel;
        bool switchesOff;
        bool closes;
        QStringList messages;
    };
    // With the switch-off setting off, the machine switches off without a closing. With it on, an
    // empty till under protection stops with a message, an unprotected empty till is closed, and a
    // cancelled dialog keeps the machine on.
    const Case cases[] = {
        {"setting off: switch off without closing", false, true, 0, false, true, false, {}},
        {"empty till protected", true, true, 0, false, false, false, {"text 21"}},
        {"empty till allowed", true, false, 0, false, true, true, {}},
        {"closing succeeds", true, true, 50, false, true, true, {}},
        {"dialog cancelled", true, true, 50, true, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CashStation s;
        Arm(s);
        s.st.Settings.Check_DelatZKpriViklPC = c.atSwitchOff;
        s.st.Settings.CheckBox_ZaprZakPustKas = c.protect;
        if (c.till > 0)
            s.Sale(kNoon - 0.1, c.till, c.till, c.till);
        if (c.cancel)
            s.closingInputs.clear();
        CashDesk desk(s.st, s.hooks);
        DayClosing closing(desk);
        EXPECT_EQ(closing.CloseAtSwitchOff(), c.switchesOff);
        EXPECT_EQ(s.st.History.ClosingList.size(), c.closes ? 1u : 0u);
        EXPECT_EQ(s.dialogs.messages(), c.messages);
        // At switch-off the closing must not ask its question, even though Zakrit_KassaClick does.
        EXPECT_FALSE(s.dialogs.events.join(' ').contains("ask:")) << "no question at switch-off";
    }
}

TEST_F(Closing, OrderNumberRestart)
{
    struct Case {
        const char* name;
        bool option;
        int dbMode;
        QString saveError;
        int nnomAfter;
        int saves;
    };
    // A reset sets SpinEdit_NNomCheta from 57 to 1 and saves the settings once. It only happens
    // when the option is on and DbMode is not 2. A failed save still keeps the closing.
    const Case cases[] = {
        {"option on", true, 0, "", 1, 1},
        {"option off", false, 0, "", 57, 0},
        {"server database", true, 2, "", 57, 0},
        {"settings not saved: told, closing stands", true, 0, "No space left on device", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CashStation s;
        Arm(s);
        settingsSaves = 0;
        settingsError = c.saveError;
        s.st.Settings.Check_NNomChetaZK = c.option;
        s.st.Settings.DbMode = c.dbMode;
        s.st.Settings.SpinEdit_NNomCheta = 57;
        // The server-mode case gets stubs that return 0 for any day, so it runs without a
        // database.
        s.hooks.serverClosingOn = [](int, int, QString*) { return std::optional<int>(0); };
        s.hooks.serverClosingAfter = [](int, int, QString*) { return std::optional<int>(0); };
        s.Sale(kNoon - 0.1, 10, 10, 10);
        // Taken after Sale raised the running number; the closing must leave it at that value.
        const int running = s.st.Settings.SpinEdit_NomCheta;
        CashDesk desk(s.st, s.hooks);
        DayClosing closing(desk);
        EXPECT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
        EXPECT_EQ(s.st.Settings.SpinEdit_NNomCheta, c.nnomAfter);
        EXPECT_EQ(s.st.Settings.SpinEdit_NomCheta, running) << "the running number is not touched";
        EXPECT_EQ(settingsSaves, c.saves);
        if (c.saveError.isEmpty()) {
            EXPECT_TRUE(s.dialogs.messages().isEmpty());
        } else {
            // The failed save is reported with the settings file name and the error text, and both
            // log entries are still written.
            EXPECT_EQ(s.dialogs.messages(), QStringList{"text 66\nPosl.k17: " + c.saveError});
            EXPECT_TRUE(s.Logged(19) && s.Logged(47));
        }
    }
}

TEST_F(Closing, SettingsFileThatCannotBeWrittenKeepsTheClosing)
{
    // The real settings writer; its write fails, the history's did not.
    t.st.Settings.Check_NNomChetaZK = 1;
    t.st.Settings.SpinEdit_NNomCheta = 57;
    records::SettingsEnv env;
    env.dataFolder = t.st.DataFolder;
    // Writes a real settings file first, so there is something to compare after the failed save.
    ASSERT_TRUE(records::SaveSettings(t.st.Settings, env, false, false));
    const QString posl = QDir(t.st.DataFolder).filePath("Posl.k17");
    const QByteArray before = kirvo::test::ReadFile(posl);
    // Injects ENOSPC only around this one save and then resets the injection to 0, so the history
    // write and the Reread that follow are not affected.
    t.hooks.saveSettings = [this, &env](QString* error) {
        records::SetInjectedWriteErrorForTesting(ENOSPC);
        const bool ok = records::SaveSettings(t.st.Settings, env, false, false, error);
        records::SetInjectedWriteErrorForTesting(0);
        return ok;
    };
    t.Sale(kNoon - 0.1, 10, 10, 10);
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    EXPECT_EQ(t.Reread().ClosingList.size(), 1u);
    // The failed write must leave the earlier file exactly as it was, byte for byte.
    EXPECT_EQ(kirvo::test::ReadFile(posl), before) << "the old settings file stays whole";
    ASSERT_EQ(t.dialogs.messages().size(), 1);
    EXPECT_TRUE(t.dialogs.messages()[0].startsWith("text 66\nPosl.k17: "));
    EXPECT_EQ(t.dialogs.messages()[0].toStdString(), "text 66\nPosl.k17: No space left on device");
}

TEST_F(Closing, MailAndReportInBothModes)
{
    struct Case {
        const char* name;
        int radioZK; // 0 spreadsheet, 1 report engine
        ClosingMode mode;
        bool completeMail;
        net::SendResult result;
        int reports, sheetsMade, mailsSent;
        std::vector<int> mailLog;
        QStringList messages;
    };
    const net::SendResult ok{true, true, QString()};
    const net::SendResult noConnection{false, false, QStringLiteral("connect timeout")};
    const net::SendResult refused{false, true, QStringLiteral("550 rejected")};
    // Engine mode never sends an attachment and shows its report only when interactive;
    // spreadsheet mode makes a sheet in both modes. Incomplete mail settings mean no mail at all.
    const Case cases[] = {
        {"engine, interactive", 1, ClosingMode::Interactive, true, ok, 1, 0, 1, {}, {}},
        {"engine, switch-off: no report", 1, ClosingMode::SwitchOff, true, ok, 0, 0, 1, {}, {}},
        {"engine, incomplete mail settings", 1, ClosingMode::Interactive, false, ok, 1, 0, 0, {}, {}},
        {"spreadsheet, interactive", 0, ClosingMode::Interactive, true, ok, 0, 1, 1, {45}, {}},
        {"spreadsheet, switch-off", 0, ClosingMode::SwitchOff, true, ok, 0, 1, 1, {45}, {}},
        {"spreadsheet, no connection", 0, ClosingMode::Interactive, true, noConnection, 0, 1, 1, {46}, {"text 877"}},
        {"spreadsheet, refused", 0, ClosingMode::Interactive, true, refused, 0, 1, 1, {}, {"text 877"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CashStation s;
        Arm(s);
        shown.clear();
        sheets.clear();
        mails.clear();
        mailResult = c.result;
        MailSettings(s.st.Settings);
        if (!c.completeMail)
            s.st.Settings.Edit_PNHost.clear();
        s.st.Settings.RadioBox_ZK = c.radioZK;
        s.Sale(kNoon - 0.2, 300, 300, 300);
        // Together with the 300 in cash, this makes SummaZkr 800 (300 cash, 500 cashless): the log
        // note reads "800.00".
        s.Sale(kNoon - 0.1, 500, 500, 0); // cashless
        CashDesk desk(s.st, s.hooks);
        DayClosing closing(desk);
        ASSERT_TRUE(closing.CloseCashDay(c.mode).closed());
        EXPECT_EQ(int(shown.size()), c.reports);
        EXPECT_EQ(int(sheets.size()), c.sheetsMade);
        ASSERT_EQ(int(mails.size()), c.mailsSent);
        // Incomplete settings turn the mail option off in memory, so later closings stop trying to
        // send.
        if (!c.completeMail)
            EXPECT_EQ(s.st.Settings.CheckBox_OtprOtchMail, 0) << "switched off in memory";
        std::vector<int> mailLog;
        for (const test::LoggedEntry& e : s.log)
            if (e.action == 45 || e.action == 46) {
                mailLog.push_back(e.action);
                EXPECT_EQ(e.table, 11);
                EXPECT_EQ(e.note, "800.00");
            }
        EXPECT_EQ(mailLog, c.mailLog);
        EXPECT_EQ(s.dialogs.messages(), c.messages);
        for (const ClosingReport& r : shown)
            EXPECT_FALSE(r.copy);
        for (const ClosingReport& r : sheets) {
            EXPECT_FALSE(r.copy);
            // A sheet made by the closing itself is no copy; it lists both orders and the 800.
            EXPECT_EQ(r.orders.size(), 2u);
            EXPECT_DOUBLE_EQ(r.closing.SummaZkr, 800);
        }
        if (mails.empty())
            continue;
        const Sent& m = mails[0];
        EXPECT_EQ(m.subject, "text 496 01.03.2025");
        EXPECT_EQ(m.to, "owner@club.example");
        // The engine-mode body lists the sums line by line; the spreadsheet-mode body is short
        // because the numbers travel in the attachment.
        if (c.radioZK == 1) {
            EXPECT_EQ(m.attachment, "");
            EXPECT_EQ(m.body,
                      "text 132 - 800.00 руб <br>text 505 - 0.00 руб <br>text 506 - 0.00 руб <br>"
                      "text 1063 - 0.00 руб <br>text 1027 - 0.00 руб <br> <br>text 1269 - 800.00 руб <br>"
                      "text 855 - 300.00 руб <br>text 856 - 500.00 руб <br>text 1083 - 0.00 руб <br>"
                      "text 500Anna");
        } else {
            EXPECT_EQ(m.attachment, "/tmp/closing.xlsx");
            EXPECT_EQ(m.body, "text 496 01.03.2025 <br> <br>text 500 Anna <br> <br>800.00 руб");
        }
    }
}

// Cash taken out and put in are no goods: the games band leaves them out,
// as the closing spreadsheet does.
TEST(ClosingGames, CashOperationsAreNoGoods)
{
    records::AListOplIIgri sale;
    // The count 2 and the price 100 give the row's 200 below; the withdrawal and the deposit yield
    // no row.
    sale.PLKIgri.push_back({0, QStringLiteral("VR"), 0, 2, 100});
    const records::AListOplIIgri out = MakeCashOperation(CashOperation::Withdrawal, 300, QString(), kNoon, 0);
    const records::AListOplIIgri in = MakeCashOperation(CashOperation::Deposit, 100, QString(), kNoon, 0);
    const std::vector<ClosingGameRow> rows = ClosingGameRows({&sale, &out, &in});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Dat, "VR");
    EXPECT_EQ(rows[0].KolTU, 2);
    EXPECT_DOUBLE_EQ(rows[0].Stoim, 200);
}

TEST_F(Closing, ReportDataGamesAndStaff)
{
    // Uses the staff data, with one known name in the staff list; one sale below names someone not
    // in that list.
    t.st.Settings.Panel_IspDanAdm = 1;
    t.st.Settings.RadioBox_ZK = 0;
    records::AListAdm adm;
    adm.Naim = QStringLiteral("Vera");
    t.st.Settings.StaffList.append(adm);
    t.Sale(kNoon - 0.4, 150, 150, 150, 0, 0, QStringLiteral("Race"), QStringLiteral("Vera"));
    t.Sale(kNoon - 0.3, 150, 135, 150, 15, 10, QStringLiteral("Race"), QStringLiteral("Vera"));
    records::AListOplIIgri& vr = t.Sale(kNoon - 0.2, 100, 100, 100, 0, 0, QStringLiteral("VR"));
    // Changed after Sale has booked it; the games band must use the line count of 3 (3 × 100 =
    // 300), while the till keeps the 100 paid.
    vr.PLKIgri[0].Kol = 3;
    t.Sale(kNoon - 0.1, 50, 50, 50, 0, 0, QStringLiteral("race"), QStringLiteral("Ivan"));
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    ASSERT_EQ(sheets.size(), 1u);
    const ClosingReport& r = sheets[0];
    // Names are case-sensitive, so "Race" and "race" are separate rows; the expected order follows
    // the sums 300, 285 and 50.
    ASSERT_EQ(r.games.size(), 3u);
    EXPECT_EQ(r.games[0].Dat, "VR");
    EXPECT_EQ(r.games[0].KolTU, 3);
    EXPECT_DOUBLE_EQ(r.games[0].Stoim, 300);
    EXPECT_EQ(r.games[1].Dat, "Race");
    EXPECT_EQ(r.games[1].KolTU, 2);
    // 285 is 150 plus the second sale's 150 less its 10 % discount (135).
    EXPECT_DOUBLE_EQ(r.games[1].Stoim, 285);
    EXPECT_EQ(r.games[2].Dat, "race");
    // The VR sale has no staff name and gets no row; the remaining rows total 150 + 150 = 300 at
    // list price for two receipts.
    ASSERT_EQ(r.staff.size(), 2u);
    EXPECT_EQ(r.staff[0].Naim, "Vera");
    EXPECT_EQ(r.staff[0].Kol, 2);
    EXPECT_EQ(r.staff[0].Klient, 2);
    EXPECT_DOUBLE_EQ(r.staff[0].Cena, 300);
    EXPECT_EQ(r.staff[1].Naim, "Ivan");

    const auto vars = ClosingReportVariables(r.closing);
    auto var = [&vars](const char* n) {
        for (const auto& v : vars)
            if (v.first == QLatin1String(n))
                return v.second;
        return QStringLiteral("<none>");
    };
    EXPECT_EQ(var("KassDen"), "text 502 01.03.2025");
    EXPECT_EQ(var("Chekov"), "4");
    EXPECT_EQ(var("ZakKs"), "Anna");
    // The sum of the amounts paid: 150 + 135 + 100 + 50 = 435; all of it was cash, so the cashless
    // figure is 0.00.
    EXPECT_EQ(var("ZakKsSum"), "435.00");
    EXPECT_EQ(var("ZakKsSumbn"), "0.00");
    // The period starts at the first payment, kNoon - 0.4, whose day fraction is 0.1, that is
    // 02:24.
    EXPECT_TRUE(var("DatZ").startsWith("02:24  ")) << var("DatZ").toStdString();
}

TEST_F(Closing, OldClosingShownAgain)
{
    t.Sale(kNoon - 0.2, 100, 100, 100);
    t.Sale(kNoon, 40, 40, 40);
    CashDesk desk(t.st, t.hooks);
    DayClosing closing(desk);
    // Two closings: the first covers the sales at kNoon - 0.2 and at kNoon, and the second only
    // the sale at kNoon + 0.1.
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    t.clock = kNoon + 0.5;
    t.Sale(kNoon + 0.1, 25, 25, 25);
    t.closingInputs = {{kToday + 1, QStringLiteral("Boris")}};
    ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
    sheets.clear();
    t.log.clear();
    t.fiscal.clear();
    mails.clear();

    struct Case {
        int day;
        int radioZK;
        int dbMode;
        bool found;
        size_t orders;
    };
    const Case cases[] = {
        {kToday, 0, 0, true, 2}, {kToday + 1, 1, 0, true, 1}, {kToday + 2, 0, 0, false, 0}, {kToday, 0, 2, false, 0}};
    for (const Case& c : cases) {
        t.dialogs.events.clear();
        sheets.clear();
        shown.clear();
        t.st.Settings.RadioBox_ZK = c.radioZK;
        t.st.Settings.DbMode = c.dbMode;
        const std::optional<ClosingReport> r = closing.ShowOldClosing(c.day);
        ASSERT_EQ(r.has_value(), c.found);
        if (!c.found) {
            EXPECT_EQ(t.dialogs.messages(), QStringList{"text 513"});
            continue;
        }
        EXPECT_TRUE(r->copy);
        EXPECT_EQ(r->closing.KasDen, c.day);
        EXPECT_EQ(r->orders.size(), c.orders);
        EXPECT_EQ(sheets.size(), c.radioZK == 0 ? 1u : 0u);
        EXPECT_EQ(shown.size(), c.radioZK == 1 ? 1u : 0u);
    }
    // Showing an old closing again must not log, print, mail or add a closing.
    EXPECT_TRUE(t.log.empty() && t.fiscal.isEmpty() && mails.empty()) << "nothing recorded, mailed or printed";
    EXPECT_EQ(t.st.History.ClosingList.size(), 2u);
}

TEST_F(Closing, FullDiskRecordsNothingAndSaysWhy)
{
    // A small disk that can be filled up, so writes really fail with ENOSPC.
    kirvo::test::SmallDisk disk;
    CashStation s(disk.path());
    Arm(s);
    s.st.Settings.Check_IspFisReg = 1;
    s.st.Settings.Check_DelatZKpriViklPC = 1;
    MailSettings(s.st.Settings);
    s.Sale(kNoon - 0.1, 100, 100, 100);
    CashDesk desk(s.st, s.hooks);
    // Saves once before the disk fills, so the history file exists and its bytes can be compared.
    ASSERT_TRUE(desk.SaveHistoryNow(nullptr));
    const QByteArray before = kirvo::test::ReadFile(QDir(disk.path()).filePath("Istr.k17"));
    disk.Fill();
    DayClosing closing(desk);
    // The history write fails, so CloseAtSwitchOff returns false and the machine stays on.
    EXPECT_FALSE(closing.CloseAtSwitchOff()) << "a closing that failed does not switch off";
    EXPECT_TRUE(s.st.History.ClosingList.empty());
    EXPECT_EQ(s.st.History.KassaSumma, 100);
    EXPECT_EQ(s.st.History.KassaNalich, 100);
    ASSERT_EQ(s.dialogs.messages().size(), 1);
    EXPECT_TRUE(s.dialogs.messages()[0].startsWith("text 66\nIstr.k17: "));
    EXPECT_TRUE(s.dialogs.messages()[0].contains("No space left on device"));
    EXPECT_FALSE(s.Logged(47));
    EXPECT_TRUE(s.fiscal.isEmpty()) << "no Z report for a day not closed";
    EXPECT_TRUE(sheets.empty() && mails.empty());
    // The failed write must leave the earlier history file whole.
    EXPECT_EQ(kirvo::test::ReadFile(QDir(disk.path()).filePath("Istr.k17")), before);

    disk.Free();
    // The failed attempt used up the queued input, so it is queued again; with space freed, the
    // same DayClosing succeeds.
    s.closingInputs = {{kToday, QStringLiteral("Anna")}};
    EXPECT_TRUE(closing.CloseAtSwitchOff());
    EXPECT_EQ(s.Reread().ClosingList.size(), 1u);
}

// The closing is killed (SIGKILL) at each of its steps; the restart must
// see the day either open with its till or closed once, and a further
// closing must bring the total of all closings to the day's takings.
TEST_F(Closing, KilledAtEveryStepCountsTheDayOnce)
{
    // Steps in the order the closing reaches them; Count is the number of steps and bounds the
    // loop.
    enum Point { BeforeSave, AfterSave, InSettings, AtLog, InSpreadsheet, InMail, InZReport, Count };
    const char* names[] = {"before the history write",
                           "after the history write",
                           "saving the settings",
                           "the action log",
                           "the spreadsheet",
                           "the mail",
                           "the Z report"};
    for (int point = 0; point < Count; ++point) {
        SCOPED_TRACE(names[point]);
        CashStation s;
        Arm(s);
        MailSettings(s.st.Settings);
        s.st.Settings.Check_IspFisReg = 1;
        s.st.Settings.Check_NNomChetaZK = 1;
        s.st.Settings.RadioBox_ZK = 0;
        s.Sale(kNoon - 0.3, 120, 120, 120);
        // 120 in cash and 80 cashless: the restart expects a till of 200 with 120 cash when the
        // day is still open.
        s.Sale(kNoon - 0.2, 80, 80, 0);
        {
            CashDesk desk(s.st, s.hooks);
            // Writes the open day in a scope of its own, before the fork, so every child starts
            // from the same file.
            ASSERT_TRUE(desk.SaveHistoryNow(nullptr));
        }
        // Kills the process when the hook being reached is the step chosen for this round; a kill
        // gives no chance to flush or clean up.
        const auto die = [point](int here) {
            if (here == point)
                ::raise(SIGKILL);
        };
        s.hooks.flushHistoryWriter = [die] { die(BeforeSave); };
        // Status text comes after the history write, so a kill here must already find the closing
        // on disk.
        s.hooks.statusText = [die](const QString&) { die(AfterSave); };
        s.hooks.saveSettings = [die](QString*) {
            die(InSettings);
            return true;
        };
        // Only the closing's own action 47 marks the step; other log entries pass through.
        s.hooks.logAction = [die](int a, int, int, const QString&, const QString&) {
            if (a == 47)
                die(AtLog);
        };
        s.hooks.writeSpreadsheet = [die](const ClosingReport&) -> std::optional<QString> {
            die(InSpreadsheet);
            return QString();
        };
        s.hooks.sendMail = [die](const QString&, const QString&, const QString&, const QString&,
                                 std::function<void(const net::SendResult&)>) { die(InMail); };
        s.hooks.fiscal.FiscalZReport = [die] { die(InZReport); };

        // Only the child is killed; the parent keeps running and checks the folder the child left
        // behind.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            CashDesk desk(s.st, s.hooks);
            DayClosing closing(desk);
            closing.CloseCashDay(ClosingMode::SwitchOff);
            ::_exit(3); // not killed: the test is wrong
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Anything but SIGKILL means the chosen hook was never reached.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

        // The restart.
        CashStation again(s.st.DataFolder);
        Arm(again);
        again.clock = kNoon + 0.1;
        again.closingInputs = {{kToday + 1, QStringLiteral("Boris")}};
        // Rebuilds the state from disk alone: the history in the child's memory died with it.
        again.st.History = s.Reread();
        // Only a kill before the history write leaves the day open; every later step finds one
        // closing and a till of 0.
        const bool closedBefore = point != BeforeSave;
        EXPECT_EQ(again.st.History.ClosingList.size(), closedBefore ? 1u : 0u);
        EXPECT_EQ(again.st.History.KassaSumma, closedBefore ? 0 : 200);
        EXPECT_EQ(again.st.History.KassaNalich, closedBefore ? 0 : 120);
        CashDesk desk(again.st, again.hooks);
        DayClosing closing(desk);
        ASSERT_TRUE(closing.CloseCashDay(ClosingMode::Interactive).closed());
        double total = 0;
        for (const auto& z : again.st.History.ClosingList)
            total += z->SummaZkr;
        // Either the restart's closing takes the whole 200, or the first took it and this one adds
        // 0.
        EXPECT_DOUBLE_EQ(total, 200) << "the day is counted once";
    }
}

} // namespace
} // namespace kirvo::cashdesk
