/*
 * Converts between Qt dates and day numbers counted from 30 December 1899, and formats day numbers
 * as text. Every format function goes through FromDayNumber, so out-of-range values print as the
 * epoch. ServerNow reads a replaceable clock kept in one static function object, falling back to
 * the local time when none is set.
 */
#include "records/datetime.h"

#include <cmath>

namespace kirvo {

namespace {
const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

std::function<double()>& source()
{
    // Empty until SetServerNowSource assigns it.
    static std::function<double()> s;
    return s;
}
} // namespace

double ToDayNumber(const QDate& d)
{
    return double(kEpoch.daysTo(d));
}

double ToDayNumber(const QDateTime& dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return ToDayNumber(d) + double(t.msecsSinceStartOfDay()) / kMsPerDay;
}

QDateTime FromDayNumber(double days)
{
    // Non-finite or far-out values give midnight of the epoch instead of an invalid date.
    if (!std::isfinite(days) || days > 3e6 || days < -7e5)
        return QDateTime(kEpoch, QTime(0, 0));
    // Before the epoch the fraction still counts forward from the day's start.
    const double whole = std::trunc(days);
    // For example, -1.25 gives day -1 and 0.25, which is 29 December 1899 at 06:00.
    double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * kMsPerDay));
    qint64 dayOffset = qint64(whole);
    // Rounding can reach a full day (0.9999999999 gives 86400000 ms), so this rolls over to the
    // next day's midnight.
    if (ms >= qint64(kMsPerDay)) {
        ms -= qint64(kMsPerDay);
        dayOffset += days < 0 ? -1 : 1;
    }
    return QDateTime(kEpoch.addDays(dayOffset), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString FormatDate(double days)
{
    return FromDayNumber(days).toString(QStringLiteral("dd.MM.yyyy"));
}

QString FormatTime(double days)
{
    return FromDayNumber(days).toString(QStringLiteral("hh:mm"));
}

QString FormatDateTime(double days)
{
    return FromDayNumber(days).toString(QStringLiteral("dd.MM.yyyy  hh:mm:ss"));
}

QString FileStamp(double days)
{
    return FromDayNumber(days).toString(QStringLiteral("yyyy_MM_dd__hh_mm_ss"));
}

double ServerNow()
{
    if (source())
        return source()();
    return ToDayNumber(QDateTime::currentDateTime());
}

void SetServerNowSource(std::function<double()> s)
{
    source() = std::move(s);
}

} // namespace kirvo
