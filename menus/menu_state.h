#pragma once
// Settings of the menu bar and its dialogs that the define block makes.
#include <cstdint>
#include <string>

struct MenuSettings {
  std::string versionText1;
  std::string versionText2 = "orvn";  // CP932; the credit line of the version box
  bool autoModeEnabled = false;
  // What a right click does: 0 nothing, 1 system menu (rmenu), 2 the right-click
  // subroutine (rgosub), -1 lookback (rlookback), -2 nothing (roff).
};
