// The photo log: the motion comparison of two frames (640×480 and
// 1920×1080, the vector count and the plain one), what a photo or a motion
// tick costs the window's thread, what the worker spends on one photo, and
// the memory of a day of motion checks and photos run at high speed.
#include "photolog/photolog.h"
#include "photolog/frame.h"
#include "photolog/motion.h"
#include "photolog/stamp.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

using namespace kirvo::photolog;

namespace {

// A noisy picture with a white square at `x`: every component changes
// somewhere, as in a camera's picture.
QImage Picture(int w, int h, int squareX, unsigned seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int v = 90 + int(rng() % 20);
            line[x] = qRgb(v, v + 5, v - 5);
        }
    }
    QPainter(&img).fillRect(squareX, h / 3, w / 8, h / 4, Qt::white);
    return img;
}

void BM_MotionCompare(benchmark::State& state)
{
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const QImage a = Picture(w, h, w / 10, 1);
    const QImage b = Picture(w, h, w / 2, 2);
    qint64 n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = CountChangedPixels(a, b));
    state.counters["changed"] = double(n);
    state.counters["Mpixel/s"] = benchmark::Counter(double(w) * h, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MotionCompare)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// Each way of counting; the third argument is the kernel (0 plain, 1 SSE2,
// 2 AVX encoding, 3 AVX2).
void BM_MotionCompareKernel(benchmark::State& state)
{
    const int w = int(state.range(0));
    const int h = int(state.range(1));
    const auto kernel = CountKernel(state.range(2));
    if (!CountKernelAvailable(kernel)) {
        state.SkipWithError("the processor lacks this kernel");
        return;
    }
    const QImage a = Picture(w, h, w / 10, 1);
    const QImage b = Picture(w, h, w / 2, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(CountChangedPixels(a, b, kernel));
}
BENCHMARK(BM_MotionCompareKernel)->ArgsProduct({{1920}, {1080}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

// A camera frame as V4L2 gives it (YUYV) read as RGB32: what the worker
// spends before it can compare or stamp.
void BM_CameraFrameToRgb(benchmark::State& state)
{
    const QVideoFrameFormat format(QSize(int(state.range(0)), int(state.range(1))), QVideoFrameFormat::Format_YUYV);
    for (auto _ : state) {
        // A new frame each time: a frame keeps the picture it was read as.
        state.PauseTiming();
        QVideoFrame f(format);
        f.map(QVideoFrame::WriteOnly);
        std::memset(f.bits(0), 128, size_t(f.mappedBytes(0)));
        f.unmap();
        const Frame frame(f);
        state.ResumeTiming();
        benchmark::DoNotOptimize(frame.toImage());
    }
}
BENCHMARK(BM_CameraFrameToRgb)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The worker's share of one photo: the stamp and the JPEG.
void BM_StampAndEncode(benchmark::State& state)
{
    const QImage img = Picture(int(state.range(0)), int(state.range(1)), 100, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(JpegBytes(StampedPhoto(img, 46000.5, 0, QStringLiteral("USB 2.0 Camera"))));
}
BENCHMARK(BM_StampAndEncode)->Args({640, 480})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// A camera list whose one camera is a buffer the benchmark fills.
class BufferCamera : public CameraProvider {
public:
    std::shared_ptr<LatestFrame> frames = std::make_shared<LatestFrame>();
    QStringList names() const override { return {QStringLiteral("Bench camera")}; }
    std::shared_ptr<FrameSource> open(int) override { return frames; }
};

PhotoLogOptions Options(const QString& folder, int trigger)
{
    PhotoLogOptions o;
    o.dataFolder = folder;
    o.CheckBox_VestiLog = true;
    o.CheckBox_VestiFotoLog = true;
    o.RadioBox_FotoLog = trigger;
    o.SpinEdit_FotoLogTimer = 2;
    o.FotoLogCamera = QStringLiteral("Bench camera");
    return o;
}

// The window's thread: TakeLogPhoto with a 1920×1080 frame returns after
// taking a reference to the frame and handing the job over.
void BM_TakeLogPhotoCallerThread(benchmark::State& state)
{
    QTemporaryDir dir;
    BufferCamera cams;
    cams.frames->put(Picture(1920, 1080, 100, 4));
    PhotoLog pl(cams);
    pl.apply(Options(dir.path(), 0));
    double t = 46000.0;
    for (auto _ : state) {
        pl.TakeLogPhoto(t);
        t += 1.0 / 86400;
        state.PauseTiming();
        pl.waitForIdle(60000); // the photo is written before the next call
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TakeLogPhotoCallerThread)->Unit(benchmark::kMicrosecond)->Iterations(40);

// The window's thread: one motion tick (1920×1080).
void BM_MotionTickCallerThread(benchmark::State& state)
{
    QTemporaryDir dir;
    BufferCamera cams;
    cams.frames->put(Picture(1920, 1080, 100, 5));
    PhotoLog pl(cams);
    pl.apply(Options(dir.path(), 1));
    pl.stop();
    pl.apply(Options(dir.path(), 1));
    for (auto _ : state) {
        pl.motionTick();
        state.PauseTiming();
        pl.waitForIdle(60000);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MotionTickCallerThread)->Unit(benchmark::kMicrosecond)->Iterations(200);

long RssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// A day of the photo log at high speed: 640×480 frames, the motion check
// ticking every second (interval 2) with motion in one pair of ten, and a
// photo by action every minute. Resident memory after the first hour and at
// the end of the day.
void BM_DayOfPhotoLog(benchmark::State& state)
{
    for (auto _ : state) {
        QTemporaryDir dir;
        BufferCamera cams;
        double now = 46000.0;
        PhotoLog::Hooks hooks;
        hooks.now = [&] { return now; };
        PhotoLog pl(cams, hooks);
        PhotoLogOptions o = Options(dir.path(), 1);
        pl.apply(o);
        pl.stop(); // ticked by hand, not by the timer
        pl.apply(o);
        const QImage still = Picture(640, 480, 100, 6);
        const QImage moved = Picture(640, 480, 400, 6);
        long rssHour = 0;
        int photos = 0;
        QObject::connect(&pl, &PhotoLog::photoSaved, [&](const QString& path) {
            ++photos;
            QFile::remove(path); // the disk is not the subject here
        });
        for (int second = 0; second < 86400; ++second) {
            now = 46000.0 + second / 86400.0;
            // Pair p has motion when p % 10 == 0: its second frame differs.
            const int pair = second / 2;
            cams.frames->put(second % 2 == 1 && pair % 10 == 0 ? moved : still);
            pl.motionTick();
            if (second % 60 == 30)
                pl.TakeLogPhoto(now);
            // The worker is given the time a second would give it.
            pl.waitForIdle(60000);
            if (second % 600 == 0)
                QCoreApplication::processEvents();
            if (second == 3600)
                rssHour = RssKiB();
        }
        pl.waitForIdle(60000);
        QCoreApplication::processEvents();
        state.counters["rss_after_1h_KiB"] = double(rssHour);
        state.counters["rss_after_24h_KiB"] = double(RssKiB());
        state.counters["photos"] = photos;
    }
}
BENCHMARK(BM_DayOfPhotoLog)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
