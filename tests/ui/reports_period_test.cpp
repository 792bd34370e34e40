// The period dialog AForm9 over its rules: which controls each mode shows,
// the time fields following the cash-day choices, Enter and Escape, the
// double clicks on the dates, the on-screen keyboard on touch stations, the
// captions within their places, and what confirming hands back.
#include "ui/reports/perioddialog.h"

#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "records/datetime.h"
#include "records/settings.h"
#include "ui/input/pads.h"
#include "ui/input/screenkeyboard.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;
using cashdesk::PeriodDialog;
using cashdesk::PeriodDialogMode;

namespace {

// Builds the day number that ToDayNumber gives for a local date and time, so expected periods can
// be written as calendar values. The time defaults to midnight: At(2026, 3, 11) is the very start
// of 11 March.
double At(int y, int m, int d, int hh = 0, int mm = 0)
{
    return ToDayNumber(QDateTime(QDate(y, m, d), QTime(hh, mm)));
}

class PeriodDialogWindowTest : public ::testing::Test {
protected:
    // Each test starts from built-in text table 0, so captions can be compared with GetTextN.
    // Settings start fresh, so both touch options are off. The period runs from 5 March 10:00 to 7
    // March 22:30, and the field texts are checked against it.
    void SetUp() override
    {
        SetCurrentTextTable(BuiltInTable(0));
        s = records::Settings{};
        period = {At(2026, 3, 5, 10, 0), At(2026, 3, 7, 22, 30)};
    }
    // Drops any pad runner, because a test's lambda captures that test's locals and must not
    // outlive it. Also puts back table 0 after the caption test installed its own table.
    void TearDown() override
    {
        SetPadRunner({});
        SetCurrentTextTable(BuiltInTable(0));
    }

    // Passed by reference to every window, so a test can change the touch options before building
    // one.
    records::Settings s{};
    // Collects every notice a window shows; the tests read its shown list.
    RecordingDialogs dialogs;
    cashdesk::ReportPeriod period;
    // Shared by all dialogs within one test. confirm writes the last grouping and the show-all
    // choice into it, and a later dialog reads them back.
    cashdesk::PeriodDialogMemory memory;
};

TEST_F(PeriodDialogWindowTest, EachModeShowsItsControls)
{
    // groupings covers the six radio buttons and Label1, cashDays covers CheckBox_TD4, and showAll
    // covers CheckBox_PokVseComp.
    struct Case {
        PeriodDialogMode mode;
        int dbMode;
        bool severalStations;
        bool groupings, cashDays, showAll;
    };
    const Case cases[] = {
        {PeriodDialogMode::Grouping, 0, false, true, false, true},
        {PeriodDialogMode::Plain, 0, false, false, true, false},
        {PeriodDialogMode::Log, 0, false, false, false, false},
        // In server mode with several stations "Показать все" shows too.
        {PeriodDialogMode::Log, 2, true, false, false, true},
        {PeriodDialogMode::Plain, 2, false, false, true, false},
    };
    for (const Case& c : cases) {
        // Folds the mode and the database mode into one number, so a failure names its row.
        SCOPED_TRACE(int(c.mode) * 10 + c.dbMode);
        // Only this test passes the database mode and the several-stations flag; the other tests
        // use the three-argument constructor.
        PeriodDialog logic(c.mode, period, memory, c.dbMode, c.severalStations);
        // The window is never shown. isVisibleTo(&w) answers whether a child would be visible once
        // w is shown, so visibility can be checked without a display.
        PeriodDialogWindow w(nullptr, logic, s, dialogs);
        EXPECT_EQ(w.objectName(), QStringLiteral("AForm9"));
        // Codes 1 to 6 cover every grouping button. Both isHidden and isVisibleTo must agree with
        // the expectation.
        for (int code = 1; code <= 6; ++code)
            EXPECT_EQ(!w.RadioBox_TD(code)->isHidden() && w.RadioBox_TD(code)->isVisibleTo(&w), c.groupings) << code;
        EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("Label1"))->isVisibleTo(&w), c.groupings);
        EXPECT_EQ(w.CheckBox_TD4()->isVisibleTo(&w), c.cashDays);
        EXPECT_EQ(w.CheckBox_PokVseComp()->isVisibleTo(&w), c.showAll);
        // The fields start with the period.
        EXPECT_EQ(w.DateEdit_S()->text(), QStringLiteral("05.03.2026"));
        EXPECT_EQ(w.TimeEdit_S()->text(), QStringLiteral("10:00"));
        EXPECT_EQ(w.DateEdit_PO()->text(), QStringLiteral("07.03.2026"));
        EXPECT_EQ(w.TimeEdit_PO()->text(), QStringLiteral("22:30"));
    }
}

