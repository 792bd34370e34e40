/*
 * Takes and gives back the whole keyboard for one window on a display the caller owns, flushing
 * the connection after each request.
 */
#include "platform/x11keyboard.h"

#include <X11/Xlib.h>

namespace kirvo::platform {

bool HoldX11Keyboard(void* display, unsigned long window)
{
    auto* dpy = static_cast<Display*>(display);
    if (!dpy || !window)
        return false;
    const int r = XGrabKeyboard(dpy, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(dpy);
    return r == GrabSuccess;
}

void ReleaseX11Keyboard(void* display)
{
    auto* dpy = static_cast<Display*>(display);
    if (!dpy)
        return;
    XUngrabKeyboard(dpy, CurrentTime);
    XFlush(dpy);
}

} // namespace kirvo::platform
