/*
 * Decides operator access from the settings. GuardOf picks a guard's switch and password,
 * AskPassword asks through AccessPrompts and compares digits only, and PassGuard joins the two,
 * adding the master code for the settings guard. OperatorAccess empties the Station's current
 * operator and asks until a staff password or the master code matches. It then logs the entry,
 * restarts the automatic-exit timer and calls the window hooks. ActionMenuLayoutFor derives from
 * the settings which menu buttons show and how wide the menu is.
 */
#include "app/access.h"

#include "app/startup.h"
#include "app/station.h"
#include "records/actionlog.h"

namespace kirvo::app {

namespace {
// Table code of staff members in the action log.
constexpr int kStaffTable = 6;
constexpr int kLogLogin = 93;
constexpr int kLogLogout = 94;
} // namespace

GuardSetting GuardOf(Guard g, const records::Settings& s)
{
    switch (g) {
    case Guard::Settings: return {s.CheckBox_ParolN != 0, DigitsOnly(s.PasEdit_ParolN)};
    case Guard::CashDesk: return {s.CheckBox_ParolZ != 0, DigitsOnly(s.PasEdit_ParolZ)};
    case Guard::GameStart: return {s.CheckBox_ParolZapIgr != 0, DigitsOnly(s.Password_ParolZapIgr)};
    case Guard::CloseProgram: return {s.CheckBox_ParolZakProg != 0, DigitsOnly(s.Password_ParolZakProg)};
    case Guard::DayClosing: return {s.CheckBox_ParolZakDen != 0, DigitsOnly(s.Password_ParolZakDen)};
    }
    // Reached only for a value outside the enum: guard off, empty password.
    return {};
}

bool AskPassword(bool guardOn, const QString& expected, const records::Settings& s, AccessPrompts& prompts,
                 const QString& alsoAccepted)
{
    const QString want = DigitsOnly(expected);
    const QString other = DigitsOnly(alsoAccepted);
    // The second code counts only when it is not empty, so an empty master code opens nothing.
    auto accepted = [&](const QString& entered) { return entered == want || (!other.isEmpty() && entered == other); };
    // On a touch screen the password pad asks, compared in upper case.
    if (s.CheckBox_IspSensor && guardOn) {
        const std::optional<QString> pad = prompts.PasswordPad();
        // Closing the pad refuses access.
        if (!pad)
            return true;
        return !accepted(DigitsOnly(*pad).toUpper());
    }
    // The touch-screen branch is taken only with the guard on, so a guard that is off asks nothing
    // on any station.
    if (!guardOn)
        return false;
    // The staff card when staff cards are in use, else the password dialog.
    const std::optional<QString> typed = s.CheckBox_IspPaswPK ? prompts.StaffCard() : prompts.PasswordDialog();
    if (!typed)
        return true;
    return !accepted(DigitsOnly(*typed));
}

bool PassGuard(Guard g, const records::Settings& s, const AppConfig& config, AccessPrompts& prompts)
{
    const GuardSetting gs = GuardOf(g, s);
    // Only the settings guard gets the master code as a second accepted answer.
    const QString master = g == Guard::Settings ? config.MasterAccessCode : QString();
    // AskPassword answers "refused", so the negation gives "may go ahead".
    return !AskPassword(gs.on, gs.password, s, prompts, master);
}

bool IdentificationInUse(const records::Settings& s)
{
    return s.Panel_IspDanAdm != 0 && !s.StaffList.isEmpty();
}

int FindStaffByPassword(const QList<records::AListAdm>& staff, const QString& digits)
{
    // An empty entry matches nobody, even a staff member whose stored password has no digits.
    if (digits.isEmpty())
        return -1;
    for (int i = 0; i < staff.size(); ++i)
        if (DigitsOnly(staff[i].Parol) == digits)
            return i;
    return -1;
}

OperatorAccess::OperatorAccess(Station& station, AccessPrompts& prompts, AccessTimer& autoExit)
    : st_(station)
    , prompts_(prompts)
    , timer_(autoExit)
{
}

QString OperatorAccess::AskOnce()
{
    // Counted before asking, so after the first question attempts_ is 1 and the loop starts
    // consulting MayAskAgain.
    ++attempts_;
    const records::Settings& s = st_.Settings;
    std::optional<QString> entered;
    if (s.CheckBox_IspPaswPK)
        entered = prompts_.StaffCard();
    else
        entered = prompts_.PasswordDialog();
    // A closed question gives an empty string, which the loop treats like no answer and asks
    // again.
    return entered ? DigitsOnly(*entered) : QString();
}

bool OperatorAccess::OperatorLogin(bool logOut)
{
    records::Settings& s = st_.Settings;
    attempts_ = 0;
    // The automatic exit waits for the next identification.
    timer_.Stop();
    const int mode = workMode ? workMode() : int(s.WorkMode);
    if (!IdentificationInUse(s) || mode != kModeGameWindow)
        return false;
    auto log = [this](int action, int id, const QString& name) {
        if (logAction)
            logAction(action, kStaffTable, id, name);
        else
            records::LogAction(action, kStaffTable, id, QString(), name);
    };
    if (logOut)
        log(kLogLogout, st_.CurrentOperator.ID, st_.CurrentOperator.Naim);
    // Nobody is on duty until someone is identified.
    st_.CurrentOperator = {};
    if (resetTitle)
        resetTitle();
    // No way out but a known password; only the end of the program stops
    // the questions.
    const QString master = DigitsOnly(st_.Config.MasterAccessCode);
    bool identified = false;
    while (!identified) {
        // The first question is always shown; only later ones depend on the window.
        if (attempts_ > 0 && !prompts_.MayAskAgain())
            return false;
        const QString entered = AskOnce();
        if (entered.isEmpty())
            continue;
        const int i = FindStaffByPassword(s.StaffList, entered);
        if (i >= 0) {
            st_.CurrentOperator = {s.StaffList[i].ID, s.StaffList[i].Naim};
            identified = true;
        } else if (!master.isEmpty() && entered == master) {
            identified = true;
        }
    }
    // The title names the operator on duty.
    if (resetTitle)
        resetTitle();
    if (setCaption)
        setCaption(WindowCaption(s) + QStringLiteral(" - ") + st_.CurrentOperator.Naim);
    log(kLogLogin, st_.CurrentOperator.ID, st_.CurrentOperator.Naim);
    // With the automatic exit the question comes back after its period.
    if (s.Check_AutVihRP)
        timer_.Start(s.SpinEdit_AutVihRPI * 1000);
    if (beep)
        beep();
    if (focusWindow)
        focusWindow();
    return true;
}

ActionMenuLayout ActionMenuLayoutFor(const records::Settings& s)
{
    ActionMenuLayout l;
    l.logoutVisible = IdentificationInUse(s);
    l.closeCashDayVisible = s.Check_DelatZKpriViklPC == 0;
    l.visibleButtons = 3 + int(l.logoutVisible) + int(l.closeCashDayVisible);
    // Both buttons shown: 5 buttons, 838. Logout hidden: 4 buttons, 838 - 166 = 672. Both hidden:
    // 3 buttons, 838 - 332 = 506.
    l.width = kActionMenuFullWidth - kActionMenuButtonWidth * (5 - l.visibleButtons);
    return l;
}

} // namespace kirvo::app
