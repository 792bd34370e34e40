/*
 * Runs touch-screen pads for amounts and digit passwords as modal dialogs, with the key logic in
 * input::NumericPad and input::PasswordPad. Each dialog builds a grid of fixed-size keys above a
 * read-only display line. A click or a mapped keyboard key goes to the pad object, then Refresh
 * copies the pad's text into the line and closes the dialog once the pad reports itself closed.
 * ShowNumericPad and ShowPasswordPad run a dialog through RunPad and read the outcome from the
 * pad, not from the dialog's return code.
 */
#include "ui/input/numpad.h"

#include "ui/shell/dialogs.h"
#include "i18n/texts.h"
#include "input/numpad.h"
#include "records/settings.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kirvo::ui {

namespace {

// A function-local static, so the runner exists from first use; an empty std::function means no
// runner is installed and RunPad falls back to exec.
PadRunner& Runner()
{
    static PadRunner r;
    return r;
}

// Treats an empty lookup or a lone em dash as having no text for `n` and then uses the given UTF-8
// literal instead.
QString TextOr(int n, const char* russian)
{
    const QString t = GetTextN(n);
    return t.isEmpty() || t == QStringLiteral("\u2014") ? QString::fromUtf8(russian) : t;
}

// Windows virtual key code of a Qt key, for the pads' key tables.
int VirtualKey(const QKeyEvent* e)
{
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    // Digits map by their offset within the main-row or keypad range; for example, keypad
    // Qt::Key_7 gives Numpad0 + 7.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (keypad ? input::vk::Numpad0 : input::vk::Key0) + (k - Qt::Key_0);
    switch (k) {
    // Period and comma both give the decimal key, so either separator types the point.
    case Qt::Key_Period:
    case Qt::Key_Comma:
        return keypad ? input::vk::Decimal : input::vk::Period;
    // The four arithmetic keys count only from the keypad; from the main row they give 0, which
    // callers read as an unmapped key.
    case Qt::Key_Plus:
        return keypad ? input::vk::Add : 0;
    case Qt::Key_Minus:
        return keypad ? input::vk::Subtract : 0;
    case Qt::Key_Asterisk:
        return keypad ? input::vk::Multiply : 0;
    case Qt::Key_Slash:
        return keypad ? input::vk::Divide : 0;
    case Qt::Key_Delete:
        return input::vk::Delete;
    case Qt::Key_Backspace:
        return input::vk::Back;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return input::vk::Return;
    case Qt::Key_Escape:
        return input::vk::Escape;
    default:
        return 0;
    }
}

// The key takes no focus and is not auto-default, so a click never moves focus off the dialog and
// Enter never fires it as a default button.
QPushButton* PadKey(QWidget* parent, const QString& text, int w, int h, int px, const char* colour = nullptr,
                    const char* textColour = nullptr)
{
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(w, h);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    QString css = QStringLiteral("font-family: Arial; font-weight: bold; font-size: %1px;").arg(px);
    if (colour)
        css += QStringLiteral("background: %1;").arg(QString::fromLatin1(colour));
    if (textColour)
        css += QStringLiteral("color: %1;").arg(QString::fromLatin1(textColour));
    b->setStyleSheet(css);
    return b;
}

// The display's normal font size; FitDisplay only ever shrinks from here.
constexpr int kDisplayFontPx = 40;

// The pad's display font at `px` pixels (Arial, as the keys).
QString DisplayStyle(int px)
{
    return QStringLiteral("font-family: Arial; font-size: %1px;").arg(px);
}

// The display keeps its 40-pixel font while the text fits; a longer text
// (the 13 digits of the master code, a 20-digit password) gets the largest
// font that still shows it whole.
void FitDisplay(QLineEdit* d, int width)
{
    int px = kDisplayFontPx;
    // The frame and the line's own margins take some of the width.
    const int room = width - 2 * d->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 8;
    QFont f(QStringLiteral("Arial"));
    // Steps down 2 pixels at a time from 40 and stops at the first size whose text width fits; if
    // none fits, the loop exits with px at 10, a size it never measured.
    for (; px > 10; px -= 2) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(d->text()) <= room)
            break;
    }
    // The size in force is kept in the kirvoFontPx property, so the style sheet is rewritten only
    // when the size actually changes.
    if (d->property("kirvoFontPx").toInt() != px) {
        d->setProperty("kirvoFontPx", px);
        d->setStyleSheet(DisplayStyle(px));
    }
}

