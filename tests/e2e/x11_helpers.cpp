/*
 * Asks an X server about windows and sends one a close request, on behalf of the tests. Each
 * public function opens a connection of its own and closes it before returning, so no state is
 * kept between calls; window ids belong to the server and stay usable from one connection to the
 * next. The title search walks the window tree from the root and reads the titles as raw bytes,
 * while the legacy name goes through Xlib's text conversion.
 */
#include "x11_helpers.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

std::string TextProperty(::Display* d, Window w, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // The length counts 32-bit units, so at most 4096 bytes of a title are read. A missing property
  // succeeds with format 0 and gives an empty string.
  if (XGetWindowProperty(d, w, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return text;
}

// A window may be destroyed between the listing of the windows and a look at
// it; Xlib's own handler would end the process for that error. The scan only
// skips such a window.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

}  // namespace

bool SendCloseRequest(const std::string& display, unsigned long window) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

namespace {

// The mapped window with that title among the children of parent and, to the
// given depth, their children (a window manager's frames hold the windows).
unsigned long FindByTitle(::Display* d, Window parent, Atom netName, const std::string& title, int depth) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned int count = 0;
  unsigned long found = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    // A window that is not viewable is skipped together with everything below it.
    if (!XGetWindowAttributes(d, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (TextProperty(d, children[i], netName) == title || TextProperty(d, children[i], XA_WM_NAME) == title)
      found = children[i];
    else if (depth > 0)
      found = FindByTitle(d, children[i], netName, title, depth - 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

unsigned long FindTopLevelByTitle(const std::string& display, const std::string& title) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return 0;
  const auto previousHandler = XSetErrorHandler(IgnoreXError);
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  // Depth 2 covers the root's children and two levels beneath them.
  const unsigned long found = FindByTitle(d, DefaultRootWindow(d), netName, title, 2);
  // Errors of requests still under way must arrive while the ignoring handler is installed, so it
  // is restored only after the connection closes.
  XSync(d, False);
  XCloseDisplay(d);
  XSetErrorHandler(previousHandler);
  return found;
}

std::string LegacyWindowName(const std::string& display, unsigned long window) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return "?";
  std::string name = "?";
  XTextProperty property{};
  if (XGetWMName(d, window, &property) && property.value) {
    char** list = nullptr;
    int count = 0;
    // A positive result counts characters that could not be converted; the list is still usable
    // then, and only negative results are failures.
    if (Xutf8TextPropertyToTextList(d, &property, &list, &count) >= Success && list) {
      name.clear();
      for (int i = 0; i < count; ++i)
        name += list[i];
      XFreeStringList(list);
    }
    XFree(property.value);
  }
  XCloseDisplay(d);
  return name;
}

bool WindowManagerRuns(const std::string& display) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // A property of another type also returns Success but with no items, hence the count check.
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                        &count, &after, &data) == Success &&
                     count == 1;
  if (data) XFree(data);
  XCloseDisplay(d);
  return found;
}
