#pragma once
// Amounts of money: parsing, rounding and the texts they are shown with.
//
// Every sum of money is a double of currency units. Rounding happens only
// where a caller asks for it, by the step chosen in the settings ("Округление
// цены"); the scaled intermediate values are worked out in x87 extended
// precision (long double, 64-bit significand), where a double times 1000,
// 100 or 10000 is exact. That is what makes 0.285 round to 0.28 (it is
// stored as 0.28499999...) while 0.005 rounds to 0.01.
#include <QChar>
#include <QString>
#include <cstdint>

namespace kirvo::money {

// The options the amount routines read. The program copies them from the
// settings record whenever the settings are loaded or applied; the names
// are those of the settings controls.
struct MoneyOptions {
    // "Округление цены": 1 = 0.01, 2 = 0.1, 3 = 1, 4 = 10, 5 = 100,
    // 6 = 1000 (RadioBox1 ... RadioBox6). Any other value shows every
    // amount as "0".
    int RoundingMode = 1;
    // "Добавлять к цене денежную единицу" and the unit text.
    bool CheckBox_Dob_DE = true;
    QString Edit_Dob_DES = QStringLiteral("руб");
    // "Количество цифр в номере счёта" and that number of digits (2 to 9).
    // FormatReceiptNumber widens the width when it meets a longer number.
    bool Check_Kol_SchetB = true;
    uint8_t SpinEdit_Kol_Schet = 6;
    // The width setting of the settings record, when set: FormatReceiptNumber
    // reads and widens that one (so the grown width is what the settings file
    // keeps) instead of SpinEdit_Kol_Schet above.
    uint8_t* widthSetting = nullptr;
    // The decimal separator numbers are read and written with. A null
    // character means the one of the system's regional settings.
    QChar DecimalSeparator;
};

// The options in effect (a single program-wide object, used from the UI
// thread only).
MoneyOptions& CurrentMoneyOptions();
void SetMoneyOptions(const MoneyOptions& options);
// The decimal separator in effect: the option's, else the system's.
QChar DecimalSeparator();
// The decimal separator of the system's regional settings: a comma where
// the system uses one, else a point.
QChar SystemDecimalSeparator();

// Text to number with the given decimal separator: optional blanks (codes
// 32 and below) around an optional sign, digits with at most one
// separator (at least one digit), an optional exponent "E"/"e" [sign]
// digits. No thousands separators. Fails (false) on anything else and on
// numbers too large for a double.
bool TextToNumber(const QString& text, QChar separator, double* out);
// A number written with up to 15 significant digits, trailing zeros
// dropped, no thousands separators; an exponent ("1.5E20", "1E-6") only
// below 0.00001 or from 10^15 on.
QString NumberToText(long double value, QChar separator);

// The absolute value of the amount typed in `text`, or -1 when it is no
// number. Tries the text as it stands, then with its first comma made a
// point, then with the first point of that made a comma (each time with
// the current decimal separator), so 12,5 and 12.5 read alike on every
// system.
double ParseAmount(const QString& text);

// The amount rounded by the current mode, as text with the current decimal
// separator ("12,00" / "12.5" / "1230"). "0" when the amount cannot be
// shown: not finite, or its rounded value is 10^15 or more in size. A
// negative amount is rounded like its size and shown with a minus.
QString PriceText(double amount);
// The number PriceText shows.
double RoundPrice(double amount);
// PriceText with a point as the decimal mark: the form of amounts in lists,
// receipts, reports and mails.
QString FormatMoney(double amount);
// `text` with its first comma made a point (other commas stay).
QString ToDecimalPoint(const QString& text);

// A quantity as a whole number, or with three decimals and the current
// separator ("2,500"); a value that rounds to a whole number at three
// decimals is shown as that whole number. "0" for a value that is not
// finite. A negative value is shown like its size, with a minus.
QString FormatQuantity(double quantity);

// " руб" (a blank and the unit text) when the currency option is on,
// else empty.
QString CurrencySuffix();

// An order number padded with leading zeros to the width option when that
// is on. A longer number widens the width in the current options (up to 9)
// for the numbers after it. A text of blanks only gives an empty text.
QString FormatReceiptNumber(const QString& number);

// `text` without leading and trailing characters of code 32 or below and
// without apostrophes; everything that is stored or goes into a database
// query passes through it.
QString CleanText(const QString& text);

} // namespace kirvo::money
