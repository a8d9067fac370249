#pragma once
// Printing script text into the text window, with its markers, and the
// lookback history it records.
#include <cstdint>
#include <string_view>

struct Engine;

struct TextDisplay {
  bool linePage = false; // `linepage`: every text line ends with a page wait
};

// Shows one text line in the text window: shows the window when it is hidden,
// lays out and draws its characters from the text cursor on, breaking rows
// with the kinsoku rules, and carries out its markers.
void DisplayTextLine(Engine& engine, std::string_view line);

// The click wait of `@` (kind 1) and `\` (kind 2). True when the wait was
// interrupted and the line must end. Not built yet: it returns at once.
bool ClickWait(Engine& engine, int32_t kind);
// The lookback history. Not built yet: nothing is recorded.
void CommitLookbackPage(Engine& engine);
void ClearLookback(Engine& engine);
void AppendLookbackCharacter(Engine& engine, uint8_t first, uint8_t second);
void AppendLookbackLineFeed(Engine& engine);
