#pragma once
// Date-times are days since 30 December 1899 with the time of day as the
// fraction (local time); dates without time are whole day numbers.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

namespace kirvo {

double ToDayNumber(const QDateTime& dt);
double ToDayNumber(const QDate& d);
QDateTime FromDayNumber(double days);

// "dd.mm.yyyy", "hh:nn", "dd.mm.yyyy  hh:nn:ss" (two blanks).
QString FormatDate(double days);
QString FormatTime(double days);
QString FormatDateTime(double days);
// File names: "yyyy_mm_dd__hh_nn_ss".
QString FileStamp(double days);

// The time used for everything stored. The local clock until a database
// server provides its own; SetServerNowSource replaces the source (tests
// and the database link).
double ServerNow();
void SetServerNowSource(std::function<double()> source);

} // namespace kirvo
