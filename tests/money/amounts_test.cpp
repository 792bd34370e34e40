#include "money/amounts.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

using namespace kirvo::money;

namespace {

// Every test starts from the default options with an explicit decimal
// separator and leaves the program-wide options as it found them.
class MoneyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = CurrentMoneyOptions();
        SetMoneyOptions(MoneyOptions{});
        UseSeparator(u',');
    }
    void TearDown() override { SetMoneyOptions(saved_); }

    static void UseSeparator(QChar c) { CurrentMoneyOptions().DecimalSeparator = c; }
    static void UseMode(int mode) { CurrentMoneyOptions().RoundingMode = mode; }

private:
    MoneyOptions saved_;
};

// Runs every test of the fixture once with a comma and once with a point.
class MoneyBothSeparators : public MoneyTest, public ::testing::WithParamInterface<char16_t> {
protected:
    void SetUp() override
    {
        MoneyTest::SetUp();
        UseSeparator(sep());
    }
    QChar sep() const { return QChar(GetParam()); }
    // The table's point-written text as it comes out with the separator.
    QString local(const char* pointText) const { return QString::fromUtf8(pointText).replace(u'.', sep()); }
};

std::string SeparatorName(const ::testing::TestParamInfo<char16_t>& info)
{
    return info.param == u',' ? "Comma" : "Point";
}

// ---------------------------------------------------------------------------
// The rounding table: amount typed and FormatMoney in modes 1 to 6.

struct RoundingRow {
    const char* typed;
    double amount;
    const char* shown[6];
};

const RoundingRow kRoundingTable[] = {
    {"0.005", 0.005, {"0.01", "0", "0", "0", "0", "0"}},
    {"0.285", 0.285, {"0.28", "0.3", "0", "0", "0", "0"}},
    {"1.005", 1.005, {"1.00", "1", "1", "0", "0", "0"}},
    {"1.2351", 1.2351, {"1.24", "1.2", "1", "0", "0", "0"}},
    {"2.675", 2.675, {"2.67", "2.7", "3", "0", "0", "0"}},
    {"12", 12, {"12.00", "12", "12", "10", "0", "0"}},
    {"12.5", 12.5, {"12.50", "12.5", "13", "10", "0", "0"}},
    {"12.05", 12.05, {"12.05", "12.1", "12", "10", "0", "0"}},
    {"14.99", 14.99, {"14.99", "15", "15", "10", "0", "0"}},
    {"15", 15, {"15.00", "15", "15", "20", "0", "0"}},
    {"99.995", 99.995, {"100.00", "100", "100", "100", "100", "0"}},
    {"449", 449, {"449.00", "449", "449", "450", "400", "0"}},
    {"450", 450, {"450.00", "450", "450", "450", "500", "0"}},
    {"1234.567", 1234.567, {"1234.57", "1234.6", "1235", "1230", "1200", "1000"}},
    {"1499", 1499, {"1499.00", "1499", "1499", "1500", "1500", "1000"}},
    {"1500", 1500, {"1500.00", "1500", "1500", "1500", "1500", "2000"}},
};

TEST_P(MoneyBothSeparators, RoundingTable)
{
    for (const RoundingRow& row : kRoundingTable) {
        // Typed with a point, the amount reads the same on either system.
        ASSERT_EQ(ParseAmount(QString::fromUtf8(row.typed)), row.amount) << row.typed;
        ASSERT_EQ(ParseAmount(local(row.typed)), row.amount) << row.typed;
        for (int mode = 1; mode <= 6; ++mode) {
            UseMode(mode);
            SCOPED_TRACE(testing::Message() << row.typed << " mode " << mode);
            const QString expected = QString::fromUtf8(row.shown[mode - 1]);
            EXPECT_EQ(FormatMoney(row.amount), expected);
            EXPECT_EQ(PriceText(row.amount), local(row.shown[mode - 1]));
            EXPECT_EQ(RoundPrice(row.amount), expected.toDouble());
        }
    }
}

