// Measuring, not testing (disabled; run with --gtest_also_run_disabled_tests
// --gtest_filter='*RecorderCpu*'): the processor time ffmpeg takes to record
// a screen with a moving picture, as a share of one core, for the default
// options and a few others. Prints the figures; asserts nothing about them.
#include "recorder/probe.h"
#include "recorder/recorder.h"

#include "testutil.h"
#include "xscreen.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace kirvo;
using namespace kirvo::recorder;

namespace {

// Returns the user plus system time of the test's children that have ended and been waited for.
// ffmpeg counts only after it has been reaped, so the reading taken after finished holds its whole
// run.
double ChildrenCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

// User and system time of a running process, in seconds.
double ProcessCpuSeconds(qint64 pid)
{
    // /proc/<pid>/stat holds the command name in parentheses, and that name can contain spaces.
    // Splitting from two characters past the last ')' makes f[0] the state field, so f[11] and
    // f[12] are utime and stime in clock ticks.
    const QByteArray stat = test::ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const QList<QByteArray> f = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Ticks are divided by ticks per second to give seconds. A short or unreadable stat, such as
    // after the process has gone, yields 0.
    return f.size() > 12 ? (f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

} // namespace

// Each case runs a new X screen of its own size. It measures the server idle for ten seconds, then
// ffmpeg and the server while recording for ten seconds.
TEST(RecorderCpu, DISABLED_ShareOfOneCoreWhileRecording)
{
    struct Case {
        const char* what;
        int width, height;
        const char* codec;
        int intervalMs;
        // The four-value cases leave this false, so only the last two move the whole screen.
        bool fullMotion = false; // the whole screen moves (else a corner)
    };
    const Case cases[] = {
        {"1280x720 defaults (mpeg4, 10 fps, q 90)", 1280, 720, "mpeg4", 100},
        {"1920x1080 defaults (mpeg4, 10 fps, q 90)", 1920, 1080, "mpeg4", 100},
        {"1920x1080 mjpeg 10 fps", 1920, 1080, "mjpeg", 100},
        {"1280x720 mpeg4 25 fps", 1280, 720, "mpeg4", 40},
        {"1280x720 defaults, the whole screen moving", 1280, 720, "mpeg4", 100, true},
        {"1920x1080 defaults, the whole screen moving", 1920, 1080, "mpeg4", 100, true},
    };
    const int seconds = 10;
    for (const Case& c : cases) {
        test::XScreen x;
        QString why;
        ASSERT_TRUE(x.Start(c.width, c.height, &why)) << why.toStdString();
        // With full motion the moving picture gets the screen's own geometry, for example
        // "1920x1080". Otherwise StartMotion's default area is used.
        ASSERT_TRUE(c.fullMotion ? x.StartMotion(&why, QStringLiteral("%1x%2").arg(c.width).arg(c.height))
                                 : x.StartMotion(&why))
            << why.toStdString();
        RecordingSetup setup = SetupFromSettings(records::Settings{}.Recorder);
        setup.display = x.display();
        // Picks the codec by name from the detected list. If the name is absent, the stored
        // default index stays.
        for (qsizetype i = 0; i < setup.codecs.size(); ++i)
            if (setup.codecs[i].name == QLatin1String(c.codec))
                setup.options.FSelectedCompressor = int(i);
        setup.options.FmspFRecord = c.intervalMs;
        // Keeps the two rates synchronised, for example 100 ms gives 10 fps and 40 ms gives 25
        // fps.
        setup.options.FPlaybackFPS = PlaybackForInterval(c.intervalMs);
        // The X server's own work without a recording, for comparison.
        double server = ProcessCpuSeconds(x.serverPid());
        // The predicate is never true, so this waits the full time while events keep running.
        test::WaitUntil([] { return false; }, seconds * 1000);
        // The server's time without recording, over the same ten seconds, so dividing by seconds
        // gives its idle share.
        const double serverIdle = ProcessCpuSeconds(x.serverPid()) - server;
        QTemporaryDir dir;
        ScreenRecorder rec;
        rec.Configure(setup);
        bool done = false;
        QObject::connect(&rec, &ScreenRecorder::finished,
                         [&](const QString&, EndedBy, const QString&) { done = true; });
        const double before = ChildrenCpuSeconds();
        server = ProcessCpuSeconds(x.serverPid());
        QElapsedTimer wall;
        wall.start();
        ASSERT_TRUE(rec.Start(dir.filePath(QStringLiteral("m.avi"))));
        test::WaitUntil([] { return false; }, seconds * 1000);
        rec.Stop();
        // Waits for finished so ffmpeg has been reaped before its time is read.
        ASSERT_TRUE(test::WaitUntil([&] { return done; }, 15000));
        const double cpu = ChildrenCpuSeconds() - before;
        const double serverBusy = ProcessCpuSeconds(x.serverPid()) - server;
        // Elapsed also covers stopping, so it runs a little over ten seconds. For example, 7.5 s
        // of ffmpeg time over 10.5 s prints 71%.
        const double elapsed = wall.elapsed() / 1000.0;
        const test::VideoInfo v = test::Probe(dir.filePath(QStringLiteral("m.avi")));
        std::printf("%-42s ffmpeg %.0f%% of one core, X server %.0f%% (%.0f%% without recording); %d frames, "
                    "%.1f s, %lld bytes\n",
                    c.what, 100.0 * cpu / elapsed, 100.0 * serverBusy / elapsed, 100.0 * serverIdle / seconds, v.frames,
                    v.duration, static_cast<long long>(QFileInfo(dir.filePath(QStringLiteral("m.avi"))).size()));
    }
}
