// A game started through the game session is recorded: the stand-in game of
// the launch tests runs on a private Xvfb screen, the session starts the
// recording with the program and finishes it when the game ends, and the AVI
// is named by the start time in the recording folder.
#include "recorder/probe.h"
#include "recorder/sessionlink.h"

#include "i18n/dialogs.h"
#include "kiosk/gamesession.h"
#include "records/datetime.h"

#include "testutil.h"
#include "xscreen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <gtest/gtest.h>
#include <ostream>

using namespace kirvo;
using namespace kirvo::recorder;
using kirvo::test::WaitUntil;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The stand-in game is built beside the kiosk tests.
QString TestGame()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kiosk/testgame/kirvo_testgame"));
}

class RecordedGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString missing = test::MissingProgram({"ffmpeg", "ffprobe"});
        ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
        ASSERT_TRUE(QFile::exists(TestGame())) << "build the target kirvo_testgame: " << TestGame().toStdString();
        QString why;
        ASSERT_TRUE(x.Start(640, 480, &why)) << why.toStdString();
        ASSERT_TRUE(x.StartMotion(&why)) << why.toStdString();

        st.DataFolder = dir.path();
        st.dialogs = &dialogs;
        st.Settings.Radio_ProizvOpl = 2; // no payment
        st.Settings.Check_ProizZV = 1;
        st.Settings.Edit_ProizZVs = dir.filePath(QStringLiteral("video"));
        gameFolder = dir.filePath(QStringLiteral("games"));
        ASSERT_TRUE(QDir().mkpath(gameFolder));

        kiosk::SessionHooks h;
        h.logAction = [this](int a, const QString& n) { log << QStringLiteral("%1 %2").arg(a).arg(n); };
        // The clock stands at 3 February 2025, 14:05:09 (the file names).
        h.now = [this] { return start; };
        start = kirvo::ToDayNumber(QDateTime(QDate(2025, 2, 3), QTime(14, 5, 9)));
        session = std::make_unique<kiosk::GameSession>(st, procs, h);

        RecordingSetup setup = SetupFromSettings(st.Settings.Recorder);
        setup.display = x.display();
        recorder.Configure(setup);
        QObject::connect(&recorder, &ScreenRecorder::finished, [this](const QString& f, EndedBy how, const QString& m) {
            endedFile = f;
            ended = how;
            endMessage = m;
            done = true;
        });
        link = std::make_unique<SessionRecorder>(*session, recorder);
    }

    void TearDown() override
    {
        link.reset();
        if (session && session->GameRunning())
            session->CloseRunningGame(true);
        session.reset();
    }

    records::AListIgri& AddGame(const char* program)
    {
        const QString name
            = QString::fromLatin1(program) + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid());
        const QString path = QDir(gameFolder).filePath(name);
        EXPECT_TRUE(QFile::copy(TestGame(), path));
        records::AListIgri g;
        g.Name = QStringLiteral("Игра ") + QString::fromLatin1(program);
        g.Ispolz = true;
        g.PutEXE = path;
        return st.Games.append(g);
    }

    QString Expected() const
    {
        return QDir(st.Settings.Edit_ProizZVs).filePath(QStringLiteral("2025_02_03__14_05_09.avi"));
    }

    test::XScreen x;
    QTemporaryDir dir;
    QString gameFolder;
    app::Station st;
    RecordingDialogs dialogs;
    platform::LinuxProcessControl procs;
    std::unique_ptr<kiosk::GameSession> session;
    ScreenRecorder recorder;
    std::unique_ptr<SessionRecorder> link;
    QStringList log;
    double start = 0;
    bool done = false;
    QString endedFile;
    EndedBy ended = EndedBy::NotStarted;
    QString endMessage;
};

} // namespace

