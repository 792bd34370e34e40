// The main window shell: start-up into the stored mode, mode switching and
// what each mode stops and starts, keys, the control panel, the caption
// pass, the standard dialogs and saving.
#include "app/startup.h"
#include "i18n/dialogs.h"
#include "i18n/texts.h"
#include "money/amounts.h"
#include "records/actionlog.h"
#include "records/datetime.h"
#include "records/settings.h"
#include "ui/access/actionmenu.h"
#include "ui/gamewindow/enlargedpreview.h"
#include "ui/gamewindow/gametile.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/gamewindow/idleadvert.h"
#include "ui/gamewindow/idlemedia.h"
#include "ui/gamewindow/videopanel.h"
#include "ui/input/pads.h"
#include "ui/input/passwordpaddialog.h"
#include "ui/input/screenkeyboard.h"
#include "ui/shell/controlpanel.h"
#include "ui/shell/mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "testutil.h"

using namespace kirvo;
using namespace kirvo::ui;

namespace {

// What the recording runner keeps of each message box: its object name, title and text, and the
// texts of its buttons.
struct ShownBox {
    QString name, title, text;
    QStringList buttons;
};

// A station folder, stored settings, and a window started on it; message
// boxes and sounds are recorded instead of shown and played.
class ShellWindow : public ::testing::Test {
protected:
    // Every message box is recorded instead of shown and answered with answer, so a test sets
    // answer before a yes/no question to steer it. Each sound is appended to sounds.
    // Check_IspFonMuzk is cleared in stored before any test changes it.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetTextState();
        SetMessageBoxRunner([this](QMessageBox& box) {
            ShownBox b{box.objectName(), box.windowTitle(), box.text(), {}};
            for (QAbstractButton* btn : box.buttons())
                b.buttons << btn->text();
            boxes.append(b);
            return int(answer);
        });
        SetSoundPlayer([this](SystemSound s) { sounds.append(s); });
        stored.Check_IspFonMuzk = 0;
    }
    // The window goes first, while the recorders are still in place. Then the runners, the action
    // log config and the text table are reset for the next test.
    void TearDown() override
    {
        window.reset();
        SetMessageBoxRunner({});
        SetSoundPlayer({});
        records::SetActionLogConfig({});
        ResetTextState();
    }

    // Writes `stored` as Posl.k17 of the folder.
    void Store()
    {
        records::SettingsEnv env;
        env.dataFolder = dir.path();
        ASSERT_TRUE(records::SaveSettings(stored, env, false, false));
    }

    // With writeSettings false no settings file is written, so a fresh folder starts on defaults.
    // The guard and the two hooks are set before Start, so a password asked during start-up, the
    // action menu and the filling of the settings page are all seen. The menu returns menuChoice,
    // and each call is counted.
    void Start(bool writeSettings = true, std::function<bool(app::Guarded)> guard = {})
    {
        if (writeSettings)
            Store();
        window = std::make_unique<MainWindow>();
        window->passwordGuard = std::move(guard);
        window->actionMenu = [this] {
            ++menuCalls;
            return menuChoice;
        };
        window->fillSettingsPage = [this] { ++fills; };
        StartOptions o;
        o.dataFolder = dir.path();
        // yazik names a file that does not exist unless WriteYazik was called first.
        o.yazikPath = yazik;
        o.interactive = false;
        ASSERT_TRUE(window->Start(o));
    }

    // Looks a timer up by object name through the window; the names used are those of the timer
    // table test.
    bool Running(const char* timer) { return window->Timer(QString::fromLatin1(timer))->isActive(); }
    int Page() { return window->PageControl1()->currentIndex(); }
    QString Status1() { return window->findChild<QLabel*>(QStringLiteral("StatusPanel1"))->text(); }
    // Writes the four raw bytes of v in the machine's byte order and points the next Start at the
    // file.
    void WriteYazik(int32_t v)
    {
        yazik = dir.filePath(QStringLiteral("yazik.txt"));
        QFile f(yazik);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(&v), 4);
    }

    QTemporaryDir dir;
    QString yazik = QStringLiteral("/nonexistent/yazik.txt");
    records::Settings stored;
    std::unique_ptr<MainWindow> window;
    QList<ShownBox> boxes;
    QList<SystemSound> sounds;
    // The button the recording runner returns for every box; tests change it between questions.
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    int menuChoice = 0;
    int menuCalls = 0;
    int fills = 0;
};

} // namespace