QLineEdit* PadDisplay(QWidget* parent)
{
    // The line is read-only and takes no focus, so typed keys reach the dialog's keyPressEvent and
    // its text changes only through Refresh.
    auto* d = new QLineEdit(parent);
    d->setObjectName(QStringLiteral("EditVCh"));
    d->setReadOnly(true);
    d->setFocusPolicy(Qt::NoFocus);
    d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->setStyleSheet(DisplayStyle(kDisplayFontPx));
    d->setProperty("kirvoFontPx", kDisplayFontPx);
    return d;
}

} // namespace

void SetPadRunner(PadRunner runner)
{
    Runner() = std::move(runner);
}

int RunPad(QDialog& dialog)
{
    // An installed runner replaces exec entirely; its return value is passed through, but both
    // Show functions ignore it.
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

// ---------------------------------------------------------------------------

NumericPadDialog::NumericPadDialog(QWidget* parent, input::PadMode mode, double amount, const records::Settings& s,
                                   const QString& caption)
    : QDialog(parent), pad_(mode, amount), s_(s)
{
    setObjectName(QStringLiteral("AForm7"));
    setModal(true);
    // WindowAlpha's value is divided by 255 to give Qt's fractional opacity.
    setWindowOpacity(input::WindowAlpha(s.SpinEdit_ProzKl) / 255.0);
    QString title = caption;
    if (title.isEmpty())
        title = mode == input::PadMode::Payment ? QStringLiteral("Экранная клавиатура  ") : TextOr(694, "Стоимость");
    setWindowTitle(title);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    display_ = PadDisplay(this);
    // The display spans columns 1 to 3; column 0 below it holds the +1/-1/+10/-10 keys.
    grid->addWidget(display_, 0, 1, 1, 3);
    using B = input::PadButton;
    // Each key is 81 pixels high and is stored in buttons_ under its PadButton value, so Button()
    // can return it; its click sends that value to Press.
    auto add = [&](B b, const QString& text, int row, int col, int w, int px, const char* bg = nullptr,
                   const char* fg = nullptr) {
        QPushButton* k = PadKey(this, text, w, 81, px, bg, fg);
        grid->addWidget(k, row, col);
        buttons_.insert(int(b), k);
        connect(k, &QPushButton::clicked, this, [this, b] { Press(b); });
    };
    // Rows run 7-8-9, 4-5-6, 1-2-3 as on a calculator; each caption is the button's offset from
    // D0.
    const B digits[3][3] = {{B::D7, B::D8, B::D9}, {B::D4, B::D5, B::D6}, {B::D1, B::D2, B::D3}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            add(digits[r][c], QString::number(int(digits[r][c]) - int(B::D0)), r + 1, c + 1, 97, 44);
    add(B::PlusOne, QStringLiteral("+1"), 1, 0, 121, 44);
    add(B::MinusOne, QStringLiteral("-1"), 2, 0, 121, 44);
    add(B::PlusTen, QStringLiteral("+10"), 3, 0, 121, 44);
    add(B::MinusTen, QStringLiteral("-10"), 4, 0, 121, 44);
    add(B::Point, QStringLiteral("."), 4, 1, 97, 44);
    add(B::D0, QStringLiteral("0"), 4, 2, 97, 44);
    // OK and Del use a 29-pixel caption so their longer text fits the 97-pixel key.
    add(B::Ok, QStringLiteral("OK"), 4, 3, 97, 29, "lime");
    add(B::Plus, QStringLiteral("+"), 5, 1, 97, 44);
    add(B::Minus, QStringLiteral("-"), 5, 2, 97, 44);
    add(B::Del, QStringLiteral("Del"), 5, 3, 97, 29, "black", "white");
    // The pad decides, per mode, which keys are usable; this is set once, at construction.
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.value()->setEnabled(pad_.Enabled(B(it.key())));
    // Refresh runs before the dialog is shown, so the display starts with the pad's text for the
    // initial amount.
    Refresh();
    BeepIfSound(s_);
}

void NumericPadDialog::Refresh()
{
    display_->setText(pad_.display());
    // The pad's confirmed flag chooses between accept and reject, and it is the same flag
    // ShowNumericPad reads afterwards.
    if (pad_.closed())
        pad_.confirmed() ? accept() : reject();
}

void NumericPadDialog::Press(input::PadButton b)
{
    // Beeps only when the pad's Press returns true; the display is refreshed either way.
    if (pad_.Press(b))
        BeepIfSound(s_);
    Refresh();
}

void NumericPadDialog::keyPressEvent(QKeyEvent* e)
{
    const int vk = VirtualKey(e);
    // An unmapped key and a key the pad ignores are both passed on with ignore(), so Qt can offer
    // them to the parent widget.
    const auto r = vk ? pad_.Key(vk) : input::NumericPad::KeyResult::Ignored;
    if (r == input::NumericPad::KeyResult::Ignored) {
        e->ignore();
        return;
    }
    // Any other taken result refreshes silently.
    if (r == input::NumericPad::KeyResult::TakenWithSound)
        BeepIfSound(s_);
    Refresh();
}

bool ShowNumericPad(QWidget* parent, input::PadMode mode, double& amount, const records::Settings& s,
                    const QString& caption)
{
    NumericPadDialog d(parent, mode, amount, s, caption);
    RunPad(d);
    // The caller's `amount` is written only after confirmation, so cancelling leaves it as it was.
    if (!d.pad().confirmed())
        return false;
    amount = d.pad().amount();
    return true;
}

// ---------------------------------------------------------------------------

PasswordPadDialog::PasswordPadDialog(QWidget* parent, const QString& preset, const records::Settings& s)
    : QDialog(parent), pad_(preset), s_(s)
{
    // The password pad: a display above a 3x3 grid of digit keys, with CANCEL, 0 and ENTER on the
    // bottom row.
    setObjectName(QStringLiteral("AForm8"));
    setModal(true);
    setWindowOpacity(input::WindowAlpha(s.SpinEdit_ProzKl) / 255.0);
    setWindowTitle(TextOr(279, "Введите пароль") + QStringLiteral("  "));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    display_ = PadDisplay(this);
    grid->addWidget(display_, 0, 0, 1, 3);
    for (int d = 1; d <= 9; ++d) {
        QPushButton* k = PadKey(this, QString::number(d), 97, 97, 44);
        // Digit d goes to row 1 + (d-1)/3 and column (d-1)%3; for example, 1 lands at (1,0), 5 at
        // (2,1) and 9 at (3,2).
        grid->addWidget(k, 1 + (d - 1) / 3, (d - 1) % 3);
        connect(k, &QPushButton::clicked, this, [this, d] {
            pad_.Digit(d);
            BeepIfSound(s_);
            Refresh();
        });
    }
    QPushButton* cancel = PadKey(this, QStringLiteral("CANCEL"), 97, 97, 20, "red", "white");
    QPushButton* zero = PadKey(this, QStringLiteral("0"), 97, 97, 44);
    QPushButton* enter = PadKey(this, QStringLiteral("ENTER"), 97, 97, 20, "lime");
    grid->addWidget(cancel, 4, 0);
    grid->addWidget(zero, 4, 1);
    grid->addWidget(enter, 4, 2);
    connect(zero, &QPushButton::clicked, this, [this] {
        pad_.Digit(0);
        BeepIfSound(s_);
        Refresh();
    });
    // CANCEL and ENTER do not beep, unlike the digit keys; the pad's state after each call decides
    // whether Refresh closes the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] {
        pad_.Cancel();
        Refresh();
    });
    connect(enter, &QPushButton::clicked, this, [this] {
        pad_.Enter();
        Refresh();
    });
    Refresh();
    BeepIfSound(s_);
}

