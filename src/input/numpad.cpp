/*
 * A NumericPad keeps a display string, a fresh flag, a pending operation and the amount. Buttons
 * go through Press and physical keys through Key, and both end in Digit, Sign, Step or Ok. Ok
 * either applies the pending operation to the amount or replaces the amount with the displayed
 * number, then closes the pad. Once closed, neither pad takes further input. The PasswordPad
 * follows the same fresh/closed pattern but only collects digits.
 */
#include "input/numpad.h"

#include "app/digits.h"
#include "money/amounts.h"

#include <algorithm>
#include <cmath>

namespace kirvo::input {

// On an unknown code, *mode is left untouched.
bool PadModeFromCode(const QString& code, PadMode* mode)
{
    if (code == QLatin1String("st"))
        *mode = PadMode::Price;
    else if (code == QLatin1String("id"))
        *mode = PadMode::CashInOut;
    else if (code == QLatin1String("so"))
        *mode = PadMode::Payment;
    else
        return false;
    return true;
}

QString PadModeCode(PadMode mode)
{
    switch (mode) {
    case PadMode::Price: return QStringLiteral("st");
    case PadMode::CashInOut: return QStringLiteral("id");
    case PadMode::Payment: return QStringLiteral("so");
    }
    return {};
}

int WindowAlpha(int opacityPercent)
{
    // For example, 20 gives 50, 55 gives 137 and 100 gives 250.
    const int p = std::clamp(opacityPercent, 20, 100);
    // p × 2.5 in whole numbers: p × 5 / 2, cut toward zero.
    return p * 5 / 2;
}

// ---------------------------------------------------------------------------
// Numeric pad

NumericPad::NumericPad(PadMode mode, double startAmount)
    : mode_(mode)
    , amount_(startAmount)
{
    // fresh_ starts true, so the first digit replaces this display rather than appending to it.
    display_ = mode == PadMode::Payment ? QStringLiteral("0") : money::FormatMoney(startAmount);
}

bool NumericPad::Enabled(PadButton b) const
{
    switch (b) {
    case PadButton::PlusOne:
    case PadButton::MinusOne:
    case PadButton::PlusTen:
    case PadButton::MinusTen:
    case PadButton::Plus:
    case PadButton::Minus:
    case PadButton::Del: return mode_ != PadMode::Payment;
    default: return true;
    }
}

double NumericPad::Number() const
{
    // Only one leading sign is stripped, so "+12.5" reads as 12.5, and a bare "+" leaves nothing,
    // giving -1.
    QString t = display_.trimmed();
    if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    if (t.isEmpty())
        return -1;
    return money::ParseAmount(t);
}

bool NumericPad::PointAllowed() const
{
    // One point per number: the one being typed already has one.
    return fresh_ || !display_.contains(QLatin1Char('.'));
}

void NumericPad::Digit(QChar c)
{
    // After opening with "12.50", typing 3 gives "3", not "12.503".
    if (fresh_) {
        display_ = QString(c);
        fresh_ = false;
    } else {
        display_ += c;
    }
}

void NumericPad::Sign(PadOperation op)
{
    // While an operation is pending both signs do nothing.
    if (pending_ != PadOperation::None)
        return;
    // The display becomes just the sign, and with fresh_ cleared the operand digits append to it:
    // "+" then 5 shows "+5".
    display_ = op == PadOperation::Add ? QStringLiteral("+") : QStringLiteral("-");
    pending_ = op;
    fresh_ = false;
}

void NumericPad::Step(double delta)
{
    // A display without a number counts as 0.
    double v = std::max(0.0, Number()) + delta;
    if (v < 0)
        v = 0;
    display_ = money::FormatMoney(v);
    // The display now holds a plain amount: no operation is pending any more.
    pending_ = PadOperation::None;
}

void NumericPad::Ok()
{
    // With a start amount of 100, "-30" gives 70 and "-150" gives 0. A bare "+" still confirms,
    // with the amount unchanged.
    if (pending_ != PadOperation::None) {
        const double operand = Number();
        // An operand that is no number adds or takes away nothing.
        if (operand >= 0) {
            if (pending_ == PadOperation::Add)
                amount_ += operand;
            else
                amount_ = std::max(0.0, amount_ - operand);
        }
    } else {
        const double v = money::ParseAmount(display_);
        if (v < 0) {
            // No number on the display: no amount, as if closed with Escape.
            closed_ = true;
            return;
        }
        amount_ = v;
    }
    confirmed_ = true;
    closed_ = true;
}

void NumericPad::Escape()
{
    closed_ = true;
}

bool NumericPad::Press(PadButton b)
{
    if (closed_ || !Enabled(b))
        return false;
    switch (b) {
    case PadButton::Point:
        if (!PointAllowed())
            return false;
        // Without this case, the button on the fresh "0" would go through Digit and show "."
        // alone. A fresh "12.50" still becomes ".".
        if (display_ == QLatin1String("0")) {
            display_ = QStringLiteral("0.");
            fresh_ = false;
        } else {
            Digit(QLatin1Char('.'));
        }
        return true;
    case PadButton::Plus: Sign(PadOperation::Add); return false;
    case PadButton::Minus: Sign(PadOperation::Subtract); return false;
    case PadButton::PlusOne: Step(1); return true;
    case PadButton::MinusOne: Step(-1); return true;
    case PadButton::PlusTen: Step(10); return true;
    case PadButton::MinusTen: Step(-10); return true;
    // Unlike the Back key, emptying the display here leaves it blank rather than "0", but it still
    // resets fresh_ and drops the pending operation.
    case PadButton::Del:
        display_ = display_.trimmed();
        display_.chop(1);
        fresh_ = false;
        if (display_.isEmpty()) {
            fresh_ = true;
            pending_ = PadOperation::None;
        }
        return false;
    case PadButton::Ok: Ok(); return false;
    // Only D0 to D9 reach this branch; the offset from D0 gives the character, so D7 becomes '7'.
    default: Digit(QChar(u'0' + (int(b) - int(PadButton::D0)))); return true;
    }
}

NumericPad::KeyResult NumericPad::Key(int k)
{
    if (closed_)
        return KeyResult::Ignored;
    // The mode check comes first, so keys mapped to switched-off buttons report Ignored instead of
    // Taken.
    auto button = [this](PadButton b) {
        if (!Enabled(b))
            return KeyResult::Ignored;
        return Press(b) ? KeyResult::TakenWithSound : KeyResult::Taken;
    };
    // Both the top-row digits and the keypad digits map by offset onto D0 to D9.
    if (k >= vk::Key0 && k <= vk::Key9)
        return button(PadButton(int(PadButton::D0) + k - vk::Key0));
    if (k >= vk::Numpad0 && k <= vk::Numpad9)
        return button(PadButton(int(PadButton::D0) + k - vk::Numpad0));
    switch (k) {
    case vk::Decimal:
    case vk::Period:
        // Placed or appended like a digit, without the "0." of the button.
        if (!Enabled(PadButton::Point) || !PointAllowed())
            return KeyResult::Ignored;
        Digit(QLatin1Char('.'));
        return KeyResult::TakenWithSound;
    // The keypad's "+" and "-" act whether their buttons are on or not.
    case vk::Add: Sign(PadOperation::Add); return KeyResult::Taken;
    case vk::Subtract: Sign(PadOperation::Subtract); return KeyResult::Taken;
    // The keypad "*" and "/" act as +10 and −10, so they are ignored in Payment mode.
    case vk::Multiply: return button(PadButton::PlusTen);
    case vk::Divide: return button(PadButton::MinusTen);
    // These keys skip Enabled(Del) and do not trim, so they work in every mode. An emptied display
    // turns back into a fresh "0".
    case vk::Delete:
    case vk::Back:
        display_.chop(1);
        if (display_.isEmpty()) {
            display_ = QStringLiteral("0");
            fresh_ = true;
            pending_ = PadOperation::None;
        }
        return KeyResult::Taken;
    case vk::Return: Ok(); return KeyResult::Taken;
    case vk::Escape: Escape(); return KeyResult::Taken;
    default: return KeyResult::Ignored;
    }
}

// ---------------------------------------------------------------------------
// Password pad

PasswordPad::PasswordPad(const QString& preset)
    : display_(preset)
{
}

QString PasswordPad::maskedDisplay() const
{
    // One U+25CF dot per character, so a preset of four characters shows four dots.
    return QString(display_.size(), QChar(0x25CF));
}

void PasswordPad::Digit(int d)
{
    if (closed_ || d < 0 || d > 9)
        return;
    const QChar c(u'0' + d);
    // The first digit replaces the preset; later ones append.
    if (fresh_) {
        display_ = QString(c);
        fresh_ = false;
    } else {
        display_ += c;
    }
}

void PasswordPad::Enter()
{
    if (closed_)
        return;
    // The password is set only here, so after Cancel it stays empty.
    password_ = DigitsOnly(display_);
    enteredOk_ = true;
    closed_ = true;
}

void PasswordPad::Cancel()
{
    closed_ = true;
}

bool PasswordPad::Key(int k)
{
    if (closed_)
        return false;
    // Every key listed returns true; any other key is left to the caller.
    if (k >= vk::Key0 && k <= vk::Key9)
        Digit(k - vk::Key0);
    else if (k >= vk::Numpad0 && k <= vk::Numpad9)
        Digit(k - vk::Numpad0);
    else if (k == vk::Return)
        Enter();
    else if (k == vk::Escape)
        Cancel();
    else
        return false;
    return true;
}

} // namespace kirvo::input