// A folder with no settings file: the defaults give mode 0, the welcome page, a caption with
// nothing after the dash, the 1200 × 748 minimum, and a foto folder made at start-up.
TEST_F(ShellWindow, WithoutDataFilesStartsOnTheWelcomePageWithDefaults)
{
    Start(false);
    EXPECT_EQ(window->WorkMode(), 0);
    EXPECT_EQ(Page(), kPageWelcome);
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Kirvo 2.17 - "));
    EXPECT_EQ(window->minimumSize(), QSize(1200, 748));
    EXPECT_FALSE(window->HotKeysRegistered());
    EXPECT_TRUE(Running("Timer1"));
    EXPECT_TRUE(Running("TimerProvZapIgra"));
    EXPECT_FALSE(Running("TimerObnovlen")) << "stopped at start-up";
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("foto"))).exists());
    // No child carries the object name SettingsTabs, yet the accessor still gives a tab widget on
    // its first tab.
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("SettingsTabs")), nullptr);
    EXPECT_EQ(window->SettingsTabs()->currentIndex(), 0);
}

TEST_F(ShellWindow, TimersHaveTheirDesignedIntervals)
{
    Start(false);
    // Intervals in milliseconds; Timer1, for example, ticks once a second.
    const std::pair<const char*, int> table[] = {
        {"Timer1", 1000},           {"Timer_ActivGlForm", 500}, {"Timer_AutVihRP", 60000},  {"Timer_VihodAdm", 300},
        {"Timer_ViklPC", 10000},    {"TimerObnovlen", 10000},   {"TimerZapuskIgr", 300},    {"TimerZakrIgr", 1000},
        {"TimerProvZapIgra", 1000}, {"Timer_NeZapIgr", 15000},  {"Timer_AutoLisIgr", 1000}, {"TimerDS", 1000},
    };
    for (const auto& [name, interval] : table) {
        QTimer* t = window->Timer(QString::fromLatin1(name));
        ASSERT_NE(t, nullptr) << name;
        EXPECT_EQ(t->interval(), interval) << name;
    }
    // Taken from the settings: auto-exit (s), photo log (half the seconds),
    // advertising (s).
    EXPECT_EQ(window->Timer(QStringLiteral("Timer_AutVihRP"))->interval(), 60000);
}

// Seconds stored in the settings become milliseconds: 17 gives 17000 and 45 gives 45000, while the
// photo log's 6 gives 3000. The photo log timer runs only because both log flags and
// RadioBox_FotoLog are set here.
TEST_F(ShellWindow, IntervalsComeFromTheSettings)
{
    stored.SpinEdit_AutVihRPI = 17;
    stored.SpinEdit_FotoLogTimer = 6;
    stored.Spin_ZapReklVideoI = 45;
    stored.CheckBox_VestiLog = 1;
    stored.CheckBox_VestiFotoLog = 1;
    stored.RadioBox_FotoLog = 1;
    Start();
    EXPECT_EQ(window->Timer(QStringLiteral("Timer_AutVihRP"))->interval(), 17000);
    EXPECT_EQ(window->Timer(QStringLiteral("Timer_FotoLog"))->interval(), 3000);
    EXPECT_TRUE(Running("Timer_FotoLog"));
    EXPECT_EQ(window->Timer(QStringLiteral("Timer_ZapReklVideo"))->interval(), 45000);
}

TEST_F(ShellWindow, StartsInTheStoredMode)
{
    struct Case {
        uint8_t pokPriv, autFull, workMode;
        int mode, page;
    };
    // Each case holds CheckBox_PokPriv, Check_AutRasVesEkran and the stored WorkMode, then the
    // mode and page expected. CheckBox_PokPriv on keeps the welcome page even for stored mode 4,
    // and stored 2 falls back to 0. With Check_AutRasVesEkran on, stored 3 starts in mode 1 at
    // full screen.
    const Case cases[] = {
        {1, 0, 4, 0, kPageWelcome},    {0, 0, 1, 1, kPageGameWindow}, {0, 0, 3, 3, kPageCashDesk},
        {0, 0, 4, 4, kPageSettings},   {0, 0, 0, 0, kPageWelcome},    {0, 0, 2, 0, kPageWelcome},
        {0, 1, 3, 1, kPageGameWindow},
    };
    for (const Case& c : cases) {
        stored.CheckBox_PokPriv = c.pokPriv;
        stored.Check_AutRasVesEkran = c.autFull;
        stored.WorkMode = c.workMode;
        // Start writes stored again each round; the previous round's window is reset at the loop's
        // end.
        Start();
        EXPECT_EQ(window->WorkMode(), c.mode) << int(c.workMode);
        EXPECT_EQ(Page(), c.page) << int(c.workMode);
        EXPECT_EQ(window->IsFullScreenForm(), c.autFull != 0);
        window.reset();
    }
}

