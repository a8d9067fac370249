#pragma once
// Choices: the item tables of `select`, `selgosub`, `selnum` and `csel`, the
// drawing of one item (in the text window, or in the system menu's menu
// mode), and the wait in which the player highlights and picks an item.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct Engine;

constexpr int kMaxChoiceItems = 50;
constexpr int kMaxCustomChoices = 20;

// The items of the last choice command (texts CP932, labels without '*').
// Empty texts are never entered, so indices count only the items shown.
struct ChoiceList {
  std::array<std::string, kMaxChoiceItems> texts;  // select, selgosub, selnum
  std::array<std::string, kMaxChoiceItems> labels; // select, selgosub and csel share them
  int count = 0;
  // The custom choice of `csel`: its texts stay until the next csel, while a
  // later select or selgosub replaces the labels cselgoto jumps to.
  std::array<std::string, kMaxCustomChoices> customTexts;
  int customCount = 0;
};

enum class ChoiceMode : uint8_t {
  Text, // the items lie in the text grid of the text window
  Menu, // the system menu: centred on the dimmed screen, in the menu's style
};

// The live state of a choice wait.
struct ChoiceWaitState {
  int highlighted = -1; // the item of the innermost choice wait under the pointer
  // The system menu's dimmed screen is drawn once per menu; the menu clears this when it opens.
  bool menuBackgroundDrawn = false;
  // The last wait ended because the right click entered the right-click routine.
  bool enteredRightGosub = false;
};

struct Choices {
  ChoiceList list;
  ChoiceWaitState wait;
};

// Draws one item from (column, row) in the colour 0xRRGGBB. A non-negative
// column or row is a text-grid position, a negative one a pixel coordinate
// (its absolute value). Column and row are left where the next item starts.
// Returns the cells the item takes (a cell outside the clip rectangle is left
// out but counted), at most the window's column count. In menu mode the cells
// are drawn in the system menu's style over its dimmed screen, which is drawn
// first when this menu has none yet.
int32_t DrawChoiceItem(Engine& engine, std::string_view text, int32_t& column, int32_t& row, uint32_t colour,
                       ChoiceMode mode);

// The system menu's screen: composed without the text window, dimmed by the
// menu colour and shown at once.
void DrawMenuBackground(Engine& engine);

// Shows the items from (startCol, startRow) and waits for the player: returns
// the chosen index, -1 when a menu was cancelled, the right click entered the
// right-click routine, asked for a game reset or loaded a game (or the window
// went away), and 0 when the menu asked for a game reset.
int ChoiceWait(Engine& engine, std::span<const std::string> items, int32_t startCol, int32_t startRow,
               ChoiceMode mode);

// The text button of `cselbtn`: custom entry `entry` drawn at pixel (x, y).
struct CustomChoiceButton {
  int32_t entry = 0;
  int32_t number = 0; // what a click on it returns
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};
// Enters the button into the button table (text/buttons.h); a full table takes no more.
void AddCustomChoiceButton(Engine& engine, const CustomChoiceButton& button);
