// kirvo-kiosk-guard: the part of the kiosk lockdown that must outlive the
// program. Started by the program with a pipe on its standard input; it
// grabs the switching and closing keys on the root window and hides the
// desktop's panels and docks on request. When the pipe closes (the program
// ended, normally or not) or on SIGTERM/SIGINT/SIGHUP it maps the panels
// again, lets the keys go and ends.
//
//   kirvo-kiosk-guard [--grab-keys] [--hide-panels] [--note FILE]
//
// Commands, one per line on standard input: "hide", "show", "quit".
// Answers on standard output: "ready grabbed=N failed=NAME,NAME", "hidden N",
// "shown N".
// FILE lists the hidden panels while they are hidden, so that a later start
// can map them again after this process was killed outright.
#include "platform/kioskpolicy.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

volatile sig_atomic_t g_stop = 0;
int g_errors = 0;

int CountErrors(Display*, XErrorEvent*)
{
    ++g_errors;
    return 0;
}

void OnSignal(int)
{
    g_stop = 1;
}

struct Guard {
    Display* dpy = nullptr;
    Window root = 0;
    Atom wmType = 0, dockType = 0;
    std::vector<Window> hidden;
    bool hiding = false;
    std::string note;
    struct Grab {
        int keycode;
        unsigned mods;
    };
    std::vector<Grab> grabs;

    bool IsDock(Window w)
    {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        bool dock = false;
        if (XGetWindowProperty(dpy, w, wmType, 0, 32, False, XA_ATOM, &type, &format, &n, &after, &data) == Success
            && data) {
            if (format == 32) {
                const Atom* atoms = reinterpret_cast<const Atom*>(data);
                for (unsigned long i = 0; i < n; ++i)
                    dock = dock || atoms[i] == dockType;
            }
            XFree(data);
        }
        return dock;
    }

    // Docks among the root's children and their children (the clients
    // inside the frames of a reparenting window manager).
    void FindDocks(Window w, int depth, std::vector<Window>& out)
    {
        Window r, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &r, &parent, &kids, &n))
            return;
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a;
            if (!XGetWindowAttributes(dpy, kids[i], &a))
                continue;
            if (IsDock(kids[i])) {
                if (a.map_state != IsUnmapped)
                    out.push_back(kids[i]);
            } else if (depth > 0) {
                FindDocks(kids[i], depth - 1, out);
            }
        }
        if (kids)
            XFree(kids);
    }

    void WriteNote()
    {
        if (note.empty())
            return;
        if (hidden.empty()) {
            unlink(note.c_str());
            return;
        }
        const std::string tmp = note + ".tmp";
        if (FILE* f = fopen(tmp.c_str(), "w")) {
            for (Window w : hidden)
                fprintf(f, "%lx\n", static_cast<unsigned long>(w));
            fflush(f);
            fsync(fileno(f));
            fclose(f);
            rename(tmp.c_str(), note.c_str());
        }
    }

    // Panels a killed guard left hidden.
    void RecoverFromNote()
    {
        if (note.empty())
            return;
        if (FILE* f = fopen(note.c_str(), "r")) {
            unsigned long w;
            while (fscanf(f, "%lx", &w) == 1)
                XMapWindow(dpy, static_cast<Window>(w));
            fclose(f);
            XSync(dpy, False);
            unlink(note.c_str());
        }
    }

    int Hide()
    {
        hiding = true;
        std::vector<Window> docks;
        FindDocks(root, 1, docks);
        for (Window w : docks) {
            XUnmapWindow(dpy, w);
            if (std::find(hidden.begin(), hidden.end(), w) == hidden.end())
                hidden.push_back(w);
        }
        XSync(dpy, False);
        WriteNote();
        return int(docks.size());
    }

    int Show()
    {
        hiding = false;
        const int n = int(hidden.size());
        for (Window w : hidden)
            XMapWindow(dpy, w);
        XSync(dpy, False);
        hidden.clear();
        WriteNote();
        return n;
    }

    void GrabKeys(int& ok, std::string& failed)
    {
        using namespace kirvo::platform;
        const unsigned locks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};
        for (const KeyCombo& k : SwallowedKeys()) {
            const int keycode = k.keysym ? XKeysymToKeycode(dpy, k.keysym) : AnyKey;
            if (keycode == 0)
                continue;
            std::vector<unsigned> modSets;
            if (k.modifiers & kModAny) {
                modSets.push_back(AnyModifier);
            } else if (k.keysym == 0) {
                // Any key with Super, whatever else is held.
                for (unsigned extra : {0u, unsigned(ShiftMask), unsigned(ControlMask), unsigned(Mod1Mask),
                                       unsigned(ShiftMask | ControlMask), unsigned(ShiftMask | Mod1Mask),
                                       unsigned(ControlMask | Mod1Mask), unsigned(ShiftMask | ControlMask | Mod1Mask)})
                    for (unsigned l : locks)
                        modSets.push_back(Mod4Mask | extra | l);
            } else {
                for (unsigned l : locks)
                    modSets.push_back(k.modifiers | l);
            }
            g_errors = 0;
            for (unsigned m : modSets) {
                XGrabKey(dpy, keycode, m, root, False, GrabModeAsync, GrabModeAsync);
                grabs.push_back({keycode, m});
            }
            XSync(dpy, False);
            if (g_errors) {
                // Another client (the window manager) holds it; the program's
                // keyboard grab covers it while its window is active.
                if (!failed.empty())
                    failed += ',';
                failed += k.name;
            } else {
                ++ok;
            }
        }
    }

    void UngrabKeys()
    {
        for (const Grab& g : grabs)
            XUngrabKey(dpy, g.keycode, g.mods, root);
        grabs.clear();
        XSync(dpy, False);
    }

    // A panel mapped while the panels are hidden is hidden too.
    void OnEvent(const XEvent& e)
    {
        if (!hiding || e.type != MapNotify)
            return;
        std::vector<Window> docks;
        if (IsDock(e.xmap.window)) {
            docks.push_back(e.xmap.window);
        } else {
            FindDocks(e.xmap.window, 0, docks);
        }
        if (docks.empty())
            return;
        for (Window w : docks) {
            XUnmapWindow(dpy, w);
            if (std::find(hidden.begin(), hidden.end(), w) == hidden.end())
                hidden.push_back(w);
        }
        XSync(dpy, False);
        WriteNote();
    }
};