TEST_P(MoneyBothSeparators, ModeOneShowsTwoDecimals)
{
    UseMode(1);
    struct {
        double amount;
        const char* shown;
    } cases[] = {
        {0, "0.00"},
        {0.1, "0.10"},
        {0.01, "0.01"},
        {0.004, "0.00"},
        {0.0049999, "0.00"},
        {1.5, "1.50"},
        {100, "100.00"},
        {0.999, "1.00"},
        {123456789.12, "123456789.12"},
        {9999999999.995, "10000000000.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PriceText(c.amount), local(c.shown)) << c.amount;
}

// A separator that is neither comma nor point: the whole-amount decimals of
// mode 1 fall back to ".00" since ",00" is no number then.
TEST_F(MoneyTest, OtherSeparatorFallsBackToPointZeros)
{
    UseSeparator(u'\u066B');
    UseMode(1);
    EXPECT_EQ(PriceText(12), QStringLiteral("12.00"));
    EXPECT_EQ(RoundPrice(12), 12.0);
    EXPECT_EQ(PriceText(12.5), QStringLiteral("12\u066B50"));
    EXPECT_EQ(RoundPrice(12.5), 12.5);
    EXPECT_EQ(ParseAmount(QStringLiteral("12\u066B5")), 12.5);
}

// Each step of the rounding decides exactly at its half.
TEST_P(MoneyBothSeparators, HalfUpBoundaries)
{
    struct {
        int mode;
        double amount;
        const char* shown;
    } cases[] = {
        {1, 0.125, "0.13"},
        {1, 0.1249, "0.12"},
        {1, 0.1251, "0.13"}, // third decimal decides
        {1, 0.12999, "0.13"},
        {1, 0.12499, "0.12"}, // later decimals do not
        {2, 0.25, "0.3"},
        {2, 0.2499, "0.2"},
        {2, 0.249999, "0.2"},
        {3, 0.5, "1"},
        {3, 0.49999999999999994, "0"},
        {3, 2.5, "3"},
        {4, 5, "10"},
        {4, 4.999999, "0"},
        {4, 25, "30"},
        {5, 50, "100"},
        {5, 49.99, "0"},
        {5, 150, "200"},
        {6, 500, "1000"},
        {6, 499.99, "0"},
        {6, 2500, "3000"},
    };
    for (const auto& c : cases) {
        UseMode(c.mode);
        EXPECT_EQ(PriceText(c.amount), local(c.shown)) << "mode " << c.mode << " " << c.amount;
    }
}

// A negative amount rounds like its size: -0.29, stored as -0.28999...,
// must not come out as -0.28.
TEST_P(MoneyBothSeparators, NegativeAmountsRoundLikeTheirSize)
{
    struct {
        int mode;
        double amount;
        const char* shown;
    } cases[] = {
        {1, -12.5, "-12.50"}, {1, -0.29, "-0.29"}, {1, -0.286, "-0.29"}, {1, -0.285, "-0.28"}, {1, -0.005, "-0.01"},
        {1, -0.001, "0.00"},  {1, -0.0, "0.00"},   {1, -3, "-3.00"},     {2, -1.9, "-1.9"},    {2, -1.26, "-1.3"},
        {2, -0.01, "0"},      {3, -1.7, "-2"},     {3, -0.5, "-1"},      {3, -0.4, "0"},       {4, -19, "-20"},
        {6, -1999, "-2000"},  {6, -499, "0"},
    };
    for (const auto& c : cases) {
        UseMode(c.mode);
        EXPECT_EQ(PriceText(c.amount), local(c.shown)) << "mode " << c.mode << " " << c.amount;
        EXPECT_EQ(RoundPrice(c.amount), QString::fromUtf8(c.shown).toDouble()) << c.amount;
    }
    // The whole table, negated.
    for (const RoundingRow& row : kRoundingTable)
        for (int mode = 1; mode <= 6; ++mode) {
            UseMode(mode);
            EXPECT_EQ(RoundPrice(-row.amount), -RoundPrice(row.amount)) << row.typed << " mode " << mode;
        }
}

// The rounded whole number of modes 3 to 6 is wide enough for every amount
// below 10^15; it does not wrap around at 2^31.
TEST_P(MoneyBothSeparators, LargeAmounts)
{
    struct {
        int mode;
        double amount;
        const char* shown;
    } cases[] = {
        {3, 2147483647.5, "2147483648"},
        {3, 3e9, "3000000000"},
        {4, 4294967296, "4294967300"},
        {6, 123456789012345, "123456789012000"},
        {3, 999999999999999, "999999999999999"},
        {1, 1e12 + 0.25, "1000000000000.25"},
        {2, 12345678901234.5, "12345678901234.5"},
        // 10^15 and more cannot be shown: no amount.
        {1, 1e15, "0"},
        {2, 1e15, "0"},
        {3, 1e15, "0"},
        {4, 999999999999995, "0"},
        {6, 1e300, "0"},
        {1, -1e300, "0"},
        {1, DBL_MAX, "0"},
        {3, -DBL_MAX, "0"},
    };
    for (const auto& c : cases) {
        UseMode(c.mode);
        EXPECT_EQ(PriceText(c.amount), local(c.shown)) << "mode " << c.mode << " " << c.amount;
    }
}

TEST_P(MoneyBothSeparators, NoPriceForNonFiniteAmountsOrUnknownMode)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int mode = 1; mode <= 6; ++mode) {
        UseMode(mode);
        for (double a : {inf, -inf, nan}) {
            EXPECT_EQ(PriceText(a), QStringLiteral("0")) << mode;
            EXPECT_EQ(RoundPrice(a), 0.0) << mode;
        }
    }
    for (int mode : {0, 7, -1, 255}) {
        UseMode(mode);
        EXPECT_EQ(PriceText(12.5), QStringLiteral("0")) << mode;
        EXPECT_EQ(RoundPrice(12.5), 0.0) << mode;
    }
}

