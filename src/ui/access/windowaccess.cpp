#include "ui/access/windowaccess.h"

#include "app/station.h"
#include "records/actionlog.h"
#include "ui/input/screenkeyboard.h"
#include "ui/shell/dialogs.h"

#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace kirvo::ui {

WindowAccess::WindowAccess(QWidget* window, app::Station& station, Dialogs& dialogs, QTimer* autoExitTimer,
                           QTabWidget* settingsTabs, std::function<int()> inputLayout, QObject* parent,
                           std::function<void(int)> storeInputLayout)
    : QObject(parent)
    , window_(window)
    , st_(station)
    , dialogs_(dialogs)
{
    prompts_ = std::make_unique<WindowAccessPrompts>(window, station.Settings);
    timer_ = std::make_unique<WindowAccessTimer>(autoExitTimer);
    access_ = std::make_unique<app::OperatorAccess>(station, *prompts_, *timer_);
    access_->setCaption = [window](const QString& c) { window->setWindowTitle(c); };
    access_->beep = [this] { BeepIfSound(st_.Settings); };
    access_->focusWindow = [window] {
        window->activateWindow();
        window->setFocus();
    };
    if (autoExitTimer)
        connect(autoExitTimer, &QTimer::timeout, this, [this] { access_->AutoExitFired(); });
    lockdown_ = new KioskLockdown(window, this);
    if (settingsTabs)
        staff_ = new StaffPage(settingsTabs, station, dialogs, this);
    AttachScreenInput(window, station.Settings, std::move(inputLayout), std::move(storeInputLayout));
}

WindowAccess::~WindowAccess()
{
    prompts_->StopAsking();
}

bool WindowAccess::PassModeGuard(app::Guarded which)
{
    return PassGuard(which == app::Guarded::CashDesk ? app::Guard::CashDesk : app::Guard::Settings);
}

bool WindowAccess::PassGuard(app::Guard g)
{
    return app::PassGuard(g, st_.Settings, st_.Config, *prompts_);
}

int WindowAccess::ActionMenu()
{
    return ShowActionMenu(window_, st_.Settings, dialogs_);
}

void WindowAccess::OperatorLogin(bool logOut)
{
    access_->OperatorLogin(logOut);
}

void WindowAccess::AfterFillSettingsPage()
{
    if (staff_)
        staff_->Refresh();
}

void WindowAccess::StartLockdown()
{
    const records::Settings& s = st_.Settings;
    lockdown_->Start(s.Check_OtklFunKlWin != 0, s.Check_NeOtbrPanPusk != 0);
}

void WindowAccess::ShowTaskBar(bool show)
{
    lockdown_->ShowPanels(show);
}

void WindowAccess::UpdateAutostart()
{
    KioskLockdown::UpdateAutostart(st_.Settings.Check_AutoZagr != 0);
}

void WindowAccess::SwitchOffTick(QTimer* timer, const std::function<void()>& closeRunningGame)
{
    if (timer)
        timer->setInterval(30000);
    if (closeRunningGame)
        closeRunningGame();
    records::LogAction(2);
    if (powerOff)
        powerOff();
    else
        KioskLockdown::PowerOff();
}

void WindowAccess::Release()
{
    prompts_->StopAsking();
    lockdown_->Release();
}

} // namespace kirvo::ui