TEST_F(ShellWindow, StoredSettingsModeAsksItsPasswordFirst)
{
    stored.CheckBox_PokPriv = 0;
    stored.WorkMode = 4;
    stored.CheckBox_ParolN = 1;
    stored.PasEdit_ParolN = QStringLiteral("1234");
    QList<app::Guarded> asked;
    // The guard records what it was asked for and refuses.
    Start(true, [&](app::Guarded g) {
        asked.append(g);
        return false;
    });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], app::Guarded::Settings);
    EXPECT_EQ(window->WorkMode(), 0) << "refused: the welcome page stays";
    EXPECT_EQ(Page(), kPageWelcome);
    // Refused before the settings page was ever filled.
    EXPECT_EQ(fills, 0);
}

TEST_F(ShellWindow, WelcomePictureFromTheSettingsOrEmptied)
{
    const QString pic = dir.filePath(QStringLiteral("welcome.png"));
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(pic));
    stored.Edit_FotoPriv = pic;
    Start();
    const auto* image = window->findChild<QLabel*>(QStringLiteral("Image_Priv"));
    EXPECT_FALSE(image->pixmap().isNull());
    EXPECT_EQ(window->station().Settings.Edit_FotoPriv, pic);
    window.reset();

    // A picture path that does not exist is emptied in the station's settings at start.
    stored.Edit_FotoPriv = dir.filePath(QStringLiteral("gone.png"));
    Start();
    EXPECT_TRUE(window->station().Settings.Edit_FotoPriv.isEmpty());
}

TEST_F(ShellWindow, ClickOnTheWelcomePageEntersTheGameWindow)
{
    Start();
    window->show();
    auto* label = window->findChild<QLabel*>(QStringLiteral("ButtonLabel_Priv2"));
    ASSERT_NE(label, nullptr);
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_EQ(window->WorkMode(), 1);
    EXPECT_EQ(Page(), kPageGameWindow);
}

// Walks from the welcome page to the game window, the cash desk and the settings. In each it
// checks which timers run, whether hot keys are registered, the status text and the gauge.
TEST_F(ShellWindow, EachModeStopsAndStartsItsTimersAndHotKeys)
{
    stored.Check_ZapReklVideo = 1;
    stored.Panel_IspDanAdm = 1;
    Start();
    window->show();
    ASSERT_TRUE(window->FirstShown());
    // Cleared after the first show, so exactly the one sound of entering the game window is
    // counted.
    sounds.clear();

    window->EnterGameWindow();
    EXPECT_EQ(window->WorkMode(), 1);
    EXPECT_TRUE(window->HotKeysRegistered());
    EXPECT_TRUE(Running("TimerDS")) << "DirectShow is the default method";
    EXPECT_TRUE(Running("Timer_ZapReklVideo"));
    EXPECT_TRUE(Running("Timer_VihodAdm")) << "operator login after the first show";
    EXPECT_EQ(Status1(), QStringLiteral("Режим Игровое окно"));
    EXPECT_FALSE(window->findChild<QProgressBar*>(QStringLiteral("Gauge1"))->isVisibleTo(window.get()));
    EXPECT_EQ(sounds.size(), 1);
    // Started by hand so the switch to the cash desk can be seen to stop them.
    window->Timer(QStringLiteral("Timer_AutVihRP"))->start();
    window->Timer(QStringLiteral("Timer_AutoLisIgr"))->start();

    ASSERT_TRUE(window->EnterCashDesk());
    EXPECT_EQ(window->WorkMode(), 3);
    EXPECT_EQ(Page(), kPageCashDesk);
    EXPECT_FALSE(window->HotKeysRegistered());
    for (const char* t : {"TimerDS", "Timer_ZapReklVideo", "Timer_AutVihRP", "Timer_AutoLisIgr"})
        EXPECT_FALSE(Running(t)) << t;
    // The cash desk leaves Timer1 running.
    EXPECT_TRUE(Running("Timer1"));
    EXPECT_EQ(Status1(), QStringLiteral("Закрытие кассы и Отчёты"));
    EXPECT_TRUE(window->findChild<QProgressBar*>(QStringLiteral("Gauge1"))->isVisibleTo(window.get()));

    // The settings are entered from the game window, and fills becomes 1: the settings page is
    // filled on entry.
    window->EnterGameWindow();
    ASSERT_TRUE(window->EnterSettings());
    EXPECT_EQ(window->WorkMode(), 4);
    EXPECT_EQ(Page(), kPageSettings);
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(window->HotKeysRegistered());
    for (const char* t : {"TimerDS", "Timer_ZapReklVideo"})
        EXPECT_FALSE(Running(t)) << t;
    EXPECT_EQ(Status1(), QStringLiteral("Настройки"));
}

