#pragma once
// The operator's action menu TAForm18 (Home key) and the window side of
// operator access: the password questions and the automatic-exit timer that
// app::OperatorAccess and app::PassGuard work with.
//
//   int choice = ShowActionMenu(window, settings, dialogs);  // 0 to 5
//   WindowAccessPrompts prompts(window, settings);
//   if (app::PassGuard(app::Guard::CashDesk, s, config, prompts)) ...
#include "app/access.h"

#include <QDialog>

class QPushButton;
class QTimer;

namespace kirvo {
class Dialogs;
}

namespace kirvo::ui {

class ActionMenuDialog : public QDialog {
    Q_OBJECT
public:
    ActionMenuDialog(QWidget* parent, const records::Settings& s, Dialogs& dialogs);
    app::MenuChoice choice() const { return choice_; }
    QPushButton* Button(const char* objectName) const;
    // Presses a button as a click does (switch-off asks first).
    void Choose(app::MenuChoice c);

private:
    Dialogs& dialogs_;
    app::MenuChoice choice_ = app::MenuChoice::None;
};

// Opens the menu modally; the choice (0 for none, Escape).
int ShowActionMenu(QWidget* parent, const records::Settings& s, Dialogs& dialogs);

// The questions of operator access as windows: the password pad on a touch
// screen, PasswordDialog1 (a masked line; on a touch screen the password pad
// instead, as a touch station has no keyboard) and the staff card (the card
// code typed or read by a reader that types).
class WindowAccessPrompts : public app::AccessPrompts {
public:
    WindowAccessPrompts(QWidget* parent, const records::Settings& s) : parent_(parent), s_(s) {}
    std::optional<QString> PasswordPad() override;
    std::optional<QString> PasswordDialog() override;
    std::optional<QString> StaffCard() override;
    bool MayAskAgain() override;
    // The identification loop stops asking (the program is closing).
    void StopAsking() { stopped_ = true; }

private:
    std::optional<QString> AskLine(const QString& objectName, const QString& title, const QString& prompt);
    QWidget* parent_;
    const records::Settings& s_;
    bool stopped_ = false;
};

// Timer_AutVihRP as the automatic-exit timer of operator access.
class WindowAccessTimer : public app::AccessTimer {
public:
    explicit WindowAccessTimer(QTimer* timer) : timer_(timer) {}
    void Start(int intervalMs) override;
    void Stop() override;
    bool Active() const override;

private:
    QTimer* timer_;
};

} // namespace kirvo::ui