// RoundPrice is idempotent: a rounded amount rounds to itself.
TEST_P(MoneyBothSeparators, RoundPriceIsStable)
{
    for (int mode = 1; mode <= 6; ++mode) {
        UseMode(mode);
        for (double a : {0.005, 0.285, 1.005, 2.675, 14.99, 99.995, 1234.567, 1e9 + 0.555}) {
            const double r = RoundPrice(a);
            EXPECT_EQ(RoundPrice(r), r) << "mode " << mode << " " << a;
            EXPECT_EQ(PriceText(r), PriceText(a)) << "mode " << mode << " " << a;
        }
    }
}

// ---------------------------------------------------------------------------
// ParseAmount

TEST_P(MoneyBothSeparators, ParseAmount)
{
    struct {
        const char* text;
        double amount;
    } cases[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"-5", 5},
        {"-12,5", 12.5},
        {"+7", 7},
        {"0", 0},
        {"-0", 0},
        {" 42 ", 42},
        {"\t3,25\r\n", 3.25},
        {"5.", 5},
        {",5", 0.5},
        {".5", 0.5},
        {"1e3", 1000},
        {"1,5E2", 150},
        {"2.5e-1", 0.25},
        {"007", 7},
        // Only the first comma and then the first point are changed.
        {"1,234,5", -1},
        {"1.234.5", -1},
        {"1,2.3", -1},
        {"abc", -1},
        {"", -1},
        {"   ", -1},
        {",", -1},
        {"-", -1},
        {"1e", -1},
        {"e5", -1},
        {"12 5", -1},
        {"1 000", -1},
        {"12руб", -1},
        {"--5", -1},
        {"0x10", -1},
        {"inf", -1},
        {"nan", -1},
        {"1e400", -1},
        {"\u0661\u0662", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseAmount(QString::fromUtf8(c.text)), c.amount) << c.text;
}

// The three tries: the text as it stands, the first comma made a point, then
// the first point of that made a comma. Each try uses the current separator.
TEST_F(MoneyTest, ParseAmountTriesInOrder)
{
    UseSeparator(u',');
    // Second try: "1,5" -> "1.5" is no number here, third try "1,5" is.
    EXPECT_EQ(ParseAmount(QStringLiteral("1.5")), 1.5);
    // "1,2.5": second try gives "1.2.5", third "1,2.5": no number.
    EXPECT_EQ(ParseAmount(QStringLiteral("1,2.5")), -1);
    UseSeparator(u'.');
    EXPECT_EQ(ParseAmount(QStringLiteral("1,5")), 1.5);
    // The point separator reads "1,5.": second try "1.5." fails, third
    // "1,5." fails.
    EXPECT_EQ(ParseAmount(QStringLiteral("1,5.")), -1);
}

