// Asks the X server for an EWMH window manager (the _NET_SUPPORTING_WM_CHECK
// property of the root window) and for the frame it puts around the window,
// other video drivers being trusted as they are, and sets the legacy window name.
#include "platform/sdl/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

bool WindowManagerDoesFullScreen(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == 0) return false;
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                        &type, &format, &items, &after, &data);
  const bool found = status == Success && items == 1 && data != nullptr;
  if (data) XFree(data);
  return found;
}

void SetLegacyWindowName(SDL_Window* window, const char* utf8) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  // SDL writes the UTF-8 bytes as Latin-1 there: a Japanese title reads as mojibake.
  char* list[] = {const_cast<char*>(utf8)};
  XTextProperty property{};
  if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &property) < Success) return;
  XSetWMName(display, info.info.x11.window, &property);
  XSetWMIconName(display, info.info.x11.window, &property);
  XFree(property.value);
  XFlush(display);
}

namespace {

// The four numbers of _NET_FRAME_EXTENTS on the window; false while it has none.
bool ReadFrameExtents(Display* display, Window window, Atom property, FrameExtents& extents) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format,
                                        &items, &after, &data) == Success &&
                     items == 4 && format == 32 && data;
  if (found) {
    const long* values = reinterpret_cast<const long*>(data);
    extents = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]), static_cast<int>(values[2]),
                           static_cast<int>(values[3])};
  }
  if (data) XFree(data);
  return found;
}

} // namespace

bool WindowFrameExtents(SDL_Window* window, FrameExtents& extents) {
  extents = FrameExtents{};
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return false;
    extents = FrameExtents{left, right, top, bottom};
    return true;
  }
  if (!WindowManagerDoesFullScreen(window)) return true; // no window manager: no frame
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  const Atom property = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
  if (ReadFrameExtents(display, xwindow, property, extents)) return true;
  // Asked of the window manager before the window is mapped, as EWMH provides.
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xwindow;
  request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
  request.xclient.format = 32;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(display);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < deadline) {
    XSync(display, False);
    if (ReadFrameExtents(display, xwindow, property, extents)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}
