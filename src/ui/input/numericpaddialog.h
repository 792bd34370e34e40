#pragma once
// The numeric pad AForm7: touch-screen input of amounts. The key logic is
// input/numpad.h.
//
//   double amount = price;
//   if (ShowNumericPad(parent, input::PadMode::Price, amount, settings)) ...
#include "input/numpad.h"

#include <QDialog>
#include <QHash>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kirvo::records {
struct Settings;
}

namespace kirvo::ui {

class NumericPadDialog : public QDialog {
    Q_OBJECT
public:
    // `caption` empty: the mode's own (text 694, or "Экранная клавиатура  ").
    NumericPadDialog(QWidget* parent, input::PadMode mode, double amount, const records::Settings& s,
                     const QString& caption = QString());
    const input::NumericPad& pad() const { return pad_; }
    QPushButton* Button(input::PadButton b) const { return buttons_.value(int(b)); }
    QLineEdit* Display() const { return display_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Press(input::PadButton b);
    void Refresh();
    input::NumericPad pad_;
    const records::Settings& s_;
    QLineEdit* display_;
    QHash<int, QPushButton*> buttons_;
};

// Opens the pad modally; true when confirmed (OK), `amount` is then the result.
bool ShowNumericPad(QWidget* parent, input::PadMode mode, double& amount, const records::Settings& s,
                    const QString& caption = QString());

} // namespace kirvo::ui
