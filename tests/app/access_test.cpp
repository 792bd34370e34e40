/*
 * Tests the password guards, operator identification with its automatic exit, the action menu
 * layout and the staff list editor, all without a window. ScriptedPrompts stands in for the user
 * and records which kind of prompt each question used. TestTimer replaces the window timer, so the
 * automatic exit fires when a test moves its clock on. AccessTest gives every test a Station with
 * the touch screen and staff card prompts off, and with built-in text table 0, which TearDown
 * undoes. LoginTest adds two staff members and captures the log, caption and title callbacks of
 * OperatorAccess, while StaffTest edits a local two-row list through StaffEditor.
 */
#include "app/access.h"
#include "app/staffeditor.h"
#include "app/station.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace kirvo;
using namespace kirvo::app;
using kirvo::records::AListAdm;
using kirvo::records::Settings;

namespace {

// These are the master code digits of the default configuration, as the tests show. Typed with
// dashes and spaces they still open the settings, and they stop working once
// Config.MasterAccessCode is replaced.
const QString kMaster = QStringLiteral("4182093657120");

// Answers from a script; an exhausted script answers "closed" and stops the
// identification loop, so a test never hangs.
class ScriptedPrompts : public AccessPrompts {
public:
    // Answers are used front first, one per question. std::nullopt stands for a closed or
    // cancelled prompt, and an empty QString for an empty entry.
    std::deque<std::optional<QString>> answers;
    std::vector<char> asked; // 'p' pad, 'd' dialog, 'c' card

    std::optional<QString> PasswordPad() override { return Next('p'); }
    std::optional<QString> PasswordDialog() override { return Next('d'); }
    std::optional<QString> StaffCard() override { return Next('c'); }
    // The caller's loop asks again only while answers remain, so a script of n answers allows at
    // most n attempts.
    bool MayAskAgain() override { return !answers.empty(); }

private:
    // The prompt kind is recorded before popping, so asked also shows a question that came after
    // the script ran out.
    std::optional<QString> Next(char kind)
    {
        asked.push_back(kind);
        if (answers.empty())
            return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A test clock driving the automatic-exit timer: Advance() fires it at each
// whole interval, like the repeating window timer.
class TestTimer : public AccessTimer {
public:
    // Stores the interval and schedules the first firing one interval after the current test time.
    // starts counts every call, including restarts made from inside onFire.
    void Start(int ms) override
    {
        interval = ms;
        due = now + ms;
        active = true;
        ++starts;
    }
    void Stop() override { active = false; }
    bool Active() const override { return active; }
    // Moves the clock on by `ms`; the timer fires when its time has come.
    void Advance(int64_t ms)
    {
        const int64_t end = now + ms;
        // Each firing sets now to its due time before calling onFire, so a Start() made inside
        // onFire schedules from the firing moment. Example: Start(10000) at time 0, then
        // Advance(9999) fires nothing, Advance(1) fires at 10000, and a restart there puts due at
        // 20000. A Stop() inside onFire ends the loop.
        while (active && due <= end) {
            now = due;
            due += interval;
            if (onFire)
                onFire();
        }
        // The clock is left at the end of the span even when the timer fired or was stopped along
        // the way.
        now = end;
    }
    int64_t now = 0;
    int64_t due = 0;
    int interval = 0;
    bool active = false;
    int starts = 0;
    std::function<void()> onFire;
};

// Builds a staff record with only ID, name and password filled in.
AListAdm Staff(int id, const QString& name, const QString& pw)
{
    AListAdm a;
    a.ID = id;
    a.Naim = name;
    a.Parol = pw;
    return a;
}

class AccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Built-in table 0 is made current so dialog texts compare against the fixed strings of
        // the staff tests. The previous table is restored in TearDown.
        savedTexts = CurrentTextTable();
        SetCurrentTextTable(BuiltInTable(0));
        // Touch screen and staff card prompts are off, so the password dialog is the default
        // prompt.
        s().CheckBox_IspSensor = 0;
        s().CheckBox_IspPaswPK = 0;
    }
    void TearDown() override { SetCurrentTextTable(savedTexts); }
    Settings& s() { return st.Settings; }

    Station st;
    ScriptedPrompts prompts;
    QStringList savedTexts;
};

} // namespace

// ---------------------------------------------------------------------------
// Guards