// Finds a key by its visible caption among all child buttons and returns the first match, or
// nullptr when none has that text.
QPushButton* PasswordPadDialog::Button(const QString& caption) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void PasswordPadDialog::Refresh()
{
    // Only the pad's masked text is shown, never the digits themselves.
    display_->setText(pad_.maskedDisplay());
    // Three keys of 97 pixels and the two gaps between them, or more once
    // laid out.
    FitDisplay(display_, std::max(display_->width(), 3 * 97 + 2 * 4));
    if (pad_.closed())
        pad_.entered() ? accept() : reject();
}

void PasswordPadDialog::keyPressEvent(QKeyEvent* e)
{
    const int vk = VirtualKey(e);
    // The pad's Key returns whether it took the key; untaken or unmapped keys are passed on to the
    // parent.
    if (!vk || !pad_.Key(vk)) {
        e->ignore();
        return;
    }
    // Only digit keys, from either row, beep.
    if ((vk >= input::vk::Key0 && vk <= input::vk::Key9) || (vk >= input::vk::Numpad0 && vk <= input::vk::Numpad9))
        BeepIfSound(s_);
    Refresh();
}

std::optional<QString> ShowPasswordPad(QWidget* parent, const QString& preset, const records::Settings& s)
{
    PasswordPadDialog d(parent, preset, s);
    RunPad(d);
    // Returns nullopt unless the pad was entered; a closed dialog alone is not enough.
    if (!d.pad().entered())
        return std::nullopt;
    return d.pad().password();
}

} // namespace kirvo::ui
