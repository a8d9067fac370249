#pragma once
// What the X window manager is asked and told: whether it carries out a
// full-screen request, and the window's legacy name.
struct SDL_Window;

// False on an X display without an EWMH window manager (a bare X server such
// as Xvfb), where a full-screen request is never honoured; true elsewhere.
bool WindowManagerDoesFullScreen(SDL_Window* window);

// Sets the legacy name (WM_NAME and WM_ICON_NAME) of an X window as the
// standard text property (Latin-1, else compound text), which window managers
// and tools that read no _NET_WM_NAME decode; nothing on other video drivers.
void SetLegacyWindowName(SDL_Window* window, const char* utf8);

// The room a window manager's frame takes around the window, in pixels.
struct FrameExtents {
  int left = 0, right = 0, top = 0, bottom = 0;
};
// The frame the window manager gives (or will give) the window: nothing on an
// X display without a window manager; what it says when asked (_NET_FRAME_EXTENTS,
// requested before the window is mapped); false when that is not known.
bool WindowFrameExtents(SDL_Window* window, FrameExtents& extents);
