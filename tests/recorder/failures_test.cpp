// What the owner learns when a game is not recorded as asked: a sound input
// that cannot open (no sound server, no such ALSA device) leaves a video
// without sound, said once; a recording that fails otherwise (the folder,
// ffmpeg missing or ending early) gets one action-log entry with the reason
// and one notice for the operator. Real ffmpeg on a private Xvfb screen where
// a picture is recorded.
#include "recorder/probe.h"
#include "recorder/recorder.h"

#include "testutil.h"
#include "xscreen.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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

struct Told {
    QList<int> actions;
    QStringList notes;
    QStringList notices;
};

RecorderHooks Hooks(Told* t)
{
    RecorderHooks h;
    h.logAction = [t](int a, const QString& n) {
        t->actions.append(a);
        t->notes.append(n);
    };
    h.notify = [t](const QString& text) { t->notices.append(text); };
    return h;
}

// The streams of a file as ffprobe lists them ("mpeg4,video").
QStringList Streams(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-show_entries", "stream=codec_name,codec_type", "-of", "csv=p=0", file});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Sets an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, const QByteArray& value)
        : name_(name)
        , had_(qEnvironmentVariableIsSet(name))
        , old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

} // namespace

// "Audio Record" on and a sound input that cannot open: each game is still
// recorded, as a complete AVI with the picture alone; the action log and the
// operator hear of it once, naming the input.
TEST(RecorderSound, AnInputThatCannotOpenLeavesAVideoWithoutSound)
{
    const QString missing = test::MissingProgram({"ffmpeg", "ffprobe"});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    test::XScreen x;
    QString why;
    ASSERT_TRUE(x.Start(320, 240, &why)) << why.toStdString();
    ASSERT_TRUE(x.StartMotion(&why)) << why.toStdString();
    // No sound server (a socket that is not there) for the PulseAudio input.
    EnvVar pulse("PULSE_SERVER", "unix:/nonexistent/kirvo-test/pulse/native");

    struct Case {
        const char* what;
        QList<AudioInput> inputs; // empty: PulseAudio's default source
        const char* named;        // how the note names the input
        QStringList games;        // the files recorded one after the other
    };
    const Case cases[] = {
        {"no sound server",
         {},
         "default",
         {QStringLiteral("2025_02_03__14_05_09.avi"), QStringLiteral("2025_02_03__14_15_00.avi")}},
        {"no such ALSA device",
         {{"alsa", "hw:97,0", "hw:97,0 (Microphone)"}},
         "hw:97,0 (Microphone)",
         {QStringLiteral("2025_02_03__14_25_00.avi")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        RecordingSetup setup = SetupFromSettings(records::Settings{}.Recorder);
        setup.display = x.display();
        setup.audioInputs = c.inputs;
        setup.options.FAudioRecord = 1;
        setup.options.AudioInputIndex = 0;
        Told told;
        ScreenRecorder rec(Hooks(&told));
        rec.Configure(setup);
        QList<EndedBy> endings;
        QObject::connect(&rec, &ScreenRecorder::finished,
                         [&](const QString&, EndedBy how, const QString&) { endings.append(how); });

        for (const QString& name : c.games) {
            SCOPED_TRACE(name.toStdString());
            const QString file = dir.filePath(name);
            ASSERT_TRUE(rec.Start(file)) << rec.LastError().toStdString();
            ASSERT_TRUE(WaitUntil([&] { return QFileInfo(file).size() > 0 || !endings.isEmpty(); }, 15000))
                << "nothing is recorded";
            WaitUntil([] { return false; }, 1500);
            ASSERT_TRUE(rec.IsRecording()) << told.notes.join(QLatin1Char('|')).toStdString();
            rec.Stop();
            ASSERT_TRUE(WaitUntil([&] { return !endings.isEmpty(); }, 15000));
            EXPECT_EQ(endings, QList<EndedBy>{EndedBy::Quit});
            endings.clear();
            EXPECT_EQ(Streams(file), QStringList{QStringLiteral("mpeg4,video")});
            const test::VideoInfo v = test::Probe(file);
            EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
            EXPECT_GE(v.frames, 5);
        }
        // Said once, however many games.
        ASSERT_EQ(told.actions, QList<int>{kLogRecordingFailure});
        EXPECT_TRUE(told.notes[0].contains(QStringLiteral("без звука"))) << told.notes[0].toStdString();
        EXPECT_TRUE(told.notes[0].contains(QString::fromLatin1(c.named))) << told.notes[0].toStdString();
        EXPECT_FALSE(told.notes[0].contains(QStringLiteral(" @ 0x"))) << told.notes[0].toStdString();
        EXPECT_EQ(told.notices, told.notes);
    }
}

// Every other way a game goes unrecorded: one entry with the reason, one
// notice; the recorder stays ready for the next game.
TEST(RecorderFailures, EachIsLoggedOnceWithItsReasonAndTold)
{
    QTemporaryDir dir;
    // A file where the recording folder should be made.
    ASSERT_TRUE(test::WriteFile(dir.filePath(QStringLiteral("taken")), "x"));
    const auto fake = [&](const char* name, const char* body) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(test::WriteFile(path, QByteArray("#!/bin/sh\n") + body + "\n"));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    struct Case {
        const char* what;
        QString ffmpeg;
        QString file;
        bool starts;        // Start returns true (ffmpeg ran)
        const char* reason; // in the note
    };
    const Case cases[] = {
        {"the folder cannot be made", fake("listens", "head -c 1 > /dev/null"),
         dir.filePath(QStringLiteral("taken/video/a.avi")), false, "taken"},
        {"ffmpeg is missing", dir.filePath(QStringLiteral("no-ffmpeg")), dir.filePath(QStringLiteral("b.avi")), false,
         "no-ffmpeg"},
        {"ffmpeg ends before the game",
         fake("complains",
              "echo '[x11grab @ 0x55d0c1a2b3c0] Cannot open display :99, error 1.' >&2\n"
              "echo ':99: Input/output error' >&2\nexit 1"),
         dir.filePath(QStringLiteral("c.avi")), true,
         "x11grab: Cannot open display :99, error 1.; :99: Input/output error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSetup setup;
        setup.options = records::Settings{}.Recorder;
        setup.ffmpeg = c.ffmpeg;
        Told told;
        ScreenRecorder rec(Hooks(&told));
        rec.Configure(setup);
        bool ended = false;
        QObject::connect(&rec, &ScreenRecorder::finished, [&] { ended = true; });
        EXPECT_EQ(rec.Start(c.file), c.starts);
        if (c.starts)
            ASSERT_TRUE(WaitUntil([&] { return ended; }, 5000));
        WaitUntil([] { return false; }, 200);
        EXPECT_FALSE(rec.IsRecording());
        ASSERT_EQ(told.actions, QList<int>{kLogRecordingFailure});
        EXPECT_TRUE(told.notes[0].contains(QString::fromLatin1(c.reason))) << told.notes[0].toStdString();
        EXPECT_EQ(told.notices, told.notes);
        EXPECT_EQ(rec.LastError(), told.notes[0]);
    }
}