TEST_F(PeriodDialogWindowTest, CashDayChoicesSwitchTheTimesOff)
{
    {
        // The last grouping is preselected; "кассовым дням" starts with the
        // times off.
        memory.lastGrouping = cashdesk::GroupClosings;
        PeriodDialog logic(PeriodDialogMode::Grouping, period, memory);
        PeriodDialogWindow w(nullptr, logic, s, dialogs);
        EXPECT_TRUE(w.RadioBox_TD(4)->isChecked());
        EXPECT_FALSE(w.TimeEdit_S()->isEnabled());
        EXPECT_FALSE(w.TimeEdit_PO()->isEnabled());
        // Choosing another grouping turns both times back on, and returning to button 4 turns them
        // off again.
        w.RadioBox_TD(5)->click();
        EXPECT_TRUE(w.TimeEdit_S()->isEnabled());
        EXPECT_TRUE(w.TimeEdit_PO()->isEnabled());
        w.RadioBox_TD(4)->click();
        EXPECT_FALSE(w.TimeEdit_S()->isEnabled());
    }
    {
        // Plain mode offers a check box in place of the radio group. Two clicks bring the fields
        // back to where they started.
        PeriodDialog logic(PeriodDialogMode::Plain, period, memory);
        PeriodDialogWindow w(nullptr, logic, s, dialogs);
        EXPECT_TRUE(w.TimeEdit_S()->isEnabled());
        w.CheckBox_TD4()->click();
        EXPECT_FALSE(w.TimeEdit_S()->isEnabled());
        EXPECT_FALSE(w.TimeEdit_PO()->isEnabled());
        w.CheckBox_TD4()->click();
        EXPECT_TRUE(w.TimeEdit_PO()->isEnabled());
    }
}

