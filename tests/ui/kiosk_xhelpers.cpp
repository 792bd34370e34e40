/*
 * Implements the test's own X11 client: it opens a separate display connection, creates mapped
 * windows on the root, reads the window lists the window manager keeps on the root window, and
 * checks whether key or keyboard grabs are free. The display is kept untyped and cast back through
 * D() in each method. Window-making methods end with XSync, so the server has handled them before
 * the test asks about them.
 */
#include "kiosk_xhelpers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kirvo::test {

namespace {
// Shared by every XClient, since XSetErrorHandler sets one handler for the whole process.
int g_errors = 0;
// Replaces Xlib's default handler, which prints and exits, so a failed request only raises the
// count.
int CountErrors(Display*, XErrorEvent*)
{
    ++g_errors;
    return 0;
}
Display* D(void* p)
{
    return static_cast<Display*>(p);
}
} // namespace

XClient::XClient(const std::string& display)
{
    dpy_ = XOpenDisplay(display.c_str());
    if (dpy_)
        XSetErrorHandler(CountErrors);
}

XClient::~XClient()
{
    if (dpy_)
        XCloseDisplay(D(dpy_));
}

void XClient::Sync()
{
    XSync(D(dpy_), False);
}

unsigned long XClient::MakeDock(int sw, int sh)
{
    Display* d = D(dpy_);
    // Full width and 32 pixels high, with its top at sh - 32: on a 1280x800 screen it covers y 768
    // to 799.
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, sh - 32, sw, 32, 0, 0, 0x336699);
    const Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE", False);
    const Atom dock = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DOCK", False);
    // The type is set before mapping, so the window manager treats the window as a dock when it
    // first handles it.
    XChangeProperty(d, w, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&dock), 1);
    XStoreName(d, w, "test panel");
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

unsigned long XClient::MakeWindow(const std::string& title)
{
    Display* d = D(dpy_);
    const Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 50, 400, 300, 0, 0, 0xeeeeee);
    XStoreName(d, w, title.c_str());
    XMapWindow(d, w);
    XSync(d, False);
    return w;
}

bool XClient::Mapped(unsigned long w)
{
    XWindowAttributes a;
    g_errors = 0;
    // A window that no longer exists makes this call fail (the error is counted), and it then
    // reads as not mapped.
    if (!XGetWindowAttributes(D(dpy_), w, &a))
        return false;
    return a.map_state != IsUnmapped;
}

namespace {
std::vector<unsigned long> WindowList(Display* d, const char* prop)
{
    std::vector<unsigned long> out;
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads up to 1024 32-bit items from the root window; when the property is absent there is
    // nothing to copy and the list stays empty.
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, prop, False), 0, 1024, False, XA_WINDOW, &type,
                           &format, &n, &after, &data)
            == Success
        && data) {
        const auto* ws = reinterpret_cast<const unsigned long*>(data);
        out.assign(ws, ws + n);
        XFree(data);
    }
    return out;
}
} // namespace

bool XClient::WindowManagerRunning()
{
    return !WindowList(D(dpy_), "_NET_SUPPORTING_WM_CHECK").empty();
}

unsigned long XClient::ActiveWindow()
{
    const auto l = WindowList(D(dpy_), "_NET_ACTIVE_WINDOW");
    // Zero means there is no active window.
    return l.empty() ? 0 : l.front();
}

std::vector<unsigned long> XClient::Stacking()
{
    return WindowList(D(dpy_), "_NET_CLIENT_LIST_STACKING");
}

bool XClient::CanGrabKey(unsigned long keysym, unsigned modifiers)
{
    Display* d = D(dpy_);
    const int kc = XKeysymToKeycode(d, keysym);
    g_errors = 0;
    XGrabKey(d, kc, modifiers, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    // A grab held by another client is refused with an asynchronous error; the sync makes it reach
    // CountErrors before g_errors is read.
    XSync(d, False);
    const bool ok = g_errors == 0;
    XUngrabKey(d, kc, modifiers, DefaultRootWindow(d));
    XSync(d, False);
    return ok;
}

bool XClient::CanGrabKeyboard()
{
    Display* d = D(dpy_);
    // XGrabKeyboard returns its status directly, so no error counting is needed; the ungrab runs
    // either way.
    const int r = XGrabKeyboard(d, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync, CurrentTime);
    XUngrabKeyboard(d, CurrentTime);
    XSync(d, False);
    return r == GrabSuccess;
}

} // namespace kirvo::test
