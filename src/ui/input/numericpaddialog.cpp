/*
 * Shows a modal on-screen numeric pad: a display and a grid of buttons in front of an
 * input::NumericPad, which holds the value and the rules. Every button click and every mapped key
 * goes to the pad. Refresh then shows the pad's display text, and once the pad reports closed it
 * ends the dialog, accepting or rejecting by the pad's confirmed flag. ShowNumericPad runs the
 * dialog and writes the amount back only when confirmed.
 */
#include "ui/input/numericpaddialog.h"

#include "i18n/texts.h"
#include "input/numpad.h"
#include "records/settings.h"
#include "ui/input/pads.h"
#include "ui/shell/dialogs.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kirvo::ui {

NumericPadDialog::NumericPadDialog(QWidget* parent, input::PadMode mode, double amount, const records::Settings& s,
                                   const QString& caption)
    : QDialog(parent)
    , pad_(mode, amount)
    , s_(s)
{
    setObjectName(QStringLiteral("AForm7"));
    setModal(true);
    // WindowAlpha's value is divided by 255 to give Qt's 0.0..1.0 opacity.
    setWindowOpacity(input::WindowAlpha(s.SpinEdit_ProzKl) / 255.0);
    QString title = caption;
    // An empty caption picks a default by mode: Payment gets text 763 plus two spaces, any other
    // mode text 694.
    if (title.isEmpty())
        title = mode == input::PadMode::Payment ? GetTextOr(763, "Экранная клавиатура") + QStringLiteral("  ")
                                                : GetTextOr(694, "Стоимость");
    setWindowTitle(title);

    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    display_ = PadDisplay(this);
    grid->addWidget(display_, 0, 1, 1, 3);
    using B = input::PadButton;
    // Each key is stored in buttons_ under its PadButton value so its enabled state can be set
    // from the pad; w and px go to PadKey with a fixed 81.
    auto add = [&](B b, const QString& text, int row, int col, int w, int px, const char* bg = nullptr,
                   const char* fg = nullptr) {
        QPushButton* k = PadKey(this, text, w, 81, px, bg, fg);
        grid->addWidget(k, row, col);
        buttons_.insert(int(b), k);
        connect(k, &QPushButton::clicked, this, [this, b] { Press(b); });
    };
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
    add(B::Ok, QStringLiteral("OK"), 4, 3, 97, 29, "lime");
    add(B::Plus, QStringLiteral("+"), 5, 1, 97, 44);
    add(B::Minus, QStringLiteral("-"), 5, 2, 97, 44);
    add(B::Del, QStringLiteral("Del"), 5, 3, 97, 29, "black", "white");
    // Enabled states are set once from the pad here; presses do not change them afterwards.
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it)
        it.value()->setEnabled(pad_.Enabled(B(it.key())));
    Refresh();
    BeepIfSound(s_);
}

void NumericPadDialog::Refresh()
{
    display_->setText(pad_.display());
    if (pad_.closed())
        pad_.confirmed() ? accept() : reject();
}

void NumericPadDialog::Press(input::PadButton b)
{
    // The beep sounds only when the pad reports the press as taken.
    if (pad_.Press(b))
        BeepIfSound(s_);
    Refresh();
}

void NumericPadDialog::keyPressEvent(QKeyEvent* e)
{
    const int vk = VirtualKey(e);
    // A key with no virtual-key code (vk 0) or one the pad ignores is passed on to the parent
    // through ignore().
    const auto r = vk ? pad_.Key(vk) : input::NumericPad::KeyResult::Ignored;
    if (r == input::NumericPad::KeyResult::Ignored) {
        e->ignore();
        return;
    }
    if (r == input::NumericPad::KeyResult::TakenWithSound)
        BeepIfSound(s_);
    Refresh();
}

bool ShowNumericPad(QWidget* parent, input::PadMode mode, double& amount, const records::Settings& s,
                    const QString& caption)
{
    NumericPadDialog d(parent, mode, amount, s, caption);
    RunPad(d);
    // On cancel `amount` is left unchanged, e.g. 50 in and a rejected pad leaves 50.
    if (!d.pad().confirmed())
        return false;
    amount = d.pad().amount();
    return true;
}

} // namespace kirvo::ui
