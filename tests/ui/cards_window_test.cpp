// The card windows in the main window: the automatic counter reset at
// start, a changed register written at once, the hidden card entry field
// and the main window's reader on the card tab.
#include "ui/shell/mainwindow.h"

#include "app/settingswriter.h"
#include "cards/cardstestutil.h"
#include "records/actionlog.h"
#include "records/settings.h"
#include "testutil.h"
#include "ui/cards/cardtab.h"
#include "ui/cards/hiddencardfield.h"
#include "ui/shell/dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;
using records::AListKlSkid;

namespace {

// Fixture for the card window tests. Each test edits `stored`, then calls Start, which saves it to
// a temporary data folder and builds a MainWindow on that folder; message boxes and sounds go
// through stubs, so nothing is shown or played.
class CardWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Every message box is answered Yes without being shown, and its text is kept in `boxes`
        // so a test can check what the operator would have read.
        SetMessageBoxRunner([this](QMessageBox& box) {
            boxes << box.text();
            return int(QMessageBox::Yes);
        });
        SetSoundPlayer([](SystemSound) {});
        stored.Check_IspFonMuzk = 0;
        stored.CheckBox_IspDK = 1;
        // The single card holder every test starts from: a sum of 1500 and a discount of 9, the
        // values the reset test expects to keep when no reset is due.
        AListKlSkid k;
        k.FIO = QStringLiteral("Анна");
        k.Kod = QStringLiteral("1111");
        k.Skidka = 9;
        k.Summa = 1500;
        stored.CardHolderList = {k};
    }
    void TearDown() override
    {
        // The window is destroyed first, while the test runners are still installed; then the
        // global box, sound and action log hooks go back to their defaults for the next test.
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        records::SetActionLogConfig({});
    }
    records::SettingsEnv Env() const
    {
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        return env;
    }
    void Start()
    {
        // The settings are written before the window exists, so Start loads exactly `stored`;
        // after window.reset() a second Start rewrites the file from the changed `stored`.
        ASSERT_TRUE(records::SaveSettings(stored, Env(), false, false));
        window = std::make_unique<MainWindow>();
        // Password checks are stubbed to always allow, and the action menu always returns choice
        // 0.
        window->passwordGuard = [](app::Guarded) { return true; };
        window->actionMenu = [] { return 0; };
        StartOptions o;
        o.dataFolder = dir.path();
        o.interactive = false;
        ASSERT_TRUE(window->Start(o));
    }
    // The settings file as it is on the disk once the background writer
    // has written the last change.
    records::Settings OnDisk() const
    {
        // Waits for the window's background writer first, so the file read holds the last queued
        // change; with no window the file is read as it is.
        if (window)
            window->runtime().FinishBackgroundSaves();
        records::Settings s;
        records::LoadSettings(s, Env());
        return s;
    }

    QTemporaryDir dir;
    records::Settings stored;
    std::unique_ptr<MainWindow> window;
    QStringList boxes;
};

} // namespace

TEST_F(CardWindow, MonthlyResetAtStartReachesTheFile)
{
    // Each case gives the reset period, the date of the last reset and whether Start must reset
    // the counters. With period 0 and a last date of 15 January 2000, the month is over: Summa and
    // Skidka become 0 and LastResetDate moves past the stored value.
    const struct {
        const char* what;
        uint8_t period; // 0 month, 1 year
        double last;
        bool reset;
    } cases[] = {
        {"a month of an earlier year", 0, cards::test::Day(2000, 1, 15), true},
        {"the same month", 0, ServerNow(), false},
        {"the same year", 1, ServerNow() - 0.5, false},
    };
    for (const auto& c : cases) {
        // The whole setup is repeated for each case, because Start saves `stored` again and the
        // previous window has been reset.
        stored.RadioBox_SkidDK = 1;
        records::AListNarSkid row;
        row.Summa = 1000;
        row.Skidka = 5;
        stored.NarSkidList = {row};
        stored.CheckBox_SbosAutoNarDK = 1;
        stored.RadioBox_SbosNarDK = c.period;
        stored.LastResetDate = c.last;
        Start();
        const records::Settings disk = OnDisk();
        ASSERT_EQ(disk.CardHolderList.size(), 1) << c.what;
        EXPECT_EQ(disk.CardHolderList[0].Summa, c.reset ? 0 : 1500) << c.what;
        // The sum is checked in the file, but the discount only in the window's memory.
        EXPECT_EQ(window->station().Settings.CardHolderList[0].Skidka, c.reset ? 0 : 9) << c.what;
        EXPECT_EQ(disk.LastResetDate > c.last, c.reset) << c.what;
        // Drops the window so that the next case's Start builds a new one on the rewritten file.
        window.reset();
    }
}

