// The buffer of the camera's latest frame and the sources that fill it.
#include "photolog/camera.h"
#include "photolog/frame.h"
#include "photolog/motion.h"
#include "photolog/videofile.h"
#include "videos.h"

#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

using namespace kirvo::photolog;

namespace {

// Every pixel of `img` is the same; `value` is its colour bits.
bool Uniform(const QImage& img, int* value)
{
    const QRgb first = img.pixel(0, 0);
    *value = int(first & 0xFFFFFF);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (line[x] != first)
                return false;
    }
    return true;
}

} // namespace

TEST(LatestFrameBuffer, ReadersSeeWholeFramesInOrderWhileAProducerThreadWrites)
{
    LatestFrame buffer(4);
    const int w = 320;
    const int h = 240;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        // Every pixel of frame k holds k, written one row at a time, slowly
        // enough that a torn frame would be seen.
        for (int k = 0; k < 3000; ++k) {
            QImage* b = buffer.beginWrite(w, h);
            if (!b)
                continue;
            for (int y = 0; y < h; ++y) {
                auto* line = reinterpret_cast<QRgb*>(b->scanLine(y));
                std::fill(line, line + w, QRgb(0xFF000000u | uint32_t(k)));
            }
            buffer.commit();
        }
        done = true;
    });
    std::set<const uchar*> memories;
    int lastLevel = -1;
    int frames = 0;
    int backwards = 0;
    int torn = 0;
    std::vector<QImage> held;  // readers that keep frames for a while
    while (!done) {
        const QImage img = buffer.latestFrame().toImage();
        if (img.isNull())
            continue;
        int level = 0;
        if (!Uniform(img, &level))
            ++torn; // read while it was being written
        if (level < lastLevel)
            ++backwards;
        lastLevel = level;
        memories.insert(img.constBits());
        ++frames;
        held.push_back(img);
        if (held.size() > 2)
            held.erase(held.begin());
    }
    producer.join();
    held.clear();
    EXPECT_GT(frames, 10);
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(buffer.published() + buffer.dropped(), 3000u);
    // No growth: the frames only ever lived in the four buffers.
    EXPECT_LE(memories.size(), 4u);
    EXPECT_LE(buffer.bufferBytes(), 4 * w * h * 4);
}

TEST(LatestFrameBuffer, AFrameHeldByEveryReaderIsDroppedNotAllocated)
{
    LatestFrame buffer(2);
    ASSERT_TRUE(buffer.put(QImage(8, 8, QImage::Format_RGB32)));
    const Frame a = buffer.latestFrame();
    ASSERT_TRUE(buffer.put(QImage(8, 8, QImage::Format_RGB32)));
    const Frame b = buffer.latestFrame();
    // Both buffers are held: the next frame is dropped and b stays latest.
    EXPECT_FALSE(buffer.put(QImage(8, 8, QImage::Format_RGB32)));
    EXPECT_EQ(buffer.dropped(), 1u);
    EXPECT_EQ(buffer.latestFrame().toImage().constBits(), b.toImage().constBits());
}

TEST(CameraChoice, TheStoredNameIsFoundAmongTheDevices)
{
    const QStringList devices{QStringLiteral("Integrated Camera: Integrated C"), QStringLiteral("USB 2.0 Camera"),
                              QStringLiteral("Камера у кассы")};
    struct Case {
        QString stored;
        int index;
    };
    const Case cases[] = {{QStringLiteral("USB 2.0 Camera"), 1},
                          {QStringLiteral("Камера у кассы"), 2},
                          {QStringLiteral("usb 2.0 camera"), -1},  // the name as stored, exactly
                          {QString(), -1},
                          {QStringLiteral("Unplugged"), -1}};
    for (const Case& c : cases)
        EXPECT_EQ(FindCamera(devices, c.stored), c.index) << c.stored.toStdString();
    EXPECT_EQ(FindCamera({}, QStringLiteral("USB 2.0 Camera")), -1);
}

TEST(CameraChoice, MachineWithoutCamerasListsNoneAndOpensNone)
{
    // These machines have no camera; the real list is asked all the same.
    SystemCameras cams;
    const QStringList names = cams.names();
    EXPECT_EQ(cams.open(int(names.size())), nullptr);
    EXPECT_EQ(cams.open(-1), nullptr);
}

