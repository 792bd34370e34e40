#pragma once
// The password questions of operator access as windows, for
// app::OperatorAccess and app::PassGuard.
//
//   WindowAccessPrompts prompts(window, settings);
//   if (app::PassGuard(app::Guard::CashDesk, s, config, prompts)) ...
#include "app/access.h"

#include <functional>
#include <optional>

class QWidget;

namespace kirvo::ui {

// The questions of operator access as windows: the password pad on a touch
// screen, PasswordDialog1 (a masked line; on a touch screen the password pad
// instead, as a touch station has no keyboard) and the staff card (the card
// entry dialog in its staff use).
class WindowAccessPrompts : public app::AccessPrompts {
public:
    WindowAccessPrompts(QWidget* parent, const records::Settings& s)
        : parent_(parent)
        , s_(s)
    {
    }
    std::optional<QString> PasswordPad() override;
    std::optional<QString> PasswordDialog() override;
    std::optional<QString> StaffCard() override;
    bool MayAskAgain() override;
    // The identification loop stops asking (the program is closing).
    void StopAsking() { stopped_ = true; }
    // The card entry dialog for staff identification (the code read, nullopt
    // when cancelled); the main window sets it.
    void SetStaffCard(std::function<std::optional<QString>()> ask) { staffCard_ = std::move(ask); }

private:
    std::optional<QString> AskLine(const QString& objectName, const QString& title, const QString& prompt);
    QWidget* parent_;
    const records::Settings& s_;
    bool stopped_ = false;
    std::function<std::optional<QString>()> staffCard_;
};

} // namespace kirvo::ui
