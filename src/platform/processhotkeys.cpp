/*
 * Grabs Delete and Ctrl+Space on the root window over a display connection of its own, opened on
 * the first registration, and turns the presses read from it into signals. SetRegistered opens the
 * connection and its notifier, then grabs or releases; the notifier calls ReadEvents when the
 * connection has data.
 */
#include "processhotkeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kirvo::platform {

namespace {

// Set by RecordGrabError while SetRegistered has it installed; shared by every instance.
bool grabFailed = false;

int RecordGrabError(Display*, XErrorEvent* e)
{
    if (e->error_code == BadAccess)
        grabFailed = true;
    return 0;
}

// The key with every combination of the lock modifiers.
const unsigned kLockMasks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

} // namespace

GameHotKeys::GameHotKeys(QObject* parent)
    : QObject(parent)
{
}

GameHotKeys::~GameHotKeys()
{
    SetRegistered(false);
    notifier_.reset();
    if (display_)
        XCloseDisplay(static_cast<Display*>(display_));
}

bool GameHotKeys::SetRegistered(bool on)
{
    if (on == registered_)
        return true;
    if (!display_) {
        if (!on || qEnvironmentVariableIsEmpty("DISPLAY"))
            return false;
        Display* d = XOpenDisplay(nullptr);
        if (!d)
            return false;
        display_ = d;
        deleteCode_ = XKeysymToKeycode(d, XK_Delete);
        spaceCode_ = XKeysymToKeycode(d, XK_space);
        notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(d), QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &GameHotKeys::ReadEvents);
    }
    auto* d = static_cast<Display*>(display_);
    const Window root = DefaultRootWindow(d);
    // Sends pending requests first so that earlier errors reach the previous handler, not this
    // one.
    XSync(d, False);
    grabFailed = false;
    XErrorHandler previous = XSetErrorHandler(RecordGrabError);
    // A grab matches only the exact modifier state, so each key is grabbed once for each of the
    // four CapsLock and NumLock combinations.
    for (unsigned lock : kLockMasks) {
        if (on) {
            XGrabKey(d, int(deleteCode_), lock, root, False, GrabModeAsync, GrabModeAsync);
            XGrabKey(d, int(spaceCode_), ControlMask | lock, root, False, GrabModeAsync, GrabModeAsync);
        } else {
            XUngrabKey(d, int(deleteCode_), lock, root);
            XUngrabKey(d, int(spaceCode_), ControlMask | lock, root);
        }
    }
    // Waits for the server's answers so that a BadAccess from another client's grab is recorded
    // before the handler is restored.
    XSync(d, False);
    XSetErrorHandler(previous);
    // Set even when a grab failed; only the return value reports the failure.
    registered_ = on;
    return !grabFailed;
}

void GameHotKeys::ReadEvents()
{
    auto* d = static_cast<Display*>(display_);
    while (d && XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != KeyPress)
            continue;
        // Lock bits are left out, so Delete must come with no other modifier and Space with
        // Control alone.
        const unsigned mods = e.xkey.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask);
        if (e.xkey.keycode == deleteCode_ && mods == 0)
            emit deletePressed();
        else if (e.xkey.keycode == spaceCode_ && mods == ControlMask)
            emit ctrlSpacePressed();
    }
}

} // namespace kirvo::platform
