// The kiosk lockdown on a real X server: an Xvfb server and an openbox window
// manager that this test starts itself (never the developer's display), a
// panel like a desktop's, and xdotool for the keys. The kiosk window runs in
// a child process (this test program again, in its child mode) so that it
// can exit normally or be killed.
#include "kiosk_xhelpers.h"
#include "platform/kioskpolicy.h"
#include "records/settings.h"
#include "ui/access/kiosklockdown.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/childprocess.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>

using kirvo::test::XClient;

namespace {

constexpr unsigned long kXK_Super_L = 0xffeb;
constexpr unsigned long kXK_Tab = 0xff09;
constexpr unsigned kMod1 = 1u << 3;
constexpr unsigned kAnyModifier = 1u << 15;

QString GuardProgram()
{
    const QString env = qEnvironmentVariable("KIRVO_KIOSK_GUARD");
    if (!env.isEmpty())
        return env;
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../src/ui/kirvo-kiosk-guard"));
}

using kirvo::test::DieWithParent;
using kirvo::test::WaitFor;

// Xvfb and openbox, started for one test and always ended.
class XSession {
public:
    ~XSession() { Stop(); }

    bool Start(QString* why)
    {
        for (const char* p : {"Xvfb", "openbox", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty()) {
                *why = QStringLiteral("%1 is not installed").arg(QString::fromLatin1(p));
                return false;
            }
        DieWithParent(xvfb);
        DieWithParent(wm);
        // The server picks a free display and tells its number.
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!xvfb.waitForStarted(5000) || !xvfb.waitForReadyRead(10000)) {
            *why = QStringLiteral("Xvfb did not start");
            return false;
        }
        display = QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        x = std::make_unique<XClient>(display.toStdString());
        if (!x->ok()) {
            *why = QStringLiteral("no connection to ") + display;
            return false;
        }
        return true;
    }

    bool StartWindowManager(QString* why)
    {
        wm.setProcessEnvironment(env);
        wm.setStandardOutputFile(QProcess::nullDevice());
        wm.setStandardErrorFile(QProcess::nullDevice());
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm.waitForStarted(5000) || !WaitFor([this] { return x->WindowManagerRunning(); }, 10000)) {
            *why = QStringLiteral("openbox did not start");
            return false;
        }
        return true;
    }

    bool Key(const char* keys)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
        const bool ok = p.waitForFinished(5000) && p.exitCode() == 0;
        QThread::msleep(300);
        return ok;
    }

    void Stop()
    {
        x.reset();
        for (QProcess* p : {&wm, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
    }

    QTemporaryDir home;
    QProcess xvfb, wm;
    QString display;
    QProcessEnvironment env;
    std::unique_ptr<XClient> x;
};

// The kiosk window in a child process.
class KioskChild {
public:
    explicit KioskChild(const XSession& s)
    {
        QProcessEnvironment e = s.env;
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.insert(QStringLiteral("KIRVO_KIOSK_GUARD"), GuardProgram());
        proc.setProcessEnvironment(e);
        proc.setStandardErrorFile(QProcess::nullDevice());
        DieWithParent(proc);
        proc.start(QStringLiteral(KIRVO_TEST_KIOSKCHILD), {});
    }
    ~KioskChild()
    {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(3000);
        }
    }
    // "kiosk: ready WINDOW holds=1 failed=..."
    bool WaitReady(int ms)
    {
        QDeadlineTimer d(ms);
        while (!d.hasExpired() && proc.state() != QProcess::NotRunning) {
            proc.waitForReadyRead(200);
            while (proc.canReadLine()) {
                const QByteArray line = proc.readLine().trimmed();
                if (line.startsWith("kiosk: ready ")) {
                    const QList<QByteArray> parts = line.mid(13).split(' ');
                    window = parts.value(0).toULong(nullptr, 16);
                    holds = parts.value(1) == "holds=1";
                    return true;
                }
            }
        }
        return false;
    }
    bool Alive() { return proc.state() == QProcess::Running; }
    QProcess proc;
    unsigned long window = 0;
    bool holds = false;
};

class KioskX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // What these tests need (the guard program, Xvfb, openbox) missing is
        // a failure, never a pass by skipping.
        ASSERT_TRUE(QFileInfo(GuardProgram()).isExecutable())
            << "guard program not built: " << qPrintable(GuardProgram());
        QString why;
        ASSERT_TRUE(session.Start(&why)) << qPrintable(why);
        // The panel and another program's window are there before the window
        // manager, as on a desktop that is already running.
        dock = session.x->MakeDock(1280, 800);
        other = session.x->MakeWindow("another program");
        ASSERT_TRUE(session.x->Mapped(dock));
        ASSERT_TRUE(session.StartWindowManager(&why)) << qPrintable(why);
        ASSERT_TRUE(WaitFor([this] { return session.x->Mapped(dock); }, 5000)) << "the test panel did not show";
        // The window manager is ready once it holds its own Alt+Tab.
        ASSERT_TRUE(WaitFor([this] { return !session.x->CanGrabKey(kXK_Tab, kMod1); }, 5000))
            << "the window manager took no keys";
    }
    XSession session;
    unsigned long dock = 0, other = 0;
};

} // namespace

