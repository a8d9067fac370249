#pragma once
// The start-menu shortcut: a desktop entry in
// <applications>/<maker>/<caption>/<title>.desktop that runs the game program
// in the install folder.
#include <string>

#include "installer/installer.h"

struct ShortcutPlaces {
  std::string makerFolder;   // ends with '/'
  std::string captionFolder; // ends with '/'
  std::string entryPath;
};

// $XDG_DATA_HOME/applications/, else ~/.local/share/applications/.
std::string ApplicationsFolder();
// A setting made safe as one file name: '/' becomes '_', and a name that is
// empty, "." or ".." becomes "_".
std::string SafeFileName(std::string name);
// Empty places when there is no applications folder.
ShortcutPlaces ShortcutPlacesOf(const Installer& installer);
// The text of the desktop entry.
std::string DesktopEntryText(const std::string& name, const std::string& program, const std::string& folder);
