/*
 * Turns the kiosk rules into plain functions: a fixed table of key combinations kept from the
 * desktop and the test of a key press against it, the cursor rule, the text and file of the XDG
 * autostart entry, and a power-off request to logind over the system bus. No state is kept beyond
 * the table, which is built once on first use.
 */
#include "platform/kioskpolicy.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <X11/keysym.h>

namespace kirvo::platform {

namespace {
// Only these four modifiers count; CapsLock, NumLock and every other bit are masked off, so a
// combination matches whatever lock keys are on.
constexpr unsigned kRelevant = kModShift | kModControl | kModAlt | kModSuper;
}

const QList<KeyCombo>& SwallowedKeys()
{
    // Built on the first call and shared by every caller; IsSwallowed walks it in order and stops
    // at the first match.
    static const QList<KeyCombo> keys = {
        // Switching and closing programs.
        {XK_Tab, kModAlt, "Alt+Tab"},
        {XK_Tab, kModAlt | kModShift, "Alt+Shift+Tab"},
        {XK_Escape, kModAlt, "Alt+Esc"},
        {XK_Escape, kModControl, "Ctrl+Esc"},
        {XK_F4, kModAlt, "Alt+F4"},
        {XK_space, kModAlt, "Alt+Space"},
        {XK_Super_L, kModAny, "Super (left)"},
        {XK_Super_R, kModAny, "Super (right)"},
        {XK_Menu, kModAny, "Menu"},
        {0, kModSuper, "Super+key"},
        // Task managers, run dialogs, terminals, log-out of the desktops.
        {XK_Delete, kModControl | kModAlt, "Ctrl+Alt+Del"},
        {XK_Escape, kModControl | kModShift, "Ctrl+Shift+Esc"},
        {XK_Escape, kModControl | kModAlt, "Ctrl+Alt+Esc"},
        {XK_t, kModControl | kModAlt, "Ctrl+Alt+T"},
        {XK_BackSpace, kModControl | kModAlt, "Ctrl+Alt+Backspace"},
        {XK_F1, kModAlt, "Alt+F1"},
        {XK_F2, kModAlt, "Alt+F2"},
        {XK_F3, kModAlt, "Alt+F3"},
        // Workspace switching.
        {XK_Left, kModControl | kModAlt, "Ctrl+Alt+Left"},
        {XK_Right, kModControl | kModAlt, "Ctrl+Alt+Right"},
        {XK_Up, kModControl | kModAlt, "Ctrl+Alt+Up"},
        {XK_Down, kModControl | kModAlt, "Ctrl+Alt+Down"},
    };
    return keys;
}

bool IsSwallowed(uint32_t keysym, unsigned modifiers)
{
    const unsigned mods = modifiers & kRelevant;
    for (const KeyCombo& k : SwallowedKeys()) {
        // A keysym of 0 stands for every key: a press with any of its modifiers held counts, here
        // Super with any key.
        if (k.keysym == 0) {
            if (mods & k.modifiers)
                return true;
            continue;
        }
        if (k.keysym != keysym)
            continue;
        // Entries marked kModAny match with any modifiers; the others need exactly their set, so
        // Alt+Shift+Tab matches only its own entry and not Alt+Tab. Example: Tab with Alt and
        // NumLock (Mod2) gives mods = Alt and matches Alt+Tab.
        if ((k.modifiers & kModAny) || mods == k.modifiers)
            return true;
    }
    return false;
}

bool CursorShown(bool touchScreen, bool cursorSetting)
{
    // The cursor is hidden only on a touch screen with the setting off.
    return !touchScreen || cursorSetting;
}

// ---------------------------------------------------------------------------

QString AutostartFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is ignored and ~/.config used instead.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString AutostartPath(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(kAutostartName) + QStringLiteral(".desktop"));
}

namespace {

// A value of a desktop entry: backslashes, new lines and tabs escaped.
QString EntryValue(const QString& v)
{
    QString r;
    for (const QChar c : v) {
        if (c == QLatin1Char('\\'))
            r += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            r += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            r += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            r += QStringLiteral("\\r");
        else
            r += c;
    }
    return r;
}

// An argument of the Exec key: in double quotes, with ", `, $ and \ escaped;
// a % is doubled (field codes).
QString ExecArgument(const QString& a)
{
    QString r = QStringLiteral("\"");
    for (const QChar c : a) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            r += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            r += QLatin1Char('%');
        r += c;
    }
    return r + QLatin1Char('"');
}

} // namespace

QString AutostartEntry(const QString& program, const QString& workingFolder)
{
    const QString name = QString::fromLatin1(kAutostartName);
    QString e;
    e += QStringLiteral("[Desktop Entry]\n");
    e += QStringLiteral("Type=Application\n");
    e += QStringLiteral("Name=") + name + QLatin1Char('\n');
    e += QStringLiteral("Comment=") + name + QLatin1Char('\n');
    // Two escaping layers in this order: first the Exec quoting, then the value escaping of the
    // entry, so a $ in the path ends as two backslashes and the $, and one backslash ends as four.
    e += QStringLiteral("Exec=") + EntryValue(ExecArgument(program)) + QLatin1Char('\n');
    e += QStringLiteral("Path=") + EntryValue(workingFolder) + QLatin1Char('\n');
    e += QStringLiteral("Terminal=false\n");
    e += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return e;
}

bool UpdateAutostart(bool on, const QString& program, const QString& workingFolder, const QString& folder)
{
    const QString path = AutostartPath(folder);
    if (!on)
        return !QFile::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(folder))
        return false;
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves an earlier entry as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(AutostartEntry(program, workingFolder).toUtf8());
    return f.commit();
}

bool RequestPowerOff()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without a system bus connection nothing is sent and the result is false.
    if (!bus.isConnected())
        return false;
    QDBusInterface logind(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                          QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!logind.isValid())
        return false;
    // interactive = false: no password question; the policy of the station
    // must allow the user to power off (a local kiosk session does).
    const QDBusMessage reply = logind.call(QStringLiteral("PowerOff"), false);
    // Only a normal reply counts; an error reply, such as a refusal by the policy, or a failed
    // call gives false.
    return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace kirvo::platform