// A cash desk password and a guard that refuses while allow is false. The failed switch returns
// false and leaves the game window, its hot keys and its timer as they were.
TEST_F(ShellWindow, RefusedPasswordChangesNothing)
{
    stored.CheckBox_ParolZ = 1;
    stored.PasEdit_ParolZ = QStringLiteral("77");
    bool allow = false;
    Start(true, [&](app::Guarded) { return allow; });
    window->EnterGameWindow();
    EXPECT_FALSE(window->EnterCashDesk());
    EXPECT_EQ(window->WorkMode(), 1);
    EXPECT_TRUE(window->HotKeysRegistered());
    EXPECT_TRUE(Running("TimerDS"));
    const QList<QAction*> acts = window->findChild<QToolBar*>(QStringLiteral("ToolBarEx1"))->actions();
    EXPECT_TRUE(acts[0]->isChecked()) << "the mode button follows the mode, not the click";
    allow = true;
    // The same call succeeds once the guard allows it.
    EXPECT_TRUE(window->EnterCashDesk());
}

// With CheckBox_ZaprRabProg on and no server in these settings, the first two mode buttons are
// disabled and the third is not.
TEST_F(ShellWindow, WorkLockWithoutServerDisablesTheFirstTwoModeButtons)
{
    stored.CheckBox_ZaprRabProg = 1;
    Start();
    const QList<QAction*> acts = window->findChild<QToolBar*>(QStringLiteral("ToolBarEx1"))->actions();
    EXPECT_FALSE(acts[0]->isEnabled());
    EXPECT_FALSE(acts[1]->isEnabled());
    EXPECT_TRUE(acts[2]->isEnabled());
}

// HomeKey opens the action menu from the welcome page and the game window, and not from the
// settings or the cash desk. Choice 4 leads to the settings, 3 to the cash desk, and 5 starts
// Timer_ViklPC.
TEST_F(ShellWindow, HomeKeyOnlyOnTheWelcomePageAndInTheGameWindow)
{
    Start();
    menuChoice = 4;
    window->HomeKey();
    EXPECT_EQ(menuCalls, 1);
    EXPECT_EQ(window->WorkMode(), 4);
    window->HomeKey();
    EXPECT_EQ(menuCalls, 1) << "nothing in the settings mode";
    // No password is set, so this switch succeeds without asking.
    window->EnterCashDesk();
    window->HomeKey();
    EXPECT_EQ(menuCalls, 1) << "nothing in the cash desk";
    window->EnterGameWindow();
    menuChoice = 3;
    window->HomeKey();
    EXPECT_EQ(window->WorkMode(), 3);
    window->EnterGameWindow();
    menuChoice = 5;
    window->HomeKey();
    EXPECT_TRUE(Running("Timer_ViklPC"));
}

// With a settings password set, Ctrl+Space enters full screen and hides the status bar, but a
// second press does not leave it.
TEST_F(ShellWindow, CtrlSpaceWithASettingsPasswordEntersFullScreenButNeverLeaves)
{
    stored.CheckBox_ParolN = 1;
    stored.PasEdit_ParolN = QStringLiteral("5");
    Start();
    window->show();
    window->EnterGameWindow();
    ASSERT_FALSE(window->IsFullScreenForm());
    window->CtrlSpaceKey();
    EXPECT_TRUE(window->IsFullScreenForm());
    EXPECT_FALSE(window->statusBar()->isVisible());
    window->CtrlSpaceKey();
    EXPECT_TRUE(window->IsFullScreenForm());
}

// Full screen puts the window on top at the screen's top-left corner, and a second Ctrl+Space
// restores the earlier size and the status bar. Switching to the cash desk also leaves full screen
// and drops the on-top flag.
TEST_F(ShellWindow, FullScreenRestoresTheBoundsAndLeavesForTheCashDesk)
{
    Start();
    window->show();
    window->EnterGameWindow();
    const QRect before = window->geometry();
    window->CtrlSpaceKey();
    ASSERT_TRUE(window->IsFullScreenForm());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->ClientIsFullScreen());
    EXPECT_EQ(window->geometry().topLeft(), window->screen()->geometry().topLeft());
    window->CtrlSpaceKey();
    EXPECT_FALSE(window->IsFullScreenForm());
    EXPECT_EQ(window->geometry().size(), before.size());
    EXPECT_TRUE(window->statusBar()->isVisible());

    window->EnterFullScreen();
    window->EnterCashDesk();
    EXPECT_FALSE(window->IsFullScreenForm());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// With CheckBox_IsPanelUprvl on, the panel has the group box look at 113 px. Rolling it up takes