// Enter confirms unless both touch options are on; Escape cancels.
TEST_F(PeriodDialogWindowTest, EnterConfirmsUnlessTheScreenKeyboardIsInUse)
{
    struct Case {
        // sensor and ekran go into CheckBox_IspSensor and CheckBox_EkranKL. key is the key that is
        // pressed.
        int sensor, ekran, key;
        int result; // -1: still open
    };
    const Case cases[] = {
        {0, 0, Qt::Key_Return, QDialog::Accepted},
        {0, 0, Qt::Key_Enter, QDialog::Accepted},
        {1, 0, Qt::Key_Return, QDialog::Accepted},
        {0, 1, Qt::Key_Return, QDialog::Accepted},
        {1, 1, Qt::Key_Return, -1},
        {0, 0, Qt::Key_Escape, QDialog::Rejected},
        {1, 1, Qt::Key_Escape, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        // For example, 110 means both touch options on and Enter pressed; the last digit is 1 only
        // for Escape.
        SCOPED_TRACE(c.sensor * 100 + c.ekran * 10 + (c.key == Qt::Key_Escape));
        s.CheckBox_IspSensor = uint8_t(c.sensor);
        s.CheckBox_EkranKL = uint8_t(c.ekran);
        PeriodDialog logic(PeriodDialogMode::Plain, period, memory);
        PeriodDialogWindow w(nullptr, logic, s, dialogs);
        // The window must be shown and exposed, so the key reaches it and closing really hides it.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Seeds a result that is neither Accepted nor Rejected, so a value left over from before
        // cannot pass the check.
        w.setResult(-1);
        // The key is sent to a time field, not to the dialog itself, so Enter and Escape are
        // handled while a field has focus.
        QTest::keyClick(w.TimeEdit_PO(), Qt::Key(c.key));
        if (c.result < 0) {
            EXPECT_TRUE(w.isVisible());
        } else {
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(w.result(), c.result);
        }
        w.hide();
    }
}

TEST_F(PeriodDialogWindowTest, ConfirmingHandsTheFieldsToTheRules)
{
    // The "now" passed to confirm is 10 March 15:00, so the emptied "to" date becomes At(2026, 3,
    // 11).
    const double now = At(2026, 3, 10, 15, 0);
    PeriodDialog logic(PeriodDialogMode::Grouping, period, memory);
    PeriodDialogWindow w(nullptr, logic, s, dialogs);
    // A time typed in part reads its blanks as zeros; an empty "to" date
    // is the start of tomorrow.
    w.DateEdit_S()->setText(QStringLiteral("01.03.2026"));
    // After clearing, "1" fills the first hour digit. The cursor then moves to position 3, past
    // the colon, and "3" fills the first minute digit. The two blanks read as zeros, which gives
    // the expected start of 10:30.
    w.TimeEdit_S()->clear();
    QTest::keyClicks(w.TimeEdit_S(), QStringLiteral("1"));
    w.TimeEdit_S()->setCursorPosition(3);
    QTest::keyClicks(w.TimeEdit_S(), QStringLiteral("3"));
    w.DateEdit_PO()->clear();
    // Button 5 is the one expected back as GroupHours, and it also keeps the time fields enabled.
    w.RadioBox_TD(5)->click();
    w.CheckBox_PokVseComp()->click();
    // OK only closes the dialog. The values are computed afterwards by confirm, which also updates
    // memory; the last two checks show that.
    w.Button_OK()->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    const PeriodDialog::Result r = logic.confirm(now, memory);
    EXPECT_DOUBLE_EQ(r.period.start, At(2026, 3, 1, 10, 30));
    EXPECT_DOUBLE_EQ(r.period.end, At(2026, 3, 11));
    EXPECT_EQ(r.grouping, cashdesk::GroupHours);
    EXPECT_TRUE(r.showAll);
    EXPECT_TRUE(memory.showAll);
    EXPECT_EQ(memory.lastGrouping, cashdesk::GroupHours);

    // Plain mode with "Кассовые дни" ticked answers code 10; Cancel leaves
    // the rules as they were.
    PeriodDialog plain(PeriodDialogMode::Plain, period, memory);
    // Built from the memory that the first confirm just changed.
    PeriodDialogWindow p(nullptr, plain, s, dialogs);
    p.CheckBox_TD4()->click();
    p.Button_OK()->click();
    EXPECT_EQ(plain.confirm(now, memory).grouping, cashdesk::GroupCashDays);
    PeriodDialog cancelled(PeriodDialogMode::Plain, period, memory);
    // Cancel must not hand over the date typed here: fromDate keeps the period's start.
    PeriodDialogWindow c(nullptr, cancelled, s, dialogs);
    c.DateEdit_S()->setText(QStringLiteral("02.02.2026"));
    c.Button_Cansel()->click();
    EXPECT_EQ(c.result(), QDialog::Rejected);
    EXPECT_EQ(cancelled.fromDate, QStringLiteral("05.03.2026"));
}

TEST_F(PeriodDialogWindowTest, DoubleClickOnADateCopiesTheOther)
{
    PeriodDialog logic(PeriodDialogMode::Log, period, memory);
    PeriodDialogWindow w(nullptr, logic, s, dialogs);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A double click on the "from" date copies the "to" date into it.
    QTest::mouseDClick(w.DateEdit_S(), Qt::LeftButton);
    EXPECT_EQ(w.DateEdit_S()->text(), QStringLiteral("07.03.2026"));
    // The "to" date is set before the "from" date, so the next double click has to copy 04.03.2026
    // into "to", even though that is later than 01.03.2026.
    w.DateEdit_PO()->setText(QStringLiteral("01.03.2026"));
    w.DateEdit_S()->setText(QStringLiteral("04.03.2026"));
    QTest::mouseDClick(w.DateEdit_PO(), Qt::LeftButton);
    EXPECT_EQ(w.DateEdit_PO()->text(), QStringLiteral("04.03.2026"));
}

// A click into a time field opens the on-screen keyboard only with both
// touch options on; its text goes into the field.
TEST_F(PeriodDialogWindowTest, TouchStationsTypeTheTimeOnTheScreenKeyboard)
{
    // The sensor option stays on throughout, and only CheckBox_EkranKL varies, so the case without
    // it shows that the sensor option alone is not enough.
    for (const int both : {0, 1}) {
        SCOPED_TRACE(both);
        s.CheckBox_IspSensor = 1;
        s.CheckBox_EkranKL = uint8_t(both);
        QStringList opened;
        // Stands in for running pad dialogs modally. It records each dialog's object name; for the
        // screen keyboard it types 14:45 and presses Return. It then reports Accepted, so no modal
        // loop blocks the test.
        SetPadRunner([&](QDialog& d) {
            opened << d.objectName();
            if (auto* k = qobject_cast<ScreenKeyboardDialog*>(&d)) {
                k->Line()->setText(QStringLiteral("14:45"));
                QTest::keyClick(k, Qt::Key_Return);
            }
            return int(QDialog::Accepted);
        });
        PeriodDialog logic(PeriodDialogMode::Plain, period, memory);
        PeriodDialogWindow w(nullptr, logic, s, dialogs);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.TimeEdit_S(), Qt::LeftButton);
        if (both) {
            // Exactly one dialog, AForm20, was opened, and its text went into the field.
            EXPECT_EQ(opened, QStringList{QStringLiteral("AForm20")});
            EXPECT_EQ(w.TimeEdit_S()->text(), QStringLiteral("14:45"));
        } else {
            EXPECT_TRUE(opened.isEmpty());
            // Without the keyboard the field keeps the period's 10:00.
            EXPECT_EQ(w.TimeEdit_S()->text(), QStringLiteral("10:00"));
        }
        // Cleared inside the loop because the runner captures opened, which goes out of scope at
        // the end of each round.
        SetPadRunner({});
    }
}

