#pragma once
// Settings of the menu bar and its dialogs that the define block makes.
#include <string>

struct MenuSettings {
  std::string versionText1;
  std::string versionText2 = "orvn";  // CP932; the credit line of the version box
  bool autoModeEnabled = false;
};
