// The motion rule on synthetic frames: a pixel counts when its red, green
// and blue components all differ by more than 20; there is motion when the
// count is greater than the sensitivity.
#include "photolog/motion.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace kirvo::photolog;

namespace {

QImage Filled(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// `count` pixels of `base` (from the top left, row by row) set to `changed`.
QImage WithChanged(QImage base, int count, QRgb changed)
{
    for (int i = 0; i < count; ++i)
        base.setPixel(i % base.width(), i / base.width(), changed);
    return base;
}

} // namespace

TEST(MotionRule, PixelCountsOnlyWhenAllThreeComponentsDifferByMoreThan20)
{
    const QRgb base = qRgb(100, 100, 100);
    struct Case {
        const char* what;
        QRgb other;
        bool counts;
    };
    const Case cases[] = {
        {"identical", qRgb(100, 100, 100), false},         {"20 in all three", qRgb(120, 120, 120), false},
        {"21 in all three", qRgb(121, 121, 121), true},    {"21 in all three, downwards", qRgb(79, 79, 79), true},
        {"21 in red only", qRgb(121, 100, 100), false},    {"21 in green only", qRgb(100, 121, 100), false},
        {"21 in blue only", qRgb(100, 100, 121), false},   {"21, 21 and 20", qRgb(121, 121, 120), false},
        {"20, 21 and 21", qRgb(80, 121, 121), false},      {"big in two, 0 in blue", qRgb(255, 0, 100), false},
        {"the largest change", qRgb(255, 255, 255), true},
    };
    for (const Case& c : cases) {
        // Widths that leave pixels after the last block of four too.
        for (int w : {1, 3, 4, 7, 64}) {
            const QImage a = Filled(w, 2, base);
            const QImage b = Filled(w, 2, c.other);
            const qint64 expected = c.counts ? 2 * w : 0;
            EXPECT_EQ(CountChangedPixels(a, b), expected) << c.what << ", width " << w;
            EXPECT_EQ(CountChangedPixels(b, a), expected) << c.what << ", reversed, width " << w;
            EXPECT_EQ(CountChangedPixelsPlain(a, b), expected) << c.what << ", plain, width " << w;
            for (CountKernel k : {CountKernel::Sse2, CountKernel::Avx, CountKernel::Avx2})
                if (CountKernelAvailable(k))
                    EXPECT_EQ(CountChangedPixels(a, b, k), expected)
                        << c.what << ", kernel " << int(k) << ", width " << w;
        }
    }
}

TEST(MotionRule, TheAlphaByteIsNotAComponent)
{
    QImage a(8, 8, QImage::Format_ARGB32);
    a.fill(qRgba(10, 10, 10, 0));
    QImage b(8, 8, QImage::Format_ARGB32);
    b.fill(qRgba(10, 10, 10, 255));
    EXPECT_EQ(CountChangedPixels(a, b), 0);
}

TEST(MotionRule, MotionOnlyAboveTheSensitivity)
{
    const QImage ref = Filled(100, 100, qRgb(0, 0, 0));
    struct Case {
        int changed;
        int sensitivity;
        bool motion;
    };
    const Case cases[] = {
        {0, 100, false},  {1500, 1500, false},  {1501, 1500, true},    {100, 100, false},
        {101, 100, true}, {9999, 10000, false}, {10000, 10000, false},
    };
    for (const Case& c : cases) {
        const QImage cur = WithChanged(ref, c.changed, qRgb(21, 21, 21));
        const qint64 n = CountChangedPixels(ref, cur);
        EXPECT_EQ(n, c.changed);
        EXPECT_EQ(IsMotion(n, c.sensitivity), c.motion) << c.changed << " vs " << c.sensitivity;
    }
}

TEST(MotionRule, EveryCountAgreesWithThePlainOneOnRandomFrames)
{
    // On these machines the vector kernels are there; each is checked.
    EXPECT_TRUE(CountKernelAvailable(CountKernel::Sse2));
    QRandomGenerator rng(20261213);
    for (int round = 0; round < 20; ++round) {
        const int w = 1 + int(rng.bounded(700));
        const int h = 1 + int(rng.bounded(50));
        QImage a(w, h, QImage::Format_RGB32);
        QImage b(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb p = rng.generate();
                a.setPixel(x, y, p);
                // Changes around the threshold, per component.
                auto near = [&](int v) { return std::clamp(v + int(rng.bounded(50)) - 25, 0, 255); };
                b.setPixel(x, y, qRgb(near(qRed(p)), near(qGreen(p)), near(qBlue(p))));
            }
        const qint64 plain = CountChangedPixelsPlain(a, b);
        EXPECT_EQ(CountChangedPixels(a, b), plain) << w << "x" << h;
        for (CountKernel k : {CountKernel::Sse2, CountKernel::Avx, CountKernel::Avx2})
            if (CountKernelAvailable(k))
                EXPECT_EQ(CountChangedPixels(a, b, k), plain) << "kernel " << int(k) << ", " << w << "x" << h;
    }
}

TEST(MotionRule, FramesThatCannotBeComparedCountNothing)
{
    EXPECT_EQ(CountChangedPixels(QImage(), Filled(4, 4, 0)), -1);
    EXPECT_EQ(CountChangedPixels(Filled(4, 4, 0), Filled(4, 5, 0)), -1);
}

TEST(MotionTimer, PeriodIsHalfTheIntervalTruncatedWithinItsRange)
{
    const std::pair<int, int> cases[] = {{2, 1000},
                                         {3, 1500},
                                         {5, 2500},
                                         {7, 3500},
                                         {60, 30000},
                                         // a stored byte outside the page's range
                                         {0, 1000},
                                         {1, 1000},
                                         {255, 30000}};
    for (auto [interval, ms] : cases)
        EXPECT_EQ(MotionTimerPeriodMs(interval), ms) << interval;
}

TEST(MotionCheckTicks, ComparesOnEverySecondTickOnlyAgainstTheFirstOfThePair)
{
    const QImage dark = Filled(50, 50, qRgb(0, 0, 0));
    const QImage light = Filled(50, 50, qRgb(200, 200, 200));
    MotionCheck m;
    // Pair 1: the same picture.
    EXPECT_FALSE(m.tick(dark, 1500));
    EXPECT_FALSE(m.tick(dark, 1500));
    EXPECT_EQ(m.lastCount(), 0);
    // Pair 2: the change falls between the two ticks: 2500 pixels changed.
    EXPECT_FALSE(m.tick(dark, 1500));
    EXPECT_TRUE(m.comparesNext());
    EXPECT_TRUE(m.tick(light, 1500));
    EXPECT_EQ(m.lastCount(), 2500);
    // Pair 3: the change fell between the pairs: not seen.
    EXPECT_FALSE(m.tick(dark, 1500));
    EXPECT_FALSE(m.tick(dark, 1500));
    // A reset starts a new pair.
    EXPECT_FALSE(m.tick(light, 1500));
    m.reset();
    EXPECT_FALSE(m.tick(dark, 1500));
    EXPECT_FALSE(m.tick(dark, 1500));
    // No picture yet: the tick of the pair passes without a comparison.
    EXPECT_FALSE(m.tick(QImage(), 1500));
    EXPECT_FALSE(m.tick(light, 1500));
    EXPECT_EQ(m.lastCount(), -1);
}