// The frames a running camera delivers into its video sink, in the formats
// cameras give: the latest is kept by reference and read as RGB32.
TEST(CameraFrames, TheSinkKeepsTheLatestFrameAndReadsItAsRgb)
{
    QVideoSink sink;
    SinkFrames frames(&sink);
    EXPECT_TRUE(frames.latestFrame().isNull());

    struct Case {
        const char* what;
        QVideoFrameFormat::PixelFormat format;
    };
    const Case cases[] = {{"BGRA", QVideoFrameFormat::Format_BGRA8888},
                          {"YUYV", QVideoFrameFormat::Format_YUYV},
                          {"NV12", QVideoFrameFormat::Format_NV12},
                          {"YUV420P", QVideoFrameFormat::Format_YUV420P}};
    for (const Case& c : cases) {
        QVideoFrame f(QVideoFrameFormat(QSize(64, 48), c.format));
        ASSERT_TRUE(f.map(QVideoFrame::WriteOnly)) << c.what;
        // Mid grey in every plane (Y, U and V at 128; BGRA 128 everywhere).
        for (int p = 0; p < f.planeCount(); ++p)
            std::memset(f.bits(p), 128, size_t(f.mappedBytes(p)));
        f.unmap();
        sink.setVideoFrame(f);
        const QImage img = frames.latestFrame().toImage();
        ASSERT_EQ(img.size(), QSize(64, 48)) << c.what;
        EXPECT_EQ(img.format(), QImage::Format_RGB32) << c.what;
        const QRgb p = img.pixel(10, 10);
        EXPECT_NEAR(qRed(p), 128, 8) << c.what;
        EXPECT_NEAR(qGreen(p), 128, 8) << c.what;
        EXPECT_NEAR(qBlue(p), 128, 8) << c.what;
    }
    EXPECT_EQ(frames.received(), 4u);
    // An empty frame (a camera that stopped) leaves the last picture.
    sink.setVideoFrame(QVideoFrame());
    EXPECT_FALSE(frames.latestFrame().isNull());
}

TEST(VideoFileSource, StepsThroughTheFramesOfAnFfmpegVideo)
{
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("pattern.mkv"));
    kirvo::test::MakeTestPattern(video, 320, 240, 2);
    if (HasFatalFailure())
        return;
    VideoFileFrames src;
    QString error;
    ASSERT_TRUE(src.open(video, {VideoFileFrames::Pace::Stepped, false}, &error)) << error.toStdString();
    EXPECT_EQ(src.frameSize(), QSize(320, 240));
    int frames = 0;
    QImage first;
    while (src.readNext()) {
        if (++frames == 1)
            first = src.latestFrame().toImage();
    }
    EXPECT_EQ(frames, 20);
    // The first frame as ffmpeg itself gives it as a picture.
    const QString png = dir.filePath(QStringLiteral("first.png"));
    kirvo::test::MakeVideo(png, {QStringLiteral("-i"), video, QStringLiteral("-frames:v"), QStringLiteral("1")});
    QImage expected;
    ASSERT_TRUE(expected.load(png));
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(first.size(), expected.size());
    EXPECT_EQ(CountChangedPixelsPlain(first, expected), 0);
    int off = 0;
    for (int y = 0; y < first.height(); y += 7)
        for (int x = 0; x < first.width(); x += 7) {
            const QRgb a = first.pixel(x, y);
            const QRgb b = expected.pixel(x, y);
            off += std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2
                   || std::abs(qBlue(a) - qBlue(b)) > 2;
        }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(qAlpha(first.pixel(5, 5)), 255);

    QString missing;
    EXPECT_FALSE(src.open(dir.filePath(QStringLiteral("none.mkv")), {}, &missing));
    EXPECT_FALSE(missing.isEmpty());
}

TEST(VideoFileSource, RunsLikeACameraAtTheVideoRate)
{
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("pattern.mkv"));
    kirvo::test::MakeTestPattern(video, 160, 120, 1);
    if (HasFatalFailure())
        return;
    VideoFileFrames src;
    QString error;
    ASSERT_TRUE(src.open(video, {VideoFileFrames::Pace::RealTime, true}, &error)) << error.toStdString();
    // Looping: more frames than the video has, while it keeps running.
    for (int i = 0; i < 300 && src.framesRead() < 15; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(src.framesRead(), 15u);
    EXPECT_FALSE(src.finished());
    EXPECT_FALSE(src.latestFrame().isNull());
    src.close();
    EXPECT_TRUE(src.finished());
}

TEST(VideoFileSource, WithoutFfmpegOpeningFailsAndSaysWhy)
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    VideoFileFrames src;
    QString error;
    const bool opened = src.open(empty.filePath(QStringLiteral("any.mkv")), {}, &error);
    qputenv("PATH", path);
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, QStringLiteral("ffmpeg is not installed"));
    EXPECT_TRUE(src.latestFrame().isNull());
}
