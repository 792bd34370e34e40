#pragma once
// A test's own connection to an X server: the windows it makes (a dock like a
// desktop panel, a plain window) and what it asks the server and the window
// manager. Kept free of X11 headers so that they meet neither Qt nor gtest.
#include <string>
#include <vector>

namespace kirvo::test {

class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    bool ok() const { return dpy_ != nullptr; }

    // A window of type _NET_WM_WINDOW_TYPE_DOCK along the bottom edge.
    unsigned long MakeDock(int screenWidth, int screenHeight);
    // A plain window with a title.
    unsigned long MakeWindow(const std::string& title);
    bool Mapped(unsigned long w);
    // The window manager's _NET_SUPPORTING_WM_CHECK is on the root window.
    bool WindowManagerRunning();
    unsigned long ActiveWindow();
    // _NET_CLIENT_LIST_STACKING, bottom to top.
    std::vector<unsigned long> Stacking();
    // Whether this client could take the key (keysym, X modifiers) on the root
    // window: false while another client holds it. Let go at once.
    bool CanGrabKey(unsigned long keysym, unsigned modifiers);
    // Whether this client could take the whole keyboard; let go at once.
    bool CanGrabKeyboard();
    void Sync();

private:
    void* dpy_ = nullptr;
};

} // namespace kirvo::test
