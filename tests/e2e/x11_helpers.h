#pragma once
// Small Xlib helpers for the real-window tests: what a window manager sends
// when the player clicks a window's close button, and finding a top-level
// window by its UTF-8 title (boxes set only a UTF-8 title, which xdotool
// cannot match). Kept apart from the tests because the X11 headers define
// names like None.
#include <string>

// Sends WM_DELETE_WINDOW to window on display (":N"); false when the display cannot be opened.
bool SendCloseRequest(const std::string& display, unsigned long window);
// A mapped top-level window (or one in a window manager's frame) whose
// _NET_WM_NAME or WM_NAME is title; 0 when there is none.
unsigned long FindTopLevelByTitle(const std::string& display, const std::string& title);
// The window's legacy name (WM_NAME) decoded to UTF-8 as a window manager reads it (its type says how:
// STRING is Latin-1, COMPOUND_TEXT and UTF8_STRING carry any text); "?" when it cannot be read.
std::string LegacyWindowName(const std::string& display, unsigned long window);
// Whether the display has an EWMH window manager running.
bool WindowManagerRuns(const std::string& display);
