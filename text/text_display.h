#pragma once
#include <string_view>

struct Engine;

struct TextDisplay {
  bool linePage = false;  // `linepage`: every text line ends with a page wait
};

// Shows one assembled text line. Text display is not built yet: the line is not shown.
void DisplayTextLine(Engine& engine, std::string_view line);
// Closes the current page of the lookback history.
void CommitLookbackPage(Engine& engine);