// it below 60 px and is written to the settings at once. Turning the flag off and applying the
// style again unrolls it at 98 px.
TEST_F(ShellWindow, ControlPanelStyleFollowsTheSettings)
{
    stored.CheckBox_IsPanelUprvl = 1;
    stored.ToolBarRolledUp = 0;
    Start();
    auto* panel = window->findChild<ControlPanel*>(QStringLiteral("PanelToolBar1"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->groupBoxLook());
    EXPECT_EQ(panel->height(), 113);
    panel->setRolledUp(true);
    EXPECT_EQ(window->station().Settings.ToolBarRolledUp, 1) << "the rolled-up state is kept for saving";
    EXPECT_LT(panel->height(), 60);

    window->station().Settings.CheckBox_IsPanelUprvl = 0;
    window->ApplyControlPanelStyle();
    EXPECT_FALSE(panel->groupBoxLook());
    EXPECT_FALSE(panel->rolledUp());
    EXPECT_EQ(panel->height(), 98);
}

TEST_F(ShellWindow, TitleAndClock)
{
    stored.Edit_Name_Firm = QStringLiteral("Фирма");
    Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Kirvo 2.17 - Фирма"));
    window->station().Settings.Edit_Name_Zavd = QStringLiteral("Зал 2");
    // The title has picked up the new Edit_Name_Zavd by the time the game window is entered.
    window->EnterGameWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral(" Kirvo 2.17 - Зал 2"));

    // 2024-01-05 plus half a day is noon. The expected length is that of the date phrase followed
    // by 12:00:00, so the time takes eight characters.
    SetServerNowSource([] { return ToDayNumber(QDate(2024, 1, 5)) + 0.5; });
    const QString clock = app::StatusClockText(ServerNow());
    SetServerNowSource({});
    EXPECT_TRUE(clock.startsWith(QStringLiteral(" Сегодня  пятница  5 января 2024 года  "))) << clock.toStdString();
    EXPECT_EQ(clock.size(), QStringLiteral(" Сегодня  пятница  5 января 2024 года  12:00:00").size());
}

// The two screen-choice buttons write Print_N: Y gives 0 and N gives 1.
TEST_F(ShellWindow, PrintButtonsStoreTheScreenChoice)
{
    stored.Print_N = 1;
    Start();
    auto* n = window->findChild<QAbstractButton*>(QStringLiteral("Print_N"));
    auto* y = window->findChild<QAbstractButton*>(QStringLiteral("Print_Y"));
    EXPECT_TRUE(n->isChecked());
    y->click();
    EXPECT_EQ(window->station().Settings.Print_N, 0);
    n->click();
    EXPECT_EQ(window->station().Settings.Print_N, 1);
}

// A folder named Posl.k17 stands where the settings file goes, so the save must fail. The result
// should be one ErrorBox with text, the in-memory value kept, and the folder left in place.
TEST_F(ShellWindow, UnwritableSettingsFileGivesTheErrorBoxAndKeepsTheValues)
{
    Start(false);
    // A folder where the file should be: no write can replace it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Posl.k17")));
    window->station().Settings.Edit_Name_Firm = QStringLiteral("Новая фирма");
    boxes.clear();
    window->SaveButtonClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].name, QStringLiteral("ErrorBox"));
    EXPECT_FALSE(boxes[0].text.isEmpty());
    EXPECT_EQ(window->station().Settings.Edit_Name_Firm, QStringLiteral("Новая фирма"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("Posl.k17"))).isDir());
}

// The settings page hook runs only while the settings page is shown. After it has run, the save
// writes the station's settings to the file.
TEST_F(ShellWindow, SaveButtonAppliesTheSettingsPageOnlyWhenItIsShown)
{
    Start();
    int applied = 0;
    window->applySettingsPage = [&] {
        ++applied;
        return true;
    };
    window->SaveButtonClick();
    EXPECT_EQ(applied, 0);
    window->EnterSettings();
    window->station().Settings.Edit_Name_Zavd = QStringLiteral("Клуб");
    window->SaveButtonClick();
    EXPECT_EQ(applied, 1);
    records::Settings back;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    records::LoadSettings(back, env);
    EXPECT_EQ(back.Edit_Name_Zavd, QStringLiteral("Клуб"));
}

// The expected place is computed with the same MainWindowPlacement on the primary screen's
// available area. The check against 40, 40, 1200 × 748 makes sure the stored bounds were used at
// all.
TEST_F(ShellWindow, WindowBoundsAreAppliedAtStartAndWrittenAtClose)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    stored.MainWindowBounds.Left = 30;
    stored.MainWindowBounds.Top = 20;
    stored.MainWindowBounds.Height = 760;
    stored.MainWindowBounds.Width = 1210;
    Start();
    const QRect placed = app::MainWindowPlacement(stored.MainWindowBounds, area, QSize(1200, 748));
    EXPECT_EQ(window->geometry(), placed);
    EXPECT_NE(window->geometry(), QRect(40, 40, 1200, 748)) << "the stored bounds were not applied";
    window->show();
    QApplication::processEvents();

    // Moved and resized by the operator, then full screen: the normal
    // window's bounds are what is written at close.
    const QRect moved(12, 14, 1250, 770);
    window->setGeometry(moved);
    QApplication::processEvents();
    // Full screen comes after the move: what is written at close must be the normal bounds, not
    // the full-screen ones.
    window->EnterFullScreen();
    QApplication::processEvents();
    window->close();
    window.reset();
    records::Settings back;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    records::LoadSettings(back, env);
    EXPECT_EQ(back.MainWindowBounds.Left, moved.left());
    EXPECT_EQ(back.MainWindowBounds.Top, moved.top());
    EXPECT_EQ(back.MainWindowBounds.Width, moved.width());
    EXPECT_EQ(back.MainWindowBounds.Height, moved.height());
}

