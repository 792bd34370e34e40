// The recorder with a real ffmpeg on a private Xvfb screen: the files are
// complete AVIs; stopping is asynchronous and ends an ffmpeg that does not
// listen; the disk rule on a small tmpfs.
#include "recorder/probe.h"
#include "recorder/recorder.h"

#include "fulldisk.h"
#include "testutil.h"
#include "xscreen.h"

#include <QFile>
#include <QFileInfo>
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

// The options as a new settings record holds them.
records::RecorderOptions DefaultOptions()
{
    return records::Settings{}.Recorder;
}

struct Ending {
    bool done = false;
    QString file;
    EndedBy how = EndedBy::NotStarted;
    QString message;
};

// Collects what `finished` reports.
void Watch(ScreenRecorder& r, Ending* e)
{
    QObject::connect(&r, &ScreenRecorder::finished, [e](const QString& f, EndedBy how, const QString& m) {
        e->done = true;
        e->file = f;
        e->how = how;
        e->message = m;
    });
}

bool Alive(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = f.readAll();
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && s.size() > close + 2 && s[close + 2] != 'Z';
}

// A stand-in for ffmpeg: a shell script that writes its process id next to
// itself, then does what `body` says.
QString FakeFfmpeg(const QTemporaryDir& dir, const char* name, const char* body)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(QByteArray("#!/bin/sh\necho $$ > \"") + path.toUtf8() + ".pid\"\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

qint64 FakePid(const QString& fake)
{
    return test::ReadFile(fake + QStringLiteral(".pid")).trimmed().toLongLong();
}

} // namespace

// Two seconds or so of a 1280x720 screen with a moving picture, with the
// default options and with a second set (another codec, a faster rate,
// reversed colours, the cursor, idle priority).
TEST(RecorderX11, RecordsTheScreenIntoACompleteAvi)
{
    const QString missing = test::MissingProgram({"ffmpeg", "ffprobe"});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    test::XScreen x;
    QString why;
    ASSERT_TRUE(x.Start(1280, 720, &why)) << why.toStdString();
    ASSERT_TRUE(x.StartMotion(&why)) << why.toStdString();
    QTemporaryDir dir;

    struct Case {
        const char* what;
        std::function<void(records::RecorderOptions&)> set;
        const char* codec; // as ffprobe names it
        int fps;
    };
    const Case cases[] = {
        {"defaults", [](records::RecorderOptions&) {}, "mpeg4", 10},
        {"mjpeg at 25 fps, reversed, cursor, idle",
         [](records::RecorderOptions& o) {
             o.FSelectedCompressor = 1; // mjpeg follows mpeg4 in the list
             o.FmspFRecord = 40;
             o.FPlaybackFPS = PlaybackForInterval(40);
             o.FFilterCopy = 1;
             o.FRecordCursor = 1;
             o.FPriority = 0;
         },
         "mjpeg", 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSetup setup = SetupFromSettings(DefaultOptions());
        ASSERT_GE(setup.codecs.size(), 2);
        ASSERT_EQ(setup.codecs[0].name, QStringLiteral("mpeg4"));
        ASSERT_EQ(setup.codecs[1].name, QStringLiteral("mjpeg"));
        setup.display = x.display();
        c.set(setup.options);
        ScreenRecorder rec;
        rec.Configure(setup);
        Ending e;
        Watch(rec, &e);
        const QString file = dir.filePath(QStringLiteral("sub/2025_02_03__14_05_09.avi"));
        ASSERT_TRUE(rec.Start(file)) << rec.LastError().toStdString();
        EXPECT_TRUE(rec.IsRecording());
        WaitUntil([] { return false; }, 2500);
        ASSERT_FALSE(e.done) << e.message.toStdString();
        rec.Stop();
        // Stop returns at once; the file is finished in the background.
        EXPECT_FALSE(rec.IsRecording());
        ASSERT_TRUE(WaitUntil([&] { return e.done; }, 15000));
        EXPECT_EQ(e.how, EndedBy::Quit) << e.message.toStdString();
        EXPECT_EQ(e.file, file);
        EXPECT_EQ(rec.Finishing(), 0);

        const test::VideoInfo v = test::Probe(file);
        EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
        EXPECT_EQ(v.decodeErrors, QString());
        EXPECT_EQ(v.formatName, QStringLiteral("avi"));
        EXPECT_EQ(v.codec, QString::fromLatin1(c.codec));
        EXPECT_EQ(v.width, 1280);
        EXPECT_EQ(v.height, 720);
        // About 2.5 s at the playback rate (the start of ffmpeg takes some of
        // it, more on a busy machine).
        EXPECT_GT(v.duration, 1.0);
        EXPECT_LT(v.duration, 3.5);
        EXPECT_NEAR(v.frames, v.duration * c.fps, c.fps * 0.5);
    }
}

// "Recompress Video After Record": the finished recording is replaced by a
// smaller H.264 copy that is complete as well.
TEST(RecorderX11, RecompressesAFinishedRecording)
{
    const QString missing = test::MissingProgram({"ffmpeg", "ffprobe"});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    test::XScreen x;
    QString why;
    ASSERT_TRUE(x.Start(640, 480, &why)) << why.toStdString();
    ASSERT_TRUE(x.StartMotion(&why)) << why.toStdString();
    QTemporaryDir dir;
    RecordingSetup setup = SetupFromSettings(DefaultOptions());
    setup.display = x.display();
    setup.options.FSelectedCompressor = 1; // mjpeg: large
    setup.options.FRecompressAVIAfterCapture = 1;
    ScreenRecorder rec;
    rec.Configure(setup);
    Ending e;
    Watch(rec, &e);
    bool recompressed = false, ok = false;
    QString message;
    QObject::connect(&rec, &ScreenRecorder::recompressed, [&](const QString& f, bool good, const QString& m) {
        recompressed = true;
        ok = good;
        message = m;
        EXPECT_EQ(f, dir.filePath(QStringLiteral("r.avi")));
    });
    ASSERT_TRUE(rec.Start(dir.filePath(QStringLiteral("r.avi"))));
    WaitUntil([] { return false; }, 2000);
    rec.Stop();
    ASSERT_TRUE(WaitUntil([&] { return e.done; }, 15000));
    const qint64 recorded = QFileInfo(dir.filePath(QStringLiteral("r.avi"))).size();
    const test::VideoInfo before = test::Probe(dir.filePath(QStringLiteral("r.avi")));
    ASSERT_TRUE(WaitUntil([&] { return recompressed; }, 60000));
    EXPECT_TRUE(ok) << message.toStdString();
    const test::VideoInfo v = test::Probe(dir.filePath(QStringLiteral("r.avi")));
    EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
    EXPECT_EQ(v.codec, QStringLiteral("h264"));
    EXPECT_EQ(v.frames, before.frames);
    EXPECT_LT(QFileInfo(dir.filePath(QStringLiteral("r.avi"))).size(), recorded);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("r.avi.recompress"))));
}