TEST_F(AccessTest, GuardsReadTheirOwnSwitchAndPassword)
{
    s().CheckBox_ParolN = 1, s().PasEdit_ParolN = QStringLiteral("1a1");
    s().CheckBox_ParolZ = 1, s().PasEdit_ParolZ = QStringLiteral("22");
    s().CheckBox_ParolZapIgr = 0, s().Password_ParolZapIgr = QStringLiteral("33");
    s().CheckBox_ParolZakProg = 1, s().Password_ParolZakProg = QStringLiteral("44");
    s().CheckBox_ParolZakDen = 1, s().Password_ParolZakDen = QStringLiteral("5-5");
    // Each guard reads its own switch and password. '1a1' and '5-5' come back as '11' and '55', so
    // GuardOf keeps only digits. The switched-off game start guard still reports its password.
    const struct {
        Guard g;
        bool on;
        const char* pw;
    } cases[] = {{Guard::Settings, true, "11"},
                 {Guard::CashDesk, true, "22"},
                 {Guard::GameStart, false, "33"},
                 {Guard::CloseProgram, true, "44"},
                 {Guard::DayClosing, true, "55"}};
    for (const auto& c : cases) {
        const GuardSetting g = GuardOf(c.g, s());
        EXPECT_EQ(g.on, c.on) << int(c.g);
        EXPECT_EQ(g.password, QString::fromLatin1(c.pw)) << int(c.g);
    }
}

TEST_F(AccessTest, AskPasswordPaths)
{
    // AskPassword returns true when access is refused. The prompt follows the settings: the touch
    // screen pad first, else the staff card, else the dialog. With the guard off nothing is asked
    // and nothing is refused. An empty entry and a closed prompt both refuse, and '12ab34' passes
    // because its letters are dropped before the compare with '1234'.
    const struct {
        const char* what;
        bool touch, cards, guardOn;
        std::optional<QString> answer;
        bool refused;
        char asked; // 0: nothing asked
    } cases[] = {
        {"guard off asks nothing", false, false, false, QStringLiteral("1"), false, 0},
        {"guard off on a touch screen", true, false, false, QStringLiteral("1"), false, 0},
        {"dialog, right password", false, false, true, QStringLiteral("1234"), false, 'd'},
        {"dialog, letters dropped", false, false, true, QStringLiteral("12ab34"), false, 'd'},
        {"dialog, wrong password", false, false, true, QStringLiteral("1235"), true, 'd'},
        {"dialog, empty", false, false, true, QString(), true, 'd'},
        {"dialog closed", false, false, true, std::nullopt, true, 'd'},
        {"staff card", false, true, true, QStringLiteral("1234"), false, 'c'},
        {"staff card, other card", false, true, true, QStringLiteral("9999"), true, 'c'},
        {"touch screen pad", true, false, true, QStringLiteral("1234"), false, 'p'},
        {"touch screen pad wins over cards", true, true, true, QStringLiteral("1234"), false, 'p'},
        {"touch screen pad cancelled", true, false, true, std::nullopt, true, 'p'},
    };
    for (const auto& c : cases) {
        s().CheckBox_IspSensor = c.touch;
        s().CheckBox_IspPaswPK = c.cards;
        // Each case gets one answer, and asked is cleared so each case checks only its own prompt.
        prompts.answers = {c.answer};
        prompts.asked.clear();
        EXPECT_EQ(AskPassword(c.guardOn, QStringLiteral("1234"), s(), prompts), c.refused) << c.what;
        if (c.asked)
            EXPECT_EQ(prompts.asked, std::vector<char>{c.asked}) << c.what;
        else
            EXPECT_TRUE(prompts.asked.empty()) << c.what;
    }
}

TEST_F(AccessTest, MasterCodeOpensTheSettingsButNotTheCashDesk)
{
    s().CheckBox_ParolN = 1, s().PasEdit_ParolN = QStringLiteral("111");
    s().CheckBox_ParolZ = 1, s().PasEdit_ParolZ = QStringLiteral("222");
    // The master digits still match when typed with dashes and a space, since non-digits are
    // dropped.
    const QString masterTyped = QStringLiteral("4182-0936-5712 0");
    // On both prompt paths, dialog and touch pad, the master code opens the settings guard but not
    // the cash desk guard, which still takes its own password.
    for (bool touch : {false, true}) {
        s().CheckBox_IspSensor = touch;
        prompts.answers = {masterTyped};
        EXPECT_TRUE(PassGuard(Guard::Settings, s(), st.Config, prompts)) << touch;
        prompts.answers = {masterTyped};
        EXPECT_FALSE(PassGuard(Guard::CashDesk, s(), st.Config, prompts)) << touch;
        prompts.answers = {QStringLiteral("222")};
        EXPECT_TRUE(PassGuard(Guard::CashDesk, s(), st.Config, prompts)) << touch;
    }
    // The code of kirvo.ini is the one that counts; an empty one opens nothing.
    st.Config.MasterAccessCode = QStringLiteral("777");
    prompts.answers = {kMaster};
    EXPECT_FALSE(PassGuard(Guard::Settings, s(), st.Config, prompts));
    prompts.answers = {QStringLiteral("777")};
    EXPECT_TRUE(PassGuard(Guard::Settings, s(), st.Config, prompts));
    st.Config.MasterAccessCode.clear();
    prompts.answers = {QString()};
    s().PasEdit_ParolN = QStringLiteral("111");
    EXPECT_FALSE(PassGuard(Guard::Settings, s(), st.Config, prompts));
}