// Started in the game window and closed from the cash desk: the stored mode becomes 3, and the
// log's last two records have actions 1 and 2, in that order.
TEST_F(ShellWindow, ShutDownLogsAndSavesTheMode)
{
    stored.CheckBox_VestiLog = 1;
    stored.CheckBox_PokPriv = 0;
    stored.WorkMode = 1;
    Start();
    window->show();
    window->EnterCashDesk();
    window->close();
    window.reset();
    records::Settings back;
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    records::LoadSettings(back, env);
    EXPECT_EQ(back.WorkMode, 3);
    QFile log(dir.filePath(QStringLiteral("log.k17")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const auto recs = records::ReadLogRecords(log.readAll()).records;
    ASSERT_GE(recs.size(), 2u);
    EXPECT_EQ(recs[recs.size() - 2].action, 1);
    EXPECT_EQ(recs.back().action, 2);
}

TEST_F(ShellWindow, StartLanguageFromYazikWinsOverTheStoredOne)
{
    struct Case {
        int32_t yazik;
        uint8_t storedIndex;
        const char* hint;
    };
    // Each case holds the value in yazik.txt, the stored language and the tooltip expected on the
    // first mode button. 1 and 0 win over the stored language; 11 is ignored so stored English
    // stays, and −1 leaves stored Russian.
    const Case cases[] = {
        {1, 0, " Game window mode "},
        {0, 1, " Режим Игровое окно "},
        {11, 1, " Game window mode "},
        {-1, 0, " Режим Игровое окно "},
    };
    for (const Case& c : cases) {
        WriteYazik(c.yazik);
        stored.LanguageIndex = c.storedIndex;
        Start();
        window->ReapplyStartLanguage();
        const QList<QAction*> acts = window->findChild<QToolBar*>(QStringLiteral("ToolBarEx1"))->actions();
        EXPECT_EQ(acts[0]->toolTip(), QString::fromUtf8(c.hint)) << c.yazik;
        window.reset();
    }
}

// English captions are checked on tabs, labels, tooltips, the panel title and the password prompt
// property. Tab texts are centred to 20 characters with CenterCaption.
TEST_F(ShellWindow, CaptionPassWritesEnglishAndStopsAtTheFirstMissingText)
{
    stored.LanguageIndex = 1;
    Start();
    QTabWidget* tabs = window->SettingsTabs();
    EXPECT_EQ(tabs->tabText(0), CenterCaption(QStringLiteral("General"), 20));
    EXPECT_EQ(tabs->tabText(6), CenterCaption(QStringLiteral("Database"), 20));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("ButtonLabel_Priv1"))->text(),
              QStringLiteral("Welcome to Kirvo 2.17"));
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("Print_N"))->toolTip(),
              QStringLiteral(" Show information on screen "));
    EXPECT_EQ(window->findChild<ControlPanel*>(QStringLiteral("PanelToolBar1"))->title(),
              QStringLiteral("Control panel"));
    EXPECT_EQ(window->property("PasswordDialog1.prompt").toString(), QStringLiteral("Password: "));
    window.reset();

    // A language file of 1340 lines: the pass stops at text 1348 (on the
    // game window tab); captions before it come from the file, later ones
    // keep the Russian of the design.
    QStringList lines;
    // Lines L0 to L1339, so text n reads Ln. Text 10 gives the welcome label "L10 Kirvo 2.17", tab
    // 0 gets text 146 and tab 1 gets text 1312.
    for (int i = 0; i < 1340; ++i)
        lines << QStringLiteral("L%1").arg(i);
    QFile f(dir.filePath(QStringLiteral("short.lng")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodeLanguageText(lines));
    f.close();
    stored.LanguageIndex = 0;
    stored.Edit_lang = QStringLiteral("short.lng");
    Start();
    tabs = window->SettingsTabs();
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("ButtonLabel_Priv1"))->text(),
              QStringLiteral("L10 Kirvo 2.17"));
    EXPECT_EQ(tabs->tabText(0), CenterCaption(QStringLiteral("L146"), 20));
    EXPECT_EQ(tabs->tabText(1), CenterCaption(QStringLiteral("L1312"), 20));
    EXPECT_EQ(tabs->tabText(2), CenterCaption(QStringLiteral("Чек"), 20)) << "after the stop";
    EXPECT_EQ(tabs->tabText(6), CenterCaption(QStringLiteral("База Данных"), 20));
    EXPECT_EQ(window->findChild<ControlPanel*>(QStringLiteral("PanelToolBar1"))->title(),
              QStringLiteral("Панель управления"));
}

