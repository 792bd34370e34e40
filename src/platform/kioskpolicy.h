#pragma once
// The kiosk lockdown of a Linux/X11 station as rules without the system:
// which key combinations are kept from the desktop, whether the mouse cursor
// shows, and the autostart entry.
//
// How the lockdown is built:
//  * panels and docks (windows of type _NET_WM_WINDOW_TYPE_DOCK) are unmapped
//    and mapped again, also when a panel appears later;
//  * the switching and closing keys are grabbed on the root window, so the
//    window manager and the desktop never see them, and while the program's
//    own window is active it holds the whole keyboard (which also beats
//    the window manager's own key bindings);
//  * the full-screen window stays above every other window;
//  * both run in a small guard process (kirvo-kiosk-guard) that the program
//    starts and talks to over a pipe: when the program ends in any way, even
//    killed, the pipe closes and the guard puts the panels back and lets the
//    keys go. A guard that was itself killed leaves a note file, and the next
//    start puts back what the note lists.
#include <QList>
#include <QString>
#include <cstdint>

namespace kirvo::platform {

// Modifier bits as X11 names them.
enum KeyModifier : unsigned {
    kModShift = 1u << 0,
    kModControl = 1u << 2,
    kModAlt = 1u << 3,   // Mod1
    kModSuper = 1u << 6, // Mod4
    kModAny = 1u << 15,  // AnyModifier
};

// A key combination kept from the desktop: a keysym (0 = any key) and the
// modifiers that must be held.
struct KeyCombo {
    uint32_t keysym = 0;
    unsigned modifiers = 0;
    const char* name = "";
};

// Alt+Tab, Alt+Shift+Tab, Alt+Esc, Ctrl+Esc, Alt+F4, Alt+Space, both Super
// keys (with or without other keys), and the usual task-manager, run-dialog,
// terminal, workspace and log-out shortcuts of the desktops.
const QList<KeyCombo>& SwallowedKeys();
// Whether a key press with these X11 modifier bits and keysym is one of
// them (lock keys ignored). The window's own key handler uses it too.
bool IsSwallowed(uint32_t keysym, unsigned modifiers);

// The mouse cursor rule: shown when CheckBox_Kursor is on or the station is
// not a touch screen.
bool CursorShown(bool touchScreen, bool cursorSetting);

// ---------------------------------------------------------------------------
// Autostart: an XDG autostart entry "Kirvo 2.17.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart).

inline constexpr char kAutostartName[] = "Kirvo 2.17";
QString AutostartFolder();
QString AutostartPath(const QString& folder = AutostartFolder());
// The entry for `program` (full path), started in `workingFolder`.
QString AutostartEntry(const QString& program, const QString& workingFolder);
// With `on`, the entry is written (folder created when missing); without,
// the file is deleted. Best effort: returns whether it worked.
bool UpdateAutostart(bool on, const QString& program, const QString& workingFolder,
                     const QString& folder = AutostartFolder());

// ---------------------------------------------------------------------------
// Switching the station off: the system's power manager (logind over the
// system bus, org.freedesktop.login1.Manager.PowerOff). Returns whether the
// request was accepted. Never asks the user.
bool RequestPowerOff();

} // namespace kirvo::platform