TEST_F(AccessTest, PasswordsWithLettersMatchByTheirDigits)
{
    // The stored 'pin 12-34' reduces to '1234', which the entry matches.
    s().CheckBox_ParolZapIgr = 1;
    s().Password_ParolZapIgr = QStringLiteral("pin 12-34");
    prompts.answers = {QStringLiteral("1234")};
    EXPECT_TRUE(PassGuard(Guard::GameStart, s(), st.Config, prompts));
}

// ---------------------------------------------------------------------------
// Operator identification

namespace {

class LoginTest : public AccessTest {
protected:
    void SetUp() override
    {
        AccessTest::SetUp();
        // OperatorLogin asks nothing unless the identification panel is on, the mode is the game
        // window and the staff list is non-empty (see
        // NothingIsAskedOutsideTheGameWindowOrWithoutStaff). Automatic exit starts off.
        s().Panel_IspDanAdm = 1;
        s().WorkMode = kModeGameWindow;
        s().StaffList = {Staff(7, QStringLiteral("Иванов"), QStringLiteral("1111")),
                         Staff(9, QStringLiteral("Петров"), QStringLiteral("2222"))};
        // The establishment name appears in the window caption that is built after a login.
        s().Edit_Name_Zavd = QStringLiteral("Клуб");
        s().Check_AutVihRP = 0;
        // The callbacks only record what OperatorAccess hands to the window, so the tests can
        // compare it later.
        access.logAction = [this](int action, int table, int id, const QString& name) {
            log.push_back({action, table, id, name});
        };
        access.setCaption = [this](const QString& c) { caption = c; };
        access.resetTitle = [this] { ++titleResets; };
    }
    struct Entry {
        int action, table, id;
        QString name;
        bool operator==(const Entry& o) const
        {
            return action == o.action && table == o.table && id == o.id && name == o.name;
        }
    };
    // timer is declared before access, which holds references to the base's st and prompts and to
    // timer. Members are built in declaration order, so moving timer below access would hand
    // access an object not yet constructed.
    TestTimer timer;
    OperatorAccess access{st, prompts, timer};
    std::vector<Entry> log;
    QString caption;
    int titleResets = 0;
};

} // namespace

TEST_F(LoginTest, AsksUntilAStaffPasswordAndLogsTheLogin)
{
    st.CurrentOperator = {9, QStringLiteral("Петров")};
    // There are four attempts: an empty entry, a wrong password, a closed prompt and '11-11'. The
    // closed prompt does not end the loop while the script still has answers. '11-11' matches
    // Иванов's '1111' by its digits.
    prompts.answers = {QString(), QStringLiteral("5555"), std::nullopt, QStringLiteral("11-11")};
    ASSERT_TRUE(access.OperatorLogin(true));
    EXPECT_EQ(access.LastAttempts(), 4);
    EXPECT_EQ(st.CurrentOperator.ID, 7);
    EXPECT_EQ(st.CurrentOperator.Naim, QStringLiteral("Иванов"));
    EXPECT_EQ(caption, QStringLiteral(" Kirvo 2.17 - Клуб - Иванов"));
    EXPECT_EQ(titleResets, 2);
    // With true, the previous operator gets a 94 entry before the new operator's 93 entry.
    const std::vector<Entry> want = {{94, 6, 9, QStringLiteral("Петров")}, {93, 6, 7, QStringLiteral("Иванов")}};
    EXPECT_EQ(log, want);
    EXPECT_FALSE(timer.Active()); // automatic exit off
}