TEST_F(CardWindow, ChangedRegisterIsOnTheDiskBeforeShutDown)
{
    // Starting in settings mode makes the card tab's name and code fields available.
    stored.WorkMode = app::kModeSettings;
    Start();
    QWidget* root = window->SettingsTabs();
    root->findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"))->setText(QStringLiteral("Борис"));
    root->findChild<QLineEdit*>(QStringLiteral("Edit_KodKientDK"))->setText(QStringLiteral("2222"));
    // AddHolder takes the name and code typed above. OnDisk only waits for writes already queued,
    // so two holders in the file show the write was started by the change, not by shutdown.
    window->cardTab()->AddHolder();
    const records::Settings disk = OnDisk();
    ASSERT_EQ(disk.CardHolderList.size(), 2) << "written when the register changed";
    EXPECT_EQ(disk.CardHolderList[1].FIO, QStringLiteral("Борис"));
}

// The register change returns before the file is written; the file
// follows, and a write that fails reaches the operator's error box later.
TEST_F(CardWindow, AChangedRegisterIsWrittenWithoutHoldingTheWindow)
{
    stored.WorkMode = app::kModeSettings;
    Start();
    // A 400 ms write delay keeps the old file in place for the direct read that follows.
    window->runtime().BackgroundWriter().SetWriteDelayForTesting(400);
    QWidget* root = window->SettingsTabs();
    root->findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"))->setText(QStringLiteral("Борис"));
    root->findChild<QLineEdit*>(QStringLiteral("Edit_KodKientDK"))->setText(QStringLiteral("2222"));
    window->cardTab()->AddHolder();
    records::Settings now;
    // Read without FinishBackgroundSaves, so this is the file as it is right after AddHolder
    // returned.
    records::LoadSettings(now, Env());
    EXPECT_EQ(now.CardHolderList.size(), 1) << "the window did not wait for the write";
    EXPECT_EQ(OnDisk().CardHolderList.size(), 2);

    // A folder where the file should be: no write can replace it.
    window->runtime().BackgroundWriter().SetWriteDelayForTesting(0);
    // A directory with the settings file's name makes the next background write fail.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("Posl.k17"))));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Posl.k17")));
    boxes.clear();
    root->findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"))->setText(QStringLiteral("Вера"));
    root->findChild<QLineEdit*>(QStringLiteral("Edit_KodKientDK"))->setText(QStringLiteral("3333"));
    window->cardTab()->AddHolder();
    // Polls for up to 250 × 20 ms = 5 s, since the error box arrives only after the failed
    // background write.
    for (int i = 0; i < 250 && boxes.isEmpty(); ++i)
        QTest::qWait(20);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("Posl.k17"))) << boxes[0].toStdString();
    // A failed write does not roll back memory: the holder added after the failure is still the
    // third entry.
    EXPECT_EQ(window->station().Settings.CardHolderList.size(), 3) << "the values stay in memory";
}