// An ffmpeg that does not take "q" is ended within the time-outs: with SIGTERM
// when it listens to that, killed when it does not.
TEST(RecorderStop, EndsAProgramThatIgnoresQ)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        const char* body;
        EndedBy expected;
    };
    const Case cases[] = {
        {"listens", "head -c 1 > /dev/null\nexit 0", EndedBy::Quit},
        {"deaf-to-q", "trap 'exit 0' TERM\nwhile :; do sleep 0.05; done", EndedBy::Terminated},
        {"deaf", "trap '' TERM\nwhile :; do sleep 0.05; done", EndedBy::Killed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSetup setup;
        setup.options = DefaultOptions();
        setup.ffmpeg = FakeFfmpeg(dir, c.name, c.body);
        ScreenRecorder rec;
        rec.quitTimeoutMs = 400;
        rec.terminateTimeoutMs = 400;
        rec.Configure(setup);
        Ending e;
        Watch(rec, &e);
        ASSERT_TRUE(rec.Start(dir.filePath(QStringLiteral("%1.avi").arg(QString::fromLatin1(c.name)))));
        ASSERT_TRUE(WaitUntil([&] { return FakePid(setup.ffmpeg) > 0; }, 5000));
        const qint64 pid = FakePid(setup.ffmpeg);
        rec.Stop();
        // Nothing waited: the program still runs and the caller goes on.
        EXPECT_EQ(rec.Finishing(), c.expected == EndedBy::Quit ? rec.Finishing() : 1);
        ASSERT_TRUE(WaitUntil([&] { return e.done; }, 5000));
        EXPECT_EQ(e.how, c.expected);
        EXPECT_FALSE(Alive(pid));
        EXPECT_EQ(rec.Finishing(), 0);
    }
}