TEST_F(KioskX11, SwitchingAndClosingKeysDoNothingAndEverythingComesBackAfterExit)
{
    XClient& x = *session.x;

    KioskChild child(session);
    ASSERT_TRUE(child.WaitReady(15000)) << "the kiosk window did not come up";
    EXPECT_TRUE(child.holds) << "the window does not hold the keyboard";
    EXPECT_TRUE(WaitFor([&] { return !x.Mapped(dock); }, 3000)) << "the panel is still shown";
    EXPECT_TRUE(WaitFor([&] { return x.ActiveWindow() == child.window; }, 3000));

    for (const char* keys : {"alt+Tab", "alt+F4", "ctrl+Escape", "super", "Super_R", "alt+Escape", "alt+space",
                             "ctrl+alt+Right", "super+d"}) {
        ASSERT_TRUE(session.Key(keys)) << keys;
        EXPECT_TRUE(child.Alive()) << "closed by " << keys;
        EXPECT_EQ(x.ActiveWindow(), child.window) << "focus moved by " << keys;
        const auto stack = x.Stacking();
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(stack.back(), child.window) << "not on top after " << keys;
    }
    EXPECT_FALSE(x.Mapped(dock));
    // Nobody else gets the keyboard while the program runs.
    EXPECT_FALSE(x.CanGrabKeyboard());

    // A normal exit puts the panel back and lets the keys go.
    child.proc.write("quit\n");
    ASSERT_TRUE(child.proc.waitForFinished(10000));
    EXPECT_EQ(child.proc.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return x.Mapped(dock); }, 3000)) << "the panel did not come back";
    EXPECT_TRUE(x.CanGrabKeyboard());
    EXPECT_TRUE(x.CanGrabKey(kXK_Super_L, kAnyModifier));
}

TEST_F(KioskX11, PanelsComeBackWhenTheProgramIsKilled)
{
    XClient& x = *session.x;
    KioskChild child(session);
    ASSERT_TRUE(child.WaitReady(15000));
    ASSERT_TRUE(WaitFor([&] { return !x.Mapped(dock); }, 3000));
    ::kill(pid_t(child.proc.processId()), SIGKILL);
    ASSERT_TRUE(child.proc.waitForFinished(5000));
    EXPECT_TRUE(WaitFor([&] { return x.Mapped(dock); }, 5000)) << "the panel stayed hidden after a crash";
    EXPECT_TRUE(WaitFor([&] { return x.CanGrabKey(kXK_Super_L, kAnyModifier); }, 5000));
    EXPECT_TRUE(x.CanGrabKeyboard());
}

TEST_F(KioskX11, APanelStartedLaterIsHiddenToo)
{
    XClient& x = *session.x;
    KioskChild child(session);
    ASSERT_TRUE(child.WaitReady(15000));
    const unsigned long late = x.MakeDock(1280, 800);
    EXPECT_TRUE(WaitFor([&] { return !x.Mapped(late); }, 3000));
    child.proc.write("quit\n");
    ASSERT_TRUE(child.proc.waitForFinished(10000));
    EXPECT_TRUE(WaitFor([&] { return x.Mapped(late); }, 3000)) << "the late panel stayed hidden";
    EXPECT_TRUE(WaitFor([&] { return x.Mapped(dock); }, 3000)) << "the first panel stayed hidden";
}