// The third status panel: text 277 and the address for inquiries that the
// installer or owner writes into kirvo.ini; without one it stays empty
// instead of ending in a colon.
TEST_F(ShellWindow, StatusBarShowsTheInquiryAddressOfKirvoIniOrNothing)
{
    struct Case {
        const char* ini; // kirvo.ini, nullptr: none (the program writes its own)
        uint8_t language;
        const char* panel;
    };
    // Among the cases, a percent sign in the address comes through unchanged, and a blank address
    // or a file without one leaves the panel empty.
    const Case cases[] = {
        {"[support]\naddress=help@club.example, +7 900 000-00-00\n", 0,
         "Справки и поддержка: help@club.example, +7 900 000-00-00"},
        {"[support]\naddress=help@club.example\n", 1, "Information and support: help@club.example"},
        {"[support]\naddress=50%_off@club.example\n", 1, "Information and support: 50%_off@club.example"},
        {"[support]\naddress=  \n", 1, ""},
        {"[access]\nmaster_code=1\n", 0, ""},
        {nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini ? c.ini : "no kirvo.ini");
        // Removed before each round, so a case without a file starts without one.
        QFile::remove(dir.filePath(QStringLiteral("kirvo.ini")));
        if (c.ini) {
            QFile f(dir.filePath(QStringLiteral("kirvo.ini")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        stored.LanguageIndex = c.language;
        Start();
        const QString panel = window->findChild<QLabel*>(QStringLiteral("StatusPanel3"))->text();
        EXPECT_EQ(panel, QString::fromUtf8(c.panel));
        EXPECT_FALSE(panel.trimmed().endsWith(QLatin1Char(':'))) << panel.toStdString();
        window.reset();
    }
}

// Three standard dialogs in Russian, then the question again in English. ShowMsg frames its text
// with 15 spaces on each side under the title Внимание, with one OK button. AskYesNo offers &Да
// and &Нет and returns true for Yes and false for No. The first two play Information; Notice with
// true plays Warning.
TEST_F(ShellWindow, DialogsAreFramedWithTheLanguageButtonsAndSound)
{
    Start();
    boxes.clear();
    sounds.clear();
    answer = QMessageBox::Yes;
    const QString frame(15, QLatin1Char(' '));
    window->dialogs().ShowMsg(QStringLiteral("Текст"));
    EXPECT_TRUE(window->dialogs().AskYesNo(QStringLiteral("Вопрос")));
    window->dialogs().Notice(QStringLiteral("Осторожно"), true);
    ASSERT_EQ(boxes.size(), 3);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Внимание"));
    EXPECT_EQ(boxes[0].text, frame + QStringLiteral("Текст") + frame);
    EXPECT_EQ(boxes[0].buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(boxes[1].buttons.contains(QStringLiteral("&Да")));
    EXPECT_TRUE(boxes[1].buttons.contains(QStringLiteral("&Нет")));
    EXPECT_EQ(sounds, (QList<SystemSound>{SystemSound::Information, SystemSound::Information, SystemSound::Warning}));
    answer = QMessageBox::No;
    EXPECT_FALSE(window->dialogs().AskYesNo(QStringLiteral("Вопрос")));

    // English button set, no sound with IspolZvuk off.
    window->station().Settings.IspolZvuk = 0;
    QString noFile;
    // Rebuilds the text table for language 1 with no language file, into the window's dialogs and
    // captions, so the next box uses English titles and buttons.
    BuildTextTable(1, noFile, dir.path(), window->dialogs(), &window->captions());
    sounds.clear();
    boxes.clear();
    window->dialogs().AskYesNo(QStringLiteral("Q"));
    EXPECT_EQ(boxes[0].title, QStringLiteral("Attention"));
    EXPECT_TRUE(boxes[0].buttons.contains(QStringLiteral("&Yes")));
    EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(ShellWindow, NoIdleAdvertOverAnOperatorWindowMenuOrPad)
{
    // An advertising folder with one real video.
    const QString ads = dir.filePath(QStringLiteral("ads"));
    ASSERT_TRUE(QDir().mkpath(ads));
    QProcess ff;
    // ffmpeg writes a two-second 320 × 240 test-pattern video; the test needs ffmpeg on the path.
    ff.start(QStringLiteral("ffmpeg"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
              QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=320x240:rate=25"),
              QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
              ads + QStringLiteral("/ad.avi")});
    ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0) << "ffmpeg is needed to make the advert";
    stored.CheckBox_PokPriv = 0;
    stored.WorkMode = app::kModeGameWindow;
    stored.Check_ZapReklVideo = 1;
    stored.Edit_ZapReklVideoS = ads;
    stored.IspolZvuk = 0;
    Start();
    window->show();
    ASSERT_EQ(window->WorkMode(), app::kModeGameWindow);
    QTimer* idle = window->Timer(QStringLiteral("Timer_ZapReklVideo"));
    ASSERT_TRUE(idle->isActive());
    // Restarts the idle timer at 20 ms, so an advert would come within the 200 ms waits below if
    // nothing held it back.
    idle->start(20);
    IdleMedia& media = window->gameWindow().media();
    // Waits ms milliseconds, then reports whether no advert is open.
    auto noAdvertFor = [&](int ms) {
        QTest::qWait(ms);
        return media.advert() == nullptr;
    };

    // The staff login pad: no advert, and the digits reach the pad.
    {
        PasswordPadDialog pad(window.get(), QString(), window->station().Settings);
        pad.show();
        EXPECT_TRUE(noAdvertFor(200)) << "the advert opened over the password pad";
        QTest::keyClicks(&pad, QStringLiteral("4711"));
        EXPECT_EQ(pad.pad().display(), QStringLiteral("4711"));
        EXPECT_TRUE(pad.isVisible());
    }
    // The Home menu.
    {
        RecordingDialogs none;
        ActionMenuDialog menu(window.get(), window->station().Settings, none);
        menu.show();
        EXPECT_TRUE(noAdvertFor(200)) << "the advert opened over the action menu";
    }
    // A pop-up menu.
    {
        QMenu popup(window.get());
        popup.addAction(QStringLiteral("x"));
        popup.popup(window->geometry().center());
        EXPECT_TRUE(noAdvertFor(200)) << "the advert opened over a menu";
        popup.close();
    }
    // With nothing of the operator's open the advert comes.
    ASSERT_TRUE(kirvo::test::WaitUntil([&] { return media.advert() != nullptr; }, 3000));
    media.advert()->close();
    QApplication::processEvents();
}

TEST_F(ShellWindow, QtDialogsSpeakTheInterfaceLanguage)
{
    struct Case {
        uint8_t language;
        const char* cancel;
    };
    // Each case holds a language index and the Cancel text expected of a Qt dialog; index 8
    // expects the same text as 0.
    const Case cases[] = {{0, "Отмена"}, {1, "Cancel"}, {4, "Anuluj"}, {6, "Скасувати"}, {8, "Отмена"}};
    for (const Case& c : cases) {
        stored.LanguageIndex = c.language;
        Start();
        {
            QInputDialog dlg(window.get());
            dlg.show();
            QStringList texts;
            for (QPushButton* b : dlg.findChildren<QPushButton*>())
                texts << b->text().remove(QLatin1Char('&'));
            EXPECT_TRUE(texts.contains(QString::fromUtf8(c.cancel)))
                << "language " << int(c.language) << ": " << texts.join(QLatin1Char('|')).toStdString();
        }
        window.reset();
    }
}

TEST_F(ShellWindow, EnglishInterfaceHasNoRussianSkinOrKeyboardWords)
{
    struct Case {
        uint8_t language;
        const char* firstSkin;
        const char* english;
    };
    const Case cases[]
        = {{0, "Стандартный", "Английская"}, {1, "Standard", "English"}, {4, "Standardowy", "Angielska"}};
    for (const Case& c : cases) {
        stored.LanguageIndex = c.language;
        Start();
        QStringList skins;
        // The pad runner copies the skin list out of the input dialog and rejects it, so
        // ChooseSkin ends without changing the skin.
        SetPadRunner([&skins](QDialog& d) {
            skins = static_cast<QInputDialog&>(d).comboBoxItems();
            return int(QDialog::Rejected);
        });
        window->ChooseSkin();
        SetPadRunner({});
        ASSERT_EQ(skins.size(), 5);
        EXPECT_EQ(skins[0], QString::fromUtf8(c.firstSkin));
        {
            // The keyboard's English button must be captioned in the interface language.
            ScreenKeyboardDialog kb(window.get(), QString(), window->station().Settings, 1049);
            EXPECT_EQ(kb.English()->text(), QString::fromUtf8(c.english));
        }
        // A new station shows its prices without a unit, in every language.
        EXPECT_EQ(money::CurrencySuffix(), QString()) << int(c.language);
        window.reset();
    }
}
