// The program's window titles as the desktop sees them: the real program on
// a private Xvfb display with openbox, a staff login typed with xdotool, and
// the names of its windows read back from the X server.
#include "records/settings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "ui/childprocess.h"

#include <csignal>
#include <functional>
#include <sys/prctl.h>

namespace {

QString ProgramPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/ui/kirvo"));
}

using kirvo::test::DieWithParent;
using kirvo::test::WaitFor;

class ShellX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* p : {"Xvfb", "openbox", "xdotool"})
            ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(p)).isEmpty())
                << p << " is needed for this test";
        ASSERT_TRUE(QFileInfo(ProgramPath()).isExecutable())
            << "the program is not built: " << ProgramPath().toStdString();
        ASSERT_TRUE(home.isValid() && data.isValid() && runtime.isValid());
        // Restricts the runtime directory to its owner, because Qt complains about an
        // XDG_RUNTIME_DIR that other users can reach.
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        for (QProcess* p : {&xvfb, &wm, &kirvo})
            DieWithParent(*p);
        // With -displayfd 1, Xvfb picks a free display number itself and writes it to its stdout,
        // so parallel runs do not collide on one display; -nolisten tcp keeps the server local.
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // waitForReadyRead waits until that display number line exists; without it the readLine
        // below could return nothing and DISPLAY would be just ":".
        ASSERT_TRUE(xvfb.waitForStarted(5000) && xvfb.waitForReadyRead(10000)) << "Xvfb did not start";
        env = QProcessEnvironment::systemEnvironment();
        // For example, if Xvfb writes "3\n", trimming gives "3" and DISPLAY becomes ":3".
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(xvfb.readLine().trimmed()));
        // A private HOME and private XDG directories keep openbox and the program from reading or
        // writing the real user's configuration.
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Removing the session bus address keeps the children from connecting to the calling
        // desktop's D-Bus.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        wm.setProcessEnvironment(env);
        wm.setStandardOutputFile(QProcess::nullDevice());
        wm.setStandardErrorFile(QProcess::nullDevice());
        // --sm-disable keeps openbox from looking for a session manager.
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(wm.waitForStarted(5000));
        // There is no readiness signal from openbox, so a fixed pause gives it time to manage the
        // screen before any window is mapped.
        QThread::msleep(500);
    }
    void TearDown() override
    {
        // Stops the processes in reverse start order, so the program and openbox go before the X
        // server they use; each gets 3 s after terminate before it is killed.
        for (QProcess* p : {&kirvo, &wm, &xvfb}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000)) {
                    p->kill();
                    p->waitForFinished(3000);
                }
            }
        }
    }

    QString Xdotool(const QStringList& args)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"), args);
        // The outcome is not checked: on failure or timeout the output is whatever arrived, often
        // empty, which callers read as "no window".
        p.waitForFinished(5000);
        // Only the line end goes: a title's own blanks count.
        QString out = QString::fromUtf8(p.readAllStandardOutput());
        while (out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        return out;
    }
    // The names of the program's visible windows.
    QStringList WindowNames()
    {
        QStringList names;
        // --pid selects windows by the process id they advertise, and "--name .*" accepts any
        // title; search prints one window id per line.
        const QString pid = QString::number(kirvo.processId());
        for (const QString& id : Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral(".*")})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            names << Xdotool({QStringLiteral("getwindowname"), id});
        return names;
    }
    // Returns the first visible window of the program whose title equals exactName exactly, so a
    // title with extra text does not match; returns an empty string if none does.
    QString WindowId(const QString& exactName)
    {
        const QString pid = QString::number(kirvo.processId());
        for (const QString& id : Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), pid, QStringLiteral("--name"), QStringLiteral(".*")})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (Xdotool({QStringLiteral("getwindowname"), id}) == exactName)
                return id;
        return {};
    }
    // Waits for a window of that exact name; notices the program shows on
    // the way ("Внимание", about its data files) are answered with Enter.
    bool WaitForWindow(const QString& exactName, int ms)
    {
        // Each poll first looks for the target and only then answers a pending notice, so a notice
        // that covers the target does not stop the wait.
        return WaitFor(
            [&] {
                if (!WindowId(exactName).isEmpty())
                    return true;
                if (!WindowId(QStringLiteral("Внимание")).isEmpty())
                    TypeInto(QStringLiteral("Внимание"), {QStringLiteral("Return")});
                return false;
            },
            ms);
    }
    void TypeInto(const QString& windowName, const QStringList& keys)
    {
        const QString id = WindowId(windowName);
        // --sync waits until the window is really active, so the keys that follow reach it and not
        // the previous window.
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id});
        // Keys are xdotool key names such as "Return" or "Home", sent 80 ms apart.
        Xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")} + keys);
    }

    // The three temporary directories are removed when the fixture is destroyed.
    QTemporaryDir home, data, runtime;
    QProcessEnvironment env;
    QProcess xvfb, wm, kirvo;
};

} // namespace

