/*
 * Builds and runs the password pad AForm8. Its digit, CANCEL and ENTER keys and typed keys feed an
 * input::PasswordPad. After every change Refresh shows the masked text, shrinks the display font
 * to fit it, and closes the dialog when the pad is closed. ShowPasswordPad returns the password
 * only when the pad was entered.
 */
#include "ui/input/passwordpaddialog.h"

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

PasswordPadDialog::PasswordPadDialog(QWidget* parent, const QString& preset, const records::Settings& s)
    : QDialog(parent)
    , pad_(preset)
    , s_(s)
{
    setObjectName(QStringLiteral("AForm8"));
    setModal(true);
    setWindowOpacity(input::WindowAlpha(s.SpinEdit_ProzKl) / 255.0);
    // The translated text 279, with its Russian fallback, gets two trailing spaces as the window
    // title.
    setWindowTitle(GetTextOr(279, "Введите пароль") + QStringLiteral("  "));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(4);
    display_ = PadDisplay(this);
    grid->addWidget(display_, 0, 0, 1, 3);
    // Digit d sits at row 1 + (d-1)/3 and column (d-1)%3, giving 7-8-9 on the bottom digit row; 0
    // sits between CANCEL and ENTER.
    for (int d = 1; d <= 9; ++d) {
        QPushButton* k = PadKey(this, QString::number(d), 97, 97, 44);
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
    // CANCEL and ENTER change the pad's state without a beep; Refresh then accepts or rejects
    // according to it.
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

// Returns the first child button whose caption equals `caption`, or nullptr when none does.
QPushButton* PasswordPadDialog::Button(const QString& caption) const
{
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void PasswordPadDialog::Refresh()
{
    display_->setText(pad_.maskedDisplay());
    // Three keys of 97 pixels and the two gaps between them, or more once
    // laid out.
    FitDisplay(display_, std::max(display_->width(), 3 * 97 + 2 * 4));
    if (pad_.closed())
        pad_.entered() ? accept() : reject();
}

void PasswordPadDialog::keyPressEvent(QKeyEvent* e)
{
    // Keys with no code or not taken by the pad are ignored and passed on; of the taken keys, only
    // digits beep.
    const int vk = VirtualKey(e);
    if (!vk || !pad_.Key(vk)) {
        e->ignore();
        return;
    }
    if ((vk >= input::vk::Key0 && vk <= input::vk::Key9) || (vk >= input::vk::Numpad0 && vk <= input::vk::Numpad9))
        BeepIfSound(s_);
    Refresh();
}

std::optional<QString> ShowPasswordPad(QWidget* parent, const QString& preset, const records::Settings& s)
{
    PasswordPadDialog d(parent, preset, s);
    RunPad(d);
    // An unentered pad yields nullopt, which callers treat as CANCEL.
    if (!d.pad().entered())
        return std::nullopt;
    return d.pad().password();
}

} // namespace kirvo::ui
