#pragma once
// The numeric pad AForm7 and the password pad AForm8 without their windows:
// what every button and physical key does to the display, and what the pads
// hand back to their callers.
#include <QString>

namespace kirvo::input {

// The three modes of the numeric pad, by their codes "st", "id" and "so".
enum class PadMode {
    Price,     // "st": prices of a game
    CashInOut, // "id": withdrawal and deposit amounts
    Payment,   // "so": the cash and cashless fields of the payment dialog
};
// "st", "id", "so"; anything else is no mode (false).
bool PadModeFromCode(const QString& code, PadMode* mode);
QString PadModeCode(PadMode mode);

// The alpha value (0 transparent, 255 opaque) of the pads and the keyboard:
// trunc(percent × 2.5), the percent taken within 20 to 100.
int WindowAlpha(int opacityPercent);

enum class PadOperation { None, Add, Subtract };

// Buttons of the numeric pad.
enum class PadButton {
    D0,
    D1,
    D2,
    D3,
    D4,
    D5,
    D6,
    D7,
    D8,
    D9,
    Point,
    Plus,
    Minus,
    PlusOne,
    MinusOne,
    PlusTen,
    MinusTen,
    Del,
    Ok,
};

// Virtual key codes of the physical keys the pads take.
namespace vk {
inline constexpr int Back = 8, Return = 13, Escape = 27, Delete = 46;
inline constexpr int Key0 = 48, Key9 = 57, Numpad0 = 96, Numpad9 = 105;
inline constexpr int Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111, Period = 190;
} // namespace vk

// The numeric pad while it is open.
class NumericPad {
public:
    // Opening: not confirmed, fresh, no operation; the display is
    // FormatMoney(amount) in "st" and "id", "0" in "so".
    NumericPad(PadMode mode, double startAmount);

    PadMode mode() const { return mode_; }
    const QString& display() const { return display_; }
    bool fresh() const { return fresh_; }
    PadOperation pending() const { return pending_; }

    // The step keys, "+", "-" and "Del" work in "st" and "id" only; "." in
    // every mode.
    bool Enabled(PadButton b) const;

    // A button. Returns whether it gives the click sound (digits, ".", the
    // step keys). A disabled button does nothing.
    bool Press(PadButton b);
    // A physical key (virtual key code). A key of a button the mode switches
    // off is not taken, except the keypad's "+" and "-", which act in every
    // mode.
    enum class KeyResult { Ignored, Taken, TakenWithSound };
    KeyResult Key(int virtualKey);
    void Escape();

    // After OK or Escape the pad is closed.
    bool closed() const { return closed_; }
    bool confirmed() const { return confirmed_; }
    // The result: the start amount until OK.
    double amount() const { return amount_; }

private:
    void Digit(QChar c);
    void Ok();
    void Step(double delta);
    void Sign(PadOperation op);
    // The number the display shows without a leading sign; -1 when none.
    double Number() const;
    bool PointAllowed() const;

    PadMode mode_;
    double amount_;
    QString display_;
    bool fresh_ = true;
    PadOperation pending_ = PadOperation::None;
    bool closed_ = false;
    bool confirmed_ = false;
};

// The password pad while it is open.
class PasswordPad {
public:
    // Opening: fresh, the entered password empty, the display the preset.
    explicit PasswordPad(const QString& preset = QString());

    const QString& display() const { return display_; }
    // The display as the pad shows it: one dot per character.
    QString maskedDisplay() const;
    // Digit d (0 to 9): replaces the display when fresh, else appended.
    void Digit(int d);
    void Enter();  // the entered password = the display's digits; closed
    void Cancel(); // closed; the entered password stays empty
    // A physical key: digits of both rows, Enter, Escape. Returns whether taken.
    bool Key(int virtualKey);

    bool closed() const { return closed_; }
    bool entered() const { return enteredOk_; }
    // The entered password (empty after CANCEL).
    const QString& password() const { return password_; }

private:
    QString display_;
    QString password_;
    bool fresh_ = true;
    bool closed_ = false;
    bool enteredOk_ = false;
};

} // namespace kirvo::input