TEST_F(MoneyTest, TextToNumberKeepsExactDecimalValue)
{
    double v = 0;
    ASSERT_TRUE(TextToNumber(QStringLiteral("0,1"), u',', &v));
    EXPECT_EQ(v, 0.1);
    ASSERT_TRUE(TextToNumber(QStringLiteral("0.30000000000000004"), u'.', &v));
    EXPECT_EQ(v, 0.30000000000000004);
    // Too small or too large for a double: no number.
    EXPECT_FALSE(TextToNumber(QStringLiteral("1e-400"), u'.', &v));
    EXPECT_FALSE(TextToNumber(QStringLiteral("0.1"), u',', &v));
    EXPECT_FALSE(TextToNumber(QStringLiteral("1e99999999999999999999"), u'.', &v));
    // A long run of digits still reads correctly rounded.
    ASSERT_TRUE(TextToNumber(QString(400, u'0') + QStringLiteral("1,5") + QString(400, u'0'), u',', &v));
    EXPECT_EQ(v, 1.5);
}

// ---------------------------------------------------------------------------
// Number text

TEST_F(MoneyTest, NumberToText)
{
    struct {
        long double value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-0.0L, "0"},
        {12, "12"},
        {12.5L, "12,5"},
        {-0.25L, "-0,25"},
        {0.00001L, "0,00001"},
        {0.000001L, "1E-6"},
        {123456789012345, "123456789012345"},
        {1e15L, "1E15"},
        {1.5e20L, "1,5E20"},
        {0.1L + 0.2L, "0,3"},
        {1.0L / 3, "0,333333333333333"},
        {2.0L / 3, "0,666666666666667"},
        {999999999999999.5L, "1E15"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NumberToText(c.value, u','), QString::fromUtf8(c.text)) << double(c.value);
    EXPECT_EQ(NumberToText(12.5L, u'.'), QStringLiteral("12.5"));
}

// ---------------------------------------------------------------------------
// Small text routines

TEST_F(MoneyTest, ToDecimalPoint)
{
    EXPECT_EQ(ToDecimalPoint(QStringLiteral("1,234,5")), QStringLiteral("1.234,5"));
    EXPECT_EQ(ToDecimalPoint(QStringLiteral("12,00")), QStringLiteral("12.00"));
    EXPECT_EQ(ToDecimalPoint(QStringLiteral("12.00")), QStringLiteral("12.00"));
    EXPECT_EQ(ToDecimalPoint(QString()), QString());
}

TEST_F(MoneyTest, FormatMoneyAlwaysUsesPoint)
{
    UseMode(1);
    UseSeparator(u',');
    EXPECT_EQ(PriceText(12), QStringLiteral("12,00"));
    EXPECT_EQ(FormatMoney(12), QStringLiteral("12.00"));
    UseSeparator(u'.');
    EXPECT_EQ(PriceText(12), QStringLiteral("12.00"));
    EXPECT_EQ(FormatMoney(12), QStringLiteral("12.00"));
}

TEST_P(MoneyBothSeparators, FormatQuantity)
{
    struct {
        double value;
        const char* text;
    } cases[] = {
        {2, "2"},
        {0, "0"},
        {-0.0, "0"},
        {-3, "-3"},
        {2.5, "2.500"},
        {2.25, "2.250"},
        {2.125, "2.125"},
        {0.001, "0.001"},
        {2.0001, "2"},
        {2.0004, "2"},
        {2.0005, "2.001"},
        // 1.2345 is stored as 1.23449999...: its fourth decimal is a 4.
        {1.2345, "1.234"},
        {0.0004, "0"},
        {-0.0004, "0"},
        {-2.5, "-2.500"},
        {-1.2345, "-1.234"},
        // A value that rounds to a whole number shows that number.
        {2.9999, "3"},
        {0.9996, "1"},
        {-2.9999, "-3"},
        {1e20, "100000000000000000000"},
        {123456789.5, "123456789.500"},
        {std::numeric_limits<double>::infinity(), "0"},
        {std::numeric_limits<double>::quiet_NaN(), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatQuantity(c.value), local(c.text)) << c.value;
}

TEST_F(MoneyTest, CurrencySuffix)
{
    EXPECT_EQ(CurrencySuffix(), QStringLiteral(" руб"));
    CurrentMoneyOptions().Edit_Dob_DES = QStringLiteral("EUR");
    EXPECT_EQ(CurrencySuffix(), QStringLiteral(" EUR"));
    CurrentMoneyOptions().Edit_Dob_DES.clear();
    EXPECT_EQ(CurrencySuffix(), QStringLiteral(" "));
    CurrentMoneyOptions().CheckBox_Dob_DE = false;
    EXPECT_EQ(CurrencySuffix(), QString());
}

TEST_F(MoneyTest, FormatReceiptNumberPadsAndWidens)
{
    MoneyOptions& o = CurrentMoneyOptions();
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("42")), QStringLiteral("000042"));
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("123456")), QStringLiteral("123456"));
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 6);
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("1234567")), QStringLiteral("1234567"));
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 7);
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("42")), QStringLiteral("0000042"));
    // Longer than 9: unchanged, the width stops at 9.
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("123456789012")), QStringLiteral("123456789012"));
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 9);
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("42")), QStringLiteral("000000042"));
    // A number of 256 characters does not bring the width back to 0.
    EXPECT_EQ(FormatReceiptNumber(QString(256, u'1')).size(), 256);
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 9);
    // A stored width above 9 pads this number and is then kept as 9.
    o.SpinEdit_Kol_Schet = 12;
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("7")), QStringLiteral("000000000007"));
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 9);
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("7")), QStringLiteral("000000007"));
}

