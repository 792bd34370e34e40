// Amount routines over arbitrary text and arbitrary doubles: no crash, no
// undefined behaviour, and the invariants every caller relies on.
#include "money/amounts.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace kirvo::money;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    MoneyOptions& o = CurrentMoneyOptions();
    o.RoundingMode = data[0] % 8;
    o.DecimalSeparator = (data[1] & 1) ? QChar(u',') : QChar(u'.');
    o.SpinEdit_Kol_Schet = data[1] >> 1;
    o.Check_Kol_SchetB = true;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));

    const double a = ParseAmount(text);
    if (!(a == -1 || (a >= 0 && std::isfinite(a))))
        std::abort();
    (void)CleanText(text);
    (void)ToDecimalPoint(text);
    (void)FormatReceiptNumber(text);
    bool printable = false;
    for (QChar c : text)
        printable = printable || c.unicode() > 32;
    if (printable && o.SpinEdit_Kol_Schet > 9)
        std::abort();

    // The raw bytes as a double as well, to reach NaN, infinities and
    // the extremes.
    double raw = 0;
    if (size >= 10)
        std::memcpy(&raw, data + 2, sizeof raw);
    for (double v : {a, raw}) {
        const QString shown = PriceText(v);
        const double r = RoundPrice(v);
        if (!std::isfinite(r) || std::fabs(r) >= 1e15)
            std::abort();
        // A rounded amount rounds to itself.
        if (RoundPrice(r) != r)
            std::abort();
        (void)FormatMoney(v);
        (void)FormatQuantity(v);
        (void)shown;
    }
    return 0;
}
