#pragma once
// Settings of the text display made in the define block or by the player's
// menu choices. A game reset leaves them alone.
#include <array>
#include <cstdint>
#include <string>

struct TextSettings {
  // `defaultspeed`: ms per character for the menu's slow, normal and fast items.
  std::array<int32_t, 3> menuSpeeds{40, 10, 0};
  int32_t menuSpeed = 1;         // the menu's choice, 0-2
  bool pageMode = false;         // the menu's display format "one page at a time": `@` is ignored
  int32_t linkColour = 0xFFFF40; // `linkcolor`, 0xRRGGBB
  std::string clickString;       // `clickstr`: two-byte characters after which text waits (CP932)
  int32_t clickStringLines = 0;  // a click-string wait on the last this-many rows is a page wait
  std::string clickVoice;        // `clickvoice`: played when a click wait ends
  std::string pageVoice;         // ... and when a page wait ends
  int32_t autoModeTime = 1000;   // `automode_time`: ms per page, or per character when negative
  // `shadedistance`: the text shadow falls this far right and down of each
  // text pixel; (1, 0) is the shadow text has always had.
  int32_t shadowX = 1;
  int32_t shadowY = 0;
};

// The largest shadow offset either way that `shadedistance` takes.
constexpr int32_t kLargestShadowOffset = 64;

// What a full restart restores: the menu's text speeds and the link colour.
void RestoreTextRestartDefaults(TextSettings& settings);