TEST_F(LoginTest, MasterCodeEndsTheLoopWithNobodyOnDuty)
{
    st.CurrentOperator = {9, QStringLiteral("Петров")};
    // The master code is accepted as a login that leaves no operator on duty, and the single 93
    // entry carries ID 0.
    prompts.answers = {kMaster};
    ASSERT_TRUE(access.OperatorLogin(false));
    EXPECT_EQ(st.CurrentOperator.ID, 0);
    EXPECT_TRUE(st.CurrentOperator.Naim.isEmpty());
    ASSERT_EQ(log.size(), 1u); // no logout entry without logout logging
    EXPECT_EQ(log[0].action, 93);
    EXPECT_EQ(log[0].id, 0);
}

TEST_F(LoginTest, StaffCardsAreAskedInsteadOfTheDialog)
{
    // With staff cards on, the card prompt replaces the dialog. '2222' is Петров's password, ID 9.
    s().CheckBox_IspPaswPK = 1;
    prompts.answers = {QStringLiteral("2222")};
    ASSERT_TRUE(access.OperatorLogin(false));
    EXPECT_EQ(prompts.asked, std::vector<char>{'c'});
    EXPECT_EQ(st.CurrentOperator.ID, 9);
}

TEST_F(LoginTest, NothingIsAskedOutsideTheGameWindowOrWithoutStaff)
{
    // The timer is running beforehand to show that even a refused call stops the automatic exit.
    timer.Start(5000);
    s().WorkMode = kModeSettings;
    EXPECT_FALSE(access.OperatorLogin(true));
    EXPECT_FALSE(timer.Active()); // stopped all the same
    s().WorkMode = kModeGameWindow;
    // Each of the three conditions on its own makes the call return false, with no question and no
    // log entry.
    s().Panel_IspDanAdm = 0;
    EXPECT_FALSE(access.OperatorLogin(true));
    s().Panel_IspDanAdm = 1;
    s().StaffList.clear();
    EXPECT_FALSE(access.OperatorLogin(true));
    EXPECT_TRUE(prompts.asked.empty());
    EXPECT_TRUE(log.empty());
}

TEST_F(LoginTest, AutomaticExitAsksAgainEveryTenSeconds)
{
    // Automatic exit is on with 10 seconds, which becomes an interval of 10000 ms once the login
    // starts the timer.
    s().Check_AutVihRP = 1;
    s().SpinEdit_AutVihRPI = 10;
    // Firing the test timer calls AutoExitFired, as the window timer would.
    timer.onFire = [this] { access.AutoExitFired(); };
    prompts.answers = {QStringLiteral("1111")};
    ASSERT_TRUE(access.OperatorLogin(false));
    ASSERT_TRUE(timer.Active());
    EXPECT_EQ(timer.interval, 10000);

    // The next operator answers when the question comes back.
    prompts.answers = {QStringLiteral("2222")};
    // 9999 ms after the login nothing happens. The next millisecond fires the timer, asks once
    // more and switches the operator to Петров.
    timer.Advance(9999);
    EXPECT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(st.CurrentOperator.ID, 7);
    timer.Advance(1);
    EXPECT_EQ(prompts.asked.size(), 2u);
    EXPECT_EQ(st.CurrentOperator.ID, 9);
    // Logged out 94 for Иванов, logged in 93 for Петров, after the first 93.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], (Entry{94, 6, 7, QStringLiteral("Иванов")}));
    EXPECT_EQ(log[2], (Entry{93, 6, 9, QStringLiteral("Петров")}));

    // Ten seconds after that login, once more.
    prompts.answers = {QStringLiteral("1111")};
    // The timer restarted at the second login, so one more full interval of 10000 ms brings the
    // third question.
    timer.Advance(10000);
    EXPECT_EQ(prompts.asked.size(), 3u);
    EXPECT_EQ(st.CurrentOperator.ID, 7);

    // Entering the settings stops it.
    access.StopAutoExit();
    // After StopAutoExit a whole minute passes with no question.
    timer.Advance(60000);
    EXPECT_EQ(prompts.asked.size(), 3u);
}

