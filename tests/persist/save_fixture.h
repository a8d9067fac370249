#pragma once
// Helpers of the save-file tests: a model of the file's layout that splits a
// save file into its named rows on its own (independent of the engine's walk),
// a writer of hand-made files in the same layout, and runs of a game whose
// script can call back into the test.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/game_fixture.h"

struct SaveRow {
  std::string name;
  std::string bytes; // an integer's 4 bytes, or a string's bytes with its NUL
};

// Splits a save file by the layout table; arrayElements is how many array
// elements the game declared (the file does not say). A file that ends early
// gives shorter rows at its end.
std::vector<SaveRow> SplitSaveRows(const std::string& file, size_t arrayElements);

// Builds a save file row by row, in table order.
struct SaveFileBuilder {
  std::string bytes;
  SaveFileBuilder& i(int32_t value);
  SaveFileBuilder& s(const std::string& text);
  SaveFileBuilder& zeros(int count);   // that many integers 0
  SaveFileBuilder& empties(int count); // that many empty strings
};

// A game run in this process whose script may use `testhook1` … `testhook4`:
// each calls the function given for it.
using TestHook = std::function<void(Engine&)>;
InProcessRun RunWithHooks(const GameFolder& game, const std::vector<TestHook>& hooks,
                          const std::string& inputFile = "");
