#pragma once
// The player's own folders as the desktop names them (xdg-user-dirs).
#include <string>

// The pictures folder (XDG_PICTURES_DIR of $XDG_CONFIG_HOME/user-dirs.dirs,
// "$HOME/Pictures" when that file does not name one), with a trailing '/',
// or "" when it is not an existing folder. The home folder itself never counts:
// user-dirs sets a folder to $HOME to switch it off.
std::string PicturesFolder();
// A file name for a screenshot taken now, "orvn-2027-01-04-093015.png", that
// does not exist in folder yet ("-2", "-3", ... are added when it does).
std::string NewScreenshotName(const std::string& folder);
