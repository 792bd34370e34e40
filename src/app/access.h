#pragma once
// Operator access without its windows: the password guards of the work
// modes and of the sensitive actions, the password question in its three
// forms (password pad on a touch screen, staff card, password dialog), the
// identification of the operator on duty in the game window with its
// automatic exit, and the choices of the action menu.
//
// The window side gives the questions (AccessPrompts) and the automatic-exit
// timer (AccessTimer); tests give scripted ones and a test clock.
#include "app/appconfig.h"
#include "app/digits.h"
#include "records/settings.h"

#include <QString>
#include <functional>
#include <optional>

namespace kirvo::app {

struct Station;

// The five guards of the settings.
enum class Guard {
    Settings,     // CheckBox_ParolN, PasEdit_ParolN: entering the settings
    CashDesk,     // CheckBox_ParolZ, PasEdit_ParolZ: entering the cash desk
    GameStart,    // CheckBox_ParolZapIgr, Password_ParolZapIgr: starting a game
    CloseProgram, // CheckBox_ParolZakProg, Password_ParolZakProg: stored, asked nowhere yet
    DayClosing,   // CheckBox_ParolZakDen, Password_ParolZakDen: closing the cash
                  // day, clearing the cash and the order history
};

struct GuardSetting {
    bool on = false;
    QString password; // digits only
};
GuardSetting GuardOf(Guard g, const records::Settings& s);

// The questions of operator access. Each returns what the operator entered;
// std::nullopt when the window was closed without an answer (CANCEL, Escape)
// or the program is ending.
class AccessPrompts {
public:
    virtual ~AccessPrompts() = default;
    // The password pad of a touch-screen station, empty preset; the digits
    // entered (ENTER) or nullopt (CANCEL).
    virtual std::optional<QString> PasswordPad() = 0;
    // PasswordDialog1: title text 279 "Введите пароль", prompt text 208
    // "Пароль" and ": "; the text typed.
    virtual std::optional<QString> PasswordDialog() = 0;
    // The card dialog in its staff identification form: the card code read.
    virtual std::optional<QString> StaffCard() = 0;
    // The identification of the operator on duty asks again and again; the
    // window says here whether it may (false once the program is ending).
    virtual bool MayAskAgain() { return true; }
};

// Asks for a password when the guard is on. Returns true when access is
// REFUSED (the guarded action must not happen). On a touch screen with the
// guard on the password pad asks, and access is refused unless its digits
// equal the expected password (in upper case); with the guard off nothing
// is asked and nothing refused; otherwise the staff card dialog (staff cards
// on) or the password dialog asks, and its digits must equal the expected
// password.
// `alsoAccepted` (the master access code at the settings entry) opens too.
// A closed question refuses; wrong passwords give no message.
bool AskPassword(bool guardOn, const QString& expected, const records::Settings& s, AccessPrompts& prompts,
                 const QString& alsoAccepted = QString());

// The guard of one action: true when the action may go ahead. The settings
// guard accepts the master access code of kirvo.ini too (an empty code in
// kirvo.ini accepts nothing).
bool PassGuard(Guard g, const records::Settings& s, const AppConfig& config, AccessPrompts& prompts);

// The automatic-exit timer Timer_AutVihRP (a repeating window timer).
class AccessTimer {
public:
    virtual ~AccessTimer() = default;
    virtual void Start(int intervalMs) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

// Whether identification in the game window is in effect: Panel_IspDanAdm
// on and the staff list not empty.
bool IdentificationInUse(const records::Settings& s);

// The operator on duty and the identification loop.
class OperatorAccess {
public:
    OperatorAccess(Station& station, AccessPrompts& prompts, AccessTimer& autoExit);

    // What the window does around it; every hook may be left empty.
    std::function<int()> workMode;                  // WorkMode; default: the settings'
    std::function<void()> resetTitle;               // UpdateTitle of the window
    std::function<void(const QString&)> setCaption; // the main window caption
    std::function<void()> beep;                     // BeepIfSound
    std::function<void()> focusWindow;
    // The action log; default: records::LogAction with the staff name as
    // the entry's context.
    std::function<void(int action, int table, int id, const QString& context)> logAction;

    // OperatorLogin: stops the automatic exit; with identification in the
    // game window, logs the previous operator out (entry 94 when `logOut`),
    // empties CurrentOperator and asks (pad, card or dialog) until a staff
    // password or the master access code is given; the caption gets " - "
    // and the name, entry 93 is written and the automatic exit starts again
    // when it is on. Returns whether somebody was identified (false when
    // nothing was asked or the window stopped the questions).
    bool OperatorLogin(bool logOut);

    // Timer_AutVihRP fired: the operator is asked again (with logout).
    void AutoExitFired() { OperatorLogin(true); }
    // The settings or the cash desk mode is entered.
    void StopAutoExit() { timer_.Stop(); }

    // How many times the question was shown in the last OperatorLogin.
    int LastAttempts() const { return attempts_; }

private:
    QString AskOnce();
    Station& st_;
    AccessPrompts& prompts_;
    AccessTimer& timer_;
    int attempts_ = 0;
};

// The staff member whose password equals `digits`; -1 when none (an empty
// password matches nobody).
int FindStaffByPassword(const QList<records::AListAdm>& staff, const QString& digits);

// ---------------------------------------------------------------------------
// The action menu TAForm18.

enum class MenuChoice { None = 0, Logout = 1, CloseCashDay = 2, CashDesk = 3, Settings = 4, SwitchOff = 5 };

struct ActionMenuLayout {
    bool logoutVisible = true;       // ButtonLabel_VihodAdm
    bool closeCashDayVisible = true; // ButtonLabel_Zakrit_Kassa
    int visibleButtons = 5;
    int width = 838; // 838, 166 less per hidden button
};
inline constexpr int kActionMenuButtonWidth = 166;
inline constexpr int kActionMenuFullWidth = 838;
// The logout button is hidden without identification or without staff; the
// cash-day button when the cash day is closed at switch-off anyway.
ActionMenuLayout ActionMenuLayoutFor(const records::Settings& s);

} // namespace kirvo::app
