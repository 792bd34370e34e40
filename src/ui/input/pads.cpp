/*
 * Holds the helpers both pads share: the replaceable runner that shows a pad, the building of keys
 * and of the display line, fitting the display's font to its text, and translating Qt key events
 * into the virtual key codes the pads' key tables use. Tests install a runner with SetPadRunner,
 * and RunPad then hands each prepared dialog to it instead of calling exec.
 */
#include "ui/input/pads.h"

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

PadRunner& Runner()
{
    // Created on first use; an empty function means RunPad falls back to exec.
    static PadRunner r;
    return r;
}

} // namespace

int VirtualKey(const QKeyEvent* e)
{
    // Returns 0 for any key the pads have no code for, including main-row arithmetic keys.
    const int k = e->key();
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return (keypad ? input::vk::Numpad0 : input::vk::Key0) + (k - Qt::Key_0);
    switch (k) {
    case Qt::Key_Period:
    case Qt::Key_Comma: return keypad ? input::vk::Decimal : input::vk::Period;
    case Qt::Key_Plus: return keypad ? input::vk::Add : 0;
    case Qt::Key_Minus: return keypad ? input::vk::Subtract : 0;
    case Qt::Key_Asterisk: return keypad ? input::vk::Multiply : 0;
    case Qt::Key_Slash: return keypad ? input::vk::Divide : 0;
    case Qt::Key_Delete: return input::vk::Delete;
    case Qt::Key_Backspace: return input::vk::Back;
    case Qt::Key_Return:
    case Qt::Key_Enter: return input::vk::Return;
    case Qt::Key_Escape: return input::vk::Escape;
    default: return 0;
    }
}

QPushButton* PadKey(QWidget* parent, const QString& text, int w, int h, int px, const char* colour,
                    const char* textColour)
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

namespace {

constexpr int kDisplayFontPx = 40;

// The pad's display font at `px` pixels (Arial, as the keys).
QString DisplayStyle(int px)
{
    return QStringLiteral("font-family: Arial; font-size: %1px;").arg(px);
}

} // namespace

// The display keeps its 40-pixel font while the text fits; a longer text
// (the 13 digits of the master code, a 20-digit password) gets the largest
// font that still shows it whole.
void FitDisplay(QLineEdit* d, int width)
{
    // The font shrinks in 2-pixel steps from 40 until the text fits; for a text that never fits,
    // the size ends at 10.
    int px = kDisplayFontPx;
    // The frame and the line's own margins take some of the width.
    const int room = width - 2 * d->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) - 8;
    QFont f(QStringLiteral("Arial"));
    for (; px > 10; px -= 2) {
        f.setPixelSize(px);
        if (QFontMetrics(f).horizontalAdvance(d->text()) <= room)
            break;
    }
    // The size in force lives in the kirvoFontPx property, so an unchanged size leaves the style
    // sheet alone.
    if (d->property("kirvoFontPx").toInt() != px) {
        d->setProperty("kirvoFontPx", px);
        d->setStyleSheet(DisplayStyle(px));
    }
}

QLineEdit* PadDisplay(QWidget* parent)
{
    // The line takes no focus and cannot be edited, so key presses reach the owning dialog and
    // only the pad's text appears in it.
    auto* d = new QLineEdit(parent);
    d->setObjectName(QStringLiteral("EditVCh"));
    d->setReadOnly(true);
    d->setFocusPolicy(Qt::NoFocus);
    d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->setStyleSheet(DisplayStyle(kDisplayFontPx));
    d->setProperty("kirvoFontPx", kDisplayFontPx);
    return d;
}

void SetPadRunner(PadRunner runner)
{
    Runner() = std::move(runner);
}

int RunPad(QDialog& dialog)
{
    // A runner installed by SetPadRunner replaces exec completely.
    if (Runner())
        return Runner()(dialog);
    return dialog.exec();
}

} // namespace kirvo::ui