TEST_F(PeriodDialogWindowTest, CaptionsComeFromTheTextTableWithinTheirPlaces)
{
    {
        PeriodDialog logic(PeriodDialogMode::Grouping, period, memory);
        PeriodDialogWindow w(nullptr, logic, s, dialogs);
        // Each caption must equal its entry in the current table, and dialogs.shown stays empty
        // because nothing was too long.
        EXPECT_EQ(w.windowTitle(), GetTextN(355));
        EXPECT_EQ(w.findChild<QWidget*>(QStringLiteral("LabelS"))->property("text").toString(), GetTextN(356));
        EXPECT_EQ(w.RadioBox_TD(6)->text(), GetTextN(1141));
        EXPECT_EQ(w.CheckBox_PokVseComp()->text(), GetTextN(865));
        EXPECT_EQ(w.Button_Cansel()->text(), GetTextN(262));
        EXPECT_TRUE(dialogs.shown.isEmpty());
    }
    // A radio caption over 25 characters is reported; it and the captions
    // after it keep their built-in words.
    QStringList table = BuiltInTable(0);
    // Entry 390 is 30 characters, over the 25 allowed for a radio caption. Entry 262, which comes
    // later, is changed too, so the test can show that it is not used.
    table[390] = QStringLiteral("неделям, каждая с понедельника");
    table[262] = QStringLiteral("Закрыть");
    SetCurrentTextTable(table);
    PeriodDialog logic(PeriodDialogMode::Grouping, period, memory);
    PeriodDialogWindow w(nullptr, logic, s, dialogs);
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(w.RadioBox_TD(2)->text(), QStringLiteral("неделям"));
    EXPECT_EQ(w.Button_Cansel()->text(), QStringLiteral("Отмена"));
    // Button 1's caption comes before the failing one, so it still takes its entry from the
    // current table.
    EXPECT_EQ(w.RadioBox_TD(1)->text(), GetTextN(389));
}

} // namespace
