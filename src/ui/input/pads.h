#pragma once
// What the numeric pad and the password pad share: how a pad is run (tests
// answer it without a person), its display line and its key codes.
#include <QDialog>
#include <functional>

class QKeyEvent;
class QLineEdit;
class QPushButton;
class QString;
class QWidget;

namespace kirvo::ui {

// Tests answer the pads without a person: the runner gets the prepared
// dialog and returns its result (QDialog::exec by default).
using PadRunner = std::function<int(QDialog& dialog)>;
void SetPadRunner(PadRunner runner);
int RunPad(QDialog& dialog);

// The pads' display line "EditVCh": read-only, right-aligned, 40-pixel font.
QLineEdit* PadDisplay(QWidget* parent);
// A longer text gets the largest font that still shows it whole in `width`.
void FitDisplay(QLineEdit* display, int width);
// A pad key of w x h pixels with a bold Arial caption of px pixels, in the
// given background and text colours (CSS names; null keeps the style's).
QPushButton* PadKey(QWidget* parent, const QString& text, int w, int h, int px, const char* colour = nullptr,
                    const char* textColour = nullptr);
// The Windows virtual key code of a Qt key, for the pads' key tables.
int VirtualKey(const QKeyEvent* e);

} // namespace kirvo::ui
