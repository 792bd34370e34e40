// The stamp of a photo: its text, its font rule and where it is drawn; the
// file name and the JPEG.
#include "photolog/stamp.h"
#include "records/datetime.h"

#include <gtest/gtest.h>

using namespace kirvo::photolog;

namespace {

double At(int y, int mo, int d, int h, int mi, int s)
{
    return kirvo::ToDayNumber(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

QImage Grey(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(128, 128, 128));
    return img;
}

bool IsGrey(QRgb p)
{
    return p == qRgb(128, 128, 128);
}

// Rows from the top, at column 3, that the stamp covers.
int StampHeight(const QImage& photo)
{
    int y = 1;
    while (y < photo.height() && !IsGrey(photo.pixel(3, y)))
        ++y;
    return y - 1;
}

} // namespace

TEST(PhotoStamp, TextNamesTheTimeTheIndexAndTheCamera)
{
    const double t = At(2026, 12, 13, 5, 14, 1);
    EXPECT_EQ(StampText(t, 0, QStringLiteral("USB 2.0 Camera")),
              QStringLiteral(" 13.12.2026  05:14:01 - 0-USB 2.0 Camera "));
    EXPECT_EQ(StampText(At(2027, 1, 2, 23, 0, 9), 3, QStringLiteral("Касса")),
              QStringLiteral(" 02.01.2027  23:00:09 - 3-Касса "));
}

TEST(PhotoStamp, FontSizeIsTheWidthOverTheNameLengthPlus40AtLeast8)
{
    struct Case {
        int width;
        int nameLength;
        int size;
    };
    const Case cases[] = {
        {320, 7, 8},                                // 6 → at least 8
        {640, 0, 16},                               // 640 ÷ 40
        {640, 7, 13},                               // 13.6 truncated
        {1920, 7, 40},                              // 40.8 truncated
        {1920, 0, 48}, {1280, 24, 20}, {376, 7, 8}, // exactly 8
        {100, 150, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StampFontSize(c.width, QString(c.nameLength, QLatin1Char('x'))), c.size)
            << c.width << " / (" << c.nameLength << " + 40)";
    // The length counts characters, not bytes.
    EXPECT_EQ(StampFontSize(1920, QStringLiteral("Камера")), 41);
}

TEST(PhotoStamp, DrawnBlackOnWhiteAtOneOneAndSizedByTheFrameWidth)
{
    const double t = At(2026, 12, 13, 5, 14, 1);
    const QString cam = QStringLiteral("USB 2.0 Camera");
    int heights[2] = {0, 0};
    const QSize sizes[2] = {QSize(320, 240), QSize(1920, 1080)};
    for (int i = 0; i < 2; ++i) {
        const QImage frame = Grey(sizes[i].width(), sizes[i].height());
        const QImage photo = StampedPhoto(frame, t, 0, cam);
        ASSERT_EQ(photo.size(), frame.size());
        // The frame itself is not drawn on (it is the camera's buffer).
        EXPECT_TRUE(IsGrey(frame.pixel(3, 3)));
        // Row 0 and column 0 stay as they were: the stamp starts at 1, 1.
        EXPECT_TRUE(IsGrey(photo.pixel(0, 0)));
        EXPECT_TRUE(IsGrey(photo.pixel(5, 0)));
        EXPECT_TRUE(IsGrey(photo.pixel(0, 5)));
        EXPECT_EQ(photo.pixel(1, 1), qRgb(255, 255, 255));
        heights[i] = StampHeight(photo);
        int black = 0;
        int white = 0;
        for (int y = 1; y <= heights[i]; ++y)
            for (int x = 1; x < photo.width() / 2; ++x) {
                const QRgb p = photo.pixel(x, y);
                black += qGray(p) < 60;
                white += p == qRgb(255, 255, 255);
            }
        EXPECT_GT(black, 20) << "no text drawn at width " << sizes[i].width();
        EXPECT_GT(white, black);
        // Below the stamp the picture is untouched.
        EXPECT_TRUE(IsGrey(photo.pixel(3, heights[i] + 2)));
        EXPECT_TRUE(IsGrey(photo.pixel(photo.width() - 1, photo.height() - 1)));
    }
    // 8 points (11 pixels) on the small frame, 40 points (53 pixels) on the
    // large one: the text's cell follows.
    EXPECT_GE(heights[0], 11);
    EXPECT_LE(heights[0], 18);
    EXPECT_GE(heights[1], 53);
    EXPECT_LE(heights[1], 80);
}

TEST(PhotoStamp, FileNamedByTheSecondAndWrittenAsJpeg)
{
    EXPECT_EQ(PhotoFileName(At(2026, 12, 13, 5, 14, 1)), QStringLiteral("2026_12_13__05_14_01.jpg"));
    EXPECT_EQ(PhotoFileName(At(2026, 12, 13, 5, 14, 1) + 0.4 / 86400), QStringLiteral("2026_12_13__05_14_01.jpg"));
    const QByteArray jpeg = JpegBytes(Grey(64, 48));
    ASSERT_GT(jpeg.size(), 10);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8\xFF"));
    QImage back;
    ASSERT_TRUE(back.loadFromData(jpeg, "JPEG"));
    EXPECT_EQ(back.size(), QSize(64, 48));
}
