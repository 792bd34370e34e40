#pragma once
// Operator access, the kiosk lockdown and on-screen input put together for
// the main window, so that the window needs one object and a few calls:
//
//   access_ = new WindowAccess(this, station_, dialogs_, Timer("Timer_AutVihRP"),
//                              settingsTabs_, [this] { return inputLayout_; });
//   access_->Access().resetTitle = [this] { UpdateTitle(); };
//   passwordGuard = [this](app::Guarded w) { return access_->PassModeGuard(w); };
//   actionMenu    = [this] { return access_->ActionMenu(); };
//   Timer_VihodAdm → access_->OperatorLogin(false);  Home choice 1 → OperatorLogin(true)
//   after FillSettingsPage → access_->AfterFillSettingsPage();
//   the kiosk lockdown at start → access_->StartLockdown();
//   ShowTaskBar(show) → access_->ShowTaskBar(show);
//   settings applied / shut-down → access_->UpdateAutostart();
//   Timer_ViklPC → access_->SwitchOffTick(timer, closeRunningGame);
//   destructor → access_->Release();
#include "app/access.h"
#include "app/startup.h"
#include "ui/access/accessprompts.h"
#include "ui/access/accesstimer.h"
#include "ui/access/actionmenu.h"
#include "ui/access/kiosklockdown.h"
#include "ui/settings/staffpage.h"

#include <QObject>
#include <functional>
#include <memory>

class QTabWidget;
class QTimer;

namespace kirvo::ui {

class WindowAccess : public QObject {
    Q_OBJECT
public:
    WindowAccess(QWidget* window, app::Station& station, Dialogs& dialogs, QTimer* autoExitTimer,
                 QTabWidget* settingsTabs, std::function<int()> inputLayout, QObject* parent = nullptr,
                 std::function<void(int)> storeInputLayout = {});
    ~WindowAccess() override;

    // The guard of the cash desk or the settings (true: open); the settings
    // take the master access code of kirvo.ini too.
    bool PassModeGuard(app::Guarded which);
    // Any of the five guards (game start, day closing, clearing the cash...).
    bool PassGuard(app::Guard g);
    // TAForm18: 0 for none, 1 to 5.
    int ActionMenu();
    void OperatorLogin(bool logOut);

    void AfterFillSettingsPage();
    // The kiosk lockdown at start: Check_OtklFunKlWin and Check_NeOtbrPanPusk.
    void StartLockdown();
    void ShowTaskBar(bool show);
    // Check_AutoZagr: the autostart entry for the running program.
    void UpdateAutostart();
    // One run of Timer_ViklPC: the running game closed, entry 2 written, the
    // power-off asked for; the timer then repeats every 30 seconds.
    void SwitchOffTick(QTimer* timer, const std::function<void()>& closeRunningGame);
    // The power-off of the station; unset: KioskLockdown::PowerOff.
    std::function<bool()> powerOff;
    // Undone when the window is destroyed.
    void Release();

    app::OperatorAccess& Access() { return *access_; }
    KioskLockdown& Lockdown() { return *lockdown_; }
    StaffPage* Staff() { return staff_; }
    WindowAccessPrompts& Prompts() { return *prompts_; }

private:
    QWidget* window_;
    app::Station& st_;
    Dialogs& dialogs_;
    std::unique_ptr<WindowAccessPrompts> prompts_;
    std::unique_ptr<WindowAccessTimer> timer_;
    std::unique_ptr<app::OperatorAccess> access_;
    KioskLockdown* lockdown_;
    StaffPage* staff_ = nullptr;
};

} // namespace kirvo::ui
