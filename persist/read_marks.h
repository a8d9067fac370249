#pragma once
// Read marks: one bit per script byte, set as the interpreter passes it, so
// that the skip mode can stop at text the player has not seen.
#include <cstdint>
#include <vector>

struct Engine;

struct ReadMarks {
  std::vector<uint8_t> bits;     // empty until the read marks are enabled
  bool skipStopsAtUnread = true; // on at program start and after every full restart
};

// The read-mark step of the interpreter for the statement at position.
void MarkReadPosition(Engine& engine, int32_t position);
// Makes the bitmap for the loaded script (one bit per byte, the last length % 8
// bytes without one) and fills it from "kidoku.dat". Marks already in memory
// (from before a full restart) are kept as well.
void LoadReadMarks(Engine& engine);
// Writes the bitmap to "kidoku.dat" when there is one.
void WriteReadMarks(Engine& engine);
