#pragma once
// The menu bar as data: the built-in bar or the one a game builds with
// `resetmenu` and `insertmenu`. The window draws it and sends the command
// identifiers of its items back as menu commands.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ascii.h"
#include "platform/menu_bar_model.h"

// Menu command identifiers.
constexpr int32_t kMenuEnd = 40001;
constexpr int32_t kMenuFullScreen = 40002;
constexpr int32_t kMenuWindowed = 40003;
static_assert(kMenuFullScreen == kFullScreenMenuCommand && kMenuWindowed == kWindowedMenuCommand,
              "Alt+Enter in the window sends these items' commands");
constexpr int32_t kMenuDefaultFont = 40004;
constexpr int32_t kMenuVersion = 40005;
constexpr int32_t kMenuSkip = 40006;
constexpr int32_t kMenuClickPage = 40007;
constexpr int32_t kMenuClickDefault = 40008;
constexpr int32_t kMenuTextSlow = 40014;
constexpr int32_t kMenuTextNormal = 40015;
constexpr int32_t kMenuTextFast = 40016;
constexpr int32_t kMenuSoundOn = 40017;
constexpr int32_t kMenuSoundOff = 40018;
constexpr int32_t kMenuAutoMode = 40019;
constexpr int32_t kMenuCdDrive = 40020;
constexpr int32_t kMenuCdOn = 40021;
constexpr int32_t kMenuCdOff = 40022;
constexpr int32_t kMenuVolumeDialog = 40024;
constexpr int32_t kMenuKidokuOn = 40025;
constexpr int32_t kMenuKidokuOff = 40026;
constexpr int32_t kMenuReset = 40027;
constexpr int32_t kMenuRollback = 40028; // "戻る": step back one page

// Keyword comparison: ASCII letters in either case are equal.
// The built-in bar; a full restart brings it back.
MenuBar BuiltInMenuBar();
// The identifier an `insertmenu` keyword (any case) stands for, or 0.
int32_t CustomMenuCommand(std::string_view keyword);
// Inserts item at the top of the bar, or `depth` submenus down (each time the
// first submenu from the top). False when there is no such submenu.
bool InsertMenuItem(MenuBar& bar, MenuItem item, int32_t depth);
// Removes the top-level item at position; a position past the end changes nothing.
void DeleteTopLevelItem(MenuBar& bar, int32_t position);
// Takes the automatic-mode item (among the first ten top-level items) and the
// volume-dialog item (wherever it is the third item of a top-level submenu) off the bar.
void RemoveAutoModeItems(MenuBar& bar);
// The item with that command identifier anywhere in the bar, or nullptr.
const MenuItem* FindMenuCommand(const MenuBar& bar, int32_t command);
// Sets the check mark of every item with that command identifier.
void SetMenuCheck(MenuBar& bar, int32_t command, bool checked);
// Lists the faces in a font submenu, each with its table index as command,
// before the "デフォルト" item (at the end when it has none).
void ListFontFaces(MenuItem& fontMenu, const std::vector<std::string>& faces);
// The same for every font submenu of the bar.
void ListFontFacesInBar(MenuBar& bar, const std::vector<std::string>& faces);

struct Engine;
// Lists the installed faces (fontconfig) in the font table and in the bar's
// font menus the first time they are needed, and gives the bar to the window
// again; later calls do nothing.
void ListFontFacesOnce(Engine& engine);
// The menu bar of a new run: the built-in bar, checked "デフォルト", and given
// to the window; its font menu holds the installed faces once they are listed
// (at once when the window draws the bar).
void SetUpMenuBarForRun(Engine& engine);
// The menu's part of `game`: a game's own bar gets check marks that match the
// current settings (menu commands are posted to the window for this); the
// built-in bar loses the automatic-mode and volume items unless `automode` or
// `mode_ext` made them available.
void SetUpMenuForGame(Engine& engine);
