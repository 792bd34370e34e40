#include "money/amounts.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace kirvo::money {

namespace {

// Rounded values this size and above have no price text: their 15
// significant digits would need an exponent.
constexpr long double kShowLimit = 1e15L;

MoneyOptions& Options()
{
    static MoneyOptions options;
    return options;
}

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

// `text` without leading and trailing characters of code 32 and below.
QString TrimControls(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlankOrControl(text.at(b)))
        ++b;
    while (e > b && IsBlankOrControl(text.at(e - 1)))
        --e;
    return text.mid(b, e - b);
}

// v taken half up: trunc(v), plus one when the fraction v - trunc(v),
// stored as a double, is 0.5 or more. Callers pass sizes (v >= 0); a
// negative v would truncate toward zero.
long double HalfUp(long double v)
{
    const long double t = std::trunc(v);
    const double f = double(v - t);
    return f >= 0.5 ? t + 1 : t;
}

// A whole number written out in full ("-0" never appears).
QString WholeText(long double v)
{
    if (v == 0)
        return QStringLiteral("0");
    return QString::number(double(v), 'f', 0);
}

// Whether the text converts as a number with the current separator.
bool Converts(const QString& text)
{
    double ignored;
    return TextToNumber(text, DecimalSeparator(), &ignored);
}

} // namespace

MoneyOptions& CurrentMoneyOptions()
{
    return Options();
}

void SetMoneyOptions(const MoneyOptions& options)
{
    Options() = options;
}

QChar SystemDecimalSeparator()
{
    // Amount texts are typed, stored and printed with a comma or a point
    // only; a locale with another decimal mark works with a point.
    static const QChar separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point == QStringLiteral(",") ? QChar(u',') : QChar(u'.');
    }();
    return separator;
}

QChar DecimalSeparator()
{
    const QChar own = Options().DecimalSeparator;
    return own.isNull() ? SystemDecimalSeparator() : own;
}