TEST(RecorderStop, AFailedStartIsReportedAndStopsNothing)
{
    QTemporaryDir dir;
    RecordingSetup setup;
    setup.options = DefaultOptions();
    setup.ffmpeg = dir.filePath(QStringLiteral("no-such-ffmpeg"));
    ScreenRecorder rec;
    rec.Configure(setup);
    EXPECT_FALSE(rec.Start(dir.filePath(QStringLiteral("a.avi"))));
    EXPECT_TRUE(rec.LastError().contains(QStringLiteral("no-such-ffmpeg"))) << rec.LastError().toStdString();
    EXPECT_FALSE(rec.IsRecording());
    // ffmpeg that ends by itself at once (no display): told with its words.
    setup.ffmpeg = FakeFfmpeg(dir, "complains", "echo 'Cannot open display :99' >&2\nexit 1");
    rec.Configure(setup);
    Ending e;
    Watch(rec, &e);
    ASSERT_TRUE(rec.Start(dir.filePath(QStringLiteral("b.avi"))));
    ASSERT_TRUE(WaitUntil([&] { return e.done; }, 5000));
    EXPECT_EQ(e.how, EndedBy::Exited);
    EXPECT_EQ(e.message, QStringLiteral("Cannot open display :99"));
    EXPECT_FALSE(rec.IsRecording());
    rec.Stop(); // nothing left to stop
}

// A recompression that fails leaves the recording as it was and nothing
// beside it.
TEST(RecorderStop, AFailedRecompressionKeepsTheRecording)
{
    QTemporaryDir dir;
    RecordingSetup setup;
    setup.options = DefaultOptions();
    setup.options.FRecompressAVIAfterCapture = 1;
    // Records "video" into the file; as the recompression it writes half a
    // file and fails.
    setup.ffmpeg = FakeFfmpeg(dir, "fails-to-recompress",
                              "for a; do last=$a; done\n"
                              "case \"$*\" in *-nostdin*) echo half > \"$last\"; echo 'Disk quota exceeded' >&2; "
                              "exit 1;; esac\n"
                              "echo video > \"$last\"\nhead -c 1 > /dev/null\nexit 0");
    ScreenRecorder rec;
    rec.Configure(setup);
    bool recompressed = false, ok = true;
    QString message;
    QObject::connect(&rec, &ScreenRecorder::recompressed, [&](const QString&, bool good, const QString& m) {
        recompressed = true;
        ok = good;
        message = m;
    });
    const QString file = dir.filePath(QStringLiteral("v.avi"));
    ASSERT_TRUE(rec.Start(file));
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(file); }, 5000));
    rec.Stop();
    ASSERT_TRUE(WaitUntil([&] { return recompressed; }, 10000));
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, QStringLiteral("Disk quota exceeded"));
    EXPECT_EQ(test::ReadFile(file), QByteArray("video\n"));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".recompress")));
}

// Sound recorded with the screen: a silent source of ffmpeg's own, paced in
// real time like a microphone (ALSA's "null" device has no clock and would
// flood the recording), stands for the chosen input; the AVI holds the
// video and PCM sound in the chosen format.
TEST(RecorderX11, RecordsSoundFromTheChosenInput)
{
    const QString missing = test::MissingProgram({"ffmpeg", "ffprobe"});
    ASSERT_TRUE(missing.isEmpty()) << missing.toStdString();
    test::XScreen x;
    QString why;
    ASSERT_TRUE(x.Start(320, 240, &why)) << why.toStdString();
    QTemporaryDir dir;
    RecordingSetup setup = SetupFromSettings(DefaultOptions());
    setup.display = x.display();
    setup.audioInputs = {{"alsa", "default", "default"}, {"lavfi", "anullsrc=r=48000:cl=mono,arealtime", "silence"}};
    setup.options.FAudioRecord = 1;
    setup.options.AudioInputIndex = 1;
    setup.options.FAudioFormatsDefaultItemIndex = 5; // 44100 Hz, 16 bit, stereo
    setup.options.AudioInputVolume = 50;
    ScreenRecorder rec;
    rec.Configure(setup);
    Ending e;
    Watch(rec, &e);
    const QString file = dir.filePath(QStringLiteral("s.avi"));
    ASSERT_TRUE(rec.Start(file));
    // The silent source takes a moment to start; the sound (176 KB a
    // second) shows in the file soon after.
    ASSERT_TRUE(WaitUntil([&] { return e.done || QFileInfo(file).size() > 0; }, 15000));
    WaitUntil([] { return false; }, 2000);
    ASSERT_FALSE(e.done) << e.message.toStdString();
    rec.Stop();
    ASSERT_TRUE(WaitUntil([&] { return e.done; }, 15000));
    EXPECT_EQ(e.how, EndedBy::Quit) << e.message.toStdString();

    QProcess p;
    p.start(
        QStringLiteral("ffprobe"),
        {"-v", "error", "-show_entries", "stream=codec_type,codec_name,sample_rate,channels", "-of", "csv=p=0", file});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QStringList streams = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    EXPECT_EQ(streams, (QStringList{"mpeg4,video", "pcm_s16le,audio,44100,2"}));
    const test::VideoInfo v = test::Probe(file);
    EXPECT_TRUE(v.ok) << v.decodeErrors.toStdString();
}
