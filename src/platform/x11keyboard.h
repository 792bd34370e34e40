#pragma once
// The keyboard of an X11 display held by one of the program's windows: key
// events for the program's own windows arrive as usual, nothing reaches the
// window manager or any other client. Kept apart so that the X11 headers
// meet no Qt header.
namespace kirvo::platform {

// `display` is the program's Xlib display (Qt's own connection), `window`
// the X window id. True when the keyboard is held now.
bool HoldX11Keyboard(void* display, unsigned long window);
void ReleaseX11Keyboard(void* display);

} // namespace kirvo::platform