TEST_F(ShellX11, TitlesAreExactlyTheirOwnAfterAStaffLogin)
{
    // These settings are saved into the private data folder before the program starts; the single
    // staff entry gives the name expected in the main title and the "123" that the login types.
    kirvo::records::Settings s;
    s.Edit_Name_Zavd = QStringLiteral("VR Арена");
    s.CheckBox_PokPriv = 0;
    s.WorkMode = 1;
    s.Check_AutRasVesEkran = 0;
    s.Check_OtklFunKlWin = 0;
    s.Check_NeOtbrPanPusk = 0;
    s.Check_ZapReklVideo = 0;
    s.Check_IspFonMuzk = 0;
    s.IspolZvuk = 0;
    s.Panel_IspDanAdm = 1;
    s.Check_AutVihRP = 0;
    s.StaffList = {kirvo::records::AListAdm{1, QStringLiteral("Иванов И."), QStringLiteral("123"), false}};
    kirvo::records::SettingsEnv senv;
    senv.dataFolder = data.path();
    ASSERT_TRUE(kirvo::records::SaveSettings(s, senv, false, false));

    kirvo.setProcessEnvironment(env);
    kirvo.setWorkingDirectory(home.path());
    kirvo.setStandardOutputFile(QProcess::nullDevice());
    // --data-dir makes the program read the settings that were just saved.
    kirvo.start(ProgramPath(), {QStringLiteral("--data-dir"), data.path()});
    ASSERT_TRUE(kirvo.waitForStarted(10000));

    // The staff login question, with its own title and nothing more.
    ASSERT_TRUE(WaitForWindow(QStringLiteral("Введите пароль"), 20000))
        << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
    // Every visible title is checked, not only the login window, so any window with " — " in its
    // name fails.
    for (const QString& n : WindowNames())
        EXPECT_FALSE(n.contains(QStringLiteral(" — "))) << "a title with something appended: " << n.toStdString();

    TypeInto(QStringLiteral("Введите пароль"),
             {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("Return")});
    // The expected main title starts with a space and joins the version, the Edit_Name_Zavd value
    // and the staff name with " - ".
    const QString main = QStringLiteral(" Kirvo 2.17 - VR Арена - Иванов И.");
    EXPECT_TRUE(WaitForWindow(main, 10000)) << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();

    // The Home menu: its own title only.
    TypeInto(main, {QStringLiteral("Home")});
    EXPECT_TRUE(WaitForWindow(QStringLiteral("Выберите действие"), 10000))
        << "windows: " << WindowNames().join(QStringLiteral(" | ")).toStdString();
    for (const QString& n : WindowNames())
        EXPECT_FALSE(n.contains(QStringLiteral("—"))) << n.toStdString();
    // Escape closes the menu; whether it closed is not checked before TearDown.
    TypeInto(QStringLiteral("Выберите действие"), {QStringLiteral("Escape")});
}
