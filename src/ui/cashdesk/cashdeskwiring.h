#pragma once
// The cash desk page joined to the station's main window: the page and its
// tool bar, the cash totals rebuilt at start, and what the cash desk needs
// from the rest of the station (the game session's history writer, the
// settings file, the fiscal registrar, the mail, the status bar, the
// server's closings).
//
//   cashDesk_ = AttachCashDesk(*this, &access_->Prompts());  // before Start
namespace kirvo::app {
class AccessPrompts;
}

namespace kirvo::ui {

class CashDeskPage;
class MainWindow;

CashDeskPage* AttachCashDesk(MainWindow& window, app::AccessPrompts* prompts);

} // namespace kirvo::ui
