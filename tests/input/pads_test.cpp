/*
 * Tests the on-screen input helpers: NumericPad, driven through Press for buttons and Key for
 * virtual keys in all three PadModes; PasswordPad; and the free functions that size, place and
 * label the on-screen keyboard. The NumericPad tests run in a fixture that fixes the money options
 * and restores the old ones afterwards, so expected strings such as "150.00" do not depend on the
 * machine. Each table row builds a new pad from a mode and a start amount, applies its steps in
 * order, then checks the display, the confirmation and the amount.
 */
#include "input/keyboard.h"
#include "input/numpad.h"

#include "money/amounts.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

using namespace kirvo::input;
namespace money = kirvo::money;

namespace {

// Rounding to 0.01 and a point as the separator, whatever the system says.
class PadTest : public ::testing::Test {
protected:
    // The current options are saved before they are replaced, so TearDown can restore exactly what
    // was there; setting them first would lose the original.
    void SetUp() override
    {
        saved = money::CurrentMoneyOptions();
        money::MoneyOptions o;
        o.RoundingMode = 1;
        o.DecimalSeparator = QLatin1Char('.');
        money::SetMoneyOptions(o);
    }
    // TearDown also runs after a failed expectation, so later tests in the process see the options
    // they started with.
    void TearDown() override { money::SetMoneyOptions(saved); }
    money::MoneyOptions saved;
};

// One step of a case: a button, or a physical key given as its virtual key.
struct K {
    // A virtual-key code passed unchanged to NumericPad::Key; wrapping it in a struct lets the
    // variant tell it apart from a PadButton.
    int code;
};
using Step = std::variant<PadButton, K>;

// Maps a digit to its button by offsetting from D0, so D(5) is D0 plus 5; this relies on the digit
// buttons following D0 in order.
PadButton D(int d)
{
    return PadButton(int(PadButton::D0) + d);
}

} // namespace

