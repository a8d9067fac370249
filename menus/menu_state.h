#pragma once
// Settings of the menu bar and its dialogs that the define block makes, and
// the menu's own state: the font table and what the full screen hides.
#include <cstdint>
#include <string>
#include <vector>

#include "menus/menu_bar.h"

struct MenuSettings {
  std::string versionText1;
  std::string versionText2 = "orvn"; // CP932; the credit line of the version box
  bool autoModeEnabled = false;
  // What a right click does: 0 nothing, 1 system menu (rmenu), 2 the right-click
  // subroutine (rgosub), -1 lookback (rlookback), -2 nothing (roff).

  // The fixed-pitch Japanese faces (CP932); a face's index is its menu command.
  // Asking fontconfig costs much of a start, so they are listed only once a
  // window draws the menu bar or a font item is chosen or restored.
  std::vector<std::string> fontFaces;
  bool fontFacesListed = false;
  int32_t currentFontItem = kMenuDefaultFont; // the checked font item
  bool menuHidden = false; // full screen: the bar shows only while the pointer is near the top
};
