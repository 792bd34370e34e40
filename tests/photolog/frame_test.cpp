// The buffer of the camera's latest frame and the sources that fill it.
#include "photolog/camera.h"
#include "photolog/convert.h"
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
    std::vector<QImage> held; // readers that keep frames for a while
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
                          {QStringLiteral("usb 2.0 camera"), -1}, // the name as stored, exactly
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

// The worker's own conversion of camera formats agrees with Qt's (read here
// on the window's thread, where Qt may convert). Qt's conversion without a
// GPU knows BT.601 with the limited range only; the others are checked on
// known colours below.
TEST(CameraFrames, OwnConversionAgreesWithQtsForTheFormatsCamerasGive)
{
    using F = QVideoFrameFormat;
    const F::PixelFormat formats[]
        = {F::Format_BGRA8888, F::Format_BGRX8888, F::Format_ARGB8888, F::Format_XRGB8888, F::Format_RGBX8888,
           F::Format_ABGR8888, F::Format_XBGR8888, F::Format_YUYV,     F::Format_UYVY,     F::Format_NV12,
           F::Format_NV21,     F::Format_YUV420P,  F::Format_YV12};
    for (const auto space : {F::ColorSpace_BT601})
        for (const auto range : {F::ColorRange_Video})
            for (const F::PixelFormat pf : formats) {
                F format(QSize(64, 48), pf);
                format.setColorSpace(space);
                format.setColorRange(range);
                QVideoFrame f(format);
                ASSERT_TRUE(f.map(QVideoFrame::WriteOnly));
                // Smooth colours across the picture, different in each plane.
                for (int p = 0; p < f.planeCount(); ++p) {
                    uchar* bits = f.bits(p);
                    for (qsizetype i = 0; i < f.mappedBytes(p); ++i)
                        bits[i] = uchar(40 + (i * (p + 3) / 7 + p * 50) % 170);
                }
                f.unmap();
                QImage qt = f.toImage();
                if (qt.format() == QImage::Format_ARGB32 || qt.format() == QImage::Format_ARGB32_Premultiplied)
                    qt.reinterpretAsFormat(QImage::Format_RGB32);
                if (qt.format() == QImage::Format_RGBA8888 || qt.format() == QImage::Format_RGBA8888_Premultiplied)
                    qt.reinterpretAsFormat(QImage::Format_RGBX8888);
                qt = qt.convertToFormat(QImage::Format_RGB32);
                const QImage own = CameraFrameToImage(f);
                ASSERT_EQ(own.size(), QSize(64, 48)) << int(pf);
                ASSERT_EQ(own.format(), QImage::Format_RGB32);
                int off = 0;
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 64; ++x) {
                        const QRgb a = own.pixel(x, y);
                        const QRgb b = qt.pixel(x, y);
                        off += std::abs(qRed(a) - qRed(b)) > 3 || std::abs(qGreen(a) - qGreen(b)) > 3
                            || std::abs(qBlue(a) - qBlue(b)) > 3;
                    }
                EXPECT_EQ(off, 0) << "format " << int(pf) << ", colour space " << int(space) << ", range "
                                  << int(range);
            }
    // Qt scales RGBA by its fourth byte; a camera's fourth byte says nothing.
    QVideoFrame rgba(F(QSize(4, 1), F::Format_RGBA8888));
    ASSERT_TRUE(rgba.map(QVideoFrame::WriteOnly));
    for (int i = 0; i < 4; ++i) {
        const uchar px[4] = {10, 20, 30, 40};
        std::memcpy(rgba.bits(0) + i * 4, px, 4);
    }
    rgba.unmap();
    EXPECT_EQ(CameraFrameToImage(rgba).pixel(2, 0), qRgb(10, 20, 30));
}

TEST(CameraFrames, ColourSpaceAndRangeOfTheFrameAreFollowed)
{
    using F = QVideoFrameFormat;
    struct Case {
        F::ColorSpace space;
        F::ColorRange range;
        int y, u, v;
        QRgb rgb;
    };
    const Case cases[] = {
        {F::ColorSpace_BT601, F::ColorRange_Video, 81, 90, 240, qRgb(255, 0, 0)},
        {F::ColorSpace_BT601, F::ColorRange_Video, 235, 128, 128, qRgb(255, 255, 255)},
        {F::ColorSpace_BT601, F::ColorRange_Video, 16, 128, 128, qRgb(0, 0, 0)},
        {F::ColorSpace_BT601, F::ColorRange_Full, 76, 85, 255, qRgb(254, 0, 0)},
        {F::ColorSpace_BT601, F::ColorRange_Full, 255, 128, 128, qRgb(255, 255, 255)},
        {F::ColorSpace_BT709, F::ColorRange_Video, 63, 102, 240, qRgb(255, 0, 0)},
        {F::ColorSpace_BT709, F::ColorRange_Video, 173, 42, 26, qRgb(0, 255, 0)},
        {F::ColorSpace_BT709, F::ColorRange_Full, 54, 99, 255, qRgb(255, 0, 0)},
        {F::ColorSpace_BT709, F::ColorRange_Full, 18, 255, 116, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        F format(QSize(4, 2), F::Format_YUYV);
        format.setColorSpace(c.space);
        format.setColorRange(c.range);
        QVideoFrame f(format);
        ASSERT_TRUE(f.map(QVideoFrame::WriteOnly));
        for (int y = 0; y < 2; ++y) {
            uchar* row = f.bits(0) + y * f.bytesPerLine(0);
            for (int pair = 0; pair < 2; ++pair) {
                row[pair * 4 + 0] = uchar(c.y);
                row[pair * 4 + 1] = uchar(c.u);
                row[pair * 4 + 2] = uchar(c.y);
                row[pair * 4 + 3] = uchar(c.v);
            }
        }
        f.unmap();
        const QRgb p = CameraFrameToImage(f).pixel(1, 1);
        const auto what = ::testing::Message()
            << int(c.space) << "/" << int(c.range) << " " << c.y << "," << c.u << "," << c.v;
        EXPECT_NEAR(qRed(p), qRed(c.rgb), 3) << what;
        EXPECT_NEAR(qGreen(p), qGreen(c.rgb), 3) << what;
        EXPECT_NEAR(qBlue(p), qBlue(c.rgb), 3) << what;
    }
}