TEST_F(PadTest, NumericPadCases)
{
    const PadButton P = PadButton::Point, Plus = PadButton::Plus, Minus = PadButton::Minus, Ok = PadButton::Ok,
                    Del = PadButton::Del;
    // One row per scenario. In every row that ends unconfirmed, amount equals start, so the start
    // amount stands until a number is confirmed.
    const struct {
        const char* what;
        PadMode mode;
        double start;
        std::vector<Step> steps;
        const char* display; // after the steps
        bool confirmed;
        double amount;
    } cases[] = {
        {"st opens with the formatted amount", PadMode::Price, 150, {}, "150.00", false, 150},
        {"st +10 keeps fresh, a digit starts anew", PadMode::Price, 150, {PadButton::PlusTen, D(5), Ok}, "5", true, 5},
        {"st +10 shows 160.00", PadMode::Price, 150, {PadButton::PlusTen}, "160.00", false, 150},
        {"steps never go below 0", PadMode::Price, 5, {PadButton::MinusTen}, "0.00", false, 5},
        {"-1 and +1",
         PadMode::CashInOut,
         3,
         {PadButton::MinusOne, PadButton::MinusOne, PadButton::PlusOne},
         "2.00",
         false,
         3},
        {"id: point then 5", PadMode::CashInOut, 0, {P, D(5), Ok}, ".5", true, 0.5},
        {"so opens with 0 and the point gives 0.", PadMode::Payment, 20, {P, D(5)}, "0.5", false, 20},
        {"so: 0.5 confirmed", PadMode::Payment, 20, {P, D(5), Ok}, "0.5", true, 0.5},
        {"digits append after the first", PadMode::Payment, 0, {D(1), D(2), D(0)}, "120", false, 0},
        {"add to the start amount", PadMode::Price, 100, {Plus, D(2), D(0), Ok}, "+20", true, 120},
        {"subtract never below 0", PadMode::Price, 100, {Minus, D(5), D(0), D(0), Ok}, "-500", true, 0},
        {"subtract", PadMode::CashInOut, 100, {Minus, D(3), D(0), Ok}, "-30", true, 70},
        {"a second sign does nothing", PadMode::Price, 100, {Plus, Minus, D(1), Ok}, "+1", true, 101},
        {"sign without a number adds nothing", PadMode::Price, 100, {Plus, Ok}, "+", true, 100},
        {"step after a sign: the display is the amount",
         PadMode::Price,
         100,
         {Plus, D(2), D(0), PadButton::PlusOne, Ok},
         "21.00",
         true,
         21},
        {"Del takes the last character", PadMode::Price, 150, {Del}, "150.0", false, 150},
        {"Del to empty: no amount, like Escape", PadMode::Price, 7, {Del, Del, Del, Del, Del, Del, Ok}, "", false, 7},
        {"Del to empty forgets the sign", PadMode::Price, 10, {Plus, Del, D(4), Ok}, "4", true, 4},
        {"only a point is no amount", PadMode::CashInOut, 0, {P, Ok}, ".", false, 0},
        {"one point per number", PadMode::Payment, 0, {D(1), P, D(5), P, D(2), Ok}, "1.52", true, 1.52},
        {"so: step keys, signs and Del are off",
         PadMode::Payment,
         0,
         {PadButton::PlusTen, Plus, Minus, Del, D(3)},
         "3",
         false,
         0},
        // Physical keys.
        {"main row and keypad digits", PadMode::Payment, 0, {K{vk::Key0 + 4}, K{vk::Numpad0 + 2}}, "42", false, 0},
        {"keypad point: no 0. rule",
         PadMode::Payment,
         0,
         {K{vk::Decimal}, K{vk::Numpad0 + 5}, K{vk::Return}},
         ".5",
         true,
         0.5},
        {"main point appended", PadMode::Payment, 0, {D(7), K{vk::Period}, D(1)}, "7.1", false, 0},
        {"keypad * is +10, / is -10",
         PadMode::Price,
         20,
         {K{vk::Multiply}, K{vk::Multiply}, K{vk::Divide}},
         "30.00",
         false,
         20},
        {"keypad + and -", PadMode::Price, 10, {K{vk::Add}, D(5), K{vk::Return}}, "+5", true, 15},
        {"so: keypad * and / are refused with their buttons off",
         PadMode::Payment,
         0,
         {K{vk::Multiply}, K{vk::Divide}},
         "0",
         false,
         0},
        {"so: keypad + acts although its button is off",
         PadMode::Payment,
         100,
         {K{vk::Add}, K{vk::Numpad0 + 2}, K{vk::Numpad0}, K{vk::Return}},
         "+20",
         true,
         120},
        {"so: keypad - acts although its button is off",
         PadMode::Payment,
         100,
         {K{vk::Subtract}, D(3), D(0), K{vk::Return}},
         "-30",
         true,
         70},
        {"so: a second keypad sign does nothing",
         PadMode::Payment,
         5,
         {K{vk::Subtract}, K{vk::Add}, D(1), Ok},
         "-1",
         true,
         4},
        {"Backspace to empty gives a fresh 0", PadMode::Payment, 0, {D(9), K{vk::Back}, D(3)}, "3", false, 0},
        {"Delete forgets a sign it removes", PadMode::Price, 10, {Minus, K{vk::Delete}, D(6), Ok}, "6", true, 6},
        {"Escape keeps the start amount", PadMode::Payment, 12.5, {D(9), K{vk::Escape}}, "9", false, 12.5},
        {"other keys are ignored", PadMode::Price, 1, {K{65}, K{32}}, "1.00", false, 1},
    };
    // A fresh pad per row keeps the rows independent. Each step goes to Press or to Key according
    // to the alternative the variant holds, and every expectation carries the row's text so a
    // failure names its case.
    for (const auto& c : cases) {
        NumericPad pad(c.mode, c.start);
        for (const Step& s : c.steps) {
            if (std::holds_alternative<PadButton>(s))
                pad.Press(std::get<PadButton>(s));
            else
                pad.Key(std::get<K>(s).code);
        }
        // Price opens with the start amount formatted ("150.00"), while Payment opens with 0. In
        // Payment the on-screen point turns that fresh 0 into "0.", but the keypad point does not,
        // and CashInOut's point gives ".5" with no leading 0.
        EXPECT_EQ(pad.display(), QString::fromLatin1(c.display)) << c.what;
        // Ok or Return confirms a typed number, and a lone sign also confirms while adding nothing
        // (100 stays 100); an empty display or a lone point does not confirm.
        EXPECT_EQ(pad.confirmed(), c.confirmed) << c.what;
        // Worked rows: Plus, 2, 0, Ok from 100 gives 100 + 20 = 120, and Minus 500 from 100 stops
        // at 0. Plus, 2, 0 followed by PlusOne turns the typed 20 into the amount 21 and drops the
        // sign, so Ok gives 21, not 121. Keypad * twice and / once from 20 shows 20 + 10 + 10 - 10
        // = 30.00.
        EXPECT_DOUBLE_EQ(pad.amount(), c.amount) << c.what;
    }
}