// The station program itself, started with the lockdown, the hidden panels
// and full screen in the game window: the keys do nothing, and when it is
// ended from outside the desktop comes back.
TEST_F(KioskX11, TheStationProgramKeepsTheScreen)
{
    const QString program
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../src/ui/kirvo"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "station program not built: " << program.toStdString();
    XClient& x = *session.x;
    QTemporaryDir data;
    kirvo::records::Settings s;
    s.CheckBox_PokPriv = 0;
    s.WorkMode = 1;
    s.Check_AutRasVesEkran = 1;
    s.Check_OtklFunKlWin = 1;
    s.Check_NeOtbrPanPusk = 1;
    kirvo::records::SettingsEnv env;
    env.dataFolder = data.path();
    ASSERT_TRUE(kirvo::records::SaveSettings(s, env, false, false));

    QProcess station;
    QProcessEnvironment e = session.env;
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // A runtime folder of its own: the single-instance lock of another copy
    // of the program running for the same user must not stop this one.
    QTemporaryDir runtime;
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    station.setProcessEnvironment(e);
    DieWithParent(station);
    station.setStandardOutputFile(QProcess::nullDevice());
    station.setStandardErrorFile(QProcess::nullDevice());
    // Messages are answered by themselves; nobody is there to click.
    station.start(program, {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--print-messages")});
    ASSERT_TRUE(station.waitForStarted(5000));
    unsigned long window = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = x.ActiveWindow();
            return window != 0 && window != other && !x.Mapped(dock);
        },
        20000))
        << "the station did not take the screen: active " << window << ", panel shown " << x.Mapped(dock)
        << ", running " << (station.state() == QProcess::Running);
    QThread::msleep(1000); // the window's keyboard hold starts with its timer
    for (const char* keys : {"alt+Tab", "alt+F4", "ctrl+Escape", "super", "alt+Escape"}) {
        ASSERT_TRUE(session.Key(keys)) << keys;
        EXPECT_EQ(station.state(), QProcess::Running) << "closed by " << keys;
        EXPECT_EQ(x.ActiveWindow(), window) << "focus moved by " << keys;
        const auto stack = x.Stacking();
        ASSERT_FALSE(stack.empty());
        EXPECT_EQ(stack.back(), window) << "not on top after " << keys;
    }
    station.kill();
    station.waitForFinished(5000);
    EXPECT_TRUE(WaitFor([&] { return x.Mapped(dock); }, 5000)) << "the panel stayed hidden";
    EXPECT_TRUE(WaitFor([&] { return x.CanGrabKeyboard(); }, 5000));
}

TEST(KioskAutostart, EntryFollowsTheSetting)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("autostart"));
    const QString path = kirvo::platform::AutostartPath(folder);
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Kirvo 2.17.desktop")));
    const QString program = QStringLiteral("/opt/kirvo station/kirvo");
    ASSERT_TRUE(kirvo::platform::UpdateAutostart(true, program, QStringLiteral("/opt/kirvo station"), folder));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    f.close();
    EXPECT_TRUE(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nName=Kirvo 2.17\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"/opt/kirvo station/kirvo\"\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\nPath=/opt/kirvo station\n")));
    // Switched off: gone; on again: back, pointing at the current program.
    ASSERT_TRUE(kirvo::platform::UpdateAutostart(false, program, QString(), folder));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(kirvo::platform::UpdateAutostart(false, program, QString(), folder));
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    kirvo::ui::KioskLockdown::UpdateAutostart(true);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QCoreApplication::applicationFilePath()));
    f.close();
    kirvo::ui::KioskLockdown::UpdateAutostart(false);
    EXPECT_FALSE(QFile::exists(path));
    qunsetenv("XDG_CONFIG_HOME");
}

TEST(KioskKeys, SwallowedCombinations)
{
    using namespace kirvo::platform;
    const struct {
        uint32_t keysym;
        unsigned mods;
        bool swallowed;
    } cases[] = {
        {0xff09, kModAlt, true},               // Alt+Tab
        {0xff09, kModAlt | 2u | 16u, true},    // with Caps Lock and Num Lock
        {0xff09, 0, false},                    // Tab alone
        {0xffc1, kModAlt, true},               // Alt+F4
        {0xffc1, 0, false},                    // F4
        {0xff1b, kModControl, true},           // Ctrl+Esc
        {0xff1b, 0, false},                    // Esc (closes dialogs)
        {0xffeb, 0, true},                     // Super_L
        {0xffec, kModShift, true},             // Super_R
        {0x65, kModSuper, true},               // Super+E
        {0x0020, kModAlt, true},               // Alt+Space
        {0x0020, kModControl, false},          // Ctrl+Space: full screen of the program
        {0xff50, 0, false},                    // Home: the action menu
        {0xffbe, 0, false},                    // F1: a game's hot key
        {0xffff, kModControl | kModAlt, true}, // Ctrl+Alt+Del
        {0x74, kModControl | kModAlt, true},   // Ctrl+Alt+T
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSwallowed(c.keysym, c.mods), c.swallowed) << std::hex << c.keysym << " " << c.mods;
}

TEST(KioskCursor, ShownUnlessATouchScreenHidesIt)
{
    EXPECT_TRUE(kirvo::platform::CursorShown(false, false)); // not a touch screen: always shown
    EXPECT_TRUE(kirvo::platform::CursorShown(true, true));
    EXPECT_FALSE(kirvo::platform::CursorShown(true, false));
}
