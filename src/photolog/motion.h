#pragma once
// The motion check: two frames taken half a check interval apart are
// compared pixel by pixel; a pixel counts as changed when its red, green and
// blue components all differ by more than 20; there is motion when more
// pixels changed than the sensitivity.
#include <QImage>

namespace kirvo::photolog {

inline constexpr int kComponentThreshold = 20;

// Changed pixels between two RGB32 frames (Format_RGB32 or ARGB32; the
// alpha byte is ignored) over every column of every row. −1 when either
// frame is null or their sizes differ (nothing to compare).
qint64 CountChangedPixels(const QImage& a, const QImage& b);
// The same count one pixel at a time, without vector instructions: the
// reference the fast count is tested against.
qint64 CountChangedPixelsPlain(const QImage& a, const QImage& b);

// The ways of counting; CountChangedPixels takes the fastest the processor
// has. A kernel the processor lacks counts −1.
enum class CountKernel { Plain, Sse2, Avx, Avx2 };
bool CountKernelAvailable(CountKernel kernel);
qint64 CountChangedPixels(const QImage& a, const QImage& b, CountKernel kernel);

// More changed pixels than the sensitivity.
inline bool IsMotion(qint64 changed, int sensitivity)
{
    return changed > sensitivity;
}

// The motion timer's period: the check interval (seconds, kept within 2 to
// 60) × 1000 ÷ 2, truncated; each comparison is thus once per interval.
int MotionTimerPeriodMs(int intervalSeconds);

// The ticks of the motion timer. The ticks alternate: the first of a pair
// keeps the frame as the reference, the second compares the frame with it.
class MotionCheck {
public:
    // One tick with the camera's current frame. True when the frame shows
    // motion against the reference (a photo is due).
    bool tick(const QImage& current, int sensitivity);
    // The next tick starts a new pair.
    void reset();
    // The changed pixels of the last comparison (−1 before any).
    qint64 lastCount() const { return lastCount_; }
    // Whether the next tick compares.
    bool comparesNext() const { return secondTick_; }

private:
    bool secondTick_ = false;
    QImage reference_;
    qint64 lastCount_ = -1;
};

} // namespace kirvo::photolog