TEST_F(CardWindow, HiddenFieldTakesTypedKeysOnTheVisitorScreens)
{
    // Automatic card entry on and the visitor game screen as the start mode, where the hidden
    // field should take the keys.
    stored.CheckBox_IspAutoVvodDK = 1;
    stored.WorkMode = app::kModeGameWindow;
    Start();
    window->show();
    QApplication::processEvents();
    QLineEdit* hidden = window->findChild<QLineEdit*>(QStringLiteral("Edit_VvodDK"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(window->rect().intersects(hidden->geometry())) << "placed outside the visible area";
    // Keys go to whatever widget has the focus, or to the window if none does, so the hidden field
    // has to catch them from there.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClicks(target, QStringLiteral("0401"));
    EXPECT_EQ(hidden->text(), QStringLiteral("0401")) << "every key arrives, the first one too";

    // With RFID on the keys stay where they are.
    hidden->clear();
    // RFID is switched on in the live settings, without a restart; with it on, typed keys are no
    // longer sent to the hidden field.
    window->station().Settings.Check_IspRFID = 1;
    QLineEdit other(window.get());
    other.setObjectName(QStringLiteral("Other"));
    other.show();
    other.setFocus();
    QTest::keyClicks(&other, QStringLiteral("12"));
    EXPECT_EQ(hidden->text(), QString());
    EXPECT_EQ(other.text(), QStringLiteral("12"));

    // In the settings the operator's typing stays in the field.
    window->station().Settings.Check_IspRFID = 0;
    // In settings mode the hidden field must not take the operator's typing, even with RFID off
    // again.
    ASSERT_TRUE(window->EnterSettings());
    QLineEdit* name = window->SettingsTabs()->findChild<QLineEdit*>(QStringLiteral("Edit_FIOKientDK"));
    QTest::keyClicks(name, QStringLiteral("Vera 2"));
    EXPECT_EQ(name->text(), QStringLiteral("Vera 2"));
    EXPECT_EQ(hidden->text(), QString());
}

TEST_F(CardWindow, ReaderFillsTheCodeFieldOnlyOnTheCardTab)
{
    // The test reader library is placed as function.so in the data folder, where the window loads
    // its reader at the first show.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KIRVO_TESTREADER), dir.filePath(QStringLiteral("function.so"))));
    stored.Check_IspRFID = 1;
    stored.WorkMode = app::kModeSettings;
    Start();
    window->show();
    ASSERT_TRUE(test::WaitUntil([&] { return window->FirstShown(); }, 3000));
    ASSERT_TRUE(window->cardTab()->Reader().ready()) << "loaded at the first show";
    // Loading the same path gives the test the library instance the window uses, so
    // TestReader_SetNextCard controls what the window's reader reports.
    QLibrary control(dir.filePath(QStringLiteral("function.so")));
    ASSERT_TRUE(control.load());
    auto setNext = reinterpret_cast<void (*)(const char16_t*)>(control.resolve("TestReader_SetNextCard"));
    ASSERT_NE(setNext, nullptr);
    QLineEdit* code = window->SettingsTabs()->findChild<QLineEdit*>(QStringLiteral("Edit_KodKientDK"));
    // The card handed to the reader through its control function; the code field is expected to
    // show the text checked below.
    const char16_t card[7] = {0x00, 0x04, 0xA1, 0xB2, 0xC3, 0xD4, 0xE5};

    ASSERT_TRUE(window->EnterSettings());
    // Another tab: the card stays on the reader (the clock ticks from the
    // fourth on).
    window->SettingsTabs()->setCurrentIndex(0);
    setNext(card);
    // Waiting for five ticks covers the ticks that poll the reader, so an empty code field shows
    // the card was not read while another tab is current.
    ASSERT_TRUE(test::WaitUntil([&] { return window->TickCount() >= 5; }, 8000));
    EXPECT_EQ(code->text(), QString());
    // The card tab: read within the one-second clock.
    window->SettingsTabs()->setCurrentWidget(
        window->SettingsTabs()->findChild<QWidget*>(QStringLiteral("TabSheet_NDK")));
    EXPECT_TRUE(test::WaitUntil([&] { return !code->text().isEmpty(); }, 3000));
    EXPECT_EQ(code->text(), QStringLiteral("00040112233445"));
    // A card read on the card tab fills only the code field, not the hidden entry field.
    EXPECT_EQ(window->findChild<QLineEdit*>(QStringLiteral("Edit_VvodDK"))->text(), QString());
}