TEST_F(LoginTest, TheWindowCanEndTheQuestionsWhenTheProgramCloses)
{
    // Neither '0' nor '3' is a staff password. With the script used up, MayAskAgain is false, so
    // the loop ends after 2 attempts and returns false, with nobody logged in and nothing logged.
    prompts.answers = {QStringLiteral("0"), QStringLiteral("3")};
    EXPECT_FALSE(access.OperatorLogin(false));
    EXPECT_EQ(access.LastAttempts(), 2);
    EXPECT_EQ(st.CurrentOperator.ID, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(AccessTest, ActionMenuWidthFollowsTheHiddenButtons)
{
    // With every button shown the menu is 838 wide. Each hidden button takes off 166, so one
    // hidden button gives 672 and two give 506. Logout shows only with identification on and staff
    // present, and closing the cash day is hidden when Check_DelatZKpriViklPC is set.
    const struct {
        uint8_t ident;
        bool staff;
        uint8_t closeAtSwitchOff;
        bool logout, cashDay;
        int width;
    } cases[] = {{1, true, 0, true, true, 838},
                 {0, true, 0, false, true, 672},
                 {1, false, 0, false, true, 672},
                 {1, true, 1, true, false, 672},
                 {0, false, 1, false, false, 506}};
    for (const auto& c : cases) {
        s().Panel_IspDanAdm = c.ident;
        s().StaffList.clear();
        if (c.staff)
            s().StaffList.append(Staff(0, QStringLiteral("A"), QStringLiteral("1")));
        s().Check_DelatZKpriViklPC = c.closeAtSwitchOff;
        const ActionMenuLayout l = ActionMenuLayoutFor(s());
        EXPECT_EQ(l.logoutVisible, c.logout);
        EXPECT_EQ(l.closeCashDayVisible, c.cashDay);
        EXPECT_EQ(l.width, c.width);
    }
}

// ---------------------------------------------------------------------------
// Staff list

namespace {

class StaffTest : public AccessTest {
protected:
    void SetUp() override
    {
        AccessTest::SetUp();
        // Both rows start with ID 0. The editor changes the list in place through its reference,
        // so the tests read staff directly.
        staff = {Staff(0, QStringLiteral("Иванов"), QStringLiteral("1111")),
                 Staff(0, QStringLiteral("петров"), QStringLiteral("2222"))};
    }
    QList<AListAdm> staff;
    // true means every question is answered yes. DeleteAsksAndSelectsTheNextRow uses a false one
    // to refuse.
    RecordingDialogs dialogs{true};
    // editor is declared after staff and dialogs, which it refers to.
    StaffEditor editor{staff, dialogs};
};

} // namespace

TEST_F(StaffTest, AddChecksNamesAndPasswords)
{
    // The duplicate notice names the existing member that the new entry clashes with.
    const QString dup1 = QStringLiteral("Работник или пароль - Иванов - уже присутствует в списке.");
    // A blank name and a password without digits both draw the missing-name notice. 'ИВАНОВ'
    // clashes with Иванов regardless of case, and '11-11' clashes by its digits with his '1111'. '
    // Сидоров' ' is trimmed and loses its quote, and '3a3' is stored as '33'.
    const struct {
        const char* name;
        const char* pw;
        QString msg; // empty: added
    } cases[] = {
        {"  ", "123", QStringLiteral("Отсутствует ФИО работника.")},
        {"Сидоров", "abc", QStringLiteral("Отсутствует ФИО работника.")},
        {"ИВАНОВ", "999", dup1},
        {"Сидоров", "11-11", dup1}, // same password under a new name
        {" Сидоров' ", "3a3", QString()},
    };
    for (const auto& c : cases) {
        dialogs.shown.clear();
        const StaffEditResult r = editor.Add(QString::fromUtf8(c.name), QString::fromUtf8(c.pw));
        // An accepted add selects the new row, index 2 after the two existing rows, and asks for
        // the input fields to be cleared.
        if (c.msg.isEmpty()) {
            EXPECT_TRUE(r.done) << c.name;
            EXPECT_TRUE(dialogs.shown.isEmpty());
            EXPECT_EQ(r.selected, 2);
            EXPECT_TRUE(r.clearFields);
        } else {
            EXPECT_FALSE(r.done) << c.name;
            EXPECT_EQ(dialogs.shown, QStringList{c.msg}) << c.name;
        }
    }
    // Only the last case added a row; it has ID 0 and Izm set.
    ASSERT_EQ(staff.size(), 3);
    EXPECT_EQ(staff[2].Naim, QStringLiteral("Сидоров"));
    EXPECT_EQ(staff[2].Parol, QStringLiteral("33"));
    EXPECT_EQ(staff[2].ID, 0);
    EXPECT_TRUE(staff[2].Izm);
}

TEST_F(StaffTest, EditChecksOtherMembersOnlyAndHidesTheirPassword)
{
    // Keeping one's own name and password is no clash.
    EXPECT_TRUE(editor.Edit(0, QStringLiteral("иванов"), QStringLiteral("1111")).done);
    EXPECT_EQ(staff[0].Naim, QStringLiteral("иванов"));
    EXPECT_TRUE(staff[0].Izm);
    // Changing row 0 to петров's password clashes with another member. The notice masks that
    // password, the selection stays on row 0 and the stored password is unchanged.
    const StaffEditResult r = editor.Edit(0, QStringLiteral("Новый"), QStringLiteral("2222"));
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.selected, 0);
    EXPECT_EQ(dialogs.shown,
              QStringList{QStringLiteral("Работник или пароль петров - ●●●● уже присутствует в списке.")});
    EXPECT_EQ(staff[0].Parol, QStringLiteral("1111"));
    // Without a selection it adds.
    EXPECT_TRUE(editor.Edit(-1, QStringLiteral("Третий"), QStringLiteral("3")).done);
    EXPECT_EQ(staff.size(), 3);
}

TEST_F(StaffTest, DeleteAsksAndSelectsTheNextRow)
{
    // A dialog that answers no leaves the list unchanged and only records the question.
    RecordingDialogs no(false);
    StaffEditor refusing(staff, no);
    EXPECT_FALSE(refusing.Delete(0).done);
    EXPECT_EQ(no.asked, QStringList{QStringLiteral("Удалить работника Иванов ?")});
    EXPECT_EQ(staff.size(), 2);

    // Deleting the last of two rows selects the row before it. Deleting the only row leaves no
    // selection (-1), and deleting from an empty list does nothing.
    StaffEditResult r = editor.Delete(1);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.selected, 0); // the last row
    r = editor.Delete(0);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.selected, -1);
    EXPECT_TRUE(staff.isEmpty());
    EXPECT_FALSE(editor.Delete(0).done);
}

