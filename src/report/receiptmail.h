#pragma once
// The mail to the card holder about a paid order: the establishment, the
// cashier, the receipt number and time, the card, one line per game, the
// sums, and the closing line, as HTML lines ending in " <br>".
#include <QString>

namespace kirvo::records {
struct AListOplIIgri;
struct Settings;
} // namespace kirvo::records

namespace kirvo::report {

// Empty when the order's e-mail address is shorter than 6 characters (no
// mail is sent then).
QString BuildMailBody(const records::AListOplIIgri& order, const records::Settings& settings);

} // namespace kirvo::report
