#pragma once
// The operator's action menu TAForm18 (Home key).
//
//   int choice = ShowActionMenu(window, settings, dialogs);  // 0 to 5
#include "app/access.h"

#include <QDialog>

class QPushButton;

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

} // namespace kirvo::ui
