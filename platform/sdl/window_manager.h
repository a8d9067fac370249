#pragma once
// Whether a window manager will carry out the window's full-screen request.
struct SDL_Window;

// False on an X display without an EWMH window manager (a bare X server such
// as Xvfb), where a full-screen request is never honoured; true elsewhere.
bool WindowManagerDoesFullScreen(SDL_Window* window);
