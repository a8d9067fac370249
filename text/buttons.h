#pragma once
// Buttons: rectangles on the screen with result numbers that a button wait
// highlights under the pointer and returns on a click, the settings of those
// waits, the button sheet their highlights are copied from, and the simpler
// wait on the text links of a page.
#include <array>
#include <cstdint>
#include <span>

#include "platform/platform.h"
#include <string>
#include <string_view>

#include "graphics/surface.h"
#include "platform/platform.h"
#include "text/text_display.h"

struct Engine;

constexpr int kButtonTableSize = 256;

// How a button is highlighted.
enum class ButtonKind : uint8_t {
  Picture,       // a rectangle of the button sheet is copied over it
  Sprite,        // its sprite switches to cell 1
  Specification, // its sprite switches to cell 1 and a sprite specification is applied
  ChoiceText,    // a custom choice text is redrawn in the highlight colour
};

struct ButtonEntry {
  int32_t number = 0; // what a click on it returns
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t right = 0;  // x + width - 1
  int32_t bottom = 0; // y + height - 1
  ButtonKind kind = ButtonKind::Picture;
  int32_t sourceX = 0; // picture buttons: the highlight's place in the button sheet
  int32_t sourceY = 0;
  int32_t sprite = 0;      // sprite and specification buttons
  int32_t choiceEntry = 0; // choice-text buttons: the custom choice entry shown
  bool deleted = false;    // `delbtn`: never hit again
  std::string specification;
};

// The button-wait settings that btndef resets.
struct ButtonWaitSettings {
  int32_t timeoutMs = -1; // -1: none
  // 0: none; positive: leaving above this y ends the wait; negative: leaving below -value.
  int32_t areaLine = 0;
  bool pressMode = false; // the wait ends as soon as the left button is pressed
  int32_t mask = -1;      // buttons numbered up to the mask are ignored
  std::string defaultSpecification;
};

struct ButtonTable {
  std::array<ButtonEntry, kButtonTableSize> entries;
  int32_t count = 0;
  ButtonWaitSettings settings;
  // The button sheet of btndef; tbtnwait borrows its storage for its snapshot.
  Surface sheet;
  uint32_t lastWaitMs = 0; // `getbtntimer`
};

enum class ButtonWaitMode { Normal, Text, Choice };

// Results of the button waits besides a button's number.
constexpr int32_t kButtonNone = 0;
constexpr int32_t kButtonRightClick = -1;
constexpr int32_t kButtonTimeoutOrWheelUp = -2;
constexpr int32_t kButtonWheelDown = -3;
constexpr int32_t kButtonLeftArea = -4;
constexpr int32_t kButtonTimeoutWithWheel = -5;

// Adds an entry (right and bottom are computed here). A full table takes no
// more: false, and the entry is dropped. The choices add their custom choice
// buttons through AddCustomChoiceButton (text/choices.h), which calls it.
bool AddButton(ButtonTable& table, const ButtonEntry& entry);
// Replaces the last entry with the same number, or adds the entry when there is none.
bool AddOrReplaceButton(ButtonTable& table, const ButtonEntry& entry);
// `delbtn`: every entry with the number is moved to x = 999 and never hit again.
void DeleteButtons(ButtonTable& table, int32_t number);
// `btncancel`: removes the last n entries (none for n <= 0, all for n >= count).
void CancelButtons(ButtonTable& table, int32_t n);
// Empties the table and restores every wait setting; the button sheet stays.
void ResetButtonTable(ButtonTable& table);
// The entry under (x, y): the last one defined, among those numbered above
// the mask, whose rectangle holds the point; -1 for none.
int32_t ButtonAt(const ButtonTable& table, int32_t x, int32_t y);
// The rectangles of the entries ButtonAt can hit, for a controller's pointer.
std::span<const PixelRect> ButtonTargets(const ButtonTable& table, std::array<PixelRect, kButtonTableSize>& out);
// Whether the pointer at y has left the area of the area line.
bool CrossesAreaLine(int32_t areaLine, int32_t y);

// The button wait: highlights the button under the pointer and returns a
// button's number or one of the results above.
int32_t ButtonWait(Engine& engine, ButtonWaitMode mode);

// The link under (x, y): the last whose row (pitchY high) and columns
// startX .. endX - 1 hold it; -1 for none.
int32_t LinkAt(std::span<const TextLink> links, int32_t pitchY, int32_t x, int32_t y);
// Underlines the link on the surface: one row at y + pitchY - 2 from startX to endX - 2.
void DrawLinkUnderline(Surface& surface, const TextLink& link, int32_t pitchY, uint32_t rgb);
// The wait on the links of the page: a link's number on a left click over
// it, 0 on a left click elsewhere, -1 on a right click. Releases the button
// sheet, whose storage holds the snapshot of the screen during the wait.
int32_t TextLinkWait(Engine& engine);