// A game stopped after 3 s (the Delete key's way) leaves a complete video of
// about 3 s at 10 frames a second.
TEST_F(RecordedGame, AStoppedGameLeavesItsVideo)
{
    records::AListIgri& g = AddGame("endless");
    ASSERT_TRUE(session->StartDecision(g));
    ASSERT_TRUE(WaitUntil([&] { return session->GameRunning(); }, 5000));
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_EQ(recorder.CurrentFile(), Expected());
    WaitUntil([] { return false; }, 3000);
    EXPECT_TRUE(session->GameRunning());
    EXPECT_GE(session->CloseRunningGame(), 1);
    EXPECT_FALSE(recorder.IsRecording());
    ASSERT_TRUE(WaitUntil([&] { return done; }, 15000));
    EXPECT_EQ(ended, EndedBy::Quit) << endMessage.toStdString();
    EXPECT_EQ(endedFile, Expected());

    const test::VideoInfo v = test::Probe(Expected());
    EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
    EXPECT_EQ(v.codec, QStringLiteral("mpeg4"));
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 480);
    // About 3 s (ffmpeg's start takes some of it, more on a busy machine).
    EXPECT_GT(v.duration, 1.5);
    EXPECT_LT(v.duration, 4.0);
    EXPECT_NEAR(v.frames, v.duration * 10, 5);
}

// A game that ends by itself (after 1.5 s) finishes its file too, even when
// the recording option was switched off while it ran.
TEST_F(RecordedGame, AGameThatEndsByItselfFinishesItsFile)
{
    for (const bool switchedOff : {false, true}) {
        SCOPED_TRACE(switchedOff ? "option switched off during the game" : "option on");
        done = false;
        st.Settings.Check_ProizZV = 1;
        start += 1.0; // another day: another file
        records::AListIgri& g = AddGame(switchedOff ? "quick-off" : "quick");
        const QString expected = QDir(st.Settings.Edit_ProizZVs)
                                     .filePath(kirvo::FileStamp(session->hooks().now()) + QStringLiteral(".avi"));
        ASSERT_TRUE(session->StartDecision(g));
        ASSERT_TRUE(WaitUntil([&] { return session->GameRunning(); }, 5000));
        EXPECT_TRUE(recorder.IsRecording());
        EXPECT_EQ(recorder.CurrentFile(), expected);
        if (switchedOff)
            st.Settings.Check_ProizZV = 0;
        ASSERT_TRUE(WaitUntil([&] { return !session->GameRunning(); }, 10000));
        EXPECT_FALSE(recorder.IsRecording());
        ASSERT_TRUE(WaitUntil([&] { return done; }, 15000));
        EXPECT_EQ(ended, EndedBy::Quit) << endMessage.toStdString();
        EXPECT_EQ(endedFile, expected);
        const test::VideoInfo v = test::Probe(expected);
        EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
        EXPECT_GE(v.frames, 5);
    }
}

// The option off: the session records nothing.
TEST_F(RecordedGame, NoRecordingWithTheOptionOff)
{
    st.Settings.Check_ProizZV = 0;
    records::AListIgri& g = AddGame("quick-none");
    ASSERT_TRUE(session->StartDecision(g));
    ASSERT_TRUE(WaitUntil([&] { return session->GameRunning(); }, 5000));
    EXPECT_FALSE(recorder.IsRecording());
    ASSERT_TRUE(WaitUntil([&] { return !session->GameRunning(); }, 10000));
    EXPECT_FALSE(QDir(st.Settings.Edit_ProizZVs).exists());
}

// The settings put into effect: only with the recording option on, with the
// codecs of this station's ffmpeg and the display of this program.
TEST(RecorderSettings, AppliedWithTheOptionOn)
{
    records::Settings s;
    s.Recorder.FmspFRecord = 40;
    s.Recorder.FPlaybackFPS = 25;
    ScreenRecorder rec;
    s.Check_ProizZV = 0;
    ConfigureRecorder(rec, s);
    EXPECT_EQ(rec.Setup().options.FmspFRecord, 0); // untouched
    EXPECT_TRUE(rec.Setup().codecs.isEmpty());
    s.Check_ProizZV = 1;
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":42");
    ConfigureRecorder(rec, s);
    if (display.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", display);
    EXPECT_EQ(rec.Setup().options.FmspFRecord, 40);
    EXPECT_EQ(rec.Setup().options.FPlaybackFPS, 25);
    EXPECT_EQ(rec.Setup().display, QStringLiteral(":42"));
    ASSERT_FALSE(rec.Setup().codecs.isEmpty()) << "ffmpeg offers no codec for AVI";
    EXPECT_EQ(rec.Setup().codecs.first().name, QStringLiteral("mpeg4"));
}
