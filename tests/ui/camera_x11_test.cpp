// A game started from the game window with recording on is recorded: the
// stand-in game runs for 3 s while the station's display is a private Xvfb
// screen, and the recording folder then holds one finished AVI named by the
// start time, which ffprobe reads whole at about 10 frames a second.
#include "ui/camera/stationcamera.h"

#include "i18n/texts.h"
#include "kiosk/gamesession.h"
#include "recorder/recorder.h"
#include "records/actionlog.h"
#include "records/settings.h"
#include "ui/gamewindow/gamewindowmode.h"
#include "ui/shell/dialogs.h"
#include "ui/shell/mainwindow.h"

#include "../recorder/xscreen.h"
#include "../testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kirvo;
using namespace kirvo::ui;
using kirvo::test::WaitUntil;

TEST(CameraX11, AGameStartedFromTheGameWindowLeavesAFinishedRecording)
{
    // Any non-empty result fails the test before the Xvfb screen is started, and the result is
    // printed as the reason.
    const QString missing = test::MissingProgram({"ffmpeg", "ffprobe", "Xvfb", "ffplay"});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    const QString game = QString::fromUtf8(KIRVO_TESTGAME);
    ASSERT_TRUE(QFile::exists(game)) << game.toStdString();
    test::XScreen x;
    QString why;
    // The screen is 640x480, and the probe below expects exactly that frame size in the file, so
    // the two must change together.
    ASSERT_TRUE(x.Start(640, 480, &why)) << why.toStdString();
    ASSERT_TRUE(x.StartMotion(&why)) << why.toStdString();

    // These hooks are process-wide: message boxes return Ok without showing and sounds do nothing,
    // so nothing waits on a person. They are reset at the end so later tests get the defaults
    // back.
    ResetTextState();
    SetMessageBoxRunner([](QMessageBox&) { return int(QMessageBox::Ok); });
    SetSoundPlayer([](SystemSound) {});
    // The station's display is the one recorded.
    const QByteArray display = qgetenv("DISPLAY");
    // The old DISPLAY is saved first so it can be restored. The switch happens before MainWindow
    // starts, and the recorder's Setup, read after Start, must name the Xvfb display.
    qputenv("DISPLAY", x.display().toLocal8Bit());

    QTemporaryDir dir;
    records::Settings s;
    s.WorkMode = app::kModeSettings;
    s.Radio_ProizvOpl = 2; // no payment
    s.Check_ProizZV = 1;
    s.Edit_ProizZVs = dir.filePath(QStringLiteral("video"));
    records::SettingsEnv env;
    env.dataFolder = dir.path();
    // Start reads the settings from the data folder, so they are saved there first. Recording goes
    // into the video subfolder, and Radio_ProizvOpl is 2 (no payment).
    ASSERT_TRUE(records::SaveSettings(s, env, false, false));
    {
        // The window lives in this block so it is destroyed before DISPLAY and the global hooks
        // are restored.
        MainWindow window;
        window.passwordGuard = [](app::Guarded) { return true; };
        StartOptions o;
        o.dataFolder = dir.path();
        o.yazikPath = QStringLiteral("/nonexistent/yazik.txt");
        o.interactive = false;
        ASSERT_TRUE(window.Start(o));
        recorder::ScreenRecorder* rec = window.camera()->screenRecorder();
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->Setup().display, x.display());

        const QString gameFolder = dir.filePath(QStringLiteral("games"));
        ASSERT_TRUE(QDir().mkpath(gameFolder));
        // The copy's name carries the process id, so runs in parallel do not share one executable.
        const QString exe
            = QDir(gameFolder).filePath(QStringLiteral("endless-%1").arg(QCoreApplication::applicationPid()));
        ASSERT_TRUE(QFile::copy(game, exe));
        records::AListIgri g;
        g.Name = QStringLiteral("Игра");
        g.Ispolz = true;
        g.PutEXE = exe;
        records::AListIgri& added = window.station().Games.append(g);

        kiosk::GameSession& session = window.gameWindow().session();
        ASSERT_TRUE(session.StartDecision(added));
        ASSERT_TRUE(WaitUntil([&] { return session.GameRunning(); }, 5000));
        // Recording must already be running once the game runs. LastError explains the case where
        // it is not.
        EXPECT_TRUE(rec->IsRecording()) << rec->LastError().toStdString();
        const QString file = rec->CurrentFile();
        // A predicate that is never true turns WaitUntil into a 3-second pause that keeps handling
        // events. The recording spans this time.
        WaitUntil([] { return false; }, 3000);
        EXPECT_GE(session.CloseRunningGame(), 1);
        // Closing the game ends the recording, but the file is complete only when Finishing() is
        // also back to zero. The folder is read only after both, within 15 s.
        ASSERT_TRUE(WaitUntil([&] { return !rec->IsRecording() && rec->Finishing() == 0; }, 15000));

        const QStringList avis = QDir(s.Edit_ProizZVs).entryList({QStringLiteral("*.avi")}, QDir::Files);
        ASSERT_EQ(avis.size(), 1);
        EXPECT_EQ(QDir(s.Edit_ProizZVs).filePath(avis[0]), file);
        // The pattern accepts names such as 2025_02_03__14_05_09.avi.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d__\\d\\d_\\d\\d_\\d\\d\\.avi$"))
                        .match(avis[0])
                        .hasMatch())
            << avis[0].toStdString();
        const test::VideoInfo v = test::Probe(file);
        EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
        EXPECT_EQ(v.width, 640);
        EXPECT_EQ(v.height, 480);
        // About 3 s of play should give a duration between 1.5 and 4.5 s. At 10 frames a second a
        // 3.0 s file holds about 30 frames, and the tolerance of 5 frames covers the start and
        // end.
        EXPECT_GT(v.duration, 1.5);
        EXPECT_LT(v.duration, 4.5);
        EXPECT_NEAR(v.frames, v.duration * 10, 5);
    }
    // qgetenv gives a null array when the variable was unset, so in that case it is unset again
    // rather than set to empty.
    if (display.isNull())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    SetMessageBoxRunner({});
    SetSoundPlayer({});
    records::SetActionLogConfig({});
    ResetTextState();
}
