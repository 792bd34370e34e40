#pragma once
// The numeric pad AForm7 and the password pad AForm8 (touch-screen input of
// amounts and digit passwords). The key logic is input/numpad.h.
//
//   double amount = price;
//   if (ShowNumericPad(parent, input::PadMode::Price, amount, settings)) ...
//   std::optional<QString> pw = ShowPasswordPad(parent, QString(), settings);
#include "input/numpad.h"

#include <QDialog>
#include <functional>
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

class PasswordPadDialog : public QDialog {
    Q_OBJECT
public:
    PasswordPadDialog(QWidget* parent, const QString& preset, const records::Settings& s);
    const input::PasswordPad& pad() const { return pad_; }
    QLineEdit* Display() const { return display_; }
    QPushButton* Button(const QString& caption) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Refresh();
    input::PasswordPad pad_;
    const records::Settings& s_;
    QLineEdit* display_;
};

// The entered digits after ENTER; nullopt after CANCEL.
std::optional<QString> ShowPasswordPad(QWidget* parent, const QString& preset, const records::Settings& s);

// Tests answer the pads without a person: the runner gets the prepared
// dialog and returns its result (QDialog::exec by default).
using PadRunner = std::function<int(QDialog& dialog)>;
void SetPadRunner(PadRunner runner);
int RunPad(QDialog& dialog);

} // namespace kirvo::ui