TEST_F(PadTest, SoundsAndClosing)
{
    NumericPad pad(PadMode::Price, 0);
    EXPECT_TRUE(pad.Press(D(1)));
    EXPECT_TRUE(pad.Press(PadButton::Point));
    EXPECT_TRUE(pad.Press(PadButton::PlusOne));
    // Plus and Del are enabled in Price mode, yet Press returns false for them while digits, the
    // point and steps return true. Key likewise reports a keypad digit as TakenWithSound, Back
    // only as Taken, and an unhandled code such as 90 as Ignored.
    EXPECT_FALSE(pad.Press(PadButton::Plus));
    EXPECT_FALSE(pad.Press(PadButton::Del));
    EXPECT_EQ(pad.Key(vk::Numpad0 + 3), NumericPad::KeyResult::TakenWithSound);
    EXPECT_EQ(pad.Key(vk::Back), NumericPad::KeyResult::Taken);
    EXPECT_EQ(pad.Key(90), NumericPad::KeyResult::Ignored);
    pad.Press(PadButton::Ok);
    // The test stops here if Ok did not close the pad, since the checks that follow only make
    // sense on a closed pad.
    ASSERT_TRUE(pad.closed());
    // The display is captured so the later press and key can be shown to change nothing.
    const QString shown = pad.display();
    EXPECT_FALSE(pad.Press(D(4))); // a closed pad takes nothing
    EXPECT_EQ(pad.Key(vk::Numpad0 + 4), NumericPad::KeyResult::Ignored);
    EXPECT_EQ(pad.display(), shown);
}

TEST(PadModes, CodesAndEnabledKeys)
{
    PadMode m;
    for (const char* code : {"st", "id", "so"}) {
        // Each code must parse and map back to itself, so PadModeFromCode and PadModeCode invert
        // each other on these three codes; an unknown code makes PadModeFromCode return false.
        ASSERT_TRUE(PadModeFromCode(QString::fromLatin1(code), &m));
        EXPECT_EQ(PadModeCode(m), QString::fromLatin1(code));
        NumericPad pad(m, 0);
        // The seven step, sign and Del buttons are enabled in every mode except Payment, and the
        // point is enabled in all three.
        const bool on = m != PadMode::Payment;
        for (PadButton b : {PadButton::PlusOne, PadButton::MinusOne, PadButton::PlusTen, PadButton::MinusTen,
                            PadButton::Plus, PadButton::Minus, PadButton::Del})
            EXPECT_EQ(pad.Enabled(b), on) << code;
        EXPECT_TRUE(pad.Enabled(PadButton::Point)) << code;
    }
    EXPECT_FALSE(PadModeFromCode(QStringLiteral("xx"), &m));
}

TEST(PasswordPadTest, PresetIsReplacedByTheFirstDigit)
{
    // The preset shows one mask character for each character of its text. The first digit typed
    // replaces the preset rather than appending to it, so 1, 2 and keypad 3 give 123.
    PasswordPad pad(QStringLiteral("98765"));
    EXPECT_EQ(pad.maskedDisplay(), QStringLiteral("●●●●●"));
    pad.Digit(1);
    pad.Digit(2);
    pad.Key(vk::Numpad0 + 3);
    EXPECT_EQ(pad.display(), QStringLiteral("123"));
    EXPECT_FALSE(pad.Key(vk::Back)); // no key deletes a digit
    // Return both closes the pad and marks the password as entered.
    pad.Key(vk::Return);
    EXPECT_TRUE(pad.closed());
    EXPECT_TRUE(pad.entered());
    EXPECT_EQ(pad.password(), QStringLiteral("123"));
}

TEST(PasswordPadTest, CancelLeavesTheEnteredPasswordEmpty)
{
    PasswordPad pad(QStringLiteral("55"));
    pad.Digit(4);
    // Escape closes without entering and discards the typed digit as well as the preset.
    pad.Key(vk::Escape);
    EXPECT_TRUE(pad.closed());
    EXPECT_FALSE(pad.entered());
    EXPECT_TRUE(pad.password().isEmpty());
    // A preset with letters gives only its digits on ENTER.
    PasswordPad kept(QStringLiteral("a1b2"));
    // No digit was typed here, so the preset is kept rather than replaced.
    kept.Enter();
    EXPECT_EQ(kept.password(), QStringLiteral("12"));
}

