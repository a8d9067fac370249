#pragma once
// The menu bar as the window draws it: items with CP932 labels, check marks
// and submenus; choosing a command item sends its identifier back as a menu
// command. The engine builds it (menus/menu_bar.h) and gives it to the window.
#include <cstdint>
#include <string>
#include <vector>

enum class MenuItemKind : uint8_t {
  Command,     // sends `command` when chosen
  Submenu,     // opens `items`
  FontSubmenu, // a submenu into which the installed fixed-pitch faces are listed before its "デフォルト"
               // item
};

// The commands of the built-in bar's full-screen and window items, which the
// window's Alt+Enter sends as those items do (menus/menu_bar.h checks them).
constexpr int32_t kFullScreenMenuCommand = 40002;
constexpr int32_t kWindowedMenuCommand = 40003;

struct MenuItem {
  std::string text; // CP932
  MenuItemKind kind = MenuItemKind::Command;
  int32_t command = 0;
  bool checked = false;
  std::vector<MenuItem> items;
};

struct MenuBar {
  std::vector<MenuItem> items; // top level, left to right
  bool customised = false;     // `resetmenu` replaced the built-in bar
};