TEST_F(StaffTest, SortingByNameOrPasswordFlipsOnTheSameColumn)
{
    // A third member with a lower-case а checks that name order ignores case: абрамов, Иванов,
    // петров.
    staff.append(Staff(0, QStringLiteral("абрамов"), QStringLiteral("3")));
    auto names = [this] {
        QStringList n;
        for (const AListAdm& a : staff)
            n << a.Naim;
        return n;
    };
    // The number column does not sort at all, and a second click on the same column reverses the
    // order.
    EXPECT_FALSE(editor.SortByColumn(kStaffColNumber));
    ASSERT_TRUE(editor.SortByColumn(kStaffColName));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("абрамов"), QStringLiteral("Иванов"), QStringLiteral("петров")}));
    ASSERT_TRUE(editor.SortByColumn(kStaffColName));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("петров"), QStringLiteral("Иванов"), QStringLiteral("абрамов")}));
    ASSERT_TRUE(editor.SortByColumn(kStaffColPassword)); // as text: "1111" < "2222" < "3"
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Иванов"), QStringLiteral("петров"), QStringLiteral("абрамов")}));
}

TEST_F(StaffTest, ListShowsPasswordsMasked)
{
    // Row 1 shows its 1-based number '2', the name and the masked password. A row past the end
    // gives an empty list.
    EXPECT_EQ(StaffRowTexts(staff, 1),
              (QStringList{QStringLiteral("2"), QStringLiteral("петров"), QStringLiteral("●●●●")}));
    EXPECT_TRUE(StaffRowTexts(staff, 2).isEmpty());
}

TEST_F(LoginTest, StoredAutomaticExitPeriodKeepsWithinItsRange)
{
    // A foreign or damaged settings file may hold any number of seconds; the
    // exit timer then runs at the nearest period the page allows.
    const struct {
        int32_t stored;
        int expectMs;
    } cases[] = {{0, 10000}, {-5, 10000}, {9, 10000}, {45, 45000}, {600, 600000}, {601, 600000}, {100000, 600000}};
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        // The settings go through a save and a load in a fresh temporary folder, so the range is
        // applied to what the file gives back, not to the value set in memory.
        Settings stored = s();
        stored.Check_AutVihRP = 1;
        stored.SpinEdit_AutVihRPI = c.stored;
        ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
        s() = Settings();
        ASSERT_EQ(records::LoadSettings(s(), env).state, records::SettingsFileState::Read);
        // Game window mode is set after loading so the login asks whatever mode the file held.
        s().WorkMode = kModeGameWindow;
        prompts.answers = {QStringLiteral("1111")};
        ASSERT_TRUE(access.OperatorLogin(false));
        EXPECT_EQ(timer.interval, c.expectMs) << "stored " << c.stored;
        // The timer is stopped after each case so the next login starts it anew.
        access.StopAutoExit();
    }
}