// With the settings record's width attached, the grown width is the
// setting that the settings file keeps.
TEST_F(MoneyTest, FormatReceiptNumberWidensTheAttachedSetting)
{
    uint8_t setting = 4;
    MoneyOptions& o = CurrentMoneyOptions();
    o.widthSetting = &setting;
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("42")), QStringLiteral("0042"));
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("123456")), QStringLiteral("123456"));
    EXPECT_EQ(setting, 6);
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("42")), QStringLiteral("000042"));
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 6) << "the options' own width is not used";
    o.widthSetting = nullptr;
}

TEST_F(MoneyTest, FormatReceiptNumberEmptyAndSwitchedOff)
{
    MoneyOptions& o = CurrentMoneyOptions();
    EXPECT_EQ(FormatReceiptNumber(QString()), QString());
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("  \t")), QString());
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 6);
    // The length counts the text as given, blanks included.
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral(" 42")), QStringLiteral("000 42"));
    o.Check_Kol_SchetB = false;
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("42")), QStringLiteral("42"));
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("  ")), QStringLiteral("  "));
    EXPECT_EQ(FormatReceiptNumber(QStringLiteral("1234567890")), QStringLiteral("1234567890"));
    EXPECT_EQ(o.SpinEdit_Kol_Schet, 6);
}

TEST_F(MoneyTest, CleanText)
{
    struct {
        QString in;
        QString out;
    } cases[] = {
        {QStringLiteral(" rock'n'roll "), QStringLiteral("rocknroll")},
        {QStringLiteral("\t\r\n\x01name\x1f "), QStringLiteral("name")},
        {QStringLiteral("a  b"), QStringLiteral("a  b")},
        {QStringLiteral("' x '"), QStringLiteral("x")},
        {QStringLiteral("'''"), QString()},
        {QStringLiteral("  "), QString()},
        {QString(), QString()},
        // Only codes 32 and below are cut: a no-break space and other
        // quotes stay.
        {QStringLiteral("\u00a0Ёлка\u00a0"), QStringLiteral("\u00a0Ёлка\u00a0")},
        {QStringLiteral("D\u2019Artagnan \"x\""), QStringLiteral("D\u2019Artagnan \"x\"")},
        {QStringLiteral("C:\\Games\\O'Brien\\run.exe"), QStringLiteral("C:\\Games\\OBrien\\run.exe")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CleanText(c.in), c.out) << c.in.toStdString();
}

TEST_F(MoneyTest, SystemSeparatorIsTheDefault)
{
    CurrentMoneyOptions().DecimalSeparator = QChar();
    EXPECT_EQ(DecimalSeparator(), SystemDecimalSeparator());
    const QChar s = SystemDecimalSeparator();
    EXPECT_TRUE(s == u',' || s == u'.');
    UseMode(1);
    EXPECT_EQ(PriceText(1.5), QStringLiteral("1") + s + QStringLiteral("50"));
}

INSTANTIATE_TEST_SUITE_P(Separators, MoneyBothSeparators, ::testing::Values(u',', u'.'), SeparatorName);

} // namespace