bool TextToNumber(const QString& text, QChar separator, double* out)
{
    const QString t = TrimControls(text);
    std::string ascii;
    ascii.reserve(size_t(t.size()));
    qsizetype i = 0;
    const qsizetype n = t.size();
    auto isDigit = [&](qsizetype at) { return at < n && t.at(at) >= u'0' && t.at(at) <= u'9'; };
    if (i < n && (t.at(i) == u'-' || t.at(i) == u'+')) {
        if (t.at(i) == u'-')
            ascii.push_back('-');
        ++i;
    }
    int digits = 0;
    while (isDigit(i)) {
        ascii.push_back(char(t.at(i++).unicode()));
        ++digits;
    }
    if (i < n && t.at(i) == separator) {
        ascii.push_back('.');
        ++i;
        while (isDigit(i)) {
            ascii.push_back(char(t.at(i++).unicode()));
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (i < n && (t.at(i) == u'e' || t.at(i) == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < n && (t.at(i) == u'-' || t.at(i) == u'+'))
            ascii.push_back(char(t.at(i++).unicode()));
        if (!isDigit(i))
            return false;
        while (isDigit(i))
            ascii.push_back(char(t.at(i++).unicode()));
    }
    if (i != n)
        return false;

    double value = 0;
    const char* first = ascii.data();
    const char* last = first + ascii.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(value))
        return false;
    if (out)
        *out = value;
    return true;
}

QString NumberToText(long double value, QChar separator)
{
    if (value == 0 || !std::isfinite(value))
        return QStringLiteral("0");
    // 15 significant digits, correctly rounded: "-d.dddddddddddddde+XX".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14Le", value);
    const std::string s(buf);
    const bool negative = s[0] == '-';
    const size_t lead = negative ? 1 : 0;
    const size_t ePos = s.find('e');
    std::string digits;
    for (size_t k = lead; k < ePos; ++k)
        if (s[k] != '.')
            digits.push_back(s[k]);
    const int exponent = std::stoi(s.substr(ePos + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    QString r;
    if (negative)
        r += u'-';
    if (exponent >= 15 || exponent < -5) {
        r += QLatin1Char(digits[0]);
        if (digits.size() > 1) {
            r += separator;
            r += QLatin1String(digits.data() + 1, qsizetype(digits.size() - 1));
        }
        r += u'E';
        r += QString::number(exponent);
        return r;
    }
    if (exponent < 0) {
        r += u'0';
        r += separator;
        r += QString(-exponent - 1, u'0');
        r += QLatin1String(digits.data(), qsizetype(digits.size()));
        return r;
    }
    const size_t whole = size_t(exponent) + 1;
    if (digits.size() <= whole) {
        r += QLatin1String(digits.data(), qsizetype(digits.size()));
        r += QString(qsizetype(whole - digits.size()), u'0');
    } else {
        r += QLatin1String(digits.data(), qsizetype(whole));
        r += separator;
        r += QLatin1String(digits.data() + whole, qsizetype(digits.size() - whole));
    }
    return r;
}

double ParseAmount(const QString& text)
{
    const QChar sep = DecimalSeparator();
    double v = 0;
    if (TextToNumber(text, sep, &v))
        return std::fabs(v);
    QString t = text;
    qsizetype at = t.indexOf(u',');
    if (at >= 0)
        t[at] = u'.';
    if (TextToNumber(t, sep, &v))
        return std::fabs(v);
    at = t.indexOf(u'.');
    if (at >= 0)
        t[at] = u',';
    if (TextToNumber(t, sep, &v))
        return std::fabs(v);
    return -1;
}

namespace {

// A negative amount is rounded like its size and shown with a minus, so
// -0.29 reads -0.29 (the stored value is -0.28999...) and a rounded
// amount rounds to itself whatever its sign.
QString SignedText(double value, QString (*sizeText)(double))
{
    if (!(value < 0))
        return sizeText(value);
    const QString t = sizeText(-value);
    for (QChar c : t)
        if (c >= u'1' && c <= u'9')
            return u'-' + t;
    return t;
}

QString PriceTextOfSize(double amount)
{
    const QString zero = QStringLiteral("0");
    if (!std::isfinite(amount))
        return zero;
    const QChar sep = DecimalSeparator();
    const long double x = amount;
    const int mode = Options().RoundingMode;

    if (mode == 1) {
        // x * 1000 is exact in extended precision, so only the third
        // decimal of the stored value decides.
        const long double n = std::trunc(x * 1000.0L);
        const long double m = HalfUp(n / 10.0L);
        if (std::fabs(m) >= kShowLimit * 100)
            return zero;
        const int64_t mi = int64_t(m);
        QString t = NumberToText(mi / 100.0L, sep);
        if (t.contains(sep)) {
            if (mi % 10 == 0)
                t += u'0';
            return t;
        }
        const QString withComma = t + QStringLiteral(",00");
        return Converts(withComma) ? withComma : t + QStringLiteral(".00");
    }
    if (mode == 2) {
        const long double n = std::trunc(x * 100.0L);
        const long double m = HalfUp(n / 10.0L);
        if (std::fabs(m) >= kShowLimit * 10)
            return zero;
        return NumberToText(int64_t(m) / 10.0L, sep);
    }
    if (mode >= 3 && mode <= 6) {
        static constexpr long double kStep[] = {1, 10, 100, 1000};
        const long double step = kStep[mode - 3];
        // The rounded whole number is 64-bit here: the amounts below the
        // show limit all fit, none wraps around.
        const long double m = HalfUp(x / step);
        const long double r = m * step;
        if (std::fabs(r) >= kShowLimit)
            return zero;
        return QString::number(qint64(r));
    }
    return zero;
}

} // namespace

QString PriceText(double amount)
{
    return SignedText(amount, PriceTextOfSize);
}

double RoundPrice(double amount)
{
    // A whole amount of mode 1 is written with ".00" when the separator is
    // neither comma nor point; it is read back all the same.
    const QString t = PriceText(amount);
    double v = 0;
    if (TextToNumber(t, DecimalSeparator(), &v) || TextToNumber(t, u'.', &v))
        return v;
    return 0.0;
}

QString FormatMoney(double amount)
{
    return ToDecimalPoint(PriceText(amount));
}

QString ToDecimalPoint(const QString& text)
{
    QString r = text;
    const qsizetype at = r.indexOf(u',');
    if (at >= 0)
        r[at] = u'.';
    return r;
}

namespace {

QString FormatQuantityOfSize(double quantity)
{
    if (!std::isfinite(quantity))
        return QStringLiteral("0");
    const long double x = quantity;
    if (x == std::trunc(x))
        return WholeText(x);
    const QChar sep = DecimalSeparator();
    // x * 10000 is exact in extended precision (x is below 2^52 here).
    const long double n = std::trunc(x * 10000.0L);
    const long double m = HalfUp(n / 10.0L);
    const long double q = m / 1000.0L;
    if (std::fabs(q) >= kShowLimit)
        return WholeText(std::trunc(x));
    QString t = NumberToText(q, sep);
    if (t.contains(sep)) {
        if (std::fmod(m, 10.0L) == 0)
            t += u'0';
        if (std::fmod(m, 100.0L) == 0)
            t += u'0';
    } else {
        const QString withComma = t + QStringLiteral(",000");
        t = Converts(withComma) ? withComma : t + QStringLiteral(".000");
    }
    // A value that rounds to a whole number at three decimals is shown as
    // that whole number (2.9999 is 3, not 2).
    if (t.endsWith(QStringLiteral("000")))
        return WholeText(q);
    return t;
}

} // namespace

QString FormatQuantity(double quantity)
{
    return SignedText(quantity, FormatQuantityOfSize);
}

QString CurrencySuffix()
{
    const MoneyOptions& o = Options();
    return o.CheckBox_Dob_DE ? QStringLiteral(" ") + o.Edit_Dob_DES : QString();
}

QString FormatReceiptNumber(const QString& number)
{
    MoneyOptions& o = Options();
    if (!o.Check_Kol_SchetB)
        return number;
    if (TrimControls(number).isEmpty())
        return QString();
    uint8_t& setting = o.widthSetting ? *o.widthSetting : o.SpinEdit_Kol_Schet;
    // Padding uses the width as it stands; a longer number widens it; the
    // width kept is 9 at most.
    qsizetype width = setting;
    const qsizetype k = number.size();
    QString r = number;
    if (width > k)
        r.prepend(QString(width - k, u'0'));
    else
        width = k;
    setting = uint8_t(qMin<qsizetype>(width, 9));
    return r;
}

QString CleanText(const QString& text)
{
    QString r = text;
    r.remove(u'\'');
    return TrimControls(r);
}

} // namespace kirvo::money