TEST(OnScreenInput, AlphaIsTruncOfPercentTimesTwoAndAHalf)
{
    // Worked: 21 * 2.5 = 52.5 truncates to 52, 55 gives 137 and 99 gives 247. Inputs out of range
    // are held to the ends: 5 gives 50, like 20, and 200 gives 250, like 100.
    const int cases[][2] = {{100, 250}, {20, 50}, {21, 52}, {55, 137}, {99, 247}, {5, 50}, {200, 250}};
    for (const auto& c : cases)
        EXPECT_EQ(WindowAlpha(c[0]), c[1]) << c[0];
}

TEST(OnScreenInput, KeyCaptionSizes)
{
    // At 700 x 1400 a three-character caption gets 19 against 39 for one character, while at 350 x
    // 700 lengths 1 and 5 both give 15.
    const int cases[][4] = {// h, w, caption length, size
                            {350, 700, 1, 15},
                            {350, 700, 5, 15},
                            {700, 1400, 1, 39},
                            {700, 1400, 3, 19},
                            {1000, 1500, 1, 60}};
    for (const auto& c : cases)
        EXPECT_EQ(KeyCaptionFontSize(c[0], c[1], c[2]), c[3]) << c[0] << "x" << c[1] << " len " << c[2];
}

TEST(OnScreenInput, TextLineMetrics)
{
    // 350 x 700 is the size small bounds are raised to, as the bounds test shows. With 703 the
    // panel height is 100, and the font and the top are each a quarter of the panel, 25; in the
    // small case 50 / 4 = 12.5 truncates to 12 and the line height is half the panel.
    const KeyboardMetrics m = KeyboardMetricsFor(350, 700);
    EXPECT_EQ(m.panelHeight, 50);
    EXPECT_EQ(m.lineFontSize, 12);
    EXPECT_EQ(m.lineWidth, 475);
    EXPECT_EQ(m.lineHeight, 25);
    EXPECT_EQ(m.lineTop, 12);
    const KeyboardMetrics big = KeyboardMetricsFor(703, 1400);
    EXPECT_EQ(big.panelHeight, 100);
    EXPECT_EQ(big.lineFontSize, 25);
    EXPECT_EQ(big.lineTop, 25);
}

TEST(OnScreenInput, LayoutsAndCaptions)
{
    // With the first argument true the name is 00000409 whatever the second argument is. Otherwise
    // the low 16 bits of the second argument are written as eight hex digits: 1049 is 0x419, and
    // 0x04090422 keeps 0x0422.
    EXPECT_EQ(KeyboardLayoutName(KeyboardLanguage(true, 1049)), QStringLiteral("00000409"));
    EXPECT_EQ(KeyboardLayoutName(KeyboardLanguage(false, 1049)), QStringLiteral("00000419"));
    EXPECT_EQ(KeyboardLayoutName(KeyboardLanguage(false, 0x04090422)), QStringLiteral("00000422"));
    // With 1033 (0x409) as the first layout the second one is returned; with 1058 the first one is
    // kept.
    EXPECT_EQ(LayoutAfterClose(1033, 1049), 1049);
    EXPECT_EQ(LayoutAfterClose(1058, 1049), 1058);
    // A leading ^ or ¨ is kept alone and what follows it is dropped; other text stays whole.
    EXPECT_EQ(KeyCaptionText(QStringLiteral("^6")), QStringLiteral("^"));
    EXPECT_EQ(KeyCaptionText(QStringLiteral("¨x")), QStringLiteral("¨"));
    EXPECT_EQ(KeyCaptionText(QStringLiteral("ab")), QStringLiteral("ab"));
}

TEST(OnScreenInput, WindowBoundsKeepTheMinimumSize)
{
    kirvo::records::WindowBounds b{10, 20, 100, 200}; // left, top, height, width
    // Stored sizes below 700 x 350 are raised to that size while the position is kept.
    KeyboardGeometry g = KeyboardGeometryFrom(b);
    EXPECT_EQ(g.left, 10);
    EXPECT_EQ(g.top, 20);
    EXPECT_EQ(g.width, 700);
    EXPECT_EQ(g.height, 350);
    // StoreKeyboardSize takes the height and then the width, and StoreKeyboardPosition takes the
    // top and then the left, as the values read back show.
    StoreKeyboardSize(b, 500, 900);
    StoreKeyboardPosition(b, 30, 40);
    g = KeyboardGeometryFrom(b);
    EXPECT_EQ(g.width, 900);
    EXPECT_EQ(g.height, 500);
    EXPECT_EQ(g.top, 30);
    EXPECT_EQ(g.left, 40);
}
