#pragma once
// The password pad AForm8: touch-screen input of digit passwords. The key
// logic is input/numpad.h.
//
//   std::optional<QString> pw = ShowPasswordPad(parent, QString(), settings);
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

} // namespace kirvo::ui