void Say(const std::string& s)
{
    const std::string line = s + "\n";
    ssize_t off = 0;
    while (off < ssize_t(line.size())) {
        const ssize_t n = write(STDOUT_FILENO, line.data() + off, line.size() - off);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        off += n;
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool grabKeys = false, hidePanels = false;
    Guard g;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--grab-keys"))
            grabKeys = true;
        else if (!strcmp(argv[i], "--hide-panels"))
            hidePanels = true;
        else if (!strcmp(argv[i], "--note") && i + 1 < argc)
            g.note = argv[++i];
    }
    struct sigaction sa { };
    sa.sa_handler = OnSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);

    g.dpy = XOpenDisplay(nullptr);
    if (!g.dpy) {
        Say("no-display");
        return 2;
    }
    XSetErrorHandler(CountErrors);
    g.root = DefaultRootWindow(g.dpy);
    g.wmType = XInternAtom(g.dpy, "_NET_WM_WINDOW_TYPE", False);
    g.dockType = XInternAtom(g.dpy, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XSelectInput(g.dpy, g.root, SubstructureNotifyMask);
    g.RecoverFromNote();

    int ok = 0;
    std::string failed;
    if (grabKeys)
        g.GrabKeys(ok, failed);
    if (hidePanels)
        g.Hide();
    Say("ready grabbed=" + std::to_string(ok) + " failed=" + failed);

    std::string pending;
    const int xfd = ConnectionNumber(g.dpy);
    while (!g_stop) {
        while (XPending(g.dpy)) {
            XEvent e;
            XNextEvent(g.dpy, &e);
            g.OnEvent(e);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {xfd, POLLIN, 0}};
        const int r = poll(fds, 2, 1000);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents & (POLLERR | POLLHUP))
            break; // the X server went away: nothing left to put back
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buf[256];
            const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the program is gone
            pending.append(buf, size_t(n));
            size_t nl;
            bool quit = false;
            while ((nl = pending.find('\n')) != std::string::npos) {
                const std::string cmd = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (cmd == "hide")
                    Say("hidden " + std::to_string(g.Hide()));
                else if (cmd == "show")
                    Say("shown " + std::to_string(g.Show()));
                else if (cmd == "quit")
                    quit = true;
            }
            if (quit)
                break;
        }
    }
    g.Show();
    g.UngrabKeys();
    XCloseDisplay(g.dpy);
    return 0;
}
